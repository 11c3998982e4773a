/*
 * Exercises the setters and getters in gui.h: margins and spacing, button, entry, label and frame
 * texts, long-label wrapping, frame lookup, notebook pages, colours, sensitivity, list-store
 * search, combo clearing, window shrinking and font lookup. The Setters fixture gives each test a
 * window holding a vbox and clears the error text around each test. Each test packs widgets into
 * that box through the helpers, then reads the result back with plain GTK calls. This way the
 * checks do not depend on the helpers' own getters.
 */
#include "foundation/error.h"
#include "foundation/guards.h"
#include "gui/css.h"
#include "gui/gui.h"
#include "gui/gui_guards.h"
#include "support/gtk_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Setters : public kvtest::GtkTest {
protected:
    void SetUpGtk() override
    {
        // Clearing the error first means a later kv_error_get reflects only this test's calls.
        kv_error_clear();
        window = new_window();
        box = kv_gui_add_vbox(window, 1);
    }
    void TearDownGtk() override
    {
        kv_error_clear();
    }

    GtkWidget* window = nullptr;
    GtkWidget* box = nullptr;
};

// Fields run top, right, bottom, left, the same order kv_gui_set_margins takes. margins_of fills
// right from margin_end and left from margin_start. Equality compares all four fields.
struct Margins {
    int top, right, bottom, left;
    bool operator==(const Margins&) const = default;
};

Margins margins_of(GtkWidget* widget)
{
    return {gtk_widget_get_margin_top(widget), gtk_widget_get_margin_end(widget),
            gtk_widget_get_margin_bottom(widget), gtk_widget_get_margin_start(widget)};
}

// Containers get the value as border width with zero margins, while other widgets get it on all
// four margins. The default amount is 8 in both cases.
TEST_F(Setters, SurroundingMarginIsBorderForContainersAndMarginsOtherwise)
{
    GtkWidget* inner = kv_gui_pack_hbox(box, 0, 0);
    kv_gui_set_surrounding_margin(inner, 5);
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(inner)), 5u);
    EXPECT_EQ(margins_of(inner), (Margins{0, 0, 0, 0}));

    GtkWidget* label = kv_gui_pack_label(box, "x", 0, 0);
    kv_gui_set_surrounding_margin(label, 5);
    EXPECT_EQ(margins_of(label), (Margins{5, 5, 5, 5}));

    kv_gui_set_default_surrounding_margin(label);
    EXPECT_EQ(margins_of(label), (Margins{8, 8, 8, 8}));
    kv_gui_set_default_surrounding_margin(inner);
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(inner)), 8u);

    // The {1,2,3,4} readback shows the argument order is top, right, bottom, left.
    kv_gui_set_margins(label, 1, 2, 3, 4);
    EXPECT_EQ(margins_of(label), (Margins{1, 2, 3, 4}));

    kv_gui_set_box_spacing(inner, 13);
    EXPECT_EQ(gtk_box_get_spacing(GTK_BOX(inner)), 13);
}

// The button is made with a null label and labelled afterwards. The label child must get 8 pixels
// of horizontal padding and none vertically.
TEST_F(Setters, ButtonLabelGetsHorizontalPadding)
{
    GtkWidget* button = kv_gui_pack_button(box, nullptr, 0);
    kv_gui_set_button_label(button, "Apply");
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(button)), "Apply");
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(button));
    ASSERT_TRUE(GTK_IS_LABEL(child));
    int x_pad = -1, y_pad = -1;
    gtk_misc_get_padding(GTK_MISC(child), &x_pad, &y_pad);
    EXPECT_EQ(x_pad, 8);
    EXPECT_EQ(y_pad, 0);
}

