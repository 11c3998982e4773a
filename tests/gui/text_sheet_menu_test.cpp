/*
 * Pops up the real GTK text-sheet menu for an object file or a template and checks the entries
 * shown and the edits each chosen entry makes. run() arms expect_menu, which records the menu's
 * entries and then activates the entry with a given label or cancels. It then calls
 * kv_text_sheet_menu_run_for_object_file inside a simulated click on a bottom window. Windows and
 * message boxes that an entry opens are answered in advance through answer_langstr_window,
 * MessageSeam or when_window_on_top. In these tests the result is 1 when something changed and 0
 * otherwise. TextSheetMenuTemplateTest writes a template file so the read-from-template entries
 * have something to choose from.
 */
#include "gui/text_sheet_menu_gui.h"

#include "foundation/guards.h"
#include "foundation/langstr_test_helpers.h"
#include "gui/gui_menu.h"
#include "gui/langstr_window_script.h"
#include "gui/text_sheet_gui_test_helpers.h"
#include "model/template_builders.h"
#include "model/template_io.h"
#include "model/workspace.h"
#include "support/dialog_seams.h"
#include "support/test_support.h"
#include "support/gtk_test_support.h"
#include "support/window_stack_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using kvtest::add_block;
using kvtest::add_field;
using kvtest::add_row;
using kvtest::add_segment;
using kvtest::dump;
using kvtest::dump_list;

// An object file's text sheet: segment "S" with block "B" of rows "R1",
// "R2", "R3" (each with a text field "v") and a block without header with
// row "Q"; a basic-data block "D".
class TextSheetMenuTest : public kvtest::WindowStackTest {
protected:
    void SetUpGtk() override
    {
        WindowStackTest::SetUpGtk();
        settings = kvtest::settings_with({"fi", "it"});
        workspace.settings = settings.get();
        // The menu is run from a simulated click on this window.
        window = push_bottom_window();
        segment = add_segment(sheet.get(), "S");
        block = add_block(segment, "B");
        // Each of R1, R2 and R3 gets one text field "v". The untitled block holds only row Q, so
        // both row moves are off for Q.
        for (const char* header : {"R1", "R2", "R3"})
            add_field(add_row(block, header), KV_TEXT_SHEET_FIELD_TEXT, "v");
        untitled = add_block(segment, nullptr);
        add_row(untitled, "Q");
        add_block(sheet->basic_data_segment, "D");
    }

    // Runs the object-file menu from a click; `choice` names the entry to
    // activate, NULL dismisses the menu. The entries seen are kept.
    int run(int basic_data, KvTextSheetSegment* s, KvTextSheetBlock* b, KvTextSheetRow* r, const char* choice)
    {
        // The handler is armed before the call because the menu pops up and is handled while the
        // call runs.
        expect_menu(choice);
        int result = -1;
        kvtest::call_in_click(window, [&] {
            result = kv_text_sheet_menu_run_for_object_file(stack, &workspace, nullptr, sheet.get(), basic_data, s,
                                                            b, r);
        });
        // An empty entry list means the menu handler never ran, so no menu was shown.
        EXPECT_FALSE(entries.empty()) << "no menu";
        return result;
    }

