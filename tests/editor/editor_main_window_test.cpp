/*
 * Drives the Editor's main window inside a test window. run_main_window_gui returns only when the
 * window is closed, so each test queues its actions with call_when_idle before starting it and
 * ends them by sending a delete event. Answers to dialogs are queued up front through message and
 * file seams in the order the dialogs are expected, and the recorded messages are checked
 * afterwards. MainWindowTest covers closing with and without changes, MainWindowEditingTest adds a
 * report type whose ongoing report shows one view of a photograph and exercises marks, close-ups,
 * zoom, locking and saving, and TextSheetClickTest adds one text-sheet row for clicks.
 */
#include "editor/main_window_gui.h"
#include "editor/closeup_editing.h"
#include "editor/mark_editing.h"
#include "editor/drawing_panel.h"
#include "editor/editor_session.h"
#include "editor/view_canvas.h"
#include "canvas_event_helpers.h"
#include "editor_test_helpers.h"
#include "remark_gui_test_helpers.h"

#include "foundation/dlist.h"
#include "model/closeup.h"
#include "model/codeset.h"
#include "model/figure.h"
#include "model/mark.h"
#include "model/object_file_io.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/text_sheet.h"
#include "model/view.h"
#include "support/image_fixtures.h"

#include "gui/dialog_test_seam.h"
#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Buttons = std::vector<std::pair<std::string, int>>;

// The main window run in a window of the test, closed by the test as by
// the window's close button.
class MainWindowTest : public editortest::RemarkGuiTest {
protected:

    // Sends the window a delete event; true when a handler took it.
    bool close()
    {
        // A delete event is what the window's close button sends, so the window handles it as a
        // user's close.
        GdkEvent* event = gdk_event_new(GDK_DELETE);
        // gdk_event_free drops a reference to the event's window, so one is taken here to keep the
        // test window alive.
        event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
        gboolean handled = FALSE;
        // handled becomes TRUE when a handler takes the event; every close sent here is expected
        // to be taken.
        g_signal_emit_by_name(window, "delete-event", event, &handled);
        gdk_event_free(event);
        return handled;
    }

    // Runs the main window; `closes` closes it as often as given, each from
    // the main loop once idle, and counts the times the window was still
    // running before each close.
    void run_with_closes(int closes)
    {
        // The lambda calls itself to queue the next close only after the current one has run, so
        // each close and its dialogs finish before the next begins; it captures by reference,
        // which holds because every close runs inside the main-window run below. With closes 2,
        // the first idle call closes and queues left 1, and the second closes without queuing
        // more.
        std::function<void(int)> close_later = [&](int left) {
            kvtest::call_when_idle([&, left] {
                // main_window is still set while the window runs, so this counts each close that
                // found it running, refused or not.
                running_at_close_ += session()->main_window != nullptr;
                EXPECT_TRUE(close());
                if (left > 1)
                    close_later(left - 1);
            });
        };
        close_later(closes);
        // Blocks in the window's own loop until a close is accepted.
        run_main_window_gui(session(), GTK_WINDOW(window));
        // Lets events queued by the closing run out before the test checks the results.
        kvtest::flush_events();
    }

    int running_at_close_ = 0;
    kvtest::MessageSeam messages_;
    kvtest::FileDialogSeam files_;
};

TEST_F(MainWindowTest, ShowsTheObjectIdInTheTitleAndAnUnchangedFileClosesAtOnce)
{
    std::string title;
    kvtest::call_when_idle([&] { title = gtk_window_get_title(GTK_WINDOW(window)); });
    run_with_closes(1);
    // The title is read once the loop runs, because it is set for the session only when the window
    // starts.
    EXPECT_EQ(title, "OBJ-1 - Kavelstrom Editor 3.2.3");
    EXPECT_TRUE(messages_.messages.empty());
    EXPECT_EQ(session()->main_window, nullptr);
    // The content goes with the run; the window stays for start-up.
    EXPECT_EQ(gtk_bin_get_child(GTK_BIN(window)), nullptr);
}

TEST_F(MainWindowTest, AChangedFileAsksAndCancelKeepsTheWindow)
{
    // With a change pending, the first close is answered Cancel and keeps the window; the second
    // is answered 2, "Close without saving".
    session()->is_modified = 1;
    messages_.answer(GTK_RESPONSE_CANCEL);
    messages_.answer(2);
    run_with_closes(2);
    // Both closes found the window running, so the Cancel really kept it open.
    EXPECT_EQ(running_at_close_, 2);
    ASSERT_EQ(messages_.messages.size(), 2u);
    for (const kvtest::RecordedMessage& m : messages_.messages) {
        EXPECT_EQ(m.title, "Save before closing?");
        EXPECT_EQ(m.text, "Do you want to save your changes before closing the object file?");
        EXPECT_EQ(m.buttons,
                  (Buttons{{"Save changes", 1}, {"Close without saving", 2}, {"_Cancel", GTK_RESPONSE_CANCEL}}));
    }
    // Nothing was saved, so the change flag stays set.
    EXPECT_EQ(session()->is_modified, 1);
}

TEST_F(MainWindowTest, ANewFileIsSavedBeforeClosingWhenTheUserSaysSo)
{
    // A new file asks with a different text and a "Save" button; the second answer chooses where
    // the file goes.
    session()->is_new = 1;
    session()->is_modified = 1;
    messages_.answer(1);
    messages_.answer(3);  // "Save to workspace"
    run_with_closes(1);
    // Three messages: the question, the choice of place and the notice that the save worked.
    ASSERT_EQ(messages_.messages.size(), 3u);
    EXPECT_EQ(messages_.messages[0].text, "Do you want to save your new object file before closing it?");
    EXPECT_EQ(messages_.messages[0].buttons[0], (std::pair<std::string, int>{"Save", 1}));
    EXPECT_EQ(messages_.messages[2].text, "The object file was saved successfully.");
    EXPECT_TRUE(kvtest::file_exists(workspace_path("OBJ-1")));
    EXPECT_EQ(session()->is_modified, 0);
}

