// The template application windows driven on the window stack: the
// template chooser and the nested choosers for object files and templates,
// with the messages through the dialog seam.

#include "gui/template_gui.h"

#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/langstr_test_helpers.h"
#include "model/object_file.h"
#include "model/report_type.h"
#include "model/template.h"
#include "model/template_io.h"
#include "model/text_sheet.h"
#include "model/workspace.h"
#include "model/model_test_helpers.h"
#include "model/object_file_test_helpers.h"
#include "model/template_builders.h"
#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"
#include "support/test_support.h"
#include "support/window_stack_fixture.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

using kvtest::block_of;
using kvtest::english;
using kvtest::report_type_of;
using kvtest::row_of;
using kvtest::segment_of;
using kvtest::template_of;
using kvtest::text_field;

// What the test does in the topmost chooser: look at it with `check`, then
// pick the row at `index` (-1: none) and press OK, or press Cancel.
struct Step {
    // Row to select before OK, or -1 for none; ignored when `cancel` is set.
    int index;
    bool cancel;
    // Called on the chooser window before any button is pressed; it may be empty.
    std::function<void(GtkWidget* window)> check;
};
Step pick(int index, std::function<void(GtkWidget*)> check = {})
{
    return {index, false, std::move(check)};
}
Step cancel(std::function<void(GtkWidget*)> check = {})
{
    return {-1, true, std::move(check)};
}

// The first widget under `widget` that passes `test`, or NULL.
GtkWidget* find_widget(GtkWidget* widget, const std::function<bool(GtkWidget*)>& test)
{
    // `kvtest::find_all` decides what "first" means.
    const std::vector<GtkWidget*> found = kvtest::find_all(widget, test);
    return found.empty() ? nullptr : found.front();
}

using kvtest::button_labelled;

GtkTreeView* list_of(GtkWidget* window)
{
    // Assumes each chooser window holds one list and takes the first tree view found.
    return GTK_TREE_VIEW(find_widget(window, [](GtkWidget* w) { return GTK_IS_TREE_VIEW(w); }));
}

// The texts the list shows, in order.
std::vector<std::string> list_texts(GtkWidget* window)
{
    std::vector<std::string> texts;
    GtkTreeModel* model = gtk_tree_view_get_model(list_of(window));
    GtkTreeIter iter;
    for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter)) {
        char* text = nullptr;
        // Column 0 of the model holds the row text, and kvtest::take turns it into the
        // std::string.
        gtk_tree_model_get(model, &iter, 0, &text, -1);
        texts.push_back(kvtest::take(text));
    }
    return texts;
}

// The label above the list.
std::string prompt_of(GtkWidget* window)
{
    GtkWidget* label = find_widget(window, [](GtkWidget* w) {
        // Skips labels that are button captions, so the prompt is the only label left to match.
        return GTK_IS_LABEL(w) && !GTK_IS_BUTTON(gtk_widget_get_parent(w));
    });
    return label ? gtk_label_get_text(GTK_LABEL(label)) : "";
}

void select_row(GtkWidget* window, int index)
{
    GtkTreeSelection* selection = gtk_tree_view_get_selection(list_of(window));
    // A one-index path selects a top-level row.
    GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
    gtk_tree_selection_select_path(selection, path);
    gtk_tree_path_free(path);
}

