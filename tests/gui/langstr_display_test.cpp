/*
 * Tests the read-only display for multilingual text and the dialog that shows it. A display is a
 * scrolled window around a text view; setting a langstr refills the view's buffer with, for each
 * translation, a bold heading naming the language and its tag, a blank line, then the text, with a
 * blank line between translations. The helpers read back the whole buffer and the runs under the
 * "bold" tag. The dialog runs until its window is closed, so its checks run in an idle callback
 * that inspects the window and then destroys it.
 */
#include "gui/langstr_display.h"
#include "gui/langstr_display_window_gui.h"
#include "gui/gui_langstr_widgets.h"

#include "foundation/langstr_test_helpers.h"
#include "support/gtk_test_support.h"
#include "support/test_support.h"
#include "support/window_stack_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::Langstr;
using kvtest::Nodes;

using LangstrDisplayTest = kvtest::WindowStackTest;

std::string buffer_text(GtkTextBuffer* buffer)
{
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    // Passing TRUE includes hidden characters, so the string is the whole buffer.
    return kvtest::take(gtk_text_buffer_get_text(buffer, &start, &end, TRUE));
}

// The texts of the buffer's runs tagged "bold".
std::vector<std::string> bold_runs(GtkTextBuffer* buffer)
{
    GtkTextTag* bold = gtk_text_tag_table_lookup(gtk_text_buffer_get_tag_table(buffer), "bold");
    std::vector<std::string> runs;
    GtkTextIter iter;
    gtk_text_buffer_get_start_iter(buffer, &iter);
    // A do-while checks the buffer start before the first move, so a bold run at offset 0 is
    // caught. Each toggle step stops at the next start or end of the tag and returns false at the
    // end of the buffer.
    do {
        if (gtk_text_iter_starts_tag(&iter, bold)) {
            GtkTextIter end = iter;
            gtk_text_iter_forward_to_tag_toggle(&end, bold);
            runs.push_back(kvtest::take(gtk_text_iter_get_text(&iter, &end)));
        }
    } while (gtk_text_iter_forward_to_tag_toggle(&iter, bold));
    return runs;
}

GtkTextBuffer* buffer_of(GtkWidget* display)
{
    // The display's only child is the text view, so the buffer is reached through
    // gtk_bin_get_child.
    return gtk_text_view_get_buffer(GTK_TEXT_VIEW(gtk_bin_get_child(GTK_BIN(display))));
}

TEST_F(LangstrDisplayTest, ShowsEachTranslationUnderItsBoldLanguage)
{
    GtkWidget* display = keep(kv_langstr_display_new(300, 120));
    GtkTextView* view = GTK_TEXT_VIEW(gtk_bin_get_child(GTK_BIN(display)));
    EXPECT_FALSE(gtk_text_view_get_editable(view));
    EXPECT_EQ(gtk_text_view_get_wrap_mode(view), GTK_WRAP_WORD);
    GtkPolicyType h, v;
    gtk_scrolled_window_get_policy(GTK_SCROLLED_WINDOW(display), &h, &v);
    // No horizontal scrollbar; long lines wrap at word boundaries instead, and the vertical bar
    // appears only when needed.
    EXPECT_EQ(h, GTK_POLICY_NEVER);
    EXPECT_EQ(v, GTK_POLICY_AUTOMATIC);
    EXPECT_EQ(gtk_scrolled_window_get_shadow_type(GTK_SCROLLED_WINDOW(display)), GTK_SHADOW_IN);
    int width, height;
    gtk_widget_get_size_request(display, &width, &height);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 120);

    struct Case {
        const char* name;
        Nodes nodes;
        std::string text;
        std::vector<std::string> bold;
    };
    // The untagged translation is headed "Undefined". In the Latin-1 case the buffer must hold the
    // same text as UTF-8. An empty langstr leaves the buffer empty with no bold runs and still
    // reports success.
    const Case cases[] = {
        {"two languages, Latin-1 text",
         {{"en-uk", "Crack"}, {"sv", "Spricka p\xe5 l\xe4gg"}},
         "English/United Kingdom [en-uk]\n\nCrack\n\nSwedish [sv]\n\nSpricka p\u00e5 l\u00e4gg",
         {"English/United Kingdom [en-uk]", "Swedish [sv]"}},
        {"untagged text", {{"", "Dent"}}, "Undefined\n\nDent", {"Undefined"}},
        {"nothing", {}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each text replaces the one before.
        Langstr langstr(c.nodes);
        // The same display is reused, so every case also checks that the previous text is gone.
        EXPECT_EQ(kv_langstr_display_set_text(KV_LANGSTR_DISPLAY(display), langstr.get()), 1);
        EXPECT_EQ(buffer_text(buffer_of(display)), c.text);
        EXPECT_EQ(bold_runs(buffer_of(display)), c.bold);
    }
}