TEST_F(MainWindowTest, AFailedSaveKeepsTheWindowOpen)
{
    session()->is_modified = 1;
    // A plain file named "plain" makes the chosen path dir/plain/x.kavelstrom impossible, because
    // its folder is a file, so the save fails.
    kvtest::write_file(dir_.file("plain"), "x");
    messages_.answer(1);
    messages_.answer(2);  // "Save elsewhere"
    files_.answer(dir_.file("plain") + "/x.kavelstrom");
    messages_.answer(GTK_RESPONSE_CLOSE);  // the error
    messages_.answer(2);                   // then "Close without saving"
    // The failed save leaves the window running for the second close, answered "Close without
    // saving".
    run_with_closes(2);
    EXPECT_EQ(running_at_close_, 2);
    // The four messages are the question, the choice of place, the error and the second question.
    ASSERT_EQ(messages_.messages.size(), 4u);
    EXPECT_EQ(messages_.messages[2].kind, KV_MESSAGE_KIND_ERROR);
}

TEST_F(MainWindowTest, APeekedFileClosesWithoutAQuestionEvenWhenModified)
{
    session()->is_modified = 1;
    // A read-only session never asks to save, even with the change flag set, and no answers are
    // queued.
    session()->read_only = 1;
    run_with_closes(1);
    EXPECT_TRUE(messages_.messages.empty());
}

// The main window on an object file with one report type whose ongoing
// report shows one view of a photograph; each test drives the window from
// the main loop and closes it.
class MainWindowEditingTest : public MainWindowTest {
protected:
    // The model is built before the window runs, so the window shows it from the start.
    void SetUpGtk() override
    {
        MainWindowTest::SetUpGtk();
        // A large window gives the canvas room; show_view_page waits for its width to pass 100
        // pixels.
        gtk_window_resize(GTK_WINDOW(window), 1000, 750);
        KvObjectFile* object_file = session()->object_file;
        type_ = kv_report_type_new(nullptr);
        type_->ongoing = 1;
        kv_object_file_add_report_type(object_file, type_);
        KvImage* image = kvtest::photograph(200, 150, 0x3060A0);
        kv_object_file_add_image(object_file, image);
        view_ = kv_view_new();
        view_->image = image;
        kv_report_type_add_view(type_, view_);
        KvReport* report = kv_report_new();
        kv_report_type_add_report(type_, report);
        KvViewAppearance* appearance = kv_view_appearance_new(view_);
        // The name holds "&" and "<" so that tab labels can be checked to show it literally and to
        // escape it in markup.
        kv_langstr_set_translation(&appearance->name, "en", "Front & <back>");
        kv_report_add_view_appearance(report, appearance);
    }

    // Runs the window with `script` called once from its loop; the script
    // ends by closing the window.
    void run(std::function<void()> script)
    {
        // The window's gui is only reachable through the session while run_main_window_gui runs,
        // so it is taken in the first idle call.
        kvtest::call_when_idle([this, script] {
            gui_ = session()->main_window;
            script();
        });
        run_main_window_gui(session(), GTK_WINDOW(window));
        // The gui is gone once the run returns, so it is cleared to keep later helpers from using
        // it.
        gui_ = nullptr;
        kvtest::flush_events();
    }

    ViewCanvas* canvas() { return VIEW_CANVAS(gui_->canvas); }
    // panel() asks the drawing panel afresh each time, so callers see its current buttons.
    const DrawingPanelChildren* panel() { return drawing_panel_get_children(EDITOR_DRAWING_PANEL(gui_->drawing_panel)); }
    KvReport* latest() { return kv_report_type_get_latest_report(type_); }

    void show_view_page()
    {
        // Page 0 is the text sheet and page 1 the view; the wait makes sure the canvas has its
        // size, since pointer positions are worked out from it.
        gtk_notebook_set_current_page(GTK_NOTEBOOK(gui_->notebook), 1);
        ASSERT_TRUE(kvtest::wait_until([&] { return gtk_widget_get_allocated_width(gui_->canvas) > 100; }));
        kvtest::flush_events();
    }

    // Adds a mark and drags a straight line across the middle of the view.
    void draw_line_mark()
    {
        gtk_button_clicked(GTK_BUTTON(gui_->add_mark_button));
        // Clicking "Add mark" must put the canvas into mark editing before anything is drawn.
        ASSERT_TRUE(view_canvas_is_editing_mark(canvas()));
        // Picks tool 1 from the drawing panel's tool picker before drawing.
        g_signal_emit_by_name(panel()->tool_picker, "picked", 1);
        // Positions are computed from the canvas's allocated size, so the drag lies across its
        // middle whatever the window size.
        double x = gtk_widget_get_allocated_width(gui_->canvas) / 2.0;
        double y = gtk_widget_get_allocated_height(gui_->canvas) / 2.0;
        // A press at 40,20 left and above the middle, motion through the middle and a release at
        // 40,20 right and below it make one drag from end to end.
        kvtest::send_pointer_event(gui_->canvas, GDK_BUTTON_PRESS, x - 40, y - 20);
        kvtest::send_pointer_event(gui_->canvas, GDK_MOTION_NOTIFY, x, y);
        kvtest::send_pointer_event(gui_->canvas, GDK_MOTION_NOTIFY, x + 40, y + 20);
        kvtest::send_pointer_event(gui_->canvas, GDK_BUTTON_RELEASE, x + 40, y + 20);
    }

