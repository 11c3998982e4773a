/*
 * Tests the "Configure object file" window, which has no OK or Cancel button and only opens
 * further windows. Each of those windows must leave the object file untouched unless its change is
 * accepted. press nests two act_on_window hooks: the outer one acts on the configure window and
 * registers the inner one for the window that a button opens. It then clicks, checks that the
 * configure window is on top again and destroys it. changed() compares named parts of the object
 * file with the snapshot that press takes before running. The last two tests run inside the real
 * main window's loop via call_when_idle, so they can see report type edits reach the canvas and
 * notebook.
 */
#include "editor/object_file_menu.h"

#include "config_window_test_helpers.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/view.h"
#include "support/dialog_seams.h"
#include "support/image_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::act_on_window;
using kvtest::click;
using Texts = std::vector<std::string>;

class ConfigureTest : public kvtest::ConfigWindowTest {
protected:
    void SetUpGtk() override
    {
        ConfigWindowTest::SetUpGtk();
        KvLangstr* name = kvtest::langstr("fi", "Kunto");
        KvReportType* type = kv_report_type_new(name);
        kv_langstr_free(name);
        // Marked embryonic and given one report, so the report type tests are allowed to erase
        // this type.
        type->embryonic = 1;
        kv_report_type_add_report(type, kv_report_new());
        kv_object_file_add_report_type(object_file(), type);
    }

    // Runs the configure window, presses `button` in it and lets `answer`
    // act on the window that opens, then closes the configure window.
    void press(const char* button, const char* title, std::function<void(GtkWidget*)> answer,
               MainWindowGui* main_window = nullptr)
    {
        // Both hooks are registered before object_file_gui_configure is called, because that call
        // returns only after the configure window is destroyed inside them.
        act_on_window(stack, [=, this](GtkWidget* window) {
            EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Configure object file");
            // Registered before the click, so the inner hook is waiting when the button opens its
            // window.
            act_on_window(stack, [=](GtkWidget* opened) {
                EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(opened)), title);
                answer(opened);
            });
            click(window, button);
            // Once the opened window has been answered, the configure window must be topmost
            // again.
            EXPECT_EQ(kvtest::top_window(stack), window);
            gtk_widget_destroy(window);
        });
        // Snapshot taken just before the window runs, so changed() reports only what this press
        // altered.
        before_ = kvtest::object_file_parts(object_file());
        const int depth_before = depth();
        object_file_gui_configure(session(), main_window ? main_window : &main_window_);
        // An unchanged stack depth shows that no window outlived the call.
        EXPECT_EQ(depth(), depth_before);
    }

    static std::string type_name(const KvReportType* type)
    {
        return kvtest::or_null(kv_langstr_get_string(type->name, "fi", 0));
    }

    Texts changed() { return kvtest::changed_parts(before_, kvtest::object_file_parts(object_file())); }

    // Gives the type's latest report a view of a new photograph, named in
    // Finnish.
    void add_view(KvReportType* type, const char* name)
    {
        // The image is added to the object file before the view refers to it. The view belongs to
        // the type, and its Finnish-named appearance belongs to the type's latest report.
        KvImage* image = kvtest::photograph(200, 150, 0x3060A0);
        kv_object_file_add_image(object_file(), image);
        KvView* view = kv_view_new();
        view->image = image;
        kv_report_type_add_view(type, view);
        KvViewAppearance* appearance = kv_view_appearance_new(view);
        kv_langstr_set_translation(&appearance->name, "fi", name);
        kv_report_add_view_appearance(kv_report_type_get_latest_report(type), appearance);
    }

    kvtest::MessageSeam messages_;
    std::map<std::string, std::string> before_;
};