class TemplateGuiTest : public kvtest::WindowStackTest {
protected:
    void SetUpGtk() override
    {
        WindowStackTest::SetUpGtk();
        // Finnish comes first in the language preferences, as in the chooser list-text test.
        settings = kvtest::settings_with({"fi"});
        templates_folder = folder.file("templates");
        codesets_folder = folder.file("codesets");
        g_mkdir(templates_folder.c_str(), 0700);
        g_mkdir(codesets_folder.c_str(), 0700);
        // The workspace borrows the strings' buffers, so these members must outlive every run.
        workspace.templates_folder_path = const_cast<char*>(templates_folder.c_str());
        workspace.codesets_folder_path = const_cast<char*>(codesets_folder.c_str());
        workspace.settings = settings.get();

        // One of everything: the choosers that may skip do.
        KvTextSheetBlock* gilding =
            block_of("Gilding", {row_of("Losses", {}), row_of("Cracks", {text_field("few")})});
        // Every list in this template holds one entry, so the choosers that may skip do, and each
        // mode lands on a single chooser.
        kvtest::TemplatePtr single(template_of(english("Single"), {},
                                               {report_type_of(english("Condition"), {segment_of("Frame", {gilding})})}));
        kv_text_sheet_segment_add_block(single->basic_data_segment,
                                        block_of("Object", {row_of("Maker", {}), row_of("Date", {})}));
        // The a-, b- and c- prefixes match the order the chooser test expects (Single, Rich,
        // Empty). The coded test's "0-" file is expected ahead of them.
        write("a-single.template", single.get());
        // Two of everything.
        KvTextSheetSegment* untitled = segment_of(
            nullptr, {block_of("Stretcher", {}), block_of(nullptr, {row_of("Keys", {}), row_of("Tension", {})})});
        kvtest::TemplatePtr rich(template_of(english("Rich"), {},
                                             {report_type_of(english("Condition"), {}),
                                              report_type_of(english("Loan"), {segment_of("Frame", {}), untitled})}));
        write("b-rich.template", rich.get());
        // A report type without segments and no basic data.
        kvtest::TemplatePtr empty(template_of(english("Empty"), {}, {report_type_of(english("Bare"), {})}));
        write("c-empty.template", empty.get());
    }

    void write(const char* name, const KvTemplate* templ)
    {
        // The ASSERT ends only this helper, so a failed write still lets SetUpGtk go on.
        ASSERT_EQ(kv_template_io_write_to_file(templ, folder.file(std::string("templates/") + name).c_str()), 1)
            << kv_error_get();
    }

    // Plays the steps in the choosers as they come up, recording each
    // window's title; the last step must close the template chooser.
    void play(std::deque<Step> steps)
    {
        // Each idle callback handles the topmost chooser window. The steps are captured by copy
        // and changed in place.
        kvtest::call_when_idle([this, steps]() mutable {
            ASSERT_NE(top(), nullptr);
            GtkWidget* window = GTK_WIDGET(top()->window);
            titles.emplace_back(gtk_window_get_title(GTK_WINDOW(window)));
            // With no step left, the test fails and cancels the chooser, so the run returns
            // instead of waiting for input.
            if (steps.empty()) {
                ADD_FAILURE() << "no step for " << titles.back();
                gtk_button_clicked(GTK_BUTTON(button_labelled(window, cancel_text)));
                return;
            }
            Step step = steps.front();
            steps.pop_front();
            // The rest of the steps are queued before the button is pressed, so they are waiting
            // when the next chooser opens inside the running call.
            if (!steps.empty())
                play(steps);
            if (step.check)
                step.check(window);
            // Only the template chooser uses the caller's button texts; the nested choosers always
            // read "OK" and "Cancel".
            bool template_chooser = titles.back() == "Choose template";
            if (step.cancel) {
                gtk_button_clicked(GTK_BUTTON(button_labelled(window, template_chooser ? cancel_text : "Cancel")));
                return;
            }
            // Pressing OK with index -1 leaves the current selection as it is.
            if (step.index >= 0)
                select_row(window, step.index);
            gtk_button_clicked(GTK_BUTTON(button_labelled(window, template_chooser ? ok_text : "OK")));
        });
    }

    int run_for_object_file(int mode, std::deque<Step> steps)
    {
        play(std::move(steps));
        // Blocks until the choosers close, driven by the idle steps queued above.
        int result = kv_template_gui_apply_template_to_object_file(stack, &workspace, mode, object_file.get(),
                                                                   text_sheet.get(), segment.get(), block.get());
        // A depth of 0 means every chooser window was closed.
        EXPECT_EQ(depth(), 0);
        return result;
    }

