/*
 * GUI tests of the remark-code popup menu, run from a click in a shown window, and of the tool
 * picker that asks for codes through it. Each test fills the object file, the stored recent
 * remarks or the edited mark's remarks. It then calls run_menu with a callback that inspects and
 * answers the menu once the menu is shown. Afterwards it checks the returned remark list, which
 * the test owns and destroys, and what the settings file now holds. Windows opened from the menu
 * are answered by when_window, registered before run_menu, because run_menu returns only after the
 * choice is made.
 */
#include "editor/remark_menu.h"
#include "editor/tool_picker.h"

#include "editor_test_helpers.h"
#include "foundation/settings.h"
#include "gui/spacifying_entry.h"
#include "model/model_test_helpers.h"
#include "remark_gui_test_helpers.h"
#include "support/dialog_seams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::remark_of;
using editortest::activate_in_menu;
using editortest::item_labelled;
using editortest::menu_labels;

class RemarkMenuTest : public editortest::RemarkGuiTest {};

// With no codesets, the file's remarks appear only in the "Other remark codes" submenu, sorted so
// that A1 comes before B2 although B2 was added first. An offer_multiple of 1 adds "Select
// multiple codes..." between separators.
TEST_F(RemarkMenuTest, WithoutCodesetsTheMenuStartsWithTheOtherCodes)
{
    add_file_remark(remark_of("B2", {{"en", "Dent"}}));
    add_file_remark(remark_of("A1", {{"en", "Crack"}}));
    std::vector<std::string> labels, others;
    KvRemarkList* result = run_menu(1, [&](GtkWidget* menu) {
        labels = menu_labels(menu);
        others = menu_labels(gtk_menu_item_get_submenu(GTK_MENU_ITEM(item_labelled(menu, "Other remark codes"))));
        // Dismissing the menu without activating any item makes run_menu return nullptr.
        gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
    });
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(labels, (std::vector<std::string>{"Other remark codes", "Recent custom remark codes",
                                                "New custom remark code...", "-", "Select multiple codes...", "-",
                                                "Included remark codesets..."}));
    EXPECT_EQ(others, (std::vector<std::string>{"A1. Crack", "B2. Dent"}));
}

// With no file remarks and offer_multiple 0, the menu has neither an "Other remark codes" entry
// nor the multiple-choice entry.
TEST_F(RemarkMenuTest, WithoutCodesTheMenuStartsWithTheRecentCodes)
{
    std::vector<std::string> labels;
    run_menu(0, [&](GtkWidget* menu) {
        labels = menu_labels(menu);
        gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
    });
    EXPECT_EQ(labels, (std::vector<std::string>{"Recent custom remark codes", "New custom remark code...", "-",
                                                "Included remark codesets..."}));
}

// The codeset helper gives each code a description "<code> text". The first codeset's remarks
// stand directly at the top of the menu, and the second codeset gets a submenu under its name. A1
// is left out of "Other remark codes", while Z9 keeps that submenu in the menu.
TEST_F(RemarkMenuTest, TheFirstCodesetStandsInTheMenuAndFurtherOnesInSubmenus)
{
    kv_object_file_add_codeset(object_file(), kvtest::codeset_of("First", nullptr, {"A1", "B2"}));
    kv_object_file_add_codeset(object_file(), kvtest::codeset_of("Second", nullptr, {"D4"}));
    add_file_remark(remark_of("A1", {{"en", "A1 text"}}));  // covered by the first codeset
    add_file_remark(remark_of("Z9", {{"en", "Own"}}));
    std::vector<std::string> labels, second;
    KvRemarkList* result = run_menu(0, [&](GtkWidget* menu) {
        labels = menu_labels(menu);
        second = menu_labels(gtk_menu_item_get_submenu(GTK_MENU_ITEM(item_labelled(menu, "Second"))));
        activate_in_menu(menu, item_labelled(menu, "B2. B2 text"));
    });
    EXPECT_EQ(labels, (std::vector<std::string>{"A1. A1 text", "B2. B2 text", "-", "Second", "-",
                                                "Other remark codes", "Recent custom remark codes",
                                                "New custom remark code...", "-", "Included remark codesets..."}));
    EXPECT_EQ(second, std::vector<std::string>{"D4. D4 text"});
    ASSERT_NE(result, nullptr);
    // The chosen codeset remark comes back as a one-element list.
    EXPECT_EQ(kvtest::dump(result), "{'B2' [en:B2 text]}");
    kv_remark_list_destroy(result);
}