    // Presses "Finish mark" and the finish window's "Finish".
    void finish_mark()
    {
        // The handler is set up before the click so it is in place when the finish window appears.
        when_window("Finish mark", [](GtkWidget* w) { click(w, "Finish"); });
        gtk_button_clicked(GTK_BUTTON(panel()->finish_button));
    }

    // Opens the report menu as a click does and activates the entry.
    void choose_from_report_menu(const char* label)
    {
        std::string wanted = label;
        // The label is copied so the menu callback owns its text.
        kvtest::call_when_menu_shown([wanted](GtkWidget* menu) {
            editortest::activate_in_menu(menu, editortest::item_labelled(menu, wanted.c_str()));
        });
        kvtest::call_in_click(gui_->report_menu_button,
                              [&] { gtk_button_clicked(GTK_BUTTON(gui_->report_menu_button)); });
    }

    static int count_figures(const KvMarkAppearance* appearance)
    {
        int n = 0;
        // The figure list runs between a head and a tail entry; this counts only the entries
        // between them.
        KV_DLIST_FOR(figure, appearance->figures_head)
            n++;
        return n;
    }

    double scale()
    {
        double value = 0;
        // Only the scale is asked for; the other outputs are passed null.
        view_canvas_get_scale_and_scroll_values(canvas(), &value, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                nullptr);
        return value;
    }

    // press_key alone leaves the key held down; this sends the release the window needs to accept
    // another press as a new one.
    void release_key(guint keyval)
    {
        GdkEvent* event = gdk_event_new(GDK_KEY_RELEASE);
        event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
        event->key.keyval = keyval;
        gboolean handled = FALSE;
        g_signal_emit_by_name(window, "key-release-event", event, &handled);
        gdk_event_free(event);
        // The window is expected to take the release itself.
        EXPECT_TRUE(handled);
    }

    KvReportType* type_ = nullptr;
    KvView* view_ = nullptr;
    MainWindowGui* gui_ = nullptr;
};

TEST_F(MainWindowEditingTest, PagesShowTheTextSheetAndTheViewNamedAsTyped)
{
    std::vector<std::string> tabs;
    bool zoom_shown_on_text_sheet = true;
    bool shaded = true;
    run([&] {
        // The shade is read right after the window starts, with nothing running that would show
        // it.
        shaded = gtk_widget_get_visible(gui_->shade);
        GtkNotebook* notebook = GTK_NOTEBOOK(gui_->notebook);
        for (int i = 0; i < gtk_notebook_get_n_pages(notebook); i++)
            tabs.emplace_back(gtk_notebook_get_tab_label_text(notebook, gtk_notebook_get_nth_page(notebook, i)));
        // Page 0, the text sheet, is the current page at start, where the zoom column is hidden.
        zoom_shown_on_text_sheet = gtk_widget_get_visible(gui_->zoom_column);
        EXPECT_TRUE(close());
    });
    // The view's tab shows its name exactly as typed, "&" and "<" included.
    EXPECT_EQ(tabs, (std::vector<std::string>{"Text sheet", "Front & <back>"}));
    EXPECT_FALSE(zoom_shown_on_text_sheet);
    EXPECT_FALSE(shaded);
}

TEST_F(MainWindowEditingTest, AFinishedMarkIsInTheWorkingReportWithTheNextItemId)
{
    // With last_item_id 4, the next item made gets 5, and the file's counter must move to 5 as
    // well.
    session()->object_file->last_item_id = 4;
    messages_.answer(2);  // "Close without saving"
    run([&] {
        show_view_page();
        EXPECT_TRUE(gtk_widget_get_visible(gui_->view_contents_row));
        EXPECT_TRUE(gtk_widget_get_sensitive(gui_->add_mark_button));
        draw_line_mark();
        EXPECT_TRUE(kvtest::wait_until([&] { return gtk_widget_get_mapped(panel()->finish_button); }));
        // While a mark is being drawn the report picker is insensitive, so the report cannot
        // change under it.
        EXPECT_FALSE(gtk_widget_get_sensitive(gui_->report_picker));
        EXPECT_TRUE(gtk_widget_get_sensitive(panel()->undo_button));
        finish_mark();
        EXPECT_FALSE(view_canvas_is_editing_mark(canvas()));
        // Finishing ends editing and hides the drawing panel's row again.
        EXPECT_FALSE(gtk_widget_get_visible(gui_->drawing_panel_row));
        EXPECT_TRUE(close());
    });
    KvViewAppearance* appearance = kv_report_get_view_appearance(latest(), 0);
    KvMarkAppearance* mark = appearance->mark_appearances_head->next;
    ASSERT_NE(mark, appearance->mark_appearances_tail);
    EXPECT_EQ(mark->mark->item_id, 5);
    // A new mark gets the colour 0xFF0000 when none is chosen before drawing.
    EXPECT_EQ(mark->color, 0xFF0000u);
    EXPECT_EQ(count_figures(mark), 1);
    EXPECT_EQ(session()->object_file->last_item_id, 5);
    // The mark is a change, so closing asks once, and the queued answer closes without saving.
    EXPECT_EQ(session()->is_modified, 1);
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].title, "Save before closing?");
}

