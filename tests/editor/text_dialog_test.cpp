/*
 * Tests the Place text dialog run by run_text_dialog, scripting it from an idle callback while it
 * is open. It returns the entered text trimmed, with runs of white space collapsed, converted to
 * Latin-1, or null on Cancel, and an all-blank entry brings an error message while the dialog
 * stays open. The fixture points the session at its window stack so top() and depth() see the
 * dialog.
 */
#include "editor/text_dialog.h"
#include "foundation/guards.h"
#include "gui/message.h"
#include "gui/spacifying_entry.h"
#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"
#include "support/window_stack_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class TextDialogTest : public kvtest::WindowStackTest {
protected:
    void SetUpGtk() override
    {
        WindowStackTest::SetUpGtk();
        // Sharing the fixture's stack lets top() and depth() see the dialog.
        session.window_stack = stack;
    }

    // Calls `act` with the dialog once it runs; `act` must close it.
    void when_shown(const std::function<void(GtkWidget*)>& act)
    {
        kvtest::call_when_idle([this, act] {
            ASSERT_NE(top(), nullptr);
            act(GTK_WIDGET(top()->window));
        });
    }

    static GtkWidget* entry(GtkWidget* window)
    {
        auto entries = kvtest::find_all(window, [](GtkWidget* w) { return KV_IS_SPACIFYING_ENTRY(w); });
        // Exactly one entry is expected; null is returned when there is none.
        EXPECT_EQ(entries.size(), 1u);
        return entries.empty() ? nullptr : entries[0];
    }

    static void click(GtkWidget* window, const char* label)
    {
        gtk_button_clicked(GTK_BUTTON(kvtest::button_labelled(window, label)));
    }

    EditorSession session = {};
    kvtest::MessageSeam messages;
};

TEST_F(TextDialogTest, ReturnsTheEnteredTextSingleSpacedInLatin1)
{
    when_shown([](GtkWidget* window) {
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Place text");
        EXPECT_EQ(kvtest::label_texts(window), std::vector<std::string>{"Text that you wish to place in the view:"});
        EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window)), entry(window));
        // The tab collapses with the spaces, and the two-byte UTF-8 sequence becomes the single
        // Latin-1 byte expected below.
        gtk_entry_set_text(GTK_ENTRY(entry(window)), "  Old \t crack  \xc3\xa5 ");
        click(window, "OK");
    });
    // GStr owns and frees the returned string.
    kv::GStr text(run_text_dialog(&session));
    EXPECT_STREQ(text.get(), "Old crack \xe5");
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(depth(), 0);
}

TEST_F(TextDialogTest, AnEmptyTextIsRefusedAndCancelGivesNone)
{
    when_shown([this](GtkWidget* window) {
        gtk_entry_set_text(GTK_ENTRY(entry(window)), "   ");
        click(window, "OK");
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].kind, KV_MESSAGE_KIND_ERROR);
        EXPECT_EQ(messages.messages[0].text, "You forgot to enter the text.");
        EXPECT_EQ(depth(), 1);  // still open
        click(window, "Cancel");
    });
    EXPECT_EQ(run_text_dialog(&session), nullptr);
    EXPECT_EQ(depth(), 0);
}

}  // namespace
