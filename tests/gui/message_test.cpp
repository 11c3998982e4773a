/*
 * Tests the message dialogs in two ways. A kvtest::MessageSeam records each request (kind, stack,
 * title, icon, text, buttons, default answer) and returns queued answers instead of showing a
 * window. With no seam, real GTK dialogs run, and a callback queued with kvtest::call_when_idle
 * fires inside the dialog's loop, finds the visible dialog, checks it and answers it so the call
 * under test can return. The seam tests pin each kind's title, icon and buttons and how yes/no
 * responses become 1, 0 or the default. The real-dialog tests check modality over the fixture's
 * stack, content, layout and on-screen fit.
 */
#include "foundation/dlist.h"
#include "foundation/guards.h"
#include "gui/dialog_test_seam.h"
#include "gui/gui.h"
#include "gui/message.h"
#include "gui/window_stack.h"
#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"
#include "support/window_stack_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Buttons = std::vector<std::pair<std::string, int>>;

using MessageTest = kvtest::WindowStackTest;

// One table row: a call that shows a message on the given stack, and the record the seam must hold
// afterwards; buttons are label/response pairs in dialog order.
struct SeamCase {
    const char* name;
    std::function<int(KvWindowStack*)> show;
    int kind;
    const char* title;
    const char* icon;
    const char* text;
    Buttons buttons;
};

TEST_F(MessageTest, SeamRecordsEveryKindWithItsExactText)
{
    // Information messages have an empty icon name and an OK button, while warnings and errors use
    // Close. The "<b>" in the first text must reach the seam unchanged, and each printf form must
    // record its formatted text, e.g. "%d files in %s" with 3 and "Vase" becomes "3 files in
    // Vase".
    const SeamCase cases[] = {
        {"information", [](KvWindowStack* s) { return kv_message_show(s, "Saved <b>x</b>."); },
         KV_MESSAGE_KIND_INFO, "Message", "", "Saved <b>x</b>.", {{"OK", GTK_RESPONSE_OK}}},
        {"information printf",
         [](KvWindowStack* s) { return kv_message_show_utf8_printf(s, "%d files in %s", 3, "Vase"); },
         KV_MESSAGE_KIND_INFO, "Message", "", "3 files in Vase", {{"OK", GTK_RESPONSE_OK}}},
        {"warning", [](KvWindowStack* s) { return kv_message_show_warning(s, "Careful."); },
         KV_MESSAGE_KIND_WARNING, "Warning", "dialog-warning", "Careful.", {{"Close", GTK_RESPONSE_CLOSE}}},
        {"warning printf",
         [](KvWindowStack* s) { return kv_message_show_warning_utf8_printf(s, "Low: %s", "disk"); },
         KV_MESSAGE_KIND_WARNING, "Warning", "dialog-warning", "Low: disk", {{"Close", GTK_RESPONSE_CLOSE}}},
        {"error",
         [](KvWindowStack* s) { return kv_message_show_error(s, "Couldn't delete the file.\n\nCannot unlink file."); },
         KV_MESSAGE_KIND_ERROR, "Error", "dialog-error", "Couldn't delete the file.\n\nCannot unlink file.",
         {{"Close", GTK_RESPONSE_CLOSE}}},
        {"error printf",
         [](KvWindowStack* s) { return kv_message_show_error_utf8_printf(s, "%s\n\n%s", "Failed.", "Cause."); },
         KV_MESSAGE_KIND_ERROR, "Error", "dialog-error", "Failed.\n\nCause.", {{"Close", GTK_RESPONSE_CLOSE}}},
        {"unknown error", [](KvWindowStack* s) { return kv_message_show_unknown_error(s); }, KV_MESSAGE_KIND_ERROR,
         "Error", "dialog-error", "An unknown program error has occured.", {{"Close", GTK_RESPONSE_CLOSE}}},
    };
    for (const SeamCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh seam per case, so messages holds only this case's record.
        kvtest::MessageSeam seam;
        // No answer is queued, yet the call must return the response of the first (and only)
        // button, e.g. GTK_RESPONSE_OK for information and GTK_RESPONSE_CLOSE for warnings.
        EXPECT_EQ(c.show(stack), c.buttons[0].second);
        ASSERT_EQ(seam.messages.size(), 1u);
        const kvtest::RecordedMessage& m = seam.messages[0];
        EXPECT_EQ(m.kind, c.kind);
        EXPECT_EQ(m.stack, stack);
        EXPECT_EQ(m.title, c.title);
        EXPECT_EQ(m.icon_name, c.icon);
        EXPECT_EQ(m.text, c.text);
        EXPECT_EQ(m.buttons, c.buttons);
    }
    // No window was left behind.
    EXPECT_EQ(depth(), 0);
}