TEST_F(MainWindowEditingTest, RemarkCodesOfAFinishedMarkEnterTheFileWithTheCodesetsTranslations)
{
    KvObjectFile* object_file = session()->object_file;
    // Two codesets each hold code C1 in English plus one more language, Swedish in one and Italian
    // in the other.
    for (auto texts : {std::pair{"sv", "spricka"}, std::pair{"it", "crepa"}}) {
        KvCodeset* codeset = kv_codeset_new();
        kv_remark_list_add_remark_last(codeset->remarks, kvtest::remark_of("C1", {{"en", "crack"}, texts}));
        kv_object_file_add_codeset(object_file, codeset);
    }
    // The first answer closes the notice about added translations; the second closes the window
    // without saving.
    messages_.answer(GTK_RESPONSE_CLOSE);  // the codesets notice
    messages_.answer(2);                   // "Close without saving"
    run([&] {
        show_view_page();
        draw_line_mark();
        // The menu callback picks the item whose label begins with "C1. "; separators have no
        // label and are skipped.
        kvtest::call_when_menu_shown([](GtkWidget* menu) {
            GtkWidget* chosen = nullptr;
            for (GtkWidget* item : editortest::menu_items(menu)) {
                const char* label = GTK_IS_SEPARATOR_MENU_ITEM(item) ? nullptr
                                                                      : gtk_menu_item_get_label(GTK_MENU_ITEM(item));
                if (label && g_str_has_prefix(label, "C1. "))
                    chosen = item;
            }
            ASSERT_NE(chosen, nullptr);
            editortest::activate_in_menu(menu, chosen);
        });
        // Picking entry 8 inside a click and then clicking the canvas gives the mark the remark
        // chosen through the menu callback.
        kvtest::call_in_click(window, [&] {
            g_signal_emit_by_name(gtk_bin_get_child(GTK_BIN(panel()->tool_picker)), "picked", 8);
        });
        kvtest::send_pointer_event(gui_->canvas, GDK_BUTTON_PRESS, 300, 300);
        kvtest::send_pointer_event(gui_->canvas, GDK_BUTTON_RELEASE, 300, 300);
        finish_mark();
        EXPECT_TRUE(close());
    });
    KvMarkAppearance* mark = kv_report_get_view_appearance(latest(), 0)->mark_appearances_head->next;
    // A non-null next shows mark is an entry rather than the end of the list.
    ASSERT_NE(mark->next, nullptr);
    EXPECT_EQ(mark->mark->item_id, 1);
    EXPECT_TRUE(kv_mark_appearance_has_remark_code(mark, "C1"));
    KvRemark* remark = kv_remark_list_get_remark_for_code(object_file->remarks, "C1");
    ASSERT_NE(remark, nullptr);
    // The file's remark for C1 gathers English from the remark and the Swedish and Italian
    // translations from both codesets.
    kvtest::LangstrPtr expected(kvtest::langstr_of({{"en", "crack"}, {"sv", "spricka"}, {"it", "crepa"}}));
    EXPECT_EQ(kvtest::dump(remark->description), kvtest::dump(expected.get()));
    ASSERT_EQ(messages_.messages.size(), 2u);
    // The notice lists the codes that gained translations, here only C1.
    EXPECT_EQ(messages_.messages[0].text,
              "For your information: The following remark codes have translations into additional languages in "
              "included codesets, and these translations were automatically added to the report.\n\nC1");
}

TEST_F(MainWindowEditingTest, UndoTakesTheLineBackAndAnEmptyNewMarkDisappears)
{
    run([&] {
        show_view_page();
        draw_line_mark();
        // Undoing the only line leaves nothing to undo but makes redo available; redo and undo
        // again leave the mark without figures.
        gtk_button_clicked(GTK_BUTTON(panel()->undo_button));
        EXPECT_FALSE(gtk_widget_get_sensitive(panel()->undo_button));
        EXPECT_TRUE(gtk_widget_get_sensitive(panel()->redo_button));
        gtk_button_clicked(GTK_BUTTON(panel()->redo_button));
        gtk_button_clicked(GTK_BUTTON(panel()->undo_button));
        // An empty new mark is erased when finished, with a notice rather than a question.
        finish_mark();
        EXPECT_TRUE(close());
    });
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].text,
              "Since the mark was empty (had no graphical elements or text) it was erased from the object file.");
    KvViewAppearance* appearance = kv_report_get_view_appearance(latest(), 0);
    EXPECT_EQ(appearance->mark_appearances_head->next, appearance->mark_appearances_tail);
    EXPECT_EQ(view_->marks_head->next, view_->marks_tail);
    // Since nothing remains of the mark, the file counts as unchanged and closing asks no
    // question.
    EXPECT_EQ(session()->is_modified, 0);
}