    // Records the next menu's entries ("--" for a separator, " (off)" behind
    // an insensitive one) and activates the entry labelled `choice`.
    void expect_menu(const char* choice)
    {
        entries.clear();
        kvtest::call_when_menu_shown([this, choice](GtkWidget* menu) {
            GtkWidget* chosen = nullptr;
            kv::GListPtr items(gtk_container_get_children(GTK_CONTAINER(menu)));
            for (GList* l = items.get(); l; l = l->next) {
                GtkWidget* item = GTK_WIDGET(l->data);
                // Separators are recorded as "--" and are never matched against choice.
                if (GTK_IS_SEPARATOR_MENU_ITEM(item)) {
                    entries.emplace_back("--");
                    continue;
                }
                std::string label = gtk_menu_item_get_label(GTK_MENU_ITEM(item));
                entries.push_back(label + (gtk_widget_get_sensitive(item) ? "" : " (off)"));
                // Labels must match exactly. If two entries share a label, the last one is
                // activated.
                if (choice && label == choice)
                    chosen = item;
            }
            if (choice) {
                ASSERT_NE(chosen, nullptr) << choice;
                gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), chosen, TRUE);
            } else {
                // With no choice the menu is dismissed. run() then returns 0 in these tests.
                gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
            }
        });
    }

    // Calls `action` with the topmost window once it is titled `title`.
    void when_window_on_top(const char* title, std::function<void(GtkWidget*)> action)
    {
        // Until the top window has the wanted title, the callback queues itself again for the next
        // idle pass.
        kvtest::call_when_idle([this, title, action] {
            KvWindowStackNode* node = top();
            // The stack can be empty, or the top node can lack a window, so both are checked
            // before the title is read.
            if (node && node->window && g_strcmp0(gtk_window_get_title(node->window), title) == 0)
                action(GTK_WIDGET(node->window));
            else
                when_window_on_top(title, action);
        });
    }

    // The rows of the block as their header texts.
    static std::string rows_of(const KvTextSheetBlock* b)
    {
        std::string out;
        // A block with rows R1, R2 and R3 gives "[fi:R1][fi:R2][fi:R3]".
        KV_DLIST_FOR(r, b->rows_head) {
            out += dump(r->header);
        }
        return out;
    }

    kvtest::SettingsPtr settings;
    // The workspace is zeroed. SetUpGtk sets its settings, and the template fixture also sets its
    // templates folder.
    KvWorkspace workspace = {};
    GtkWidget* window = nullptr;
    kvtest::TextSheetPtr sheet{kv_text_sheet_new()};
    KvTextSheetSegment* segment = nullptr;
    KvTextSheetBlock* block = nullptr;
    KvTextSheetBlock* untitled = nullptr;
    std::vector<std::string> entries;
};

// Indices start at 0, in list order.
KvTextSheetRow* row_at(KvTextSheetBlock* b, int index)
{
    return kv::dlist::get(b->rows_head, index);
}

TEST_F(TextSheetMenuTest, RowMovesAreInsensitiveAtTheEndsOfTheBlock)
{
    struct Case {
        const char* name;
        int index;
        std::vector<std::string> moves;  // entries 3 and 4
    };
    const std::vector<Case> cases = {
        {"first row", 0, {"Move row up (off)", "Move row down"}},
        {"middle row", 1, {"Move row up", "Move row down"}},
        {"last row", 2, {"Move row up", "Move row down (off)"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(0, segment, block, row_at(block, c.index), nullptr), 0) << c.name;
        // Every row menu has 9 entries. Entries 3 and 4 come after "Edit row header", "Set up
        // fields" and "--".
        ASSERT_EQ(entries.size(), 9u) << c.name;
        EXPECT_EQ(std::vector<std::string>(entries.begin() + 3, entries.begin() + 5), c.moves) << c.name;
    }
    // Q is the only row of its block, so both of its moves are off.
    EXPECT_EQ(run(0, segment, untitled, row_at(untitled, 0), nullptr), 0);
    EXPECT_EQ(std::vector<std::string>(entries.begin() + 3, entries.begin() + 5),
              (std::vector<std::string>{"Move row up (off)", "Move row down (off)"}));
}

TEST_F(TextSheetMenuTest, MenusOfBlocksSegmentsAndBasicData)
{
    // untitled is the last block of the segment, so "Move block down" is off.
    run(0, segment, untitled, nullptr, nullptr);
    EXPECT_EQ(entries, (std::vector<std::string>{"Set block header", "Add row", "--", "Read one row from a template",
                                                 "--", "Move block up", "Move block down (off)", "Delete block",
                                                 "--", "Add block above", "Add block below"}));
    // The sheet has a single segment, so both segment moves (entries 6 and 7) are off.
    run(0, segment, nullptr, nullptr, nullptr);
    EXPECT_EQ(entries[0], "Edit segment header");
    EXPECT_EQ(entries[6], "Move segment up (off)");
    EXPECT_EQ(entries[7], "Move segment down (off)");
    run(1, sheet->basic_data_segment, nullptr, nullptr, nullptr);
    EXPECT_EQ(entries, (std::vector<std::string>{"Add block", "--", "Read one block from a template",
                                                 "Read all basic data blocks from a template"}));
    run(0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(entries, (std::vector<std::string>{"Add segment", "--", "Read one segment from a template",
                                                 "Read all segments of one report type from a template"}));
}

TEST_F(TextSheetMenuTest, MoveRowDownMovesIt)
{
    // R1 and R2 swap places and the result is 1.
    EXPECT_EQ(run(0, segment, block, row_at(block, 0), "Move row down"), 1);
    EXPECT_EQ(rows_of(block), "[fi:R2][fi:R1][fi:R3]");
}

TEST_F(TextSheetMenuTest, DeleteRowAsksFirst)
{
    kvtest::MessageSeam messages;
    messages.answer(GTK_RESPONSE_NO);
    // Answering No leaves R2 in place and the result is 0. Yes then deletes R2. Both choices ask,
    // so two messages are recorded.
    EXPECT_EQ(run(0, segment, block, row_at(block, 1), "Delete row"), 0);
    EXPECT_EQ(rows_of(block), "[fi:R1][fi:R2][fi:R3]");
    messages.answer(GTK_RESPONSE_YES);
    EXPECT_EQ(run(0, segment, block, row_at(block, 1), "Delete row"), 1);
    EXPECT_EQ(rows_of(block), "[fi:R1][fi:R3]");
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0].kind, KV_MESSAGE_KIND_YES_NO);
    EXPECT_EQ(messages.messages[0].text, "Do you really want to delete this row?");
}