TEST_F(MessageTest, YesNoQuestionMapsTheResponseAndFallsBackToTheDefault)
{
    // One mapping case: the response the seam gives, the default answer passed in, and the 0 or 1
    // the question must return.
    struct Case {
        int response;
        int default_answer;
        int expected;
    };
    // YES gives 1 even with default 0, and NO gives 0 even with default 1. DELETE_EVENT and NONE
    // are not answers, so the default is returned.
    const Case cases[] = {
        {GTK_RESPONSE_YES, 0, 1},          {GTK_RESPONSE_NO, 1, 0},
        {GTK_RESPONSE_DELETE_EVENT, 1, 1}, {GTK_RESPONSE_DELETE_EVENT, 0, 0},
        {GTK_RESPONSE_NONE, 1, 1},
    };
    for (const Case& c : cases) {
        kvtest::MessageSeam seam;
        // Queues the response the next message will receive.
        seam.answer(c.response);
        EXPECT_EQ(kv_message_ask_yes_no_question(stack, c.default_answer, 0, "Save before closing?"), c.expected)
            << c.response << " with default " << c.default_answer;
        ASSERT_EQ(seam.messages.size(), 1u);
        // The default answer reaches the seam as given.
        EXPECT_EQ(seam.messages[0].default_answer, c.default_answer);
    }

    // Two answers are queued, so the first question gets YES and the second gets NO.
    kvtest::MessageSeam seam;
    seam.answer(GTK_RESPONSE_YES);
    seam.answer(GTK_RESPONSE_NO);
    // The third argument is 1 here and 0 in the next call. The two records show it picks
    // "dialog-warning" over "dialog-question". A null stack is allowed.
    EXPECT_EQ(kv_message_ask_yes_no_question_utf8_printf(nullptr, 0, 1, "Really overwrite?\n\n%s", "/a/b.pdf"), 1);
    // Default 1 does not matter here, because NO is a real answer and gives 0.
    EXPECT_EQ(kv_message_ask_yes_no_question(stack, 1, 0, "Continue?"), 0);
    ASSERT_EQ(seam.messages.size(), 2u);
    const kvtest::RecordedMessage& warning = seam.messages[0];
    EXPECT_EQ(warning.kind, KV_MESSAGE_KIND_YES_NO);
    EXPECT_EQ(warning.stack, nullptr);
    EXPECT_EQ(warning.title, "Question");
    EXPECT_EQ(warning.icon_name, "dialog-warning");
    EXPECT_EQ(warning.text, "Really overwrite?\n\n/a/b.pdf");
    // The order matters: No comes before Yes.
    EXPECT_EQ(warning.buttons, (Buttons{{"No", GTK_RESPONSE_NO}, {"Yes", GTK_RESPONSE_YES}}));
    EXPECT_EQ(seam.messages[1].icon_name, "dialog-question");
}