TEST_F(MainWindowEditingTest, SwitchingTabsWhileDrawingTurnsBackAndNamesTheMark)
{
    // Three answers in order: the notice on the tab switch, the notice on the refused close, and
    // yes to cancelling the mark.
    messages_.answer(GTK_RESPONSE_CLOSE);  // the tab notice
    messages_.answer(GTK_RESPONSE_CLOSE);  // the refused close
    messages_.answer(GTK_RESPONSE_YES);    // "Do you really want to cancel this mark?"
    int page_after = -1;
    int close_refusals = 0;
    run([&] {
        show_view_page();
        draw_line_mark();
        // Switching to the text sheet while drawing is refused and the notebook turns back to page
        // 1.
        gtk_notebook_set_current_page(GTK_NOTEBOOK(gui_->notebook), 0);
        // The notice may come from the page-switch handler later, so the test waits for a message
        // before reading the page.
        EXPECT_TRUE(kvtest::wait_until([&] { return !messages_.messages.empty(); }));
        page_after = gtk_notebook_get_current_page(GTK_NOTEBOOK(gui_->notebook));
        EXPECT_TRUE(close());
        // A close during drawing is taken but refused, so the window still runs.
        close_refusals = session()->main_window != nullptr;
        // Only cancelling the mark, with yes to the question, lets the next close end the window.
        gtk_button_clicked(GTK_BUTTON(panel()->cancel_button));
        EXPECT_FALSE(view_canvas_is_editing_mark(canvas()));
        EXPECT_TRUE(close());
    });
    EXPECT_EQ(page_after, 1);
    EXPECT_EQ(close_refusals, 1);
    ASSERT_EQ(messages_.messages.size(), 3u);
    EXPECT_EQ(messages_.messages[0].text, "You cannot switch tab while drawing. Please finish the mark first.");
    EXPECT_EQ(messages_.messages[1].text, "Please finish the mark before closing the object file.");
    EXPECT_EQ(messages_.messages[2].text, "Do you really want to cancel this mark?");
    KvViewAppearance* appearance = kv_report_get_view_appearance(latest(), 0);
    // The cancelled new mark leaves no appearance in the report.
    EXPECT_EQ(appearance->mark_appearances_head->next, appearance->mark_appearances_tail);
}

TEST_F(MainWindowEditingTest, HoldingPlusZoomsInOnce)
{
    std::vector<double> scales;
    run([&] {
        show_view_page();
        scales.push_back(scale());
        // The first press zooms in; the second, with no release between, counts as the key held
        // down and leaves the scale alone.
        kvtest::press_key(window, GDK_KEY_plus);
        scales.push_back(scale());
        kvtest::press_key(window, GDK_KEY_plus);
        scales.push_back(scale());
        // After the release the next press is a new one and zooms in again.
        release_key(GDK_KEY_plus);
        kvtest::press_key(window, GDK_KEY_plus);
        scales.push_back(scale());
        EXPECT_TRUE(close());
    });
    ASSERT_EQ(scales.size(), 4u);
    EXPECT_GT(scales[1], scales[0]);
    EXPECT_EQ(scales[2], scales[1]);
    EXPECT_GT(scales[3], scales[2]);
}

TEST_F(MainWindowEditingTest, FinishAndLockThenANewReportCarriesTheMarksForward)
{
    KvReport* first = latest();
    std::string info;
    bool add_mark_shown = true;
    bool add_mark_back = false;
    // Yes agrees to locking; 2 closes the window without saving at the end.
    messages_.answer(GTK_RESPONSE_YES);  // to locking
    messages_.answer(2);                 // then "Close without saving"
    run([&] {
        show_view_page();
        draw_line_mark();
        finish_mark();
        choose_from_report_menu("Finish and lock report");
        // On a locked report the info label explains the lock, and the row with "Add mark" is
        // hidden.
        info = gtk_label_get_text(GTK_LABEL(gui_->info_label));
        add_mark_shown = gtk_widget_get_visible(gui_->view_contents_row);
        // Starting a new report opens "Report details", which is confirmed with OK.
        when_window("Report details", [](GtkWidget* w) { click(w, "OK"); });
        choose_from_report_menu("New report");
        add_mark_back = gtk_widget_get_visible(gui_->view_contents_row) &&
                        gtk_widget_get_sensitive(gui_->add_mark_button);
        EXPECT_TRUE(close());
    });
    EXPECT_EQ(info, "The selected report is locked. To make changes, first start a new report.");
    EXPECT_FALSE(add_mark_shown);
    EXPECT_TRUE(add_mark_back);
    ASSERT_GE(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].text,
              "Locking the report makes all your changes permanent. Do you really want to lock the ongoing report?");
    // The report type is ongoing again because a new report was started after the lock.
    EXPECT_EQ(type_->ongoing, 1);
    KvReport* second = latest();
    ASSERT_NE(second, first);
    KvMarkAppearance* carried = kv_report_get_view_appearance(second, 0)->mark_appearances_head->next;
    KvMarkAppearance* original = kv_report_get_view_appearance(first, 0)->mark_appearances_head->next;
    ASSERT_NE(carried->next, nullptr);
    // The new report carries its own appearance of the mark, which points to the same mark and
    // keeps its one figure.
    EXPECT_EQ(carried->mark, original->mark);
    EXPECT_EQ(count_figures(carried), 1);
}

TEST_F(MainWindowEditingTest, ASavedFileReadsBackWithTheMark)
{
    // A new file is saved when the user agrees: "Save", then "Save to workspace".
    session()->is_new = 1;
    messages_.answer(1);  // "Save"
    messages_.answer(3);  // "Save to workspace"
    run([&] {
        show_view_page();
        draw_line_mark();
        finish_mark();
        EXPECT_TRUE(close());
    });
    EXPECT_EQ(session()->is_modified, 0);
    // The saved file is read back from the workspace, so the mark, its item id and the file's
    // counter are checked as stored.
    KvObjectFile* read = kv_object_file_io_read(workspace_path("OBJ-1").c_str());
    ASSERT_NE(read, nullptr) << kv_error_get();
    KvReportType* type = kv_object_file_get_report_type(read, 0);
    ASSERT_NE(type, nullptr);
    KvViewAppearance* appearance = kv_report_get_view_appearance(kv_report_type_get_latest_report(type), 0);
    ASSERT_NE(appearance, nullptr);
    KvMarkAppearance* mark = appearance->mark_appearances_head->next;
    ASSERT_NE(mark, appearance->mark_appearances_tail);
    EXPECT_EQ(mark->mark->item_id, 1);
    EXPECT_EQ(count_figures(mark), 1);
    EXPECT_EQ(read->last_item_id, 1);
    kv_object_file_destroy(read);
}

