#include "editor/main_window_gui.h"
#include "editor/editor_session.h"
#include "editor_test_helpers.h"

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
class MainWindowTest : public kvtest::WorkspaceSessionTest {
protected:
    void SetUpGtk() override
    {
        WorkspaceSessionTest::SetUpGtk();
        window_ = new_window();
        gtk_widget_show(window_);
    }

    // Sends the window a delete event; true when a handler took it.
    bool close()
    {
        GdkEvent* event = gdk_event_new(GDK_DELETE);
        event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window_)));
        gboolean handled = FALSE;
        g_signal_emit_by_name(window_, "delete-event", event, &handled);
        gdk_event_free(event);
        return handled;
    }

    // Runs the main window; `closes` closes it as often as given, each from
    // the main loop once idle, and counts the times the window was still
    // running before each close.
    void run_with_closes(int closes)
    {
        std::function<void(int)> close_later = [&](int left) {
            kvtest::call_when_idle([&, left] {
                running_at_close_ += session()->main_window != nullptr;
                EXPECT_TRUE(close());
                if (left > 1)
                    close_later(left - 1);
            });
        };
        close_later(closes);
        run_main_window_gui(session(), GTK_WINDOW(window_));
        kvtest::flush_events();
    }

    GtkWidget* window_ = nullptr;
    int running_at_close_ = 0;
    kvtest::MessageSeam messages_;
    kvtest::FileDialogSeam files_;
};

TEST_F(MainWindowTest, ShowsTheObjectIdInTheTitleAndAnUnchangedFileClosesAtOnce)
{
    std::string title;
    kvtest::call_when_idle([&] { title = gtk_window_get_title(GTK_WINDOW(window_)); });
    run_with_closes(1);
    EXPECT_EQ(title, "OBJ-1 - Kavelstrom Editor 3.2.3");
    EXPECT_TRUE(messages_.messages.empty());
    EXPECT_EQ(session()->main_window, nullptr);
    // The content goes with the run; the window stays for start-up.
    EXPECT_EQ(gtk_bin_get_child(GTK_BIN(window_)), nullptr);
}

TEST_F(MainWindowTest, AChangedFileAsksAndCancelKeepsTheWindow)
{
    session()->is_modified = 1;
    messages_.answer(GTK_RESPONSE_CANCEL);
    messages_.answer(2);
    run_with_closes(2);
    EXPECT_EQ(running_at_close_, 2);
    ASSERT_EQ(messages_.messages.size(), 2u);
    for (const kvtest::RecordedMessage& m : messages_.messages) {
        EXPECT_EQ(m.title, "Save before closing?");
        EXPECT_EQ(m.text, "Do you want to save your changes before closing the object file?");
        EXPECT_EQ(m.buttons,
                  (Buttons{{"Save changes", 1}, {"Close without saving", 2}, {"_Cancel", GTK_RESPONSE_CANCEL}}));
    }
    EXPECT_EQ(session()->is_modified, 1);
}

TEST_F(MainWindowTest, ANewFileIsSavedBeforeClosingWhenTheUserSaysSo)
{
    session()->is_new = 1;
    session()->is_modified = 1;
    messages_.answer(1);
    messages_.answer(3);  // "Save to workspace"
    run_with_closes(1);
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
    kvtest::write_file(dir_.file("plain"), "x");
    messages_.answer(1);
    messages_.answer(2);  // "Save elsewhere"
    files_.answer(dir_.file("plain") + "/x.kavelstrom");
    messages_.answer(GTK_RESPONSE_CLOSE);  // the error
    messages_.answer(2);                   // then "Close without saving"
    run_with_closes(2);
    EXPECT_EQ(running_at_close_, 2);
    ASSERT_EQ(messages_.messages.size(), 4u);
    EXPECT_EQ(messages_.messages[2].kind, KV_MESSAGE_KIND_ERROR);
}

TEST_F(MainWindowTest, APeekedFileClosesWithoutAQuestion)
{
    session()->is_modified = 1;
    session()->read_only = 1;
    run_with_closes(1);
    EXPECT_TRUE(messages_.messages.empty());
}

}  // namespace
