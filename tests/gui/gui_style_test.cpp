/*
 * Exercises css.h and gui_style.h: CSS providers that tolerate parse errors, styles that beat the
 * theme, and the shared providers made by the style helpers. Each shared provider is made on first
 * use, one per KvGuiStyleProvider kind, and held by the module until kv_gui_style_clean_up. The
 * fixture cleans up before and after every test, so each test starts with every peek returning
 * null. padding_of and opacity_of read the computed style in the widget's current state.
 */
#include "gui/css.h"
#include "gui/gui.h"
#include "gui/gui_guards.h"
#include "gui/gui_style.h"
#include "support/gtk_test_support.h"

#include <gtest/gtest.h>

namespace {

class Styles : public kvtest::GtkTest {
protected:
    void SetUpGtk() override
    {
        kv_gui_style_clean_up();
    }
    void TearDownGtk() override
    {
        kv_gui_style_clean_up();
    }
};

GtkBorder padding_of(GtkWidget* widget)
{
    GtkStyleContext* context = gtk_widget_get_style_context(widget);
    GtkBorder padding{};
    gtk_style_context_get_padding(context, gtk_style_context_get_state(context), &padding);
    return padding;
}

double opacity_of(GtkWidget* widget)
{
    GtkStyleContext* context = gtk_widget_get_style_context(widget);
    double opacity = -1;
    gtk_style_context_get(context, gtk_style_context_get_state(context), "opacity", &opacity, nullptr);
    return opacity;
}

// An unknown property spoils only its own rule. A provider whose last block is left unclosed still
// applies its property.
TEST_F(Styles, CssProviderIgnoresParseErrors)
{
    GtkWidget* label = keep(kv_gui_create_label("x", 0, 0));
    // The broken rule is skipped; the good one applies, and nothing is logged.
    kv_css_style_widget(label, "label { no-such-property: 1; } label { opacity: 0.25; }");
    EXPECT_DOUBLE_EQ(opacity_of(label), 0.25);

    GtkCssProvider* provider = kv_css_create_provider("label { opacity: 0.75; ");
    GtkWidget* other = keep(kv_gui_create_label("y", 0, 0));
    kv_css_style_widget_with_provider(other, provider);
    // The test drops its reference right after attaching the provider, and the style still
    // applies.
    g_object_unref(provider);
    EXPECT_DOUBLE_EQ(opacity_of(other), 0.75);
}

// A provider added at one below application priority sets 0.9. The helper's 0.5 must still win, so
// the helper's provider sits at application priority or above.
TEST_F(Styles, ProviderWinsOverTheThemeAtApplicationPriority)
{
    GtkCssProvider* weaker = gtk_css_provider_new();
    gtk_css_provider_load_from_data(weaker, "image { opacity: 0.9; }", -1, nullptr);
    GtkWidget* image = keep(kv_gui_create_image_from_icon_name("edit-copy", GTK_ICON_SIZE_MENU));
    gtk_style_context_add_provider(gtk_widget_get_style_context(image), GTK_STYLE_PROVIDER(weaker),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION - 1);
    g_object_unref(weaker);
    kv_gui_style_transparent_image(image);
    EXPECT_DOUBLE_EQ(opacity_of(image), 0.5);
}

// The first hscale call makes the provider and the second reuses the same object. It gives 5
// pixels of left padding and 8 of right. The weak pointer shows that the module, not the widgets,
// keeps it alive until clean_up. Clean-up empties every slot, and a later call makes a new
// provider.
TEST_F(Styles, SharedProvidersAreMadeOnceAndReleasedByCleanUp)
{
    EXPECT_EQ(kv_gui_style_peek_provider(KV_GUI_STYLE_PROVIDER_HSCALE), nullptr);
    kv::HeldWidget first = kv::hold_widget(gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 10, 1));
    kv::HeldWidget second = kv::hold_widget(gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 10, 1));
    kv_gui_style_hscale(first.get());
    GtkCssProvider* provider = kv_gui_style_peek_provider(KV_GUI_STYLE_PROVIDER_HSCALE);
    ASSERT_NE(provider, nullptr);
    kv_gui_style_hscale(second.get());
    EXPECT_EQ(kv_gui_style_peek_provider(KV_GUI_STYLE_PROVIDER_HSCALE), provider);

    GtkBorder padding = padding_of(first.get());
    EXPECT_EQ(padding.left, 5);
    EXPECT_EQ(padding.right, 8);
    EXPECT_EQ(padding.top, 0);
    EXPECT_EQ(padding.bottom, 0);

    g_object_add_weak_pointer(G_OBJECT(provider), reinterpret_cast<gpointer*>(&provider));
    first.reset();
    second.reset();
    ASSERT_NE(provider, nullptr);  // still held by the module
    kv_gui_style_clean_up();
    EXPECT_EQ(provider, nullptr);
    for (int which = 0; which < KV_GUI_STYLE_PROVIDER_COUNT; which++)
        EXPECT_EQ(kv_gui_style_peek_provider(static_cast<KvGuiStyleProvider>(which)), nullptr);

    // A style call after the clean-up makes the provider again.
    GtkWidget* third = keep(gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 10, 1));
    kv_gui_style_hscale(third);
    EXPECT_NE(kv_gui_style_peek_provider(KV_GUI_STYLE_PROVIDER_HSCALE), nullptr);
    EXPECT_EQ(padding_of(third).left, 5);
}