TEST_F(Setters, TextsOfEntriesLabelsAndFrames)
{
    GtkWidget* entry = kv_gui_pack_entry(box, 1, "old", 0);
    EXPECT_STREQ(kv_gui_get_entry_text(entry), "old");
    kv_gui_set_entry_text(entry, "new");
    EXPECT_STREQ(kv_gui_get_entry_text(entry), "new");

    GtkWidget* label = kv_gui_pack_label(box, "a", 0, 0);
    // Plain-text setting shows tags literally, while the markup setter parses them, so get_text
    // loses the tags.
    kv_gui_set_label_text(label, "<b>not markup</b>");
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "<b>not markup</b>");
    kv_gui_set_label_markup(label, "<b>markup</b>");
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "markup");

    GtkWidget* frame = kv_gui_pack_frame(box, 0, "first");
    kv_gui_set_frame_label(frame, "second");
    EXPECT_STREQ(gtk_frame_get_label(GTK_FRAME(frame)), "second");
    // The markup frame label is centred on both axes. Passing null markup removes the label widget
    // entirely.
    kv_gui_set_frame_label_markup(frame, "<i>third</i>");
    GtkWidget* label_widget = gtk_frame_get_label_widget(GTK_FRAME(frame));
    ASSERT_TRUE(GTK_IS_LABEL(label_widget));
    EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(label_widget)), "<i>third</i>");
    float x_align = 0, y_align = 0;
    gtk_misc_get_alignment(GTK_MISC(label_widget), &x_align, &y_align);
    EXPECT_FLOAT_EQ(x_align, 0.5f);
    EXPECT_FLOAT_EQ(y_align, 0.5f);
    kv_gui_set_frame_label_markup(frame, nullptr);
    EXPECT_EQ(gtk_frame_get_label_widget(GTK_FRAME(frame)), nullptr);
}