TEST_F(TextSheetMenuTest, AddedRowsHaveAHeaderAndOneEmptyTextField)
{
    struct Case {
        const char* choice;
        KvTextSheetRow* clicked;  // NULL: the block was clicked
        const char* rows;
    };
    kvtest::LangstrWindowSeen seen;
    KvTextSheetRow* r2 = row_at(block, 1);
    // Trace: "A" above R2 gives R1, A, R2, R3. "B" below R2 (the same pointer, now at index 2)
    // gives R1, A, R2, B, R3. "Add row" on the block appends "C" at the end.
    const std::vector<Case> cases = {
        {"Add row above", r2, "[fi:R1][fi:A][fi:R2][fi:R3]"},
        {"Add row below", r2, "[fi:R1][fi:A][fi:R2][fi:B][fi:R3]"},
        {"Add row", nullptr, "[fi:R1][fi:A][fi:R2][fi:B][fi:R3][fi:C]"},
    };
    const char* headers[] = {"A", "B", "C"};
    for (size_t i = 0; i < cases.size(); i++) {
        kvtest::answer_langstr_window(stack, headers[i], &seen);
        EXPECT_EQ(run(0, segment, block, cases[i].clicked, cases[i].choice), 1) << cases[i].choice;
        EXPECT_EQ(rows_of(block), cases[i].rows) << cases[i].choice;
        EXPECT_EQ(seen.title, "Enter multilingual text");
    }
    // The new rows sit at indices 1, 3 and 5, and each has a single text field with no value.
    for (int index : {1, 3, 5})
        EXPECT_EQ(dump_list(row_at(block, index)->fields_head), "{field 0 [] 0}");
}

TEST_F(TextSheetMenuTest, AddingARowWithoutHeaderIsRefused)
{
    kvtest::MessageSeam messages;
    // OK with an empty header brings up the "You haven't entered anything." message and keeps the
    // window open. Cancel then closes it without adding a row.
    when_window_on_top("Enter multilingual text", [&](GtkWidget* top_window) {
        // The window refuses an empty header and stays open for Cancel.
        gtk_button_clicked(GTK_BUTTON(kvtest::button_labelled(top_window, "OK")));
        gtk_button_clicked(GTK_BUTTON(kvtest::button_labelled(top_window, "Cancel")));
    });
    EXPECT_EQ(run(0, segment, block, row_at(block, 0), "Add row below"), 0);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "You haven't entered anything.");
    EXPECT_EQ(rows_of(block), "[fi:R1][fi:R2][fi:R3]");
}