// Drags a close-up's frame over the view with the close-up tool.
void drag_closeup(GtkWidget* canvas, double dx, double dy)
{
    // The frame is dragged from the middle of the canvas by dx and dy; a negative value drags left
    // or up.
    double x = gtk_widget_get_allocated_width(canvas) / 2.0;
    double y = gtk_widget_get_allocated_height(canvas) / 2.0;
    kvtest::send_pointer_event(canvas, GDK_BUTTON_PRESS, x, y);
    kvtest::send_pointer_event(canvas, GDK_MOTION_NOTIFY, x + dx, y + dy);
    kvtest::send_pointer_event(canvas, GDK_BUTTON_RELEASE, x + dx, y + dy);
}

TEST_F(MainWindowEditingTest, AFinishedCloseUpKeepsItsFrameAndTakesTheNextItemId)
{
    // With last_item_id 2 the close-up gets 3, and the counter moves to 3.
    session()->object_file->last_item_id = 2;
    messages_.answer(2);  // "Close without saving"
    bool finish_sensitive_before = true;
    bool finish_sensitive_after = false;
    run([&] {
        show_view_page();
        gtk_button_clicked(GTK_BUTTON(gui_->add_closeup_button));
        EXPECT_TRUE(view_canvas_is_editing_closeup(canvas()));
        EXPECT_TRUE(kvtest::wait_until([&] { return gtk_widget_get_mapped(gui_->finish_closeup_button); }));
        // "Finish" stays insensitive until a frame has been dragged.
        finish_sensitive_before = gtk_widget_get_sensitive(gui_->finish_closeup_button);
        drag_closeup(gui_->canvas, 60, 40);
        finish_sensitive_after = gtk_widget_get_sensitive(gui_->finish_closeup_button);
        // The handler is set up before the click so it answers the finish window when it appears.
        when_window("Finish close-up", [](GtkWidget* w) { click(w, "Finish"); });
        gtk_button_clicked(GTK_BUTTON(gui_->finish_closeup_button));
        EXPECT_FALSE(view_canvas_is_editing_closeup(canvas()));
        EXPECT_TRUE(close());
    });
    EXPECT_FALSE(finish_sensitive_before);
    EXPECT_TRUE(finish_sensitive_after);
    KvViewAppearance* appearance = kv_report_get_view_appearance(latest(), 0);
    KvCloseup* closeup = appearance->closeups_head->next;
    ASSERT_NE(closeup, appearance->closeups_tail);
    EXPECT_EQ(closeup->item_id, 3);
    // The frame dragged 60 by 40 pixels on screen gives a close-up of positive size.
    EXPECT_GT(closeup->width, 0);
    EXPECT_GT(closeup->height, 0);
    EXPECT_EQ(session()->object_file->last_item_id, 3);
    EXPECT_EQ(session()->is_modified, 1);
}

TEST_F(MainWindowEditingTest, ACancelledNewCloseUpGoesAndAChangedOneGetsItsFrameBack)
{
    // An existing close-up with id 1 and frame 10, 20, 30, 40 stands in the ongoing report from
    // the start.
    KvViewAppearance* appearance = kv_report_get_view_appearance(latest(), 0);
    KvCloseup* old = kv_closeup_new();
    old->item_id = 1;
    old->x = 10;
    old->y = 20;
    old->width = 30;
    old->height = 40;
    kv_view_appearance_add_closeup(appearance, old);
    session()->object_file->last_item_id = 1;
    // Yes answers each of the two cancel questions.
    messages_.answer(GTK_RESPONSE_YES);
    messages_.answer(GTK_RESPONSE_YES);
    run([&] {
        show_view_page();
        // The "Cancel" button is found before editing starts and serves both cancels.
        GtkWidget* cancel = kvtest::button_labelled(gui_->closeup_row, "Cancel");
        gtk_button_clicked(GTK_BUTTON(gui_->add_closeup_button));
        drag_closeup(gui_->canvas, 50, 50);
        // Cancelling a new close-up removes it from the report.
        gtk_button_clicked(GTK_BUTTON(cancel));
        EXPECT_FALSE(view_canvas_is_editing_closeup(canvas()));
        // Editing the existing close-up and moving its frame, then cancelling, must restore the
        // frame it had.
        start_editing_closeup(session(), old);
        drag_closeup(gui_->canvas, -50, 30);
        gtk_button_clicked(GTK_BUTTON(cancel));
        EXPECT_FALSE(view_canvas_is_editing_closeup(canvas()));
        EXPECT_TRUE(close());
    });
    ASSERT_EQ(messages_.messages.size(), 2u);
    EXPECT_EQ(messages_.messages[0].text, "Do you really want to cancel this close-up?");
    EXPECT_EQ(messages_.messages[1].text, "Do you really want to cancel the changes made to this close-up?");
    // Only the old close-up remains, unchanged, and the file counts as unchanged.
    EXPECT_EQ(appearance->closeups_head->next, old);
    EXPECT_EQ(old->next, appearance->closeups_tail);
    EXPECT_EQ((std::vector<int>{old->x, old->y, old->width, old->height}), (std::vector<int>{10, 20, 30, 40}));
    EXPECT_EQ(session()->is_modified, 0);
}