// The wrapping and ellipsizing setters make the label's mode follow its current text, so every
// later text change re-decides it. A text with any line longer than 90 characters turns on
// wrapping, or middle ellipsis, with width and maximum width of 90 characters. Text whose lines
// all fit returns the label to the plain state. The ellipsizing label is fed through the markup
// setter, so that path re-decides too.
TEST_F(Setters, LabelsOfLongTextsFollowTheirText)
{
    GtkWidget* wrapping = kv_gui_pack_label(box, "Saved.", 0.0f, 0.0f);
    GtkWidget* ellipsizing = kv_gui_pack_label(box, "Saved.", 0.0f, 0.0f);
    kv_gui_set_label_wrapping(wrapping);
    kv_gui_set_label_ellipsizing(ellipsizing);
    struct State {
        bool wraps;
        PangoEllipsizeMode ellipsis;
        int width_chars, max_width_chars;
        bool operator==(const State&) const = default;
    };
    auto state = [](GtkWidget* label) {
        return State{gtk_label_get_line_wrap(GTK_LABEL(label)) != 0, gtk_label_get_ellipsize(GTK_LABEL(label)),
                     gtk_label_get_width_chars(GTK_LABEL(label)), gtk_label_get_max_width_chars(GTK_LABEL(label))};
    };
    const State plain = {false, PANGO_ELLIPSIZE_NONE, -1, -1};
    EXPECT_EQ(state(wrapping), plain);
    EXPECT_EQ(state(ellipsizing), plain);
    // The limit is per line, not per text. long_text has a 91-character line and goes long.
    // lines_that_fit totals 181 characters but no line exceeds 90, so it stays plain.
    const std::string long_text = "Short line.\n" + std::string(91, 'x');
    const std::string lines_that_fit = std::string(90, 'x') + "\n" + std::string(90, 'y');
    struct Case {
        std::string text;
        State wrapping, ellipsizing;
    };
    // Long, fitting, long again, then empty: this checks both switching the mode back off and
    // switching it on a second time.
    const Case cases[] = {
        {long_text, {true, PANGO_ELLIPSIZE_NONE, 90, 90}, {false, PANGO_ELLIPSIZE_MIDDLE, 90, 90}},
        {lines_that_fit, plain, plain},
        {long_text, {true, PANGO_ELLIPSIZE_NONE, 90, 90}, {false, PANGO_ELLIPSIZE_MIDDLE, 90, 90}},
        {"", plain, plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        kv_gui_set_label_text(wrapping, c.text.c_str());
        kv_gui_set_label_markup(ellipsizing, c.text.c_str());
        EXPECT_EQ(state(wrapping), c.wrapping);
        EXPECT_EQ(state(ellipsizing), c.ellipsizing);
    }
    // Long names break anywhere; the text stays as it is.
    kv_gui_set_label_text(wrapping, long_text.c_str());
    EXPECT_EQ(gtk_label_get_text(GTK_LABEL(wrapping)), long_text);
    EXPECT_EQ(gtk_label_get_line_wrap_mode(GTK_LABEL(wrapping)), PANGO_WRAP_WORD_CHAR);
}

// The lookup walks up from the label through its hbox and the inner vbox to the frame made by
// kv_gui_pack_vbox_in_frame. It returns 1 and renames only that nearest frame. The outer frame is
// a sibling, not an ancestor, so it keeps its label. A label with no frame among its ancestors
// gives 0.
TEST_F(Setters, WidgetFrameLabelFindsTheNearestFrame)
{
    GtkWidget* outer = kv_gui_pack_frame(box, 1, "outer");
    GtkWidget* inner_box = kv_gui_pack_vbox_in_frame(box, 1, "inner", 0);
    GtkWidget* deep = kv_gui_pack_label(kv_gui_pack_hbox(inner_box, 0, 0), "deep", 0, 0);
    EXPECT_EQ(kv_gui_set_widget_frame_label(deep, "changed"), 1);
    // The vbox's parent is the frame that kv_gui_pack_vbox_in_frame created around it.
    EXPECT_STREQ(gtk_frame_get_label(GTK_FRAME(gtk_widget_get_parent(inner_box))), "changed");
    EXPECT_STREQ(gtk_frame_get_label(GTK_FRAME(outer)), "outer");

    GtkWidget* free_label = kv_gui_pack_label(box, "free", 0, 0);
    EXPECT_EQ(kv_gui_set_widget_frame_label(free_label, "nothing"), 0);
}

// append_notebook_page returns each page's index: 0, 1, 2. A last argument of 1 applies the
// default 8-pixel surrounding margin, as border width for containers and as margins for the label
// page; 0 applies none. The label text sets both tab and menu labels, and a null text leaves no
// menu label text.
TEST_F(Setters, NotebookPagesAreAppendedWithLabelsAndMargins)
{
    GtkWidget* notebook = kv_gui_pack_notebook(box);
    GtkWidget* first = keep(kv_gui_create_vbox(0));
    GtkWidget* second = keep(kv_gui_create_label("page", 0, 0));
    GtkWidget* third = keep(kv_gui_create_hbox(0));
    EXPECT_EQ(kv_gui_append_notebook_page(notebook, first, "One", 1), 0);
    EXPECT_EQ(kv_gui_append_notebook_page(notebook, second, "Two", 1), 1);
    EXPECT_EQ(kv_gui_append_notebook_page(notebook, third, nullptr, 0), 2);
    EXPECT_EQ(gtk_notebook_get_n_pages(GTK_NOTEBOOK(notebook)), 3);
    EXPECT_STREQ(kv_error_get(), "");

    EXPECT_STREQ(gtk_notebook_get_tab_label_text(GTK_NOTEBOOK(notebook), first), "One");
    EXPECT_STREQ(gtk_notebook_get_menu_label_text(GTK_NOTEBOOK(notebook), first), "One");
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(first)), 8u);
    EXPECT_EQ(margins_of(second), (Margins{8, 8, 8, 8}));
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(third)), 0u);
    EXPECT_EQ(gtk_notebook_get_menu_label_text(GTK_NOTEBOOK(notebook), third), nullptr);

    // The tab and menu setters change only their own label, while the combined setter changes
    // both.
    kv_gui_set_notebook_tab_label_text(notebook, first, "Tab");
    EXPECT_STREQ(gtk_notebook_get_tab_label_text(GTK_NOTEBOOK(notebook), first), "Tab");
    EXPECT_STREQ(gtk_notebook_get_menu_label_text(GTK_NOTEBOOK(notebook), first), "One");
    kv_gui_set_notebook_menu_label_text(notebook, first, "Menu");
    EXPECT_STREQ(gtk_notebook_get_tab_label_text(GTK_NOTEBOOK(notebook), first), "Tab");
    EXPECT_STREQ(gtk_notebook_get_menu_label_text(GTK_NOTEBOOK(notebook), first), "Menu");
    kv_gui_set_notebook_label_text(notebook, first, "Both");
    EXPECT_STREQ(gtk_notebook_get_tab_label_text(GTK_NOTEBOOK(notebook), first), "Both");
    EXPECT_STREQ(gtk_notebook_get_menu_label_text(GTK_NOTEBOOK(notebook), first), "Both");

    // Both labels parse the markup, including the entity, and are aligned left and vertically
    // centred.
    kv_gui_set_notebook_label_markup(notebook, second, "<b>Bold</b> &amp; more");
    for (GtkWidget* label : {gtk_notebook_get_tab_label(GTK_NOTEBOOK(notebook), second),
                             gtk_notebook_get_menu_label(GTK_NOTEBOOK(notebook), second)}) {
        ASSERT_TRUE(GTK_IS_LABEL(label));
        EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "Bold & more");
        float x_align = 1, y_align = 1;
        gtk_misc_get_alignment(GTK_MISC(label), &x_align, &y_align);
        EXPECT_FLOAT_EQ(x_align, 0.0f);
        EXPECT_FLOAT_EQ(y_align, 0.5f);
    }
    kv_gui_set_notebook_tab_label_markup(notebook, third, "<i>T</i>");
    kv_gui_set_notebook_menu_label_markup(notebook, third, "<i>M</i>");
    EXPECT_STREQ(gtk_notebook_get_tab_label_text(GTK_NOTEBOOK(notebook), third), "T");
    EXPECT_STREQ(gtk_notebook_get_menu_label_text(GTK_NOTEBOOK(notebook), third), "M");
}