TEST_F(TextSheetMenuTest, OptionalBlockHeaderMayStayEmpty)
{
    kvtest::LangstrWindowSeen seen;
    // An empty answer is accepted for the optional block header: the header stays NULL and the
    // result is still 1.
    kvtest::answer_langstr_window(stack, "", &seen);
    EXPECT_EQ(run(0, segment, untitled, nullptr, "Set block header"), 1);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(untitled->header, nullptr);

    kvtest::answer_langstr_window(stack, "Title", &seen);
    EXPECT_EQ(run(0, segment, untitled, nullptr, "Set block header"), 1);
    EXPECT_EQ(dump(untitled->header), "[fi:Title]");

    // After "Title" the block has a header, so the menu now offers "Delete block header".
    kvtest::MessageSeam messages;
    messages.answer(GTK_RESPONSE_YES);
    EXPECT_EQ(run(0, segment, untitled, nullptr, "Delete block header"), 1);
    EXPECT_EQ(messages.messages.at(0).text, "Do you really want to delete the block header?");
    EXPECT_EQ(untitled->header, nullptr);
}

TEST_F(TextSheetMenuTest, DeleteSegmentDestroysEverythingBelow)
{
    kvtest::MessageSeam messages;
    messages.answer(GTK_RESPONSE_YES);
    // The fixture's segment is the only one, so after the deletion the sheet has no segments left.
    EXPECT_EQ(run(0, segment, nullptr, nullptr, "Delete segment"), 1);
    EXPECT_EQ(messages.messages.at(0).text, "Do you really want to delete this entire segment?");
    EXPECT_EQ(dump_list(sheet->segments_head), "{}");
}

TEST_F(TextSheetMenuTest, AddSegmentAppendsToTheTextSheet)
{
    kvtest::LangstrWindowSeen seen;
    kvtest::answer_langstr_window(stack, "New", &seen);
    // The new segment is appended after the existing one, which keeps index 0.
    EXPECT_EQ(run(0, nullptr, nullptr, nullptr, "Add segment"), 1);
    EXPECT_EQ(kv::dlist::count(sheet->segments_head), 2);
    EXPECT_EQ(kv::dlist::get(sheet->segments_head, 0), segment);
    EXPECT_EQ(dump(kv::dlist::get(sheet->segments_head, 1)), "segment [fi:New]{}");
}

TEST_F(TextSheetMenuTest, SetUpFieldsOpensTheFieldWindow)
{
    bool shown = false;
    when_window_on_top("Set up fields", [&](GtkWidget* top_window) {
        shown = true;
        gtk_button_clicked(GTK_BUTTON(kvtest::button_labelled(top_window, "Cancel")));
    });
    // Cancel in the field window leaves the result at 0.
    EXPECT_EQ(run(0, segment, block, row_at(block, 0), "Set up fields"), 0);
    EXPECT_TRUE(shown);
}