// A selected item gets a mid-grey background (128 per channel) with white text. The
// transparent-image provider is shared across images.
TEST_F(Styles, SelectedMenuItemAndTransparentImage)
{
    GtkWidget* item = keep(gtk_menu_item_new_with_label("Current"));
    kv_gui_style_selected_menu_item(item);
    GtkStyleContext* context = gtk_widget_get_style_context(item);
    GdkRGBA* background_out = nullptr;
    GdkRGBA* color_out = nullptr;
    gtk_style_context_get(context, gtk_style_context_get_state(context), "background-color", &background_out,
                          "color", &color_out, nullptr);
    kv::GdkRgbaPtr background(background_out);
    kv::GdkRgbaPtr color(color_out);
    ASSERT_TRUE(background && color);
    EXPECT_NEAR(background->red, 128 / 255.0, 1e-6);
    EXPECT_NEAR(background->green, 128 / 255.0, 1e-6);
    EXPECT_NEAR(background->blue, 128 / 255.0, 1e-6);
    EXPECT_DOUBLE_EQ(color->red, 1.0);
    EXPECT_DOUBLE_EQ(color->green, 1.0);
    EXPECT_DOUBLE_EQ(color->blue, 1.0);

    GtkWidget* image = keep(kv_gui_create_image_from_icon_name("edit-copy", GTK_ICON_SIZE_MENU));
    EXPECT_DOUBLE_EQ(opacity_of(image), 1.0);
    kv_gui_style_transparent_image(image);
    EXPECT_DOUBLE_EQ(opacity_of(image), 0.5);
    GtkCssProvider* shared = kv_gui_style_peek_provider(KV_GUI_STYLE_PROVIDER_TRANSPARENT_IMAGE);
    kv_gui_style_transparent_image(keep(kv_gui_create_image_from_icon_name("edit-cut", GTK_ICON_SIZE_MENU)));
    EXPECT_EQ(kv_gui_style_peek_provider(KV_GUI_STYLE_PROVIDER_TRANSPARENT_IMAGE), shared);
}

// Padding is checked against the theme padding of a plain labelled button. A button without an
// image is left untouched and no provider is made. An image-and-label button keeps the theme's top
// and right padding, uses the theme's top value for bottom and left, and gets image spacing of the
// theme's right minus 3. An image-only button uses the top value for left, right and bottom. Each
// kind gets its own style class, and its provider is reused by later buttons.
TEST_F(Styles, ButtonPaddingFollowsAPlainButton)
{
    GtkWidget* plain = keep(gtk_button_new_with_label("Dummy"));
    GtkBorder theme = padding_of(plain);

    // Without an image nothing changes and nothing is made.
    GtkWidget* text_only = keep(gtk_button_new_with_label("Text"));
    kv_gui_style_normalize_button_padding(text_only);
    EXPECT_EQ(kv_gui_style_peek_provider(KV_GUI_STYLE_PROVIDER_IMAGE_AND_LABEL_BUTTON_PADDING), nullptr);
    EXPECT_FALSE(gtk_style_context_has_class(gtk_widget_get_style_context(text_only),
                                             "kavelstrom-image-and-label-button"));

    GtkWidget* with_label = keep(gtk_button_new_with_label("Undo"));
    gtk_button_set_image(GTK_BUTTON(with_label), gtk_image_new_from_icon_name("edit-undo", GTK_ICON_SIZE_MENU));
    kv_gui_style_normalize_button_padding(with_label);
    GtkStyleContext* context = gtk_widget_get_style_context(with_label);
    EXPECT_TRUE(gtk_style_context_has_class(context, "kavelstrom-image-and-label-button"));
    EXPECT_FALSE(gtk_style_context_has_class(context, "kavelstrom-image-only-button"));
    GtkBorder padding = padding_of(with_label);
    EXPECT_EQ(padding.top, theme.top);
    EXPECT_EQ(padding.right, theme.right);
    EXPECT_EQ(padding.bottom, theme.top);
    EXPECT_EQ(padding.left, theme.top);
    int image_spacing = -1;
    gtk_widget_style_get(with_label, "image-spacing", &image_spacing, nullptr);
    EXPECT_EQ(image_spacing, theme.right - 3);

    GtkWidget* image_only = keep(gtk_button_new());
    gtk_button_set_image(GTK_BUTTON(image_only), gtk_image_new_from_icon_name("edit-redo", GTK_ICON_SIZE_MENU));
    kv_gui_style_normalize_button_padding(image_only);
    EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(image_only),
                                            "kavelstrom-image-only-button"));
    padding = padding_of(image_only);
    EXPECT_EQ(padding.left, theme.top);
    EXPECT_EQ(padding.right, theme.top);
    EXPECT_EQ(padding.bottom, theme.top);

    GtkCssProvider* made = kv_gui_style_peek_provider(KV_GUI_STYLE_PROVIDER_IMAGE_ONLY_BUTTON_PADDING);
    ASSERT_NE(made, nullptr);
    GtkWidget* again = keep(gtk_button_new());
    gtk_button_set_image(GTK_BUTTON(again), gtk_image_new_from_icon_name("edit-redo", GTK_ICON_SIZE_MENU));
    kv_gui_style_normalize_button_padding(again);
    EXPECT_EQ(kv_gui_style_peek_provider(KV_GUI_STYLE_PROVIDER_IMAGE_ONLY_BUTTON_PADDING), made);
}

}  // namespace
