// Text the GUI builds without a display: these tests need no X server.
#include "foundation/guards.h"
#include "gui/gui.h"
#include "gui/gui_guards.h"
#include "gui/gui_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct MarkupCase {
    const char* name;
    int required;
    const char* expected;
};

TEST(InputFieldLabelMarkup, NameColonAndRequiredSpan)
{
    const MarkupCase cases[] = {
        {"Object ID", 1, "Object ID: <span style=\"italic\" alpha=\"50%\">(Required)</span>"},
        {"Object ID", 0, "Object ID:"},
        {"", 0, ":"},
        // Markup characters in a name are shown, not interpreted.
        {"Width <cm>", 0, "Width &lt;cm&gt;:"},
        {"Date & place", 1, "Date &amp; place: <span style=\"italic\" alpha=\"50%\">(Required)</span>"},
        {"\"Title\" 'x'", 0, "&quot;Title&quot; &apos;x&apos;:"},
    };
    for (const MarkupCase& c : cases) {
        kv::GStr markup(kv_util_format_input_field_label_markup(c.name, c.required));
        EXPECT_STREQ(markup.get(), c.expected) << c.name << " required=" << c.required;
    }
}

TEST(LongestLineLength, CountsCharactersBetweenLineFeeds)
{
    const struct {
        const char* text;
        long expected;
    } cases[] = {
        {nullptr, 0},
        {"", 0},
        {"Saved.", 6},
        {"Failed.\n\nThe cause is here.\nOK", 18},
        {"\n\n", 0},
        // Characters, not bytes.
        {"Sk\xc3\xa5p 7\n\xe2\x82\xac", 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kv_util_get_longest_line_length(c.text), c.expected) << (c.text ? c.text : "NULL");
}

TEST(WrappedLineCount, BreaksEachLineAfterEveryWidthCharacters)
{
    const std::string long_line(25, 'x');
    const struct {
        const char* text;
        long expected;
    } cases[] = {
        {nullptr, 1},
        {"", 1},
        {"Saved.", 1},
        {"0123456789", 1},
        {"0123456789a", 2},
        {"Failed.\n\nCause.", 3},
        {"a\n", 2},
        {long_line.c_str(), 3},
        // Characters, not bytes: ten two-byte letters fill one line.
        {"\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5\xc3\xa5", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kv_util_get_wrapped_line_count(c.text, 10), c.expected) << (c.text ? c.text : "NULL");
}

TEST(InputFieldLabelMarkup, IsValidPangoMarkup)
{
    for (const char* name : {"Inventory ID", "a < b & c > d", "<b>bold</b>"}) {
        kv::GStr markup(kv_util_format_input_field_label_markup(name, 1));
        char* text = nullptr;
        ASSERT_TRUE(pango_parse_markup(markup.get(), -1, 0, nullptr, &text, nullptr, nullptr)) << markup.get();
        kv::GStr owned(text);
        EXPECT_EQ(std::string(text), std::string(name) + ": (Required)");
    }
}

TEST(MainWindowTitle, ObjectIdThenProgramAndVersion)
{
    kv::GStr without_id(kv_gui_generate_main_window_title("Kavelstrom Organiser", nullptr));
    EXPECT_STREQ(without_id.get(), "Kavelstrom Organiser 3.2.3");
    kv::GStr with_id(kv_gui_generate_main_window_title("Kavelstrom Editor", "NM 1234"));
    EXPECT_STREQ(with_id.get(), "NM 1234 - Kavelstrom Editor 3.2.3");
    // An empty ID is still an ID.
    kv::GStr empty_id(kv_gui_generate_main_window_title("Kavelstrom Editor", ""));
    EXPECT_STREQ(empty_id.get(), " - Kavelstrom Editor 3.2.3");
}

TEST(FontDescription, ScalingKeepsAbsoluteAndTruncates)
{
    kv::PangoFontDescriptionPtr points(pango_font_description_from_string("Sans 10"));
    kv_gui_scale_font_description(points.get(), 1.6);
    EXPECT_EQ(pango_font_description_get_size(points.get()), 16 * PANGO_SCALE);
    EXPECT_FALSE(pango_font_description_get_size_is_absolute(points.get()));

    kv::PangoFontDescriptionPtr pixels(pango_font_description_new());
    pango_font_description_set_absolute_size(pixels.get(), 1001);
    kv_gui_scale_font_description(pixels.get(), 0.5);
    EXPECT_EQ(pango_font_description_get_size(pixels.get()), 500);  // 500.5 truncated
    EXPECT_TRUE(pango_font_description_get_size_is_absolute(pixels.get()));
}

TEST(FontDescription, NoWidgetFallsBackToSansAtGivenPixels)
{
    kv::PangoFontDescriptionPtr plain(kv_gui_get_font_description(nullptr, KV_GUI_FONT_STYLE_PLAIN, 12.0));
    EXPECT_STREQ(pango_font_description_get_family(plain.get()), "Sans");
    EXPECT_TRUE(pango_font_description_get_size_is_absolute(plain.get()));
    EXPECT_EQ(pango_font_description_get_size(plain.get()), 12 * PANGO_SCALE);
    EXPECT_EQ(pango_font_description_get_weight(plain.get()), PANGO_WEIGHT_NORMAL);

    kv::PangoFontDescriptionPtr header(kv_gui_get_font_description(nullptr, KV_GUI_FONT_STYLE_LARGE_HEADER, 10.0));
    EXPECT_STREQ(pango_font_description_get_family(header.get()), "Arial, Sans");
    EXPECT_EQ(pango_font_description_get_weight(header.get()), 700);
    EXPECT_EQ(pango_font_description_get_size(header.get()), 16 * PANGO_SCALE);
    EXPECT_TRUE(pango_font_description_get_size_is_absolute(header.get()));
}

}  // namespace