TEST_F(Setters, NotebookRefusesAPageThatIsNoWidget)
{
    GtkWidget* notebook = kv_gui_pack_notebook(box);
    // A null page makes GTK log a critical message. Expecting it keeps the test from aborting and
    // checks that it was emitted.
    g_test_expect_message("Gtk", G_LOG_LEVEL_CRITICAL, "*GTK_IS_WIDGET*");
    int index = kv_gui_append_notebook_page(notebook, nullptr, "Lost", 1);
    g_test_assert_expected_messages();
    // Failure gives a negative index and a fixed error text, and no page is added.
    EXPECT_LT(index, 0);
    EXPECT_STREQ(kv_error_get(), "Error when adding notebook page.");
    EXPECT_EQ(gtk_notebook_get_n_pages(GTK_NOTEBOOK(notebook)), 0);
}

// Each 8-bit channel is widened by 257, so 0xRR reads back as exactly RR/255.
TEST_F(Setters, ColoursAreWidenedForEveryState)
{
    GtkWidget* area = kv_gui_pack_drawing_area(box);
    // Colours are 0xRRGGBB. They are read back in five states, so the setters must cover each of
    // them, with alpha always 1.
    kv_gui_set_widget_bg(area, 0x40FF01);
    kv_gui_set_widget_fg(area, 0xFE0080);
    GtkStyleContext* context = gtk_widget_get_style_context(area);
    for (GtkStateFlags state : {GTK_STATE_FLAG_NORMAL, GTK_STATE_FLAG_ACTIVE, GTK_STATE_FLAG_PRELIGHT,
                                GTK_STATE_FLAG_SELECTED, GTK_STATE_FLAG_INSENSITIVE}) {
        SCOPED_TRACE(state);
        GdkRGBA* background_out = nullptr;
        GdkRGBA* color_out = nullptr;
        gtk_style_context_get(context, state, "background-color", &background_out, "color", &color_out, nullptr);
        kv::GdkRgbaPtr background(background_out);
        kv::GdkRgbaPtr color(color_out);
        ASSERT_TRUE(background && color);
        EXPECT_NEAR(background->red, 0x40 / 255.0, 1e-9);
        EXPECT_NEAR(background->green, 1.0, 1e-9);
        EXPECT_NEAR(background->blue, 0x01 / 255.0, 1e-9);
        EXPECT_NEAR(background->alpha, 1.0, 1e-9);
        EXPECT_NEAR(color->red, 0xFE / 255.0, 1e-9);
        EXPECT_NEAR(color->green, 0.0, 1e-9);
        EXPECT_NEAR(color->blue, 0x80 / 255.0, 1e-9);
    }
}