    int run_for_template(int mode, std::deque<Step> steps)
    {
        play(std::move(steps));
        int result = kv_template_gui_apply_template_to_template(stack, &workspace, mode, templ.get(),
                                                                report_type.get(), segment.get(), block.get());
        EXPECT_EQ(depth(), 0);
        return result;
    }

    // How many things each target holds.
    std::string counts() const
    {
        std::string out;
        // Lists only the targets that hold something, space-separated, so an untouched set of
        // targets gives "".
        auto add = [&](const char* name, int count) {
            if (count)
                out += std::string(out.empty() ? "" : " ") + name + ":" + std::to_string(count);
        };
        add("basic data", kv::dlist::count(object_file->basic_data_segment->blocks_head));
        add("report types", kv::dlist::count(object_file->report_types_head));
        add("sheet", kv::dlist::count(text_sheet->segments_head));
        add("segment", kv::dlist::count(segment->blocks_head));
        add("block", kv::dlist::count(block->rows_head));
        add("template basic data", kv::dlist::count(templ->basic_data_segment->blocks_head));
        add("template report types", kv::dlist::count(templ->report_types_head));
        add("template report type", kv::dlist::count(report_type->segments_head));
        return out;
    }

    kvtest::SettingsPtr settings;
    kvtest::TempDir folder;
    std::string templates_folder;
    std::string codesets_folder;
    KvWorkspace workspace = {};

    kvtest::ObjectFilePtr object_file{kv_object_file_new()};
    kvtest::TextSheetPtr text_sheet{kv_text_sheet_new()};
    kvtest::SegmentPtr segment{kv_text_sheet_segment_new(nullptr)};
    kvtest::BlockPtr block{kv_text_sheet_block_new(nullptr)};
    kvtest::TemplatePtr templ{kv_template_new()};
    kvtest::TemplateReportTypePtr report_type{kv_template_report_type_new(nullptr)};

    // Changed by the custom-text test; the template chooser steps press whatever these hold.
    const char* ok_text = "OK";
    const char* cancel_text = "Cancel";
    std::vector<std::string> titles;
};

// For a template with one of everything: the chooser each mode ends at
// (none in mode 1), and what applying its last entry adds to the targets.
struct ModeCase {
    int mode;
    // Title of the last chooser the mode opens, or null when it opens none.
    const char* deepest;
    const char* object_file_counts;
    const char* template_counts;
};

// Each count is what applying the single entry of the "Single" template adds: a block, a segment,
// a row, or one report type.
constexpr ModeCase mode_cases[] = {
    {1, nullptr, "basic data:1", "template basic data:1"},
    {2, "Choose report type", "sheet:1", "template report type:1"},
    {3, "Choose block", "segment:1", "segment:1"},
    {4, "Choose row", "block:1", "block:1"},
    {5, "Choose block", "segment:1", "segment:1"},
    {6, "Choose row", "block:1", "block:1"},
    {7, "Choose segment", "sheet:1", "template report type:1"},
    {8, "Choose report type", "report types:1", "template report types:1"},
};

// Cancel in the deepest chooser goes back to the template chooser, which
// stays open; the second time the last entry is applied.
std::deque<Step> cancel_then_apply(const ModeCase& c)
{
    // With no nested chooser, picking the template applies it at once and ends the run.
    if (!c.deepest)
        return {pick(0)};
    // First template pick, Cancel in the nested chooser, then the template again and its only
    // entry.
    return {pick(0), cancel(), pick(0), pick(0)};
}

std::vector<std::string> titles_of(const ModeCase& c)
{
    if (!c.deepest)
        return {"Choose template"};
    return {"Choose template", c.deepest, "Choose template", c.deepest};
}

TEST_F(TemplateGuiTest, EachModeSkipsToItsChooserAndAppliesToAnObjectFile)
{
    for (const ModeCase& c : mode_cases) {
        SCOPED_TRACE(c.mode);
        titles.clear();
        // Fresh targets each round, so the counts show this mode alone. The template targets are
        // untouched by these runs and stay empty.
        object_file.reset(kv_object_file_new());
        text_sheet.reset(kv_text_sheet_new());
        segment.reset(kv_text_sheet_segment_new(nullptr));
        block.reset(kv_text_sheet_block_new(nullptr));
        EXPECT_EQ(run_for_object_file(c.mode, cancel_then_apply(c)), 1);
        EXPECT_EQ(titles, titles_of(c));
        EXPECT_EQ(counts(), c.object_file_counts);
    }
}