// The edited mark has C3 "Scratch" and the file has A1 "Crack". So the recent remarks C3 "Hole"
// and A1 "Hole" clash on description and are greyed out, while B2 "Dent" clashes with neither
// list.
TEST_F(RemarkMenuTest, RemarksThatDoNotMergeAreInsensitive)
{
    add_file_remark(remark_of("A1", {{"en", "Crack"}}));
    record_.session.edited_mark_remarks = kv_remark_list_new();
    kv_remark_list_add_remark_last(record_.session.edited_mark_remarks, remark_of("C3", {{"en", "Scratch"}}));
    // store_recent takes the remarks most recent first, and the submenu lists them in that same
    // order.
    store_recent({remark_of("C3", {{"en", "Hole"}}), remark_of("B2", {{"en", "Dent"}}),
                  remark_of("A1", {{"en", "Hole"}})});
    std::vector<std::string> labels;
    std::vector<bool> sensitive;
    run_menu(1, [&](GtkWidget* menu) {
        GtkWidget* recent = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item_labelled(menu, "Recent custom remark codes")));
        labels = menu_labels(recent);
        for (GtkWidget* item : editortest::menu_items(recent))
            sensitive.push_back(gtk_widget_get_sensitive(item));
        gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
    });
    // The test created this list for the session, so it frees the list and clears the pointer
    // itself.
    kv_remark_list_destroy(record_.session.edited_mark_remarks);
    record_.session.edited_mark_remarks = nullptr;
    EXPECT_EQ(labels, (std::vector<std::string>{"C3. Hole", "B2. Dent", "A1. Hole"}));
    EXPECT_EQ(sensitive, (std::vector<bool>{false, true, false}));
}

// After the choice, the settings file is loaded afresh, so the check covers what was saved to disk
// and not only the settings in memory.
TEST_F(RemarkMenuTest, ARecentRemarkChosenMovesToTheFrontOnDisk)
{
    store_recent({remark_of("A1", {{"en", "Crack"}}), remark_of("B2", {{"en", "Dent"}})});
    KvRemarkList* result = run_menu(1, [&](GtkWidget* menu) {
        GtkWidget* recent = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item_labelled(menu, "Recent custom remark codes")));
        activate_in_menu(menu, item_labelled(recent, "A1. Crack"));
    });
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(kvtest::dump(result), "{'A1' [en:Crack]}");
    kv_remark_list_destroy(result);
    EXPECT_EQ(recent_on_disk(), "{'A1' [en:Crack]; 'B2' [en:Dent]}");
}

// The answer is registered before the menu runs, since the window opens while run_menu is still
// going. The description is stored under "fi", the only preferred language the fixture sets.
TEST_F(RemarkMenuTest, ANewCustomCodeIsChosenAndRemembered)
{
    when_window("New custom remark code", [&](GtkWidget* window) { fill_remark(window, "N1", "New one"); });
    KvRemarkList* result = run_menu(1, [&](GtkWidget* menu) {
        activate_in_menu(menu, item_labelled(menu, "New custom remark code..."));
    });
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(kvtest::dump(result), "{'N1' [fi:New one]}");
    kv_remark_list_destroy(result);
    EXPECT_EQ(recent_on_disk(), "{'N1' [fi:New one]}");
}