// A report's text sheet with one segment holding a text field and a
// checkbox, for clicks on the text-sheet page.
class TextSheetClickTest : public MainWindowEditingTest {
protected:
    // The row is added to the latest report's text sheet before the window runs, so page 0 shows
    // it from the start.
    void SetUpGtk() override
    {
        MainWindowEditingTest::SetUpGtk();
        KvTextSheetSegment* segment = kv_text_sheet_segment_new(nullptr);
        KvTextSheetBlock* block = kv_text_sheet_block_new(nullptr);
        KvTextSheetRow* row = kv_text_sheet_row_new(kvtest::LangstrPtr(kvtest::langstr("en", "Row")).get());
        text_ = kv_text_sheet_field_new(KV_TEXT_SHEET_FIELD_TEXT);
        kv_langstr_set_translation(&text_->value, "en", "Scratched");
        checkbox_ = kv_text_sheet_field_new(KV_TEXT_SHEET_FIELD_CHECKBOX);
        kv_langstr_set_translation(&checkbox_->value, "en", "Dusty");
        kv_text_sheet_row_add_field(row, text_);
        kv_text_sheet_row_add_field(row, checkbox_);
        kv_text_sheet_block_add_row(block, row);
        kv_text_sheet_segment_add_block(segment, block);
        kv_text_sheet_add_segment(latest()->text_sheet, segment);
    }

    // Clicks the middle of a field once the canvas has drawn it.
    void click_field(KvTextSheetField* field)
    {
        // A field's rectangle is only set once the canvas has drawn it, so a zero width means not
        // drawn yet.
        ASSERT_TRUE(kvtest::wait_until([&] { return field->rectangle.width > 0; }));
        // The click goes to the middle of the field's rectangle, in canvas pixels.
        double x = field->rectangle.x + field->rectangle.width / 2.0;
        double y = field->rectangle.y + field->rectangle.height / 2.0;
        kvtest::send_pointer_event(gui_->canvas, GDK_BUTTON_PRESS, x, y);
        kvtest::send_pointer_event(gui_->canvas, GDK_BUTTON_RELEASE, x, y);
    }

    KvTextSheetField* text_ = nullptr;
    KvTextSheetField* checkbox_ = nullptr;
};

TEST_F(TextSheetClickTest, TheOngoingReportTicksACheckbox)
{
    messages_.answer(2);  // "Close without saving"
    run([&] {
        click_field(checkbox_);
        EXPECT_TRUE(close());
    });
    // Clicking the checkbox in the ongoing report ticks it and marks the file changed.
    EXPECT_EQ(checkbox_->selected, 1);
    EXPECT_EQ(session()->is_modified, 1);
}

TEST_F(TextSheetClickTest, ALockedReportShowsTheFieldWithTheLockText)
{
    // With the type no longer ongoing the latest report counts as locked.
    type_->ongoing = 0;
    std::vector<std::string> labels;
    run([&] {
        for (KvTextSheetField* field : {text_, checkbox_}) {
            // Each click on a locked field opens "Display multilingual text"; its labels are kept
            // and the window is destroyed by hand.
            when_window("Display multilingual text", [&](GtkWidget* w) {
                labels = kvtest::label_texts(w);
                gtk_widget_destroy(w);
            });
            click_field(field);
            // The text field and the checkbox both show the lock text.
            EXPECT_NE(std::find(labels.begin(), labels.end(), "To make changes, first start a new report."),
                      labels.end());
            labels.clear();
        }
        EXPECT_TRUE(close());
    });
    // The checkbox is not ticked and nothing changed.
    EXPECT_EQ(checkbox_->selected, 0);
    EXPECT_EQ(session()->is_modified, 0);
}

TEST_F(MainWindowEditingTest, ClickingAMarkOpensItsDetailsAndEditMarkEditsIt)
{
    // A mark with id 7 has a blue line from (20, 20) to (180, 130) in image pixels; its middle is
    // (100, 75).
    KvMark* mark = kv_mark_new();
    mark->item_id = 7;
    kv_view_add_mark(view_, mark);
    KvMarkAppearance* appearance = kv_mark_appearance_new(mark);
    appearance->color = 0x0000FF;
    kv_mark_appearance_add_figure(appearance, kvtest::figure_of(KV_FIGURE_KIND_LINE, {{20, 20}, {180, 130}}));
    kv_view_appearance_add_mark_appearance(kv_report_get_view_appearance(latest(), 0), appearance);
    session()->object_file->last_item_id = 7;
    KvMarkAppearance* edited = nullptr;
    int panel_color = 0;
    run([&] {
        show_view_page();
        double scale = 0;
        int scroll_x = 0;
        int scroll_y = 0;
        // The scale and the scroll offsets are needed to turn image pixels into canvas pixels.
        view_canvas_get_scale_and_scroll_values(canvas(), &scale, nullptr, nullptr, &scroll_x, &scroll_y, nullptr,
                                                nullptr);
        // The middle of the line, in the canvas's pixels inside its border.
        double x = 100 * scale - scroll_x + 1;
        // For example, scale 2 with no scroll puts the line's middle at (201, 151), the 1 being
        // the canvas border.
        double y = 75 * scale - scroll_y + 1;
        // Clicking the line opens "Mark details", whose "Edit mark" starts editing that
        // appearance.
        when_window("Mark details", [](GtkWidget* w) { click(w, "Edit mark"); });
        kvtest::send_pointer_event(gui_->canvas, GDK_BUTTON_PRESS, x, y);
        kvtest::send_pointer_event(gui_->canvas, GDK_BUTTON_RELEASE, x, y);
        edited = view_canvas_get_edited_mark_appearance(canvas());
        // The drawing panel takes its colour from the edited mark, 0x0000FF here.
        panel_color = drawing_panel_get_active_color(EDITOR_DRAWING_PANEL(gui_->drawing_panel));
        // The answer is queued just before the click whose question it answers.
        messages_.answer(GTK_RESPONSE_YES);  // cancel the changes
        gtk_button_clicked(GTK_BUTTON(panel()->cancel_button));
        EXPECT_TRUE(close());
    });
    EXPECT_EQ(edited, appearance);
    EXPECT_EQ(panel_color, 0x0000FF);
    // Cancelling the edit leaves the single line and leaves the file unchanged.
    EXPECT_EQ(count_figures(appearance), 1);
    EXPECT_EQ(session()->is_modified, 0);
}