TEST_F(TemplateGuiTest, EachModeSkipsToItsChooserAndAppliesToATemplate)
{
    for (const ModeCase& c : mode_cases) {
        SCOPED_TRACE(c.mode);
        titles.clear();
        templ.reset(kv_template_new());
        report_type.reset(kv_template_report_type_new(nullptr));
        segment.reset(kv_text_sheet_segment_new(nullptr));
        block.reset(kv_text_sheet_block_new(nullptr));
        EXPECT_EQ(run_for_template(c.mode, cancel_then_apply(c)), 1);
        EXPECT_EQ(titles, titles_of(c));
        EXPECT_EQ(counts(), c.template_counts);
    }
}

TEST_F(TemplateGuiTest, TheTemplateChooserListsTheWorkspaceTemplatesAndOkFollowsTheSelection)
{
    // A Cancel in the template chooser returns 0 and leaves every target empty.
    EXPECT_EQ(run_for_object_file(2, {cancel([&](GtkWidget* window) {
                  EXPECT_EQ(prompt_of(window), "Select a template:");
                  EXPECT_EQ(list_texts(window), (std::vector<std::string>{"Single", "Rich", "Empty"}));
                  EXPECT_FALSE(gtk_tree_view_get_headers_visible(list_of(window)));
                  EXPECT_STREQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(list_of(window), 0)),
                               "Description");
                  GtkWidget* ok = button_labelled(window, "OK");
                  EXPECT_EQ(gtk_window_get_default_widget(GTK_WINDOW(window)), ok);
                  // OK is the default button but stays insensitive until a row is selected, and
                  // turns insensitive again when the selection is cleared.
                  EXPECT_FALSE(gtk_widget_get_sensitive(ok));
                  select_row(window, 1);
                  EXPECT_TRUE(gtk_widget_get_sensitive(ok));
                  gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(list_of(window)));
                  EXPECT_FALSE(gtk_widget_get_sensitive(ok));
              })}),
              0);
    EXPECT_EQ(titles, std::vector<std::string>{"Choose template"});
    EXPECT_EQ(counts(), "");
}

TEST_F(TemplateGuiTest, TheNewObjectFileOfferUsesTheCallersTextsAndAppliesTheWholeTemplate)
{
    ok_text = "Use template";
    cancel_text = "No thanks";
    const char* label = "You can select an object file template if you want:";
    auto run = [&](std::deque<Step> steps) {
        play(std::move(steps));
        // Mode 0 with only the object file; the text sheet, segment and block are null.
        return kv_template_gui_apply_template_to_object_file_with_custom_gui_text(
            stack, &workspace, label, ok_text, cancel_text, 0, object_file.get(), nullptr, nullptr, nullptr);
    };
    EXPECT_EQ(run({cancel([&](GtkWidget* window) { EXPECT_EQ(prompt_of(window), label); })}), 0);
    EXPECT_EQ(counts(), "");
    EXPECT_EQ(run({pick(0)}), 1);
    // The whole "Single" template adds its basic data block and its report type.
    EXPECT_EQ(counts(), "basic data:1 report types:1");
    EXPECT_EQ(depth(), 0);
}