// get_sensitivity reports 1 when the widget or any ancestor is insensitive. Any non-zero argument
// to set_sensitivity, 1 or -7 alike, makes the widget insensitive; 0 restores it.
TEST_F(Setters, SensitivityCountsAncestors)
{
    GtkWidget* inner = kv_gui_pack_hbox(box, 0, 0);
    GtkWidget* button = kv_gui_pack_button(inner, "B", 0);
    EXPECT_EQ(kv_gui_get_sensitivity(button), 0);
    kv_gui_set_sensitivity(button, 1);
    EXPECT_FALSE(gtk_widget_get_sensitive(button));
    EXPECT_EQ(kv_gui_get_sensitivity(button), 1);
    kv_gui_set_sensitivity(button, -7);
    EXPECT_FALSE(gtk_widget_get_sensitive(button));
    kv_gui_set_sensitivity(button, 0);
    EXPECT_TRUE(gtk_widget_get_sensitive(button));

    // Sensitive itself but inside an insensitive box.
    kv_gui_set_sensitivity(box, 1);
    EXPECT_TRUE(gtk_widget_get_sensitive(button));
    EXPECT_EQ(kv_gui_get_sensitivity(button), 1);
    kv_gui_set_sensitivity(box, 0);
    EXPECT_EQ(kv_gui_get_sensitivity(button), 0);
}

// Matching is an exact, case-sensitive comparison against column 0 only. The row with a null
// string in column 0 must be passed over, and the empty text matches nothing.
TEST_F(Setters, TextInListStoreMatchesColumnZeroExactly)
{
    kv::GObjectPtr<GtkListStore> store(gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_STRING));
    auto* model = GTK_TREE_MODEL(store.get());
    EXPECT_EQ(kv_gui_does_text_exist_in_list_store(model, "sv"), 0);
    GtkTreeIter iter;
    gtk_list_store_insert_with_values(store.get(), &iter, -1, 0, "en-uk", 1, "English", -1);
    gtk_list_store_insert_with_values(store.get(), &iter, -1, 0, nullptr, 1, "none", -1);
    gtk_list_store_insert_with_values(store.get(), &iter, -1, 0, "Sv\xc3\xa9", 1, "sv", -1);
    EXPECT_EQ(kv_gui_does_text_exist_in_list_store(model, "en-uk"), 1);
    EXPECT_EQ(kv_gui_does_text_exist_in_list_store(model, "Sv\xc3\xa9"), 1);
    EXPECT_EQ(kv_gui_does_text_exist_in_list_store(model, "sv\xc3\xa9"), 0);  // case counts
    EXPECT_EQ(kv_gui_does_text_exist_in_list_store(model, "en"), 0);         // no prefixes
    EXPECT_EQ(kv_gui_does_text_exist_in_list_store(model, "English"), 0);    // column 0 only
    EXPECT_EQ(kv_gui_does_text_exist_in_list_store(model, ""), 0);
}

TEST_F(Setters, RemoveAllFromComboBoxText)
{
    GtkWidget* combo = kv_gui_pack_combo_box_text(box, 0);
    // Clearing an already empty combo must be harmless.
    kv_gui_remove_all_from_combo_box_text(combo);  // already empty
    for (const char* text : {"a", "b", "c"})
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), text);
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 2);
    kv_gui_remove_all_from_combo_box_text(combo);
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
    EXPECT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 0);
    // Clearing also drops the selection, so the active index becomes -1.
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(combo)), -1);
}