TEST_F(MessageTest, QuestionDialogCarriesTheCallersButtons)
{
    kvtest::MessageSeam seam;
    seam.answer(2);
    // The second %s is given an empty string, so the recorded text has nothing between the blank
    // line and the question.
    GtkWidget* dialog = kv_message_create_question_dialog_utf8_printf(
        "Vase 12 - Kavelstrom Editor 3.2.3", "File in archive: %s\n\n%sWhat would you like to do with this object file?",
        "Vase 12", "");
    // The caller adds its own buttons with its own response ids, and the record must keep them in
    // this order.
    gtk_dialog_add_button(GTK_DIALOG(dialog), "Peek", 1);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "Check out", 2);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL);
    GtkWidget* alive = dialog;
    // The weak pointer is cleared when the dialog is finalized, so the check below proves the call
    // destroyed it.
    g_object_add_weak_pointer(G_OBJECT(alive), reinterpret_cast<gpointer*>(&alive));
    // The queued answer 2, the "Check out" id, is returned unchanged.
    EXPECT_EQ(kv_message_run_and_destroy_dialog(stack, dialog), 2);
    EXPECT_EQ(alive, nullptr);
    ASSERT_EQ(seam.messages.size(), 1u);
    const kvtest::RecordedMessage& m = seam.messages[0];
    EXPECT_EQ(m.kind, KV_MESSAGE_KIND_QUESTION);
    EXPECT_EQ(m.title, "Vase 12 - Kavelstrom Editor 3.2.3");
    EXPECT_EQ(m.icon_name, "dialog-question");
    EXPECT_EQ(m.text, "File in archive: Vase 12\n\nWhat would you like to do with this object file?");
    EXPECT_EQ(m.buttons, (Buttons{{"Peek", 1}, {"Check out", 2}, {"_Cancel", GTK_RESPONSE_CANCEL}}));

    // Without a title it is a plain "Question".
    seam.answer(GTK_RESPONSE_DELETE_EVENT);
    // A null title gives "Question". DELETE_EVENT comes back as is, unlike the yes/no mapping, and
    // no buttons were added, so none are recorded.
    EXPECT_EQ(kv_message_run_and_destroy_dialog(stack, kv_message_create_question_dialog(nullptr, "Which?")),
              GTK_RESPONSE_DELETE_EVENT);
    EXPECT_EQ(seam.messages[1].title, "Question");
    EXPECT_TRUE(seam.messages[1].buttons.empty());

    // A dialog made elsewhere is still recorded.
    seam.answer(GTK_RESPONSE_OK);
    // A dialog not made by the message functions is recorded as KV_MESSAGE_KIND_OTHER, with its
    // own title.
    GtkWidget* other = kv_gui_create_dialog("Other", KV_GUI_DIALOG_OK);
    EXPECT_EQ(kv_message_run_and_destroy_dialog(stack, other), GTK_RESPONSE_OK);
    EXPECT_EQ(seam.messages[2].kind, KV_MESSAGE_KIND_OTHER);
    EXPECT_EQ(seam.messages[2].title, "Other");
}

// The dialog the code under test runs, found from inside its loop.
GtkWidget* find_shown_dialog()
{
    // Scans every toplevel and keeps the last visible GtkDialog, or null when none is shown.
    GtkWidget* found = nullptr;
    kv::GListPtr toplevels(gtk_window_list_toplevels());
    for (GList* item = toplevels.get(); item; item = item->next) {
        auto* widget = static_cast<GtkWidget*>(item->data);
        if (GTK_IS_DIALOG(widget) && gtk_widget_get_visible(widget))
            found = widget;
    }
    return found;
}

GtkWidget* find_button(GtkWidget* dialog, const char* label)
{
    // Only direct children of the action area are searched. The label must match exactly, so
    // mnemonic labels need their underscore, and g_strcmp0 also accepts buttons without a label.
    kv::GListPtr children(
        gtk_container_get_children(GTK_CONTAINER(gtk_dialog_get_action_area(GTK_DIALOG(dialog)))));
    for (GList* child = children.get(); child; child = child->next) {
        if (GTK_IS_BUTTON(child->data) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(child->data)), label) == 0)
            return GTK_WIDGET(child->data);
    }
    return nullptr;
}

// The texts of the labels and the icon names of the images inside `widget`,
// the buttons left out.
void collect_content(GtkWidget* widget, std::vector<std::string>* labels, std::vector<std::string>* icons)
{
    // Button boxes are skipped, so button labels never reach the lists.
    if (GTK_IS_BUTTON_BOX(widget))
        return;
    if (GTK_IS_LABEL(widget))
        labels->push_back(gtk_label_get_label(GTK_LABEL(widget)));
    if (GTK_IS_IMAGE(widget)) {
        const char* name = nullptr;
        GtkIconSize size;
        // An image not set from an icon name yields a null name, stored as "".
        gtk_image_get_icon_name(GTK_IMAGE(widget), &name, &size);
        icons->push_back(name ? name : "");
        // Every image found must use the dialog icon size.
        EXPECT_EQ(size, GTK_ICON_SIZE_DIALOG);
    }
    // Recursion is depth-first, so labels and icons come out in widget order.
    if (GTK_IS_CONTAINER(widget)) {
        kv::GListPtr children(gtk_container_get_children(GTK_CONTAINER(widget)));
        for (GList* child = children.get(); child; child = child->next)
            collect_content(GTK_WIDGET(child->data), labels, icons);
    }
}