TEST_F(TemplateGuiTest, CancelInANestedChooserReturnsToTheChooserThatStartedIt)
{
    auto lists = [&](std::vector<std::string> texts) {
        return [texts](GtkWidget* window) { EXPECT_EQ(list_texts(window), texts); };
    };
    // Picks "Rich", "Loan", the untitled segment and the untitled block, then cancels in the row
    // chooser. That Cancel reopens the block chooser, not the template chooser; picking the block
    // again and row 1 applies "Tension".
    EXPECT_EQ(run_for_object_file(6, {pick(1), pick(1, lists({"Condition", "Loan"})),
                                      pick(1, lists({"Frame", "Untitled segment"})),
                                      pick(1, lists({"Stretcher", "Untitled block"})),
                                      cancel(lists({"Keys", "Tension"})), pick(1), pick(1)}),
              1);
    EXPECT_EQ(titles, (std::vector<std::string>{"Choose template", "Choose report type", "Choose segment",
                                                "Choose block", "Choose row", "Choose block", "Choose row"}));
    ASSERT_EQ(kv::dlist::count(block->rows_head), 1);
    EXPECT_EQ(kvtest::dump(block->rows_head->next), "row [en:Tension]{}");
}

TEST_F(TemplateGuiTest, NothingToPickKeepsTheTemplateChooserOpenWithItsSelection)
{
    // In modes 3 and 7 the "Empty" template (index 2) offers nothing to pick, since it has no
    // basic data blocks and its report type has no segments.
    for (int mode : {3, 7}) {
        SCOPED_TRACE(mode);
        titles.clear();
        // Records the messages the chooser sends through the dialog seam, so the test can read
        // them.
        kvtest::MessageSeam messages;
        EXPECT_EQ(run_for_object_file(mode, {pick(2), cancel([&](GtkWidget* window) {
                                                 GtkTreeModel* model = nullptr;
                                                 GtkTreeIter iter;
                                                 ASSERT_TRUE(gtk_tree_selection_get_selected(
                                                     gtk_tree_view_get_selection(list_of(window)), &model, &iter));
                                                 kv::GStr path(gtk_tree_model_get_string_from_iter(model, &iter));
                                                 // The template chooser comes back with "Empty", at
                                                 // row 2, still selected.
                                                 EXPECT_STREQ(path.get(), "2");
                                             })}),
                  0);
        EXPECT_EQ(titles, (std::vector<std::string>{"Choose template", "Choose template"}));
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].kind, KV_MESSAGE_KIND_INFO);
        EXPECT_EQ(messages.messages[0].text, "No available content.");
        EXPECT_EQ(counts(), "");
    }
}

TEST_F(TemplateGuiTest, AnUnreadableTemplateIsReportedAndTheChooserStaysOpen)
{
    kvtest::MessageSeam messages;
    std::string path = folder.file("templates/a-single.template");
    // The check deletes the file after the list is shown but before OK is pressed, so loading the
    // picked template fails.
    EXPECT_EQ(run_for_object_file(1, {pick(0, [&](GtkWidget*) { g_unlink(path.c_str()); }), cancel()}), 0);
    EXPECT_EQ(titles, (std::vector<std::string>{"Choose template", "Choose template"}));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].kind, KV_MESSAGE_KIND_ERROR);
    // The message starts with the failing file's path, followed by a blank line; only this prefix
    // is checked.
    EXPECT_TRUE(messages.messages[0].text.starts_with("Error when loading template file:\n" + path + "\n\n"))
        << messages.messages[0].text;
    EXPECT_EQ(counts(), "");
}

TEST_F(TemplateGuiTest, AWholeTemplateWhoseCodesetIsMissingIsReportedAndTheChooserStaysOpen)
{
    kvtest::TemplatePtr with_codeset(
        template_of(english("Coded"), {"missing.codeset"}, {report_type_of(english("Condition"), {})}));
    // The "0-" name is expected to put this template first, so pick(0) chooses it.
    write("0-coded.template", with_codeset.get());
    std::string path = folder.file("templates/0-coded.template");
    kvtest::MessageSeam messages;
    // Mode 0 applies the whole template, which fails on the missing codeset in the empty codesets
    // folder.
    EXPECT_EQ(run_for_object_file(0, {pick(0), cancel()}), 0);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].kind, KV_MESSAGE_KIND_ERROR);
    EXPECT_TRUE(messages.messages[0].text.starts_with("Error when applying template file:\n" + path +
                                                      "\n\nError for codeset file: missing.codeset"))
        << messages.messages[0].text;
    // The failed apply leaves every target as it was.
    EXPECT_EQ(counts(), "");
}

}  // namespace