TEST_F(TextSheetMenuTest, TemplateReportTypeTakesNewSegments)
{
    kvtest::TemplatePtr templ(kv_template_new());
    KvTemplateReportType* type = kv_template_report_type_new(nullptr);
    kv_template_add_report_type(templ.get(), type);
    kvtest::LangstrWindowSeen seen;
    // The segment header may be empty, which gives a segment that dumps as "segment []{}" in the
    // report type.
    kvtest::answer_langstr_window(stack, "", &seen);
    expect_menu("Add segment");
    int result = -1;
    kvtest::call_in_click(window, [&] {
        result = kv_text_sheet_menu_run_for_template(stack, &workspace, templ.get(), type, nullptr, nullptr, nullptr);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dump_list(type->segments_head), "{segment []{}}");

    // The basic data of a template has no line that adds segments.
    EXPECT_EQ(kv_text_sheet_menu_run_for_template(stack, &workspace, templ.get(), nullptr, nullptr, nullptr,
                                                  nullptr),
              0);
    // Any GTK events still pending are handled before the fixture is torn down.
    kvtest::flush_events();
}

// The workspace's templates folder holds one template: report type "T"
// with segment "TS" of block "TB" with row "TR"; basic-data block "TD".
class TextSheetMenuTemplateTest : public TextSheetMenuTest {
protected:
    void SetUpGtk() override
    {
        TextSheetMenuTest::SetUpGtk();
        using namespace kvtest;
        // The template's texts are in "en". It is written into a temporary folder, and the
        // workspace's templates folder points at that folder.
        TemplatePtr source(template_of(english("Source"), {},
                                       {report_type_of(english("T"), {segment_of("TS", {block_of("TB", {
                                                                          row_of("TR", {text_field()})})})})}));
        kv_text_sheet_segment_add_block(source->basic_data_segment, block_of("TD", {}));
        ASSERT_TRUE(kv_template_io_write_to_file(source.get(), folder.file("source.template").c_str()));
        // The path string belongs to folder, which lives as long as the fixture.
        workspace.templates_folder_path = const_cast<char*>(folder.path().c_str());
    }

    // Picks the first entry of each chooser with these titles, in order.
    void pick_in(std::vector<const char*> titles)
    {
        if (titles.empty())
            return;
        when_window_on_top(titles.front(), [this, titles](GtkWidget* chooser) {
            auto lists = kvtest::find_all(chooser, [](GtkWidget* w) { return GTK_IS_TREE_VIEW(w); });
            ASSERT_EQ(lists.size(), 1u);
            // The first entry of the chooser's single list is selected before OK is clicked.
            GtkTreePath* path = gtk_tree_path_new_first();
            gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(lists[0])), path);
            gtk_tree_path_free(path);
            picked.emplace_back(titles.front());
            pick_in(std::vector<const char*>(titles.begin() + 1, titles.end()));
            gtk_button_clicked(GTK_BUTTON(kvtest::button_labelled(chooser, "OK")));
        });
    }

    kvtest::TempDir folder;
    std::vector<std::string> picked;
};

TEST_F(TextSheetMenuTemplateTest, ReadOneSegmentAppendsItToTheObjectFilesSheet)
{
    pick_in({"Choose template", "Choose segment"});
    // The segment read from the template is appended as the second segment, with its block, row
    // and an empty text field.
    EXPECT_EQ(run(0, nullptr, nullptr, nullptr, "Read one segment from a template"), 1);
    EXPECT_EQ(picked, (std::vector<std::string>{"Choose template", "Choose segment"}));
    ASSERT_EQ(kv::dlist::count(sheet->segments_head), 2);
    EXPECT_EQ(dump(kv::dlist::get(sheet->segments_head, 1)), "segment [en:TS]{block [en:TB]{row [en:TR]{field 0 [] 0}}}");
}

TEST_F(TextSheetMenuTemplateTest, ReadOneBlockGoesIntoTheTemplatesBasicData)
{
    kvtest::TemplatePtr edited(kv_template_new());
    pick_in({"Choose template", "Choose block"});
    expect_menu("Read one block from a template");
    int result = -1;
    kvtest::call_in_click(window, [&] {
        // With the template's basic-data segment clicked, the block read goes into that segment.
        // The chooser titled "Choose block" offers the source's basic-data block "TD".
        result = kv_text_sheet_menu_run_for_template(stack, &workspace, edited.get(), nullptr,
                                                     edited->basic_data_segment, nullptr, nullptr);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(picked, (std::vector<std::string>{"Choose template", "Choose block"}));
    EXPECT_EQ(dump(edited->basic_data_segment), "segment []{block [en:TD]{}}");
}

TEST_F(TextSheetMenuTemplateTest, CancelledTemplateChooserChangesNothing)
{
    when_window_on_top("Choose template", [](GtkWidget* chooser) {
        gtk_button_clicked(GTK_BUTTON(kvtest::button_labelled(chooser, "Cancel")));
    });
    // Cancelling the template chooser reads nothing: the block's rows are unchanged and the result
    // is 0.
    EXPECT_EQ(run(0, segment, block, nullptr, "Read one row from a template"), 0);
    EXPECT_EQ(rows_of(block), "[fi:R1][fi:R2][fi:R3]");
}

}  // namespace