TEST_F(ConfigureTest, ShowsItsFramesAndTexts)
{
    act_on_window(stack, [](GtkWidget* window) {
        Texts frames;
        for (GtkWidget* frame : kvtest::find_all(window, [](GtkWidget* w) { return GTK_IS_FRAME(w); }))
            frames.emplace_back(gtk_frame_get_label(GTK_FRAME(frame)));
        // Frame labels in widget order.
        EXPECT_EQ(frames, (Texts{"Object identity", "Remark codes", "Report types", "Visuals"}));
        EXPECT_EQ(kvtest::label_texts(window),
                  (Texts{"Edit these properties only if you know what you are doing.", "Object identity",
                         "View and edit the descriptions of remark codes that are used\nin this object file:",
                         "Change which remark codesets are included in this object file:", "Remark codes",
                         "Add, erase or rename report types:", "Report types", "Change how mark IDs are displayed:",
                         "Select how the software calculates the size of text in views:", "Visuals"}));
        // The window offers no OK or Cancel button; the test closes it by destroying it.
        EXPECT_TRUE(kvtest::find_all(window, [](GtkWidget* w) {
                        return GTK_IS_BUTTON(w) && (g_strcmp0(gtk_button_get_label(GTK_BUTTON(w)), "OK") == 0 ||
                                                    g_strcmp0(gtk_button_get_label(GTK_BUTTON(w)), "Cancel") == 0);
                    }).empty());
        gtk_widget_destroy(window);
    });
    object_file_gui_configure(session(), &main_window_);
    // Depth 0 shows that the configure window left nothing open.
    EXPECT_EQ(depth(), 0);
}

struct OpenCase {
    const char* button;
    const char* title;
    const char* cancel;  // the button that leaves it unchanged, NULL: close it
};

TEST_F(ConfigureTest, EachButtonOpensItsWindowAndLeavingItChangesNothing)
{
    const OpenCase cases[] = {
        {"Change object ID", "Enter object ID", "Cancel"},
        {"Edit inventory IDs", "Edit inventory IDs", "Cancel"},
        {"Remark code descriptions", "Remark code descriptions", nullptr},
        {"Included remark codesets", "Included remark codesets", "Cancel"},
        {"Manage report types", "Manage report types", "Cancel"},
        {"Change mark ID style", "Mark ID style", "Cancel"},
        {"Select view text size method", "View text size method", "Cancel"},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.button);
        press(c.button, c.title, [c](GtkWidget* opened) {
            // The remark code descriptions entry has no cancel button in this table, so its window
            // is destroyed instead.
            if (c.cancel)
                click(opened, c.cancel);
            else
                gtk_widget_destroy(opened);
        });
        // Each case must leave every object file part and the modified flag as they were, and the
        // whole loop must raise no message.
        EXPECT_TRUE(changed().empty());
        EXPECT_EQ(session()->is_modified, 0);
    }
    EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(ConfigureTest, AcceptedStyleAndTextSizeChangesMarkTheFileModified)
{
    press("Change mark ID style", "Mark ID style", [](GtkWidget* opened) {
        // Picks a mark ID style by the label of its toggle button, then accepts it.
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(kvtest::button_labelled(opened, "#1, #2, #3... #10, #11...")),
                                     TRUE);
        click(opened, "OK");
    });
    // Only the "style" part differs from the snapshot, and accepting marks the session modified.
    EXPECT_EQ(changed(), Texts{"style"});
    EXPECT_EQ(session()->is_modified, 1);

    // Cleared so that the second press shows its own effect on the flag.
    session()->is_modified = 0;
    press("Select view text size method", "View text size method", [](GtkWidget* opened) {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(kvtest::button_labelled(opened, "Old method")), TRUE);
        click(opened, "OK");
    });
    // Choosing "Old method" changes only the "by height" part.
    EXPECT_EQ(changed(), Texts{"by height"});
    EXPECT_EQ(session()->is_modified, 1);
}

// Run from the real main window, whose notifications may touch all of it.
TEST_F(ConfigureTest, ChangedReportTypesReachTheMainWindowsCanvas)
{
    // Cleared here and set again by the main window started below; the idle callback reads it from
    // the session.
    session()->main_window = nullptr;
    GtkWidget* window = new_window();
    gtk_widget_show(window);
    // The type the canvas shows at first; the Erase below removes it.
    KvReportType* erased = object_file()->report_types_head->next;
    bool ran = false;
    // Runs once the main loop is up, when the main window and its canvas exist; the test is
    // meanwhile inside run_main_window_gui.
    kvtest::call_when_idle([&] {
        MainWindowGui* gui = session()->main_window;
        ASSERT_NE(gui, nullptr);
        ViewCanvas* canvas = VIEW_CANVAS(gui->canvas);
        EXPECT_EQ(view_canvas_get_report_type(canvas), erased);
        // Passing gui makes the configure window report to the real main window instead of the
        // fixture's.
        press("Manage report types", "Manage report types", [this](GtkWidget* opened) {
            // Hooked before Add, so the naming window that Add opens is answered with the Finnish
            // name "Uusi".
            kvtest::answer_langstr_window(stack, "Name the new report type", "Uusi");
            click(opened, "Add");
            // Erases the type in row 0. After this, "Uusi" must be first, and the canvas must have
            // moved to it and to its latest report.
            kvtest::select_row(kvtest::tree_view_in(opened), 0);
            click(opened, "Erase");
            click(opened, "OK");
        }, gui);
        KvReportType* first = object_file()->report_types_head->next;
        EXPECT_EQ(type_name(first), "Uusi");
        EXPECT_EQ(view_canvas_get_report_type(canvas), first);
        EXPECT_EQ(view_canvas_get_report(canvas), kv_report_type_get_latest_report(first));
        EXPECT_EQ(session()->is_modified, 1);
        // The flag is cleared after it has been checked, and the object file is closed from inside
        // the loop so the run below can finish.
        ran = true;
        session()->is_modified = 0;
        try_to_close_object_file(session());
    });
    run_main_window_gui(session(), GTK_WINDOW(window));
    EXPECT_TRUE(ran);
}