TEST_F(MessageTest, RealMessageIsModalOverTheStackAndAnsweredByItsButton)
{
    // Gives the stack a window so the message has a parent to be modal over.
    GtkWidget* bottom = push_bottom_window();
    int clicks = 0;
    GtkWidget* shown = nullptr;
    // The idle callback runs while kv_message_show_warning below is blocked in the dialog's loop.
    kvtest::call_when_idle([&] {
        shown = find_shown_dialog();
        ASSERT_NE(shown, nullptr);
        // Cleared when the dialog is finalized, which the check after the call relies on.
        g_object_add_weak_pointer(G_OBJECT(shown), reinterpret_cast<gpointer*>(&shown));
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(shown)), "Warning");
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(shown)), GTK_WINDOW(bottom));
        EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(shown)));
        // The stack's window stays insensitive while the message is up.
        EXPECT_FALSE(gtk_widget_get_sensitive(bottom));
        std::vector<std::string> labels, icons;
        collect_content(gtk_dialog_get_content_area(GTK_DIALOG(shown)), &labels, &icons);
        // Plain text, not markup.
        EXPECT_EQ(labels, std::vector<std::string>{"Low <disk> & space"});
        EXPECT_EQ(icons, std::vector<std::string>{"dialog-warning"});
        GtkWidget* close = find_button(shown, "Close");
        ASSERT_NE(close, nullptr);
        clicks++;
        // Clicking Close ends the dialog's loop, and the call below returns GTK_RESPONSE_CLOSE.
        gtk_button_clicked(GTK_BUTTON(close));
    });
    EXPECT_EQ(kv_message_show_warning(stack, "Low <disk> & space"), GTK_RESPONSE_CLOSE);
    // Proves the idle callback ran, since its ASSERTs only return from the lambda.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(shown, nullptr);  // destroyed
    EXPECT_TRUE(gtk_widget_get_sensitive(bottom));
    // Only the bottom window is left on the stack once the message is gone.
    EXPECT_EQ(depth(), 1);
}

TEST_F(MessageTest, IconTightensTheSpacingAndTheLeftMargin)
{
    struct Case {
        std::function<int(KvWindowStack*)> show;
        int spacing;
        int margin_left;
    };
    // A message with no icon (information) uses spacing 25 and start margin 25. One with an icon
    // (error) uses 20 and 20. Top 20, end 25 and bottom 20 are the same for both.
    const Case cases[] = {
        {[](KvWindowStack* s) { return kv_message_show(s, "Saved."); }, 25, 25},
        {[](KvWindowStack* s) { return kv_message_show_error(s, "Failed."); }, 20, 20},
    };
    for (const Case& c : cases) {
        bool checked = false;
        kvtest::call_when_idle([&] {
            GtkWidget* dialog = find_shown_dialog();
            ASSERT_NE(dialog, nullptr);
            kv::GListPtr children(gtk_container_get_children(
                GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog)))));
            ASSERT_NE(children.get(), nullptr);
            // The first child of the content area must be the horizontal box that holds the icon
            // and the text.
            GtkWidget* hbox = GTK_WIDGET(children.get()->data);
            ASSERT_TRUE(GTK_IS_BOX(hbox));
            // Set only after the ASSERTs, so an early return leaves it false and the test fails
            // below.
            checked = true;
            EXPECT_EQ(gtk_orientable_get_orientation(GTK_ORIENTABLE(hbox)), GTK_ORIENTATION_HORIZONTAL);
            EXPECT_EQ(gtk_box_get_spacing(GTK_BOX(hbox)), c.spacing);
            EXPECT_EQ(gtk_widget_get_margin_top(hbox), 20);
            EXPECT_EQ(gtk_widget_get_margin_end(hbox), 25);
            EXPECT_EQ(gtk_widget_get_margin_bottom(hbox), 20);
            EXPECT_EQ(gtk_widget_get_margin_start(hbox), c.margin_left);
            // Ends the loop directly, whatever the dialog's buttons are.
            gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
        });
        c.show(stack);
        EXPECT_TRUE(checked);
    }
}