// A1 already has "Crack" in the file, so a new A1 with "Hole" is refused with exactly one message.
// Nothing is returned, and the recent list on disk stays empty.
TEST_F(RemarkMenuTest, ANewCustomCodeUsedWithAnotherDescriptionIsRefused)
{
    add_file_remark(remark_of("A1", {{"en", "Crack"}}));
    kvtest::MessageSeam messages;
    when_window("New custom remark code", [&](GtkWidget* window) { fill_remark(window, "A1", "Hole"); });
    KvRemarkList* result = run_menu(1, [&](GtkWidget* menu) {
        activate_in_menu(menu, item_labelled(menu, "New custom remark code..."));
    });
    EXPECT_EQ(result, nullptr);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              "That remark code is already used in this object file, but with a different description.");
    EXPECT_EQ(recent_on_disk(), "{}");
}

// Cancelling the codesets window ends the menu without any choice.
TEST_F(RemarkMenuTest, IncludedCodesetsOpensTheirWindowAndChoosesNothing)
{
    bool shown = false;
    when_window("Included remark codesets", [&](GtkWidget* window) {
        shown = true;
        click(window, "Cancel");
    });
    KvRemarkList* result = run_menu(1, [&](GtkWidget* menu) {
        activate_in_menu(menu, item_labelled(menu, "Included remark codesets..."));
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(result, nullptr);
}

// The tool picker asks for the codes when the remark-tag tool is picked.
class RemarkToolPickTest : public editortest::RemarkGuiTest {
protected:
    // Puts a tool picker over a fresh canvas in the shown window, and records every tool number
    // from the picker's "picked" signal in picked.
    void SetUpGtk() override
    {
        RemarkGuiTest::SetUpGtk();
        canvas = keep(view_canvas_new(session(), 0, 0));
        picker = tool_picker_new(session(), VIEW_CANVAS(canvas));
        gtk_container_add(GTK_CONTAINER(window), picker);
        gtk_widget_show(picker);
        g_signal_connect(picker, "picked", G_CALLBACK(+[](GtkWidget*, int tool, gpointer data) {
                             static_cast<std::vector<int>*>(data)->push_back(tool);
                         }),
                         &picked);
    }

    // Emits "picked" with tool 8 on the picker's child, from inside a click in the window. choose
    // answers the menu that this brings up. The picker's own "picked" is recorded only when a code
    // was chosen, as the test below shows.
    void pick_remark_tag(std::function<void(GtkWidget*)> choose)
    {
        kvtest::call_when_menu_shown(std::move(choose));
        kvtest::call_in_click(window, [&] { g_signal_emit_by_name(gtk_bin_get_child(GTK_BIN(picker)), "picked", 8); });
    }

    GtkWidget* canvas = nullptr;
    GtkWidget* picker = nullptr;
    std::vector<int> picked;
};

TEST_F(RemarkToolPickTest, AChosenCodeSelectsTheToolAndDismissingKeepsThePreviousChoice)
{
    add_file_remark(remark_of("A1", {{"en", "Crack"}}));
    pick_remark_tag([&](GtkWidget* menu) {
        GtkWidget* others = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item_labelled(menu, "Other remark codes")));
        activate_in_menu(menu, item_labelled(others, "A1. Crack"));
    });
    EXPECT_EQ(picked, std::vector<int>{8});
    EXPECT_STREQ(tool_picker_get_selected_text(EDITOR_TOOL_PICKER(picker)), "A1");
    KvRemarkList* selected = tool_picker_get_selected_remarks(EDITOR_TOOL_PICKER(picker));
    EXPECT_EQ(kvtest::dump(selected), "{'A1' [en:Crack]}");

    // Dismissing the menu the second time emits no further "picked". The picker keeps the same
    // remark-list object and the same text from the first pick.
    pick_remark_tag([](GtkWidget* menu) { gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu)); });
    EXPECT_EQ(picked, std::vector<int>{8});
    EXPECT_EQ(tool_picker_get_selected_remarks(EDITOR_TOOL_PICKER(picker)), selected);
    EXPECT_STREQ(tool_picker_get_selected_text(EDITOR_TOOL_PICKER(picker)), "A1");
}

}  // namespace