// The pages of an erased type's views must not outlive it.
TEST_F(ConfigureTest, ErasingTheShownReportTypeRebuildsThePagesForTheTypeShownInstead)
{
    session()->main_window = nullptr;
    GtkWidget* window = new_window();
    gtk_widget_show(window);
    // kept is the first type. A second embryonic type, loan, is added after it, and each type gets
    // a view with its own tab name.
    KvReportType* kept = object_file()->report_types_head->next;
    add_view(kept, "Etu");
    KvLangstr* name = kvtest::langstr("fi", "Laina");
    KvReportType* loan = kv_report_type_new(name);
    kv_langstr_free(name);
    loan->embryonic = 1;
    kv_report_type_add_report(loan, kv_report_new());
    kv_object_file_add_report_type(object_file(), loan);
    add_view(loan, "Taka");
    Texts tabs_before;
    Texts tabs_after;
    std::vector<KvViewAppearance*> shown;
    kvtest::call_when_idle([&] {
        MainWindowGui* gui = session()->main_window;
        ASSERT_NE(gui, nullptr);
        GtkNotebook* notebook = GTK_NOTEBOOK(gui->notebook);
        ViewCanvas* canvas = VIEW_CANVAS(gui->canvas);
        auto tabs = [notebook] {
            Texts texts;
            for (int i = 0; i < gtk_notebook_get_n_pages(notebook); i++)
                texts.emplace_back(gtk_notebook_get_tab_label_text(notebook, gtk_notebook_get_nth_page(notebook, i)));
            return texts;
        };
        // Shows loan and its view, then selects its view page, which is index 1 after the text
        // sheet.
        update_notebook_pages_and_layout_gui(session(), loan, kv_report_type_get_latest_report(loan));
        gtk_notebook_set_current_page(notebook, 1);
        tabs_before = tabs();
        press("Manage report types", "Manage report types", [](GtkWidget* opened) {
            // Row 1 is loan, the type being shown.
            kvtest::select_row(kvtest::tree_view_in(opened), 1);
            click(opened, "Erase");
            click(opened, "OK");
        }, gui);
        // The canvas falls back to kept, and the notebook is rebuilt with kept's view in place of
        // loan's.
        EXPECT_EQ(view_canvas_get_report_type(canvas), kept);
        tabs_after = tabs();
        // Visits each page and records the view appearance the canvas shows for it; page 0, the
        // text sheet, shows none.
        for (int i = 0; i < gtk_notebook_get_n_pages(notebook); i++) {
            gtk_notebook_set_current_page(notebook, i);
            shown.push_back(view_canvas_get_view_appearance(canvas));
        }
        session()->is_modified = 0;
        try_to_close_object_file(session());
    });
    run_main_window_gui(session(), GTK_WINDOW(window));
    EXPECT_EQ(tabs_before, (Texts{"Text sheet", "Taka"}));
    EXPECT_EQ(tabs_after, (Texts{"Text sheet", "Etu"}));
    // Page 1 must show kept's first appearance, so nothing of the erased type stays on screen.
    EXPECT_EQ(shown, (std::vector<KvViewAppearance*>{
                         nullptr, kv_report_get_view_appearance(kv_report_type_get_latest_report(kept), 0)}));
    EXPECT_TRUE(messages_.messages.empty());
}

}  // namespace