TEST_F(MessageTest, LongUnbrokenTextsKeepTheMessageAndItsButtonsOnTheScreen)
{
    push_bottom_window();
    // Both path and id are 5000 characters with no break point: "/" plus 4999 'p', and 5000 'I'.
    const std::string path = "/" + std::string(4999, 'p');
    const std::string id(5000, 'I');
    struct Case {
        const char* name;
        std::string text;
        std::function<int(KvWindowStack*, const char*)> show;
        std::vector<const char*> buttons;
    };
    const Case cases[] = {
        {"error naming a path", "Error when creating the PDF file.\n\n" + path + "\n\nCannot open the file.",
         [](KvWindowStack* s, const char* text) { return kv_message_show_error(s, text); }, {"Close"}},
        {"question naming a file", "A file with that name already exists. Really overwrite?\n\n" + path.substr(0, 2000),
         [](KvWindowStack* s, const char* text) { return kv_message_ask_yes_no_question(s, 0, 1, text); },
         {"No", "Yes"}},
        {"information naming an ID", "The file for " + id + " is not a compatible object file.",
         [](KvWindowStack* s, const char* text) { return kv_message_show(s, text); }, {"OK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool checked = false;
        kvtest::call_when_idle([&] {
            GtkWidget* dialog = find_shown_dialog();
            ASSERT_NE(dialog, nullptr);
            checked = true;
            std::vector<std::string> labels, icons;
            collect_content(gtk_dialog_get_content_area(GTK_DIALOG(dialog)), &labels, &icons);
            // The whole text must sit in one label, not shortened or split.
            EXPECT_EQ(labels, std::vector<std::string>{c.text});
            std::vector<GtkWidget*> buttons;
            for (const char* label : c.buttons) {
                buttons.push_back(find_button(dialog, label));
                ASSERT_NE(buttons.back(), nullptr) << label;
            }
            // Checks that the dialog and each named button lie within the screen.
            EXPECT_TRUE(kvtest::window_lies_on_screen(dialog, buttons));
            // Clicks the first listed button (Close, No or OK) to end the loop.
            gtk_button_clicked(GTK_BUTTON(buttons[0]));
        });
        c.show(stack, c.text.c_str());
        EXPECT_TRUE(checked);
    }
}

TEST_F(MessageTest, QuestionClosedByTheWindowManagerGivesTheDefault)
{
    push_bottom_window();
    // Both defaults are tried, to show the result follows the default and not a fixed answer.
    for (int default_answer : {0, 1}) {
        kvtest::call_when_idle([] {
            GtkWidget* dialog = find_shown_dialog();
            ASSERT_NE(dialog, nullptr);
            EXPECT_NE(find_button(dialog, "Yes"), nullptr);
            EXPECT_NE(find_button(dialog, "No"), nullptr);
            // What the window's close button does: a delete event.
            gtk_window_close(GTK_WINDOW(dialog));
        });
        // Closing by the window manager sends a delete event, so the call returns default_answer.
        EXPECT_EQ(kv_message_ask_yes_no_question(stack, default_answer, 1, "Discard the changes?"),
                  default_answer);
    }
}

TEST_F(MessageTest, RealYesAnswersOne)
{
    kvtest::call_when_idle([] {
        GtkWidget* dialog = find_shown_dialog();
        ASSERT_NE(dialog, nullptr);
        gtk_button_clicked(GTK_BUTTON(find_button(dialog, "Yes")));
    });
    // Clicking Yes must give 1 even though the default is 0.
    EXPECT_EQ(kv_message_ask_yes_no_question(stack, 0, 0, "Keep it?"), 1);
}

TEST_F(MessageTest, MessageWithoutStackHasNoParentAndIsModal)
{
    bool checked = false;
    kvtest::call_when_idle([&] {
        GtkWidget* dialog = find_shown_dialog();
        ASSERT_NE(dialog, nullptr);
        checked = true;
        // With a null stack the dialog has no transient parent but is still modal.
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), nullptr);
        EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Error");
        gtk_button_clicked(GTK_BUTTON(find_button(dialog, "Close")));
    });
    EXPECT_EQ(kv_message_show_error(nullptr, "Startup failed."), GTK_RESPONSE_CLOSE);
    EXPECT_TRUE(checked);
}

}  // namespace