// Before realization the helper leaves the requested 400x300 alone. After the window is shown, it
// shrinks the window to its natural size. Size changes reach the window asynchronously, so
// wait_until polls for them.
TEST_F(Setters, ResizeToMinimumOnlyForRealizedWindows)
{
    GtkWidget* small = kv_gui_create_window("small");
    keep(small);
    kv_gui_add_label(small, "x", 0, 0);
    gtk_window_resize(GTK_WINDOW(small), 400, 300);
    // Not realized yet: the requested size stands.
    kv_gui_resize_window_to_minimum_unless_maximized(small);
    gtk_widget_show(small);
    int width = 0, height = 0;
    auto size_is = [&](int w, int h) {
        gtk_window_get_size(GTK_WINDOW(small), &width, &height);
        return width == w && height == h;
    };
    EXPECT_TRUE(kvtest::wait_until([&] { return size_is(400, 300); })) << width << "x" << height;

    // Realized: it shrinks to its natural size.
    kv_gui_resize_window_to_minimum_unless_maximized(small);
    int natural_width = 0, natural_height = 0;
    gtk_widget_get_preferred_width(small, nullptr, &natural_width);
    gtk_widget_get_preferred_height(small, nullptr, &natural_height);
    // If the natural width were not below 400, the shrink could not be told apart from no change.
    ASSERT_LT(natural_width, 400);
    EXPECT_TRUE(kvtest::wait_until([&] { return size_is(natural_width, natural_height); }))
        << width << "x" << height << " against " << natural_width << "x" << natural_height;
}

// The CSS gives the disabled state a different family, weight and size. Plain, bold and italic are
// derived from the normal-state 10-point Sans font; 99 is passed the same way to every call.
TEST_F(Setters, FontDescriptionFollowsTheWidgetsNormalState)
{
    GtkWidget* label = kv_gui_pack_label(box, "text", 0, 0);
    kv_css_style_widget(label, "label { font: 10pt Sans; } label:disabled { font: bold 20pt Serif; }");

    kv::PangoFontDescriptionPtr plain(kv_gui_get_font_description(label, KV_GUI_FONT_STYLE_PLAIN, 99));
    EXPECT_STREQ(pango_font_description_get_family(plain.get()), "Sans");
    EXPECT_EQ(pango_font_description_get_size(plain.get()), 10 * PANGO_SCALE);
    EXPECT_FALSE(pango_font_description_get_size_is_absolute(plain.get()));

    kv::PangoFontDescriptionPtr bold(kv_gui_get_font_description(label, KV_GUI_FONT_STYLE_BOLD, 99));
    EXPECT_EQ(pango_font_description_get_weight(bold.get()), 700);
    EXPECT_EQ(pango_font_description_get_style(bold.get()), PANGO_STYLE_NORMAL);

    kv::PangoFontDescriptionPtr italic(kv_gui_get_font_description(label, KV_GUI_FONT_STYLE_ITALIC, 99));
    EXPECT_EQ(pango_font_description_get_style(italic.get()), PANGO_STYLE_ITALIC);
    EXPECT_EQ(pango_font_description_get_weight(italic.get()), PANGO_WEIGHT_NORMAL);

    // The large header of a 10-point font: bold "Arial, Sans" at 16 points.
    kv::PangoFontDescriptionPtr header(kv_gui_get_font_description(label, KV_GUI_FONT_STYLE_LARGE_HEADER, 99));
    EXPECT_STREQ(pango_font_description_get_family(header.get()), "Arial, Sans");
    EXPECT_EQ(pango_font_description_get_weight(header.get()), 700);
    EXPECT_EQ(pango_font_description_get_size(header.get()), 16 * PANGO_SCALE);
    EXPECT_FALSE(pango_font_description_get_size_is_absolute(header.get()));

    // An insensitive widget still gives its normal-state font, and keeps its
    // own state.
    kv_gui_set_sensitivity(label, 1);
    GtkStyleContext* context = gtk_widget_get_style_context(label);
    GtkStateFlags before = gtk_style_context_get_state(context);
    ASSERT_TRUE(before & GTK_STATE_FLAG_INSENSITIVE);
    // Even though the label is insensitive, the result is Sans 10 and not the disabled Serif 20.
    // This shows the lookup reads the normal state, and afterwards the context's state flags are
    // unchanged.
    kv::PangoFontDescriptionPtr disabled(kv_gui_get_font_description(label, KV_GUI_FONT_STYLE_PLAIN, 99));
    EXPECT_STREQ(pango_font_description_get_family(disabled.get()), "Sans");
    EXPECT_EQ(pango_font_description_get_size(disabled.get()), 10 * PANGO_SCALE);
    EXPECT_EQ(gtk_style_context_get_state(context), before);
}

}  // namespace
