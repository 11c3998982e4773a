/*
 * Tests the spacifying entry and text view on GTK. Text that enters them by any path (typed,
 * pasted, or set through GTK or the widgets' own setters) is fixed on the way in, so the buffer
 * only holds UTF-8 that Latin-1 can represent, with blanks for white space. The widgets' getters
 * return that text stripped and converted to Latin-1. It also checks the gui helpers that build
 * and pack these widgets, and that Tab keys in the text view move the focus instead of typing.
 */
#include "foundation/guards.h"
#include "gui/gui.h"
#include "gui/gui_shared_widgets.h"
#include "gui/spacifying_entry.h"
#include "gui/spacifying_text_view.h"
#include "support/gtk_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SpacifyingWidgets : public kvtest::GtkTest {};

std::string text_of(KvSpacifyingEntry* entry)
{
    return gtk_entry_get_text(GTK_ENTRY(entry));
}

std::string text_of(KvSpacifyingTextView* view)
{
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    // TRUE includes hidden characters, so the buffer's full content is compared.
    kv::GStr text(gtk_text_buffer_get_text(buffer, &start, &end, TRUE));
    return text.get();
}

// A null result from the widget's getter turns into "(none)", so a conversion failure is visible
// in the comparison.
std::string latin1_of(KvSpacifyingEntry* entry)
{
    kv::GStr text(kv_spacifying_entry_get_text(entry));
    return text ? text.get() : "(none)";
}

std::string latin1_of(KvSpacifyingTextView* view)
{
    kv::GStr text(kv_spacifying_text_view_get_text(view));
    return text ? text.get() : "(none)";
}

TEST_F(SpacifyingWidgets, EntryTurnsPastedTabsIntoBlanksAndDropsWhatLatin1CannotHold)
{
    GtkWidget* widget = keep(kv_spacifying_entry_new(0));
    auto* entry = KV_SPACIFYING_ENTRY(widget);
    gboolean emoji_icon = TRUE;
    // Starts at TRUE so that the check sees the value the property actually has.
    g_object_get(entry, "show-emoji-icon", &emoji_icon, nullptr);
    EXPECT_FALSE(emoji_icon);

    int position = 0;
    // The tab becomes a blank, and the position moves past the 5 characters actually inserted.
    gtk_editable_insert_text(GTK_EDITABLE(entry), "ab\tcd", -1, &position);
    EXPECT_EQ(text_of(entry), "ab cd");
    EXPECT_EQ(position, 5);
    // The euro sign is dropped and the LF becomes a blank, so 3 characters go in: 5 + 3 = 8.
    gtk_editable_insert_text(GTK_EDITABLE(entry), "x\xe2\x82\xacy\n", -1, &position);
    EXPECT_EQ(text_of(entry), "ab cdxy ");
    EXPECT_EQ(position, 8);
    // Plain Latin-1 goes in as typed, where the cursor is.
    position = 2;
    // The position counts characters, so the two-byte é moves it from 2 to 3.
    gtk_editable_insert_text(GTK_EDITABLE(entry), "\xc3\xa9", -1, &position);
    EXPECT_EQ(text_of(entry), "ab\xc3\xa9 cdxy ");
    EXPECT_EQ(position, 3);
    // Nothing is left of an emoji, and invalid text is refused.
    gtk_editable_insert_text(GTK_EDITABLE(entry), "\xf0\x9f\x98\x80", -1, &position);
    // The emoji is dropped entirely, and the lone 0xFF byte is invalid UTF-8, so the whole insert
    // is refused; neither changes the text.
    gtk_editable_insert_text(GTK_EDITABLE(entry), "\xff", 1, &position);
    EXPECT_EQ(text_of(entry), "ab\xc3\xa9 cdxy ");
    // The getter strips the trailing blank and turns é into byte 0xE9.
    EXPECT_EQ(latin1_of(entry), "ab\xe9 cdxy");
}

TEST_F(SpacifyingWidgets, CompactEntryCollapsesInnerWhiteSpace)
{
    auto* plain = KV_SPACIFYING_ENTRY(keep(kv_spacifying_entry_new(0)));
    auto* compact = KV_SPACIFYING_ENTRY(keep(kv_spacifying_entry_new(1)));
    // gtk_entry_set_text goes through the same insert path, so the shown text is fixed but keeps
    // its blanks until read.
    for (KvSpacifyingEntry* entry : {plain, compact})
        gtk_entry_set_text(GTK_ENTRY(entry), "  two   words  ");
    EXPECT_EQ(latin1_of(plain), "two   words");
    EXPECT_EQ(latin1_of(compact), "two words");

    // The setter takes Latin-1 and shows stripped UTF-8. The plain entry keeps the double blank,
    // while the compact one collapses it.
    kv_spacifying_entry_set_text(plain, "\t\xe9t\xe9  ok ");
    kv_spacifying_entry_set_text(compact, "\t\xe9t\xe9  ok ");
    EXPECT_EQ(text_of(plain), "\xc3\xa9t\xc3\xa9  ok");
    EXPECT_EQ(text_of(compact), "\xc3\xa9t\xc3\xa9 ok");
    EXPECT_EQ(latin1_of(compact), "\xe9t\xe9 ok");
}