TEST_F(LangstrDisplayTest, PackedDisplayIsShownAndExpands)
{
    GtkWidget* box = keep(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
    GtkWidget* display = kv_gui_pack_langstr_display(box, 500, 200);
    ASSERT_TRUE(KV_IS_LANGSTR_DISPLAY(display));
    EXPECT_TRUE(gtk_widget_get_visible(display));
    gboolean expand = FALSE, fill = FALSE;
    // Expand and fill are child properties of the box, so they are read from the container by
    // name.
    gtk_container_child_get(GTK_CONTAINER(box), display, "expand", &expand, "fill", &fill, nullptr);
    EXPECT_TRUE(expand);
    EXPECT_TRUE(fill);
}

TEST_F(LangstrDisplayTest, DestroyedDisplayHasNoBuffer)
{
    // Sinking the floating reference keeps the object alive through both destroys until the unref
    // at the end.
    GtkWidget* display = g_object_ref_sink(kv_langstr_display_new(100, 100));
    gtk_widget_destroy(display);
    gtk_widget_destroy(display);  // repeated destroys are harmless
    Langstr langstr(Nodes{{"sv", "Hej"}});
    // Once destroyed the display has no buffer to fill, so setting text reports 0.
    EXPECT_EQ(kv_langstr_display_set_text(KV_LANGSTR_DISPLAY(display), langstr.get()), 0);
    g_object_unref(display);
}

TEST_F(LangstrDisplayTest, WindowShowsTheTextAndTheNoteUntilClosed)
{
    // With a note the dialog's vbox holds the display and a label; with nullptr it holds only the
    // display.
    for (const char* note : {"Locked by the template.", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(note ? note : "no note");
        Langstr langstr(Nodes{{"sv", "Hej"}});
        bool seen = false;
        kvtest::call_when_idle([&] {
            ASSERT_NE(top(), nullptr);
            GtkWidget* window = GTK_WIDGET(top()->window);
            EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Display multilingual text");
            EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(window)), 8u);
            GtkWidget* vbox = gtk_bin_get_child(GTK_BIN(window));
            EXPECT_EQ(gtk_box_get_spacing(GTK_BOX(vbox)), 8);
            GList* children = gtk_container_get_children(GTK_CONTAINER(vbox));
            ASSERT_EQ(g_list_length(children), note ? 2u : 1u);
            GtkWidget* display = GTK_WIDGET(children->data);
            ASSERT_TRUE(KV_IS_LANGSTR_DISPLAY(display));
            EXPECT_EQ(buffer_text(buffer_of(display)), "Swedish [sv]\n\nHej");
            if (note) {
                EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(children->next->data)), note);
            }
            g_list_free(children);
            seen = true;
            // Destroying the window ends the run, so control returns below and the window stack
            // must be empty again.
            gtk_widget_destroy(window);
        });
        kv_langstr_display_window_run(stack, langstr.get(), note);
        EXPECT_TRUE(seen);
        EXPECT_EQ(depth(), 0);
    }
}

}  // namespace