TEST_F(MainWindowEditingTest, ALeftHandedUserHasTheZoomColumnAtTheLeft)
{
    // The setting is changed before the window runs, since the grid is laid out at start.
    settings()->left_handed = 1;
    int zoom_column = -1;
    int margin = -1;
    run([&] {
        gtk_container_child_get(GTK_CONTAINER(gui_->grid), gui_->zoom_column, "left-attach", &zoom_column, nullptr);
        gtk_container_child_get(GTK_CONTAINER(gui_->grid), gui_->margin_space, "left-attach", &margin, nullptr);
        EXPECT_TRUE(close());
    });
    // For a left-handed user the zoom column takes column 0 and the margin space moves to column
    // 1.
    EXPECT_EQ(zoom_column, 0);
    EXPECT_EQ(margin, 1);
}

TEST_F(MainWindowEditingTest, ShowErasedViewsAddsStruckThroughPagesOfEarlierReports)
{
    // A second report that no longer shows the view.
    KvReport* second = kv_report_new();
    // The latest report has no appearance of the view, so the view counts as erased there.
    kv_report_type_add_report(type_, second);
    std::vector<std::string> before;
    std::vector<std::string> after;
    auto tabs = [&] {
        std::vector<std::string> markups;
        GtkNotebook* notebook = GTK_NOTEBOOK(gui_->notebook);
        // The loop starts at 1 to skip the text sheet, so only view tabs are collected.
        for (int i = 1; i < gtk_notebook_get_n_pages(notebook); i++) {
            GtkWidget* label = gtk_notebook_get_tab_label(notebook, gtk_notebook_get_nth_page(notebook, i));
            markups.emplace_back(gtk_label_get_label(GTK_LABEL(label)));
        }
        return markups;
    };
    run([&] {
        before = tabs();
        kvtest::call_when_menu_shown([](GtkWidget* menu) {
            editortest::activate_in_menu(menu, editortest::item_labelled(menu, "Show erased views"));
        });
        // The contents menu button is pressed inside a click; the menu callback above picks "Show
        // erased views".
        kvtest::call_in_click(window, [&] { g_signal_emit_by_name(gui_->report_contents_menu_button, "pressed"); });
        after = tabs();
        EXPECT_TRUE(close());
    });
    EXPECT_TRUE(before.empty());
    // The erased view's tab is struck through, with its "&" and "<" escaped as markup.
    EXPECT_EQ(after, (std::vector<std::string>{"<s>Front &amp; &lt;back&gt;</s>"}));
}

TEST_F(MainWindowEditingTest, AnOldMarkFinishedEmptyIsErasedOnlyWhenTheUserAgrees)
{
    KvReport* first = latest();
    KvMark* mark = kv_mark_new();
    mark->item_id = 1;
    kv_view_add_mark(view_, mark);
    KvMarkAppearance* old = kv_mark_appearance_new(mark);
    kv_mark_appearance_add_figure(old, kvtest::figure_of(KV_FIGURE_KIND_LINE, {{20, 20}, {180, 130}}));
    // The old mark's appearance with its line lies in the first report.
    kv_view_appearance_add_mark_appearance(kv_report_get_view_appearance(first, 0), old);
    KvReport* second = kv_report_new();
    kv_report_type_add_report(type_, second);
    KvViewAppearance* view_appearance = kv_view_appearance_new(view_);
    // The second, ongoing report holds its own appearance of the view, with an empty appearance of
    // the same mark.
    kv_report_add_view_appearance(second, view_appearance);
    // Its appearance in the ongoing report has lost everything drawn.
    KvMarkAppearance* emptied = kv_mark_appearance_new(mark);
    kv_view_appearance_add_mark_appearance(view_appearance, emptied);
    session()->object_file->last_item_id = 1;
    // No to erasing keeps editing; yes to the next finish erases it; 2 closes without saving.
    messages_.answer(GTK_RESPONSE_NO);
    messages_.answer(GTK_RESPONSE_YES);
    messages_.answer(2);  // "Close without saving"
    bool editing_after_no = false;
    run([&] {
        show_view_page();
        // Editing starts on the emptied appearance in the ongoing report, and finishing an old
        // mark that is empty asks before erasing.
        start_editing_mark(session(), emptied, 0, 0);
        finish_mark();
        editing_after_no = view_canvas_is_editing_mark(canvas());
        finish_mark();
        EXPECT_FALSE(view_canvas_is_editing_mark(canvas()));
        EXPECT_TRUE(close());
    });
    EXPECT_TRUE(editing_after_no);
    ASSERT_GE(messages_.messages.size(), 2u);
    EXPECT_EQ(messages_.messages[0].text,
              "Do you really want to erase this old mark? It will still be present in the object history.");
    // The appearance is erased from the ongoing report, while the mark itself stays on the view
    // for earlier reports.
    EXPECT_EQ(view_appearance->mark_appearances_head->next, view_appearance->mark_appearances_tail);
    EXPECT_EQ(view_->marks_head->next, mark);
    EXPECT_EQ(session()->is_modified, 1);
}

}  // namespace