TEST_F(SpacifyingWidgets, EntryBuilderSetsTextAndDefaultActivation)
{
    GtkWidget* box = keep(kv_gui_create_vbox(0));
    // The tab and blanks inside " a \t b " collapse to a single blank, so this entry compacts. The
    // packing flags and default activation are checked below.
    GtkWidget* entry = kv_gui_pack_spacifying_entry(box, 1, 1, " a \t b ", 1);
    EXPECT_TRUE(KV_IS_SPACIFYING_ENTRY(entry));
    EXPECT_TRUE(gtk_widget_get_visible(entry));
    EXPECT_EQ(gtk_widget_get_parent(entry), box);
    gboolean expand = FALSE, fill = FALSE;
    gtk_box_query_child_packing(GTK_BOX(box), entry, &expand, &fill, nullptr, nullptr);
    EXPECT_TRUE(expand);
    EXPECT_TRUE(fill);
    EXPECT_TRUE(gtk_entry_get_activates_default(GTK_ENTRY(entry)));
    EXPECT_EQ(text_of(KV_SPACIFYING_ENTRY(entry)), "a b");

    // A null text gives an empty entry, and 0 leaves default activation off.
    GtkWidget* empty = keep(kv_gui_create_spacifying_entry(0, nullptr, 0));
    EXPECT_FALSE(gtk_entry_get_activates_default(GTK_ENTRY(empty)));
    EXPECT_EQ(latin1_of(KV_SPACIFYING_ENTRY(empty)), "");
}

TEST_F(SpacifyingWidgets, TextViewKeepsLineBreaks)
{
    GtkWidget* scrolled = keep(kv_gui_create_scrolled_window(-1, -1, GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC,
                                                              GTK_SHADOW_IN));
    GtkWidget* widget = kv_gui_add_spacifying_text_view(scrolled);
    ASSERT_TRUE(KV_IS_SPACIFYING_TEXT_VIEW(widget));
    EXPECT_EQ(gtk_text_view_get_wrap_mode(GTK_TEXT_VIEW(widget)), GTK_WRAP_WORD_CHAR);
    auto* view = KV_SPACIFYING_TEXT_VIEW(widget);
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));

    // The tab and the CR each become a blank, and the LF stays.
    gtk_text_buffer_insert_at_cursor(buffer, "one\ttwo\r\nthree", -1);
    // The euro sign is dropped, and "!" lands at the cursor, which the first insert left after its
    // fixed text.
    gtk_text_buffer_insert_at_cursor(buffer, "\xe2\x82\xac!", -1);  // lands after the fixed text
    EXPECT_EQ(text_of(view), "one two \nthree!");
    EXPECT_EQ(latin1_of(view), "one two \nthree!");

    // The setter takes Latin-1. It strips the leading "\n  " and the trailing "  \n", and the tab
    // becomes a blank.
    kv_spacifying_text_view_set_text(view, "\n  caf\xe9\tbar\nnext  \n");
    EXPECT_EQ(text_of(view), "caf\xc3\xa9 bar\nnext");
    EXPECT_EQ(latin1_of(view), "caf\xe9 bar\nnext");
}

TEST_F(SpacifyingWidgets, TabMovesTheFocusInsteadOfTyping)
{
    GtkWidget* window = new_window();
    GtkWidget* box = kv_gui_add_vbox(window, 1);
    GtkWidget* before = kv_gui_pack_button(box, "Before", 0);
    GtkWidget* widget = kv_gui_create_spacifying_text_view();
    gtk_box_pack_start(GTK_BOX(box), widget, TRUE, TRUE, 0);
    GtkWidget* after = kv_gui_pack_button(box, "After", 0);
    gtk_widget_show(window);
    // Key presses and focus moves need the window mapped first.
    ASSERT_TRUE(kvtest::wait_until([&] { return gtk_widget_get_mapped(widget); }));
    auto* view = KV_SPACIFYING_TEXT_VIEW(widget);
    kv_spacifying_text_view_set_text(view, "text");

    const struct {
        guint keyval;
        GdkModifierType state;
        GtkWidget* focus;  // NULL: not checked
    } cases[] = {
        {GDK_KEY_Tab, GdkModifierType(0), after},
        // The test server's keymap has no key for KP_Tab, so the window's
        // focus bindings cannot match it; it must not type either way.
        {GDK_KEY_KP_Tab, GdkModifierType(0), nullptr},
        {GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK, before},
    };
    for (const auto& c : cases) {
        // Each key starts from the text view, because a passing case has moved the focus
        // elsewhere.
        gtk_widget_grab_focus(widget);
        ASSERT_EQ(gtk_window_get_focus(GTK_WINDOW(window)), widget);
        kvtest::press_key(window, c.keyval, c.state);
        if (c.focus) {
            EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window)), c.focus) << gdk_keyval_name(c.keyval);
        }
        // No tab may have been typed into "text", whatever happened to the focus.
        EXPECT_EQ(text_of(view), "text") << gdk_keyval_name(c.keyval);
    }
    // Other keys reach the text view.
    gtk_widget_grab_focus(widget);
    // End moves the cursor to offset 4, the end of "text", which shows that keys other than Tab
    // still reach the view.
    kvtest::press_key(window, GDK_KEY_End, GdkModifierType(0));
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    GtkTextIter cursor;
    gtk_text_buffer_get_iter_at_mark(buffer, &cursor, gtk_text_buffer_get_insert(buffer));
    EXPECT_EQ(gtk_text_iter_get_offset(&cursor), 4);
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window)), widget);
}

}  // namespace
