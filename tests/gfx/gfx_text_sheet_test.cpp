/*
 * Unit tests for the text-sheet renderer. They draw text blocks, headers, segments, separators and
 * the "add segments" button onto test canvases, then check the returned y positions, the recorded
 * hit rectangles and sampled pixels. The expected values are rebuilt from the same measuring call
 * the renderer uses, so layout rules show up as arithmetic on measured sizes. Fonts and the space
 * size are cached across calls until kv_gfx_text_sheet_clean_up. For that reason the fixture
 * clears them before and after every test, and the gui member counts the font requests.
 */
#include "gfx/gfx_text_sheet.h"

#include "foundation/langstr_test_helpers.h"
#include "foundation/settings.h"
#include "gfx/gfx_test_helpers.h"
#include "model/model_test_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

using kvtest::Canvas;
using kvtest::StandInGui;

// Pixel colours compared exactly against canvas reads: the separator ink, the fill of a
// highlighted row, and rules or dark text.
constexpr uint32_t kGrey = 0xC0C0C0;
constexpr uint32_t kHighlight = 0xE0E0E0;
constexpr uint32_t kBlack = 0x000000;
// The icon sizes feed the expected positions below, so a different icon asset would shift every
// such expectation.
constexpr int kMenuIcon = 16;  // text_tab_menu.png is 16 x 16
constexpr int kCheckbox = 14;  // checkbox_*.png are 14 x 14

// Records from Latin-1 texts; NULL is no text. Children belong to their
// parents.
kvtest::SegmentPtr new_segment(const char* title)
{
    // A null title stays a null header rather than an empty text, and the renderer treats that as
    // "untitled".
    kvtest::LangstrPtr header(title ? kvtest::langstr("", title) : nullptr);
    return kvtest::SegmentPtr(kv_text_sheet_segment_new(header.get()));
}

// Builds the block and appends it to the segment, so blocks are laid out in the order the calls
// are made.
KvTextSheetBlock* add_block(KvTextSheetSegment* segment, const char* title)
{
    kvtest::LangstrPtr header(title ? kvtest::langstr("", title) : nullptr);
    KvTextSheetBlock* block = kv_text_sheet_block_new(header.get());
    kv_text_sheet_segment_add_block(segment, block);
    return block;
}

// Appends to the block's row list, so call order sets the top-to-bottom order of the rows.
KvTextSheetRow* add_row(KvTextSheetBlock* block, const char* header_text)
{
    kvtest::LangstrPtr header(header_text ? kvtest::langstr("", header_text) : nullptr);
    KvTextSheetRow* row = kv_text_sheet_row_new(header.get());
    kv_text_sheet_block_add_row(block, row);
    return row;
}

// The value is set as the translation for the "" language only when given. A null value leaves the
// field with no text, which edit mode shows as a placeholder. selected is only meaningful for
// checkboxes and picks the ticked or unticked icon.
KvTextSheetField* add_field(KvTextSheetRow* row, int type, const char* value, int selected = 0)
{
    KvTextSheetField* field = kv_text_sheet_field_new(type);
    if (value)
        kv_langstr_set_translation(&field->value, "", value);
    field->selected = selected;
    kv_text_sheet_row_add_field(row, field);
    return field;
}

KvTextSheetField* add_text(KvTextSheetRow* row, const char* value)
{
    return add_field(row, KV_TEXT_SHEET_FIELD_TEXT, value);
}

KvTextSheetField* add_checkbox(KvTextSheetRow* row, const char* label, int selected = 0)
{
    return add_field(row, KV_TEXT_SHEET_FIELD_CHECKBOX, label, selected);
}

// A rectangle counts as unset only when all four members are zero, which is the state of a field
// that drawing without recording leaves in place.
bool is_empty(const KvRectangle& r)
{
    return r.x == 0 && r.y == 0 && r.width == 0 && r.height == 0;
}

// Walks the tree depth first: the segment, then each block followed by its rows, each row followed
// by its fields.
std::vector<KvRectangle> all_rectangles(const KvTextSheetSegment* segment)
{
    std::vector<KvRectangle> found = {segment->rectangle};
    KV_DLIST_FOR(block, segment->blocks_head) {
        found.push_back(block->rectangle);
        KV_DLIST_FOR(row, block->rows_head) {
            found.push_back(row->rectangle);
            KV_DLIST_FOR(field, row->fields_head)
                found.push_back(field->rectangle);
        }
    }
    return found;
}

// A segment with a title, two blocks, and rows with text fields and
// checkboxes.
kvtest::SegmentPtr full_segment()
{
    // Two blocks, three rows, mixed checkbox and text fields with one ticked box, enough to
    // exercise every kind of rectangle.
    kvtest::SegmentPtr segment = new_segment("Condition");
    KvTextSheetBlock* surface = add_block(segment.get(), "Surface");
    KvTextSheetRow* paint = add_row(surface, "Paint layer");
    add_checkbox(paint, "Flaking", 1);
    add_checkbox(paint, "Cracks");
    add_text(paint, "Losses along the lower edge");
    add_text(add_row(surface, "Varnish"), "Yellowed");
    KvTextSheetBlock* support = add_block(segment.get(), "Support");
    add_checkbox(add_row(support, "Canvas"), "Torn");
    return segment;
}

// Holds integer pixel sizes after rounding up, so expectations compare equal to the renderer's
// integer layout.
struct Size {
    int width;
    int height;
};

class TextSheetDrawing : public testing::Test {
protected:
    // Fonts and the space size outlive a single draw call, so each test starts with empty caches
    // and the gui member's request counts begin at zero.
    void SetUp() override { kv_gfx_text_sheet_clean_up(); }
    void TearDown() override { kv_gfx_text_sheet_clean_up(); }

    // Value-initialising the context leaves settings and highlighted_row null unless a test sets
    // them. Rectangles are recorded by default, and edit mode is off by default.
    static KvGfxTextSheetContext context_for(const Canvas& canvas, int width, bool record = true,
                                             bool edit = false)
    {
        KvGfxTextSheetContext context = {};
        context.cr = canvas.cr();
        context.width = width;
        context.record_rectangles = record;
        context.edit_mode = edit;
        return context;
    }

    // A Latin-1 text's laid-out size, rounded up, measured on a scratch sheet.
    static Size measure(int font_type, const char* text, int wrap_width = 0)
    {
        // The scratch canvas is only 10 x 10 because the measure-only flag (the argument 1 before
        // the outputs) leaves the surface untouched. Only the reported size is used.
        Canvas scratch(10, 10);
        KvGfxTextSheetContext context = context_for(scratch, 10);
        double width = 0.0;
        double height = 0.0;
        kv_gfx_text_sheet_draw_latin1_text_block(&context, font_type, text, 0, 0, wrap_width, 1, &width, &height);
        // Sizes are rounded up, so a text 41.2 wide measures 42, matching how the renderer
        // advances by whole pixels.
        return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
    }

    // The header column of a block with these row headers on a sheet.
    static int column_for(std::initializer_list<const char*> headers, int width)
    {
        // Rebuilds the header column width: the widest header plus 20, capped at a third of the
        // sheet minus margins, and never below 50. For a 400 wide sheet the cap is (400 - 50) / 3
        // = 116, so a 40 wide header gives 60 and a 200 wide one gives 116.
        int widest = 0;
        for (const char* header : headers)
            widest = std::max(widest, measure(KV_GFX_TEXT_SHEET_FONT_HEADER, header).width);
        return std::max(std::min(widest + 20, (width - 50) / 3), 50);
    }

    // The icon's pixels are at (x, y) as drawn on a sheet of its own.
    static bool has_icon_at(const Canvas& canvas, KvGfxImage* icon, int x, int y)
    {
        // Draws the icon alone on a blank canvas of the same size so its exact pixels can be
        // compared with the sheet's.
        Canvas reference(canvas.device_width(), canvas.device_height());
        kv_gfx_image_draw(icon, reference.cr(), x, y);
        // Every pixel inside the icon's box must match. A neighbouring element painted over the
        // area therefore fails the check.
        for (int py = y; py < y + static_cast<int>(icon->height); py++)
            for (int px = x; px < x + static_cast<int>(icon->width); px++)
                if (canvas.pixel(px, py) != reference.pixel(px, py))
                    return false;
        // Requiring ink on the reference keeps a blank region from matching a fully transparent
        // draw.
        return reference.probe(x, y, icon->width, icon->height).inked > 0;
    }

    // Reported in integer sheet pixels; the space size is one of the values cached until clean-up.
    static int space_width()
    {
        Canvas scratch(10, 10);
        KvGfxTextSheetContext context = context_for(scratch, 10);
        return kv_gfx_text_sheet_get_space_width(&context);
    }

    static int space_height()
    {
        Canvas scratch(10, 10);
        KvGfxTextSheetContext context = context_for(scratch, 10);
        return kv_gfx_text_sheet_get_space_height(&context);
    }

    // Installed for each test and used to read back font requests, fallback sizes and icons.
    StandInGui gui;
};

// Text blocks

TEST_F(TextSheetDrawing, MeasuringMatchesDrawingAndLeavesTheSurfaceAlone)
{
    // Checks that measuring (flag 1) and drawing (flag 0) give the same size for the same text,
    // and that measuring draws nothing.
    Canvas canvas(300, 100);
    KvGfxTextSheetContext context = context_for(canvas, 300);
    const std::vector<unsigned char> blank = canvas.snapshot();

    double measured_width = 0.0, measured_height = 0.0;
    kv_gfx_text_sheet_draw_utf8_text_block(&context, KV_GFX_TEXT_SHEET_FONT_PLAIN, "Condition stable", 10, 20, 0,
                                           1, &measured_width, &measured_height);
    EXPECT_EQ(canvas.snapshot(), blank);
    EXPECT_GT(measured_width, 20.0);
    EXPECT_GT(measured_height, 5.0);

    double width = 0.0, height = 0.0;
    kv_gfx_text_sheet_draw_utf8_text_block(&context, KV_GFX_TEXT_SHEET_FONT_PLAIN, "Condition stable", 10, 20, 0, 0,
                                           &width, &height);
    EXPECT_DOUBLE_EQ(width, measured_width);
    EXPECT_DOUBLE_EQ(height, measured_height);

    // Black ink inside the laid-out box at (10, 20).
    const Canvas::Probe ink = canvas.probe_all();
    // The ink box allows a pixel or so of bearing and antialiasing around the requested origin
    // (10, 20).
    ASSERT_GT(ink.inked, 0);
    EXPECT_LT(ink.darkest, 0x40);
    EXPECT_GE(ink.bounds.x, 9);
    EXPECT_LE(ink.bounds.x, 13);
    EXPECT_LE(ink.bounds.x + ink.bounds.width, 10 + std::ceil(width) + 1);
    EXPECT_GE(ink.bounds.y, 20);
    EXPECT_LE(ink.bounds.y + ink.bounds.height, 20 + std::ceil(height));

    // The outputs may be left out.
    kv_gfx_text_sheet_draw_utf8_text_block(&context, KV_GFX_TEXT_SHEET_FONT_PLAIN, "x", 0, 0, 0, 1, nullptr,
                                           nullptr);
}

TEST_F(TextSheetDrawing, WrapsByWordsThenByCharacters)
{
    // A single word gives the height of one line, the unit for the multi-line checks.
    const Size line = measure(KV_GFX_TEXT_SHEET_FONT_PLAIN, "Losses");
    const char* sentence = "Losses along the lower edge of the frame";
    const Size unwrapped = measure(KV_GFX_TEXT_SHEET_FONT_PLAIN, sentence);
    EXPECT_EQ(unwrapped.height, line.height);
    ASSERT_GT(unwrapped.width, 150);

    const Size wrapped = measure(KV_GFX_TEXT_SHEET_FONT_PLAIN, sentence, 150);
    EXPECT_LE(wrapped.width, 150);
    EXPECT_GE(wrapped.height, 2 * line.height);
    // A negative wrap width behaves like 0 (no wrapping): the width equals the unwrapped one.
    EXPECT_EQ(measure(KV_GFX_TEXT_SHEET_FONT_PLAIN, sentence, -5).width, unwrapped.width);

    // A single word longer than 40 pixels has no space to break at, so it must be broken between
    // characters to stay within 40 and take at least two lines.
    const Size word = measure(KV_GFX_TEXT_SHEET_FONT_PLAIN, "Craquelureeeeeeeeeeeeeeeeeeeeeeee", 40);
    EXPECT_LE(word.width, 40);
    EXPECT_GE(word.height, 2 * line.height);
}

TEST_F(TextSheetDrawing, FontsAreMadeOncePerTypeFromTheWidgetFont)
{
    // Types 0 to 3 are measured twice each, yet each type is requested from the widget font once.
    // The fallback size is the gui's base size of 12.
    for (int round = 0; round < 2; round++)
        for (int type = 0; type < 4; type++)
            measure(type, "Text");
    EXPECT_EQ(gui.font_requests, (std::array<int, 4>{1, 1, 1, 1}));
    EXPECT_DOUBLE_EQ(gui.last_fallback_size, 12.0);

    // Another type keeps Pango's default font and asks for none.
    const int calls = gui.font_calls;
    // Types outside 0 to 3 still lay out with a default font and make no font call at all.
    EXPECT_GT(measure(7, "Text").width, 0);
    EXPECT_GT(measure(-1, "Text").width, 0);
    EXPECT_EQ(gui.font_calls, calls);

    // The large header must be taller than plain text, and the header font wider for the same
    // text.
    const Size plain = measure(KV_GFX_TEXT_SHEET_FONT_PLAIN, "Mmmm");
    EXPECT_GT(measure(KV_GFX_TEXT_SHEET_FONT_LARGE_HEADER, "Mmmm").height, plain.height);
    EXPECT_GT(measure(KV_GFX_TEXT_SHEET_FONT_HEADER, "Mmmm").width, plain.width);
}

TEST_F(TextSheetDrawing, Latin1TextIsConverted)
{
    // "café à la carte" in UTF-8 and in Latin-1 must lay out to exactly the same size, so the
    // Latin-1 entry point has to convert bytes such as 0xE9 before layout.
    Canvas canvas(10, 10);
    KvGfxTextSheetContext context = context_for(canvas, 10);
    double utf8_width = 0.0, utf8_height = 0.0;
    kv_gfx_text_sheet_draw_utf8_text_block(&context, 0, "Caf\xc3\xa9 \xc3\xa0 la carte", 0, 0, 0, 1, &utf8_width,
                                           &utf8_height);
    double width = 0.0, height = 0.0;
    kv_gfx_text_sheet_draw_latin1_text_block(&context, 0, "Caf\xe9 \xe0 la carte", 0, 0, 0, 1, &width, &height);
    EXPECT_DOUBLE_EQ(width, utf8_width);
    EXPECT_DOUBLE_EQ(height, utf8_height);
}

TEST_F(TextSheetDrawing, ScaledSurfacesLayOutAtDeviceResolution)
{
    // Cleared before the scaled canvas is used so fonts are rebuilt for the new device scale
    // rather than reused from the unscaled measurement.
    const Size at_one = measure(KV_GFX_TEXT_SHEET_FONT_PLAIN, "Condition stable");
    kv_gfx_text_sheet_clean_up();

    Canvas canvas(200, 100, 2.0);
    KvGfxTextSheetContext context = context_for(canvas, 200);
    cairo_translate(canvas.cr(), 5, 7);
    double width = 0.0, height = 0.0;
    kv_gfx_text_sheet_draw_utf8_text_block(&context, KV_GFX_TEXT_SHEET_FONT_PLAIN, "Condition stable", 10, 20, 0, 0,
                                           &width, &height);
    // With a device scale of 2 the fallback font size doubles from 12 to 24.
    EXPECT_DOUBLE_EQ(gui.last_fallback_size, 24.0);

    // Sizes stay in sheet pixels; the device scale comes back.
    EXPECT_NEAR(width, at_one.width, 2.0);
    EXPECT_NEAR(height, at_one.height, 2.0);
    double scale_x = 0.0, scale_y = 0.0;
    cairo_surface_get_device_scale(canvas.surface(), &scale_x, &scale_y);
    EXPECT_EQ(scale_x, 2.0);
    EXPECT_EQ(scale_y, 2.0);

    // The text lands at 2 x ((10, 20) + the translation) device pixels.
    const Canvas::Probe ink = canvas.probe_all();
    // (10, 20) plus the translation (5, 7) is (15, 27), which at scale 2 is (30, 54) in device
    // pixels; the window allows a pixel or so of bearing.
    ASSERT_GT(ink.inked, 0);
    EXPECT_GE(ink.bounds.x, 29);
    EXPECT_LE(ink.bounds.x, 34);
    EXPECT_GE(ink.bounds.y, 54);
    EXPECT_LE(ink.bounds.y + ink.bounds.height, 54 + 2 * std::ceil(height) + 1);
    EXPECT_GT(ink.bounds.width, 1.5 * at_one.width);
}

TEST_F(TextSheetDrawing, SpaceIsTheRoundedUpSizeOfT)
{
    // The space width and height are the rounded-up size of "T" in the plain font, so spacing
    // scales with the font.
    const Size t = measure(KV_GFX_TEXT_SHEET_FONT_PLAIN, "T");
    EXPECT_GT(t.width, 0);
    EXPECT_EQ(space_width(), t.width);
    EXPECT_EQ(space_height(), t.height);
}

TEST_F(TextSheetDrawing, FontsAndSpaceLastUntilCleanUp)
{
    const int width = space_width();
    const int height = space_height();
    const Size text = measure(KV_GFX_TEXT_SHEET_FONT_PLAIN, "Condition");

    // A font change is not seen before the clean-up.
    gui.font_size_factor = 2.0;
    EXPECT_EQ(space_width(), width);
    EXPECT_EQ(space_height(), height);
    EXPECT_EQ(measure(KV_GFX_TEXT_SHEET_FONT_PLAIN, "Condition").width, text.width);

    kv_gfx_text_sheet_clean_up();
    EXPECT_GT(space_width(), width);
    EXPECT_GT(space_height(), height);
    EXPECT_GT(measure(KV_GFX_TEXT_SHEET_FONT_PLAIN, "Condition").width, text.width);
}

// Large headers

TEST_F(TextSheetDrawing, LargeHeaderAdvancesByItsHeightAndRecordsWhenAsked)
{
    // Wrapped to the sheet width minus 25 pixels of margin on each side, the same width the
    // recorded rectangle gets.
    const int width = 400;
    const Size title = measure(KV_GFX_TEXT_SHEET_FONT_LARGE_HEADER, "Condition report", width - 50);
    Canvas canvas(width, 200);
    // The context is built with rectangle recording off, so the passed rectangle must keep its
    // sentinel values.
    KvGfxTextSheetContext context = context_for(canvas, width, false);
    const KvRectangle untouched = {-1, -1, -1, -1};

    KvRectangle rectangle = untouched;
    // The header advances the y position by its height minus 8: starting at 100 with a 30 pixel
    // title, the next y is 122.
    EXPECT_EQ(kv_gfx_text_sheet_draw_large_header(&context, 100, "Condition report", 0, &rectangle),
              100 - 8 + title.height);
    EXPECT_EQ(rectangle.x, -1);
    EXPECT_EQ(kv_gfx_text_sheet_draw_large_header(&context, 100, "Condition report", 0, nullptr),
              100 - 8 + title.height);

    context.record_rectangles = 1;
    // With recording on, the rectangle starts 4 above y (96), 25 from the left, and spans the
    // sheet minus both margins.
    kv_gfx_text_sheet_draw_large_header(&context, 100, "Condition report", 0, &rectangle);
    EXPECT_EQ(rectangle.x, 25);
    EXPECT_EQ(rectangle.y, 96);
    EXPECT_EQ(rectangle.width, width - 50);
    EXPECT_EQ(rectangle.height, title.height);
    // Showing the icon does not change the returned y.
    EXPECT_EQ(kv_gfx_text_sheet_draw_large_header(&context, 100, "Condition report", 1, nullptr),
              100 - 8 + title.height);
}

TEST_F(TextSheetDrawing, LargeHeaderIconFollowsTheTitle)
{
    const int width = 400;
    const int space = space_width();
    // With the icon the title wraps at the sheet width minus margins, one space and the icon, so
    // that room is reserved beside the text.
    const Size title = measure(KV_GFX_TEXT_SHEET_FONT_LARGE_HEADER, "Report", width - 50 - space - kMenuIcon);
    // The icon follows the title's laid-out width plus one space, vertically centred on the title
    // and moved up 3.
    const KvRectangle icon = {25 + title.width + space, 100 + (title.height - kMenuIcon) / 2 - 3, kMenuIcon,
                              kMenuIcon};
    for (int with_icon : {0, 1}) {
        SCOPED_TRACE(with_icon);
        Canvas canvas(width, 200);
        KvGfxTextSheetContext context = context_for(canvas, width);
        kv_gfx_text_sheet_draw_large_header(&context, 100, "Report", with_icon, nullptr);
        EXPECT_EQ(has_icon_at(canvas, StandInGui::menu_icon(), icon.x, icon.y), with_icon == 1);
        EXPECT_EQ(canvas.probe(icon).inked > 0, with_icon == 1);
        // Nothing may be drawn to the right of the icon, so the title must not overflow past it.
        EXPECT_EQ(canvas.probe(icon.x + kMenuIcon, 0, width, 200).inked, 0);
    }
}

// Segments and blocks

TEST_F(TextSheetDrawing, BlocksWithoutTitleOrRowsAdvanceByTheBlockSpacingOnly)
{
    // Untitled, rowless blocks draw nothing outside edit mode and advance by 26 each: one block
    // from 40 ends at 66, three at 118. This holds even though show_untitled (the 1) is passed.
    for (int blocks : {1, 2, 3}) {
        SCOPED_TRACE(blocks);
        kvtest::SegmentPtr segment = new_segment(nullptr);
        for (int i = 0; i < blocks; i++)
            add_block(segment.get(), nullptr);
        Canvas canvas(400, 300);
        const std::vector<unsigned char> blank = canvas.snapshot();
        KvGfxTextSheetContext context = context_for(canvas, 400);
        EXPECT_EQ(kv_gfx_text_sheet_draw_segment(&context, 40, segment.get(), 1, 0), 40 + 26 * blocks);
        EXPECT_EQ(canvas.snapshot(), blank);
    }
}

TEST_F(TextSheetDrawing, TitlesAdvanceByTheirHeights)
{
    const int width = 400;
    const int space = space_width();
    // The segment title wraps at the full inner width, while the block title leaves room for a
    // space and a menu icon.
    const Size large = measure(KV_GFX_TEXT_SHEET_FONT_LARGE_HEADER, "Condition", width - 50);
    const Size block_title = measure(KV_GFX_TEXT_SHEET_FONT_HEADER, "Surface", width - space - 50 - kMenuIcon);

    kvtest::SegmentPtr segment = new_segment("Condition");
    KvTextSheetBlock* block = add_block(segment.get(), "Surface");
    Canvas canvas(width, 300);
    KvGfxTextSheetContext context = context_for(canvas, width);
    // The segment title advances by its height minus 8, then 25 more pixels separate it from the
    // block.
    const int block_top = 40 - 8 + large.height + 25;
    // The block title sits 5 above the block top, so the block ends at block_top - 5 + title
    // height, followed by the 26 block spacing.
    EXPECT_EQ(kv_gfx_text_sheet_draw_segment(&context, 40, segment.get(), 0, 0),
              block_top - 5 + block_title.height + 26);

    EXPECT_EQ(segment->rectangle.x, 25);
    // Title rectangles start 4 above their y: 40 gives 36.
    EXPECT_EQ(segment->rectangle.y, 36);
    EXPECT_EQ(segment->rectangle.width, width - 50);
    EXPECT_EQ(segment->rectangle.height, large.height);
    EXPECT_EQ(block->rectangle.x, 25);
    EXPECT_EQ(block->rectangle.y, block_top - 5);
    EXPECT_EQ(block->rectangle.width, width - 50);
    EXPECT_EQ(block->rectangle.height, block_title.height);
}

TEST_F(TextSheetDrawing, RowsStartOneSpaceBelowTheTitleLine)
{
    const int width = 400;
    // The title is measured with the block title's wrap width; the row header is measured
    // unwrapped.
    const Size block_title = measure(KV_GFX_TEXT_SHEET_FONT_HEADER, "Surface", width - space_width() - 50 - kMenuIcon);
    const Size header = measure(KV_GFX_TEXT_SHEET_FONT_HEADER, "Paint");
    for (const char* title : {"Surface", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(title ? title : "untitled");
        kvtest::SegmentPtr segment = new_segment(nullptr);
        KvTextSheetRow* row = add_row(add_block(segment.get(), title), "Paint");
        Canvas canvas(width, 300);
        KvGfxTextSheetContext context = context_for(canvas, width);
        // With a title, rows start at the title's bottom (block top - 5 + height) plus one space
        // height. Without one, they start one space height below the block top.
        const int rows_y = 40 + (title ? block_title.height - 5 : 0) + space_height();
        // Each row takes its header height plus 20 of padding plus 1 pixel of rule, and the block
        // then adds 26.
        EXPECT_EQ(kv_gfx_text_sheet_draw_segment(&context, 40, segment.get(), 0, 0),
                  rows_y + header.height + 21 + 26);
        // The row rectangle sits 1 inside the outer rules, which lie at x = 25 and x = width - 26.
        EXPECT_EQ(row->rectangle.x, 26);
        EXPECT_EQ(row->rectangle.y, rows_y + 1);
        EXPECT_EQ(row->rectangle.width, width - 52);
        EXPECT_EQ(row->rectangle.height, header.height + 20);
    }
}

TEST_F(TextSheetDrawing, EachRowAddsItsHeight)
{
    // Every added row raises the end position by the header height plus 21, so consecutive counts
    // differ by exactly that.
    const int row_height = measure(KV_GFX_TEXT_SHEET_FONT_HEADER, "Paint").height + 21;
    int previous = 0;
    for (int rows = 1; rows <= 4; rows++) {
        SCOPED_TRACE(rows);
        kvtest::SegmentPtr segment = new_segment(nullptr);
        KvTextSheetBlock* block = add_block(segment.get(), "Surface");
        for (int i = 0; i < rows; i++)
            add_row(block, "Paint");
        Canvas canvas(400, 400);
        KvGfxTextSheetContext context = context_for(canvas, 400);
        const int y = kv_gfx_text_sheet_draw_segment(&context, 40, segment.get(), 0, 0);
        if (previous) {
            EXPECT_EQ(y - previous, row_height);
        }
        previous = y;

        // Rows follow each other without a gap.
        KvTextSheetRow* first = block->rows_head->next;
        // Each later row starts 1 pixel (the shared rule) below the bottom of the one before.
        for (KvTextSheetRow* row = first->next; row->next; row = row->next)
            EXPECT_EQ(row->rectangle.y, row->prev->rectangle.y + row->prev->rectangle.height + 1);
    }
}

TEST_F(TextSheetDrawing, TallerFieldsMakeTallerRows)
{
    const int width = 400;
    const int column = column_for({"Notes"}, width);
    // Fields get the sheet width minus the header column, 53 and 20 more pixels. For a 400 wide
    // sheet and a 60 column that is 267.
    const int fields = width - column - 53 - 20;
    const char* notes = "Losses along the lower edge of the frame, retouched in an earlier treatment, "
                        "now discoloured and clearly visible in raking light";
    const Size text = measure(KV_GFX_TEXT_SHEET_FONT_PLAIN, notes, fields);
    // The note must wrap to more lines than the header needs, so the row's height is set by the
    // field.
    ASSERT_GT(text.height, measure(KV_GFX_TEXT_SHEET_FONT_HEADER, "Notes").height);

    kvtest::SegmentPtr segment = new_segment(nullptr);
    KvTextSheetRow* row = add_row(add_block(segment.get(), nullptr), "Notes");
    KvTextSheetField* field = add_text(row, notes);
    Canvas canvas(width, 400);
    KvGfxTextSheetContext context = context_for(canvas, width);
    const int y = kv_gfx_text_sheet_draw_segment(&context, 40, segment.get(), 0, 0);
    // The row grows to the tallest content plus 20 of padding, and the block still adds its 26
    // after the row.
    EXPECT_EQ(row->rectangle.height, text.height + 20);
    EXPECT_EQ(y, row->rectangle.y + row->rectangle.height + 26);

    // The field is framed 5 pixels around its text at the column's start.
    EXPECT_EQ(field->rectangle.x, column + 37 - 5);
    EXPECT_EQ(field->rectangle.y, row->rectangle.y + 10 - 5);
    EXPECT_EQ(field->rectangle.width, text.width + 10);
    EXPECT_EQ(field->rectangle.height, text.height + 10);
}

TEST_F(TextSheetDrawing, RowsAreRuledWithAHeaderColumn)
{
    const int width = 400;
    kvtest::SegmentPtr segment = new_segment(nullptr);
    KvTextSheetRow* row = add_row(add_block(segment.get(), nullptr), "Paint");
    add_text(row, "Stable");
    Canvas canvas(width, 300);
    KvGfxTextSheetContext context = context_for(canvas, width);
    kv_gfx_text_sheet_draw_segment(&context, 40, segment.get(), 0, 0);

    const int top = row->rectangle.y;
    const int bottom = top + row->rectangle.height;
    const int middle = (top + bottom) / 2;
    // Rules sit at x = 25 and x = width - 26, and between the columns at column + 26. Horizontal
    // rules lie just above the row rectangle and at its bottom edge.
    EXPECT_EQ(canvas.pixel(25, middle), kBlack);
    EXPECT_EQ(canvas.pixel(width - 26, middle), kBlack);
    EXPECT_EQ(canvas.pixel(column_for({"Paint"}, width) + 26, middle), kBlack);
    EXPECT_EQ(canvas.pixel(200, top - 1), kBlack);
    EXPECT_EQ(canvas.pixel(200, bottom), kBlack);
    // The pixels just outside those rules must stay white, so the rules are exactly one pixel
    // thick.
    EXPECT_EQ(canvas.pixel(24, middle), 0xFFFFFFu);
    EXPECT_EQ(canvas.pixel(200, bottom + 1), 0xFFFFFFu);
}

TEST_F(TextSheetDrawing, WideRowHeadersWrapWithinAThirdOfTheSheet)
{
    const int width = 400;
    // A header wider than the cap forces the column to (400 - 50) / 3 = 116, and the header then
    // wraps at 116 - 20 = 96.
    const int column = (width - 50) / 3;
    const char* label = "Condition of the original paint layer and ground";
    const Size header = measure(KV_GFX_TEXT_SHEET_FONT_HEADER, label, column - 20);
    // Confirms the label really exceeds the column unwrapped; otherwise the test would not
    // exercise the cap.
    ASSERT_GT(measure(KV_GFX_TEXT_SHEET_FONT_HEADER, label).width, column);

    kvtest::SegmentPtr segment = new_segment(nullptr);
    KvTextSheetRow* row = add_row(add_block(segment.get(), nullptr), label);
    Canvas canvas(width, 300);
    KvGfxTextSheetContext context = context_for(canvas, width);
    kv_gfx_text_sheet_draw_segment(&context, 40, segment.get(), 0, 0);

    EXPECT_EQ(row->rectangle.height, header.height + 20);
    const int top = row->rectangle.y;
    EXPECT_EQ(canvas.pixel(column + 26, top + 2), kBlack);
    // The header's text ends before the column's rule.
    const int text_end = 36 + column - 20;
    EXPECT_EQ(canvas.probe(text_end + 2, top + 1, column + 26 - (text_end + 2), header.height + 18).inked, 0);
    EXPECT_GT(canvas.probe(36, top + 1, column - 20, header.height + 18).inked, 0);
}

TEST_F(TextSheetDrawing, TextsFollowThePreferredLanguages)
{
    const char* english = "Stable";
    const char* german = "Stabil, aber an den R\xe4ndern gelockert";
    kvtest::SegmentPtr segment = new_segment(nullptr);
    // The field has no "" translation, only "en" and "de", so the text drawn depends entirely on
    // the settings' preferred language.
    KvTextSheetField* field = add_text(add_row(add_block(segment.get(), nullptr), "Paint"), nullptr);
    kv_langstr_set_translation(&field->value, "en", english);
    kv_langstr_set_translation(&field->value, "de", german);

    const int fields = 400 - column_for({"Paint"}, 400) - 53 - 20;
    for (auto [language, text] : {std::pair{"de", german}, std::pair{"en", english}}) {
        SCOPED_TRACE(language);
        // Each pass prefers one language; the field's rectangle width must match that language's
        // text wrapped to the field width.
        kvtest::SettingsPtr settings = kvtest::settings_with({language});
        Canvas canvas(400, 300);
        KvGfxTextSheetContext context = context_for(canvas, 400);
        context.settings = settings.get();
        kv_gfx_text_sheet_draw_segment(&context, 40, segment.get(), 0, 0);
        EXPECT_EQ(field->rectangle.width, measure(KV_GFX_TEXT_SHEET_FONT_PLAIN, text, fields).width + 10);
    }
}

// Hit rectangles

TEST_F(TextSheetDrawing, RectanglesAreWrittenOnlyWhenAsked)
{
    // Runs with and without edit mode, since edit mode draws extra titles, placeholders and icons
    // that could also record rectangles.
    for (bool edit : {false, true}) {
        SCOPED_TRACE(edit);
        kvtest::SegmentPtr segment = full_segment();
        Canvas canvas(400, 600);
        KvGfxTextSheetContext context = context_for(canvas, 400, false, edit);
        // With recording off, every rectangle in the tree and the add-segments rectangle stays at
        // zero.
        const int y = kv_gfx_text_sheet_draw_segment(&context, 40, segment.get(), 1, 0);
        for (const KvRectangle& r : all_rectangles(segment.get()))
            EXPECT_TRUE(is_empty(r));
        KvRectangle add = {};
        kv_gfx_text_sheet_draw_add_segments(&context, y, &add);
        EXPECT_TRUE(is_empty(add));

        context.record_rectangles = 1;
        // Turning recording on must not change the layout: the same y comes back.
        EXPECT_EQ(kv_gfx_text_sheet_draw_segment(&context, 40, segment.get(), 1, 0), y);
        for (const KvRectangle& r : all_rectangles(segment.get())) {
            EXPECT_GT(r.width, 0);
            EXPECT_GT(r.height, 0);
            // Each recorded box lies inside the 20 pixel margins, below y = 30 and above the
            // returned end position.
            EXPECT_GE(r.x, 20);
            EXPECT_LE(r.x + r.width, 400 - 20);
            EXPECT_GE(r.y, 30);
            EXPECT_LE(r.y + r.height, y);
        }
    }
}

// Checkboxes

TEST_F(TextSheetDrawing, CheckboxesFlowOnOneLineWhileTheyFit)
{
    kvtest::SegmentPtr segment = new_segment(nullptr);
    KvTextSheetRow* row = add_row(add_block(segment.get(), nullptr), "Paint");
    KvTextSheetField* flaking = add_checkbox(row, "Flaking", 1);
    KvTextSheetField* cracks = add_checkbox(row, "Cracks");
    KvTextSheetField* losses = add_checkbox(row, "Losses");
    Canvas canvas(600, 300);
    KvGfxTextSheetContext context = context_for(canvas, 600);
    kv_gfx_text_sheet_draw_segment(&context, 40, segment.get(), 0, 0);

    // Checkbox labels are laid out in the plain font.
    const Size label = measure(KV_GFX_TEXT_SHEET_FONT_PLAIN, "Flaking");
    const int line_y = row->rectangle.y + 10;
    // The 14 pixel icon is centred vertically on the label's line, which starts 10 below the row's
    // top.
    const int icon_y = line_y + (label.height - kCheckbox) / 2;
    EXPECT_EQ(flaking->rectangle.x, column_for({"Paint"}, 600) + 37 - 5);
    EXPECT_EQ(flaking->rectangle.y, icon_y - 5);
    // A checkbox frame holds the icon, one space and the label, plus 5 on each side.
    EXPECT_EQ(flaking->rectangle.width, kCheckbox + space_width() + label.width + 10);
    EXPECT_EQ(flaking->rectangle.y + flaking->rectangle.height, line_y + label.height + 5);
    // Side by side, each frame meeting the next.
    EXPECT_EQ(cracks->rectangle.y, flaking->rectangle.y);
    EXPECT_EQ(losses->rectangle.y, flaking->rectangle.y);
    // Adjacent frames touch, so the contents of neighbouring checkboxes are 10 pixels apart.
    EXPECT_EQ(cracks->rectangle.x, flaking->rectangle.x + flaking->rectangle.width);
    EXPECT_EQ(losses->rectangle.x, cracks->rectangle.x + cracks->rectangle.width);
    const int header_height = measure(KV_GFX_TEXT_SHEET_FONT_HEADER, "Paint").height;
    // A row's height is the tallest of its icon, its label and its header, plus 20.
    EXPECT_EQ(row->rectangle.height, std::max({kCheckbox, label.height, header_height}) + 20);

    // Both icons are drawn, and they differ.
    EXPECT_TRUE(has_icon_at(canvas, StandInGui::checkbox_icon(1), flaking->rectangle.x + 5, icon_y));
    EXPECT_TRUE(has_icon_at(canvas, StandInGui::checkbox_icon(0), cracks->rectangle.x + 5, icon_y));
    EXPECT_TRUE(has_icon_at(canvas, StandInGui::checkbox_icon(0), losses->rectangle.x + 5, icon_y));
}

TEST_F(TextSheetDrawing, CheckboxesWrapWhenTheLineIsFull)
{
    const char* labels[] = {"Cracking and flaking", "Cupping and tenting", "Blanching"};
    const int space = space_width();
    // Each item is icon, space and label, the width a checkbox needs on its line.
    std::vector<int> items;  // icon, space and label
    for (const char* label : labels)
        items.push_back(kCheckbox + space + measure(KV_GFX_TEXT_SHEET_FONT_PLAIN, label).width);
    // A fields column that holds the first item but not the second beside it.
    const int column = std::max(measure(KV_GFX_TEXT_SHEET_FONT_HEADER, "Paint").width + 20, 50);
    // The fields width is back-computed from the sheet width: width - column - 53 - 20 gives
    // items[0] + 5, so the first item fits alone.
    const int fields = items[0] + 5;
    const int width = fields + column + 53 + 20;
    ASSERT_EQ(column_for({"Paint"}, width), column);
    // An item stays on the line only if the width so far plus the 10 pixel gap plus the item fits.
    // These asserts ensure the second wraps yet fits alone.
    ASSERT_GT(items[0] + 10 + items[1], fields);
    ASSERT_LE(items[1], fields);

    kvtest::SegmentPtr segment = new_segment(nullptr);
    KvTextSheetRow* row = add_row(add_block(segment.get(), nullptr), "Paint");
    std::vector<KvTextSheetField*> boxes;
    for (const char* label : labels)
        boxes.push_back(add_checkbox(row, label));
    Canvas canvas(width, 300);
    KvGfxTextSheetContext context = context_for(canvas, width);
    kv_gfx_text_sheet_draw_segment(&context, 40, segment.get(), 0, 0);

    const int left = column + 37;
    const int line_height = std::max(kCheckbox, measure(KV_GFX_TEXT_SHEET_FONT_PLAIN, labels[0]).height);
    EXPECT_EQ(boxes[0]->rectangle.x, left - 5);
    EXPECT_EQ(boxes[1]->rectangle.x, left - 5);
    // A wrapped item starts at the column's left again, one line height plus 10 lower.
    EXPECT_EQ(boxes[1]->rectangle.y, boxes[0]->rectangle.y + line_height + 10);
    // The third goes beside the second only when it fits there.
    const bool third_fits = items[1] + 10 + items[2] <= fields;
    EXPECT_EQ(boxes[2]->rectangle.y == boxes[1]->rectangle.y, third_fits);
    EXPECT_EQ(boxes[2]->rectangle.x == left - 5, !third_fits);
    for (KvTextSheetField* box : boxes)
        EXPECT_LE(box->rectangle.x + box->rectangle.width, left + fields + 5);
}

TEST_F(TextSheetDrawing, LongCheckboxLabelsWrapAndTextFieldsStartBelowThem)
{
    const int width = 400;
    const int column = column_for({"Paint"}, width);
    const int left = column + 37;
    const int fields = width - column - 53 - 20;
    kvtest::SegmentPtr segment = new_segment(nullptr);
    KvTextSheetRow* row = add_row(add_block(segment.get(), nullptr), "Paint");
    KvTextSheetField* short_box = add_checkbox(row, "Stable");
    KvTextSheetField* long_box =
        add_checkbox(row, "Flaking paint along the lower edge of the frame and around the signature");
    KvTextSheetField* text = add_text(row, "See the photographs");
    Canvas canvas(width, 400);
    KvGfxTextSheetContext context = context_for(canvas, width);
    kv_gfx_text_sheet_draw_segment(&context, 40, segment.get(), 0, 0);

    const int line_height = measure(KV_GFX_TEXT_SHEET_FONT_PLAIN, "Stable").height;
    // The second line starts one line height (at least the 14 pixel icon) plus 10 below the first,
    // which itself starts 10 below the row's top.
    const int second_line_y = row->rectangle.y + 10 + std::max(kCheckbox, line_height) + 10;
    // The long label does not fit beside the first: it starts the next line
    // and wraps at the column's end.
    EXPECT_EQ(long_box->rectangle.x, left - 5);
    EXPECT_EQ(long_box->rectangle.y, short_box->rectangle.y + second_line_y - (row->rectangle.y + 10));
    EXPECT_LE(long_box->rectangle.x + long_box->rectangle.width, left + fields + 5);
    const int label_bottom = long_box->rectangle.y + long_box->rectangle.height - 5;
    // The long label must wrap within the field width, so it is at least two lines tall.
    EXPECT_GE(label_bottom - second_line_y, 2 * line_height);
    // The text field starts on a line of its own below the tallest label.
    EXPECT_EQ(text->rectangle.x, left - 5);
    // The text field does not share a line with checkboxes: its text starts 10 below the bottom of
    // the wrapped label.
    EXPECT_EQ(text->rectangle.y + 5, label_bottom + 10);
    // The row ends 5 below the text field's frame, which is the field's own 10 of padding under
    // the text.
    EXPECT_EQ(row->rectangle.y + row->rectangle.height, text->rectangle.y + text->rectangle.height + 5);

    // Alone on its line it stays on the row's first line.
    kv_text_sheet_field_destroy(short_box);
    kv_gfx_text_sheet_draw_segment(&context, 40, segment.get(), 0, 0);
    const int icon_y = row->rectangle.y + 10 + (line_height - kCheckbox) / 2;
    EXPECT_EQ(long_box->rectangle.y, icon_y - 5);
}

// Edit mode

TEST_F(TextSheetDrawing, EditModeShowsPlaceholdersIconsAndUntitledTitles)
{
    const int width = 400;
    for (bool edit : {false, true}) {
        SCOPED_TRACE(edit);
        kvtest::SegmentPtr segment = new_segment(nullptr);
        KvTextSheetBlock* block = add_block(segment.get(), nullptr);
        KvTextSheetRow* row = add_row(block, "Paint");
        KvTextSheetField* field = add_text(row, nullptr);
        Canvas canvas(width, 300);
        KvGfxTextSheetContext context = context_for(canvas, width, true, edit);
        // Drawn from y = 60 so there is room above the row for the untitled titles that edit mode
        // adds.
        kv_gfx_text_sheet_draw_segment(&context, 60, segment.get(), 1, 0);

        const int top = row->rectangle.y;
        const int column = column_for({"Paint"}, width);
        const int left = column + 37;
        // In edit mode the fields are narrower by a menu icon plus 30 instead of 20, which leaves
        // room for the row's icon at the right.
        const int fields = width - column - 53 - (edit ? kMenuIcon + 30 : 20);
        const Canvas::Probe placeholder = canvas.probe(left, top + 1, fields, row->rectangle.height - 2);
        // The row's menu icon is placed 36 from the right edge and 11 below the row's top.
        const KvRectangle icon = {width - 36 - kMenuIcon, top - 1 + 12, kMenuIcon, kMenuIcon};
        // The untitled segment and block titles above the row.
        const Canvas::Probe titles = canvas.probe(24, 0, 200, top - 1);
        if (edit) {
            // In edit mode an empty field shows the grey "Text field" placeholder, and its
            // rectangle is measured from that text.
            EXPECT_GT(placeholder.inked, 0);
            EXPECT_GE(placeholder.darkest, 0xC0);
            EXPECT_EQ(field->rectangle.width,
                      measure(KV_GFX_TEXT_SHEET_FONT_PLAIN, "Text field", fields).width + 10);
            EXPECT_TRUE(has_icon_at(canvas, StandInGui::menu_icon(), icon.x, icon.y));
            EXPECT_GT(titles.inked, 0);
            EXPECT_FALSE(is_empty(segment->rectangle));
            EXPECT_FALSE(is_empty(block->rectangle));
        } else {
            // Outside edit mode the empty field draws nothing and gets no rectangle, and untitled
            // titles are neither drawn nor recorded.
            EXPECT_EQ(placeholder.inked, 0);
            EXPECT_TRUE(is_empty(field->rectangle));
            EXPECT_EQ(canvas.probe(icon).inked, 0);
            EXPECT_EQ(titles.inked, 0);
            EXPECT_TRUE(is_empty(segment->rectangle));
            EXPECT_TRUE(is_empty(block->rectangle));
        }
    }
}

TEST_F(TextSheetDrawing, UntitledTitlesAreGreyAndAdvance)
{
    const int width = 400;
    const int space = space_width();
    // The untitled titles are measured as if they were real titles, each leaving room for a space
    // and an icon.
    const Size segment_title = measure(KV_GFX_TEXT_SHEET_FONT_LARGE_HEADER, "Untitled segment",
                                       width - 50 - space - kMenuIcon);
    const Size block_title = measure(KV_GFX_TEXT_SHEET_FONT_HEADER, "Untitled block", width - space - 50 - kMenuIcon);
    kvtest::SegmentPtr segment = new_segment(nullptr);
    add_block(segment.get(), nullptr);

    struct Case {
        int show_untitled;
        int expected;
    };
    // Without the segment title, the block's untitled title starts at 40 and the block ends at 40
    // - 5 + title height + 26.
    const int without_segment_title = 40 - 5 + block_title.height + 26;
    // Showing the untitled segment title adds its height minus 8, plus the 25 gap before the
    // block.
    for (const Case& c : {Case{1, without_segment_title - 8 + segment_title.height + 25},
                          Case{0, without_segment_title}}) {
        SCOPED_TRACE(c.show_untitled);
        Canvas canvas(width, 300);
        KvGfxTextSheetContext context = context_for(canvas, width, true, true);
        EXPECT_EQ(kv_gfx_text_sheet_draw_segment(&context, 40, segment.get(), c.show_untitled, 0), c.expected);
        // Works back from the end position to the block title's top.
        const int block_y = c.expected - 26 + 5 - block_title.height;
        // The block icon follows the title plus a space and sits 4 above centre, not 3 as for the
        // large header.
        EXPECT_TRUE(has_icon_at(canvas, StandInGui::menu_icon(), block_title.width + 25 + space,
                                block_y + (block_title.height - kMenuIcon) / 2 - 4));
        // The titles' text is grey (the icons after them are dark).
        const Canvas::Probe text = canvas.probe(24, 0, block_title.width, c.expected);
        EXPECT_GT(text.inked, 0);
        // The title text is grey (darkest at least 0xC0); the probe covers only the title's width
        // so the dark icons are left out.
        EXPECT_GE(text.darkest, 0xC0);
    }
}

TEST_F(TextSheetDrawing, ClickHerePlaceholderWhenAsked)
{
    const int width = 400;
    const int fields = width - column_for({"Paint"}, width) - 53 - kMenuIcon - 30;
    // The last argument of draw_segment picks which placeholder an empty text field shows in edit
    // mode: 0 gives "Text field" and 1 gives "Click here to add text".
    for (auto [click_here, text] : {std::pair{0, "Text field"}, std::pair{1, "Click here to add text"}}) {
        SCOPED_TRACE(text);
        kvtest::SegmentPtr segment = new_segment(nullptr);
        KvTextSheetField* field = add_text(add_row(add_block(segment.get(), nullptr), "Paint"), "");
        Canvas canvas(width, 300);
        KvGfxTextSheetContext context = context_for(canvas, width, true, true);
        kv_gfx_text_sheet_draw_segment(&context, 40, segment.get(), 0, click_here);
        EXPECT_EQ(field->rectangle.width, measure(KV_GFX_TEXT_SHEET_FONT_PLAIN, text, fields).width + 10);
    }
}

TEST_F(TextSheetDrawing, HighlightedRowIsFilledUnderItsText)
{
    const int width = 400;
    kvtest::SegmentPtr segment = new_segment("Condition");
    KvTextSheetBlock* block = add_block(segment.get(), "Surface");
    KvTextSheetRow* first = add_row(block, "Paint");
    add_text(first, "Stable");
    KvTextSheetRow* second = add_row(block, "Varnish");
    add_text(second, "Yellowed");
    add_checkbox(second, "Bloom");

    Canvas plain(width, 300);
    KvGfxTextSheetContext plain_context = context_for(plain, width);
    // Drawn once plain to give a reference for the end position and pixels.
    const int y = kv_gfx_text_sheet_draw_segment(&plain_context, 40, segment.get(), 0, 0);

    Canvas lit(width, 300);
    KvGfxTextSheetContext lit_context = context_for(lit, width);
    lit_context.highlighted_row = second;
    // Highlighting changes pixels but not layout.
    EXPECT_EQ(kv_gfx_text_sheet_draw_segment(&lit_context, 40, segment.get(), 0, 0), y);
    EXPECT_NE(lit.snapshot(), plain.snapshot());

    const KvRectangle& box = second->rectangle;
    // The fill covers the row's rectangle from corner to corner.
    EXPECT_EQ(lit.pixel(box.x + 1, box.y + 1), kHighlight);
    EXPECT_EQ(lit.pixel(box.x + box.width - 2, box.y + box.height - 2), kHighlight);
    EXPECT_EQ(lit.pixel(first->rectangle.x + 1, first->rectangle.y + 1), 0xFFFFFFu);
    EXPECT_EQ(plain.pixel(box.x + 1, box.y + 1), 0xFFFFFFu);
    // Only that row.
    EXPECT_EQ(lit.probe(first->rectangle, kHighlight).matching, plain.probe(first->rectangle, kHighlight).matching);
    EXPECT_GT(lit.probe(box, kHighlight).matching, box.width * box.height / 2);
    // The header, the text and the checkbox stay on top of the fill.
    const int column = column_for({"Paint", "Varnish"}, width);
    // The fill is drawn before the content: dark ink remains in the header column at x = 36 and at
    // the fields' start.
    EXPECT_LT(lit.probe(36, box.y + 9, 10, box.height - 18).darkest, 0x40);
    EXPECT_LT(lit.probe(column + 37, box.y + 9, 10, box.height - 18).darkest, 0x40);
}

// Add segments and separators

TEST_F(TextSheetDrawing, AddSegmentsIsRightAligned)
{
    const int width = 400;
    const int space = space_width();
    // The label wraps at the sheet width minus a space, the menu icon and 50 of margins.
    const Size text = measure(KV_GFX_TEXT_SHEET_FONT_PLAIN, "Add segments", width - space - 50 - kMenuIcon);
    // The label, a space and the icon end 25 pixels from the right edge: 400 - (text + space + 16
    // + 25).
    const int x = width - (text.width + space + kMenuIcon + 25);
    Canvas canvas(width, 200);
    KvGfxTextSheetContext context = context_for(canvas, width, true, true);
    KvRectangle rectangle = {};
    // Returns y plus the label height plus 22.
    EXPECT_EQ(kv_gfx_text_sheet_draw_add_segments(&context, 50, &rectangle), 50 + text.height + 22);
    // The button's rectangle starts 12 left of the label and 15 above y (50 gives 35), and is 25
    // taller than the label.
    EXPECT_EQ(rectangle.x, x - 12);
    EXPECT_EQ(rectangle.y, 35);
    EXPECT_EQ(rectangle.width, text.width + space + kMenuIcon + 25);
    EXPECT_EQ(rectangle.height, text.height + 25);

    const Canvas::Probe label = canvas.probe(x - 1, 47, text.width + 2, text.height);
    EXPECT_GT(label.inked, 0);
    EXPECT_GE(label.darkest, 0xC0);
    EXPECT_TRUE(
        has_icon_at(canvas, StandInGui::menu_icon(), width - 25 - kMenuIcon, 50 + (text.height - kMenuIcon) / 2 - 2));
    // Nothing is drawn left of the label or in the 25 pixel right margin.
    EXPECT_EQ(canvas.probe(0, 0, x - 1, 200).inked, 0);
    EXPECT_EQ(canvas.probe(width - 25, 0, 25, 200).inked, 0);
}

TEST_F(TextSheetDrawing, SeparatorsAreDashedOrDottedAndRestoreTheContext)
{
    struct Case {
        int dotted;
        int grey_pixels;
        int first_gap;  // the dash offset 1 starts one unit into the pattern
        int first_dash;
    };
    // In a 100 pixel line the dashed pattern inks about 80 pixels and the dotted one about 20. The
    // gap and dash positions pin where each pattern starts.
    for (const Case& c : {Case{0, 80, 3, 0}, Case{1, 20, 0, 4}}) {
        SCOPED_TRACE(c.dotted);
        Canvas canvas(100, 60);
        KvGfxTextSheetContext context = context_for(canvas, 100);
        // A separator advances y by 26: 30 gives 56.
        EXPECT_EQ(kv_gfx_text_sheet_draw_separator(&context, 30, c.dotted), 56);
        EXPECT_NEAR(canvas.probe(0, 30, 100, 1, kGrey).matching, c.grey_pixels, 1);
        // All ink on the line is the grey colour, and nothing is drawn above or below that one
        // pixel row.
        EXPECT_EQ(canvas.probe(0, 30, 100, 1).inked, canvas.probe(0, 30, 100, 1, kGrey).matching);
        EXPECT_EQ(canvas.pixel(c.first_gap, 30), 0xFFFFFFu);
        EXPECT_EQ(canvas.pixel(c.first_dash, 30), kGrey);
        EXPECT_EQ(canvas.probe(0, 0, 100, 30).inked + canvas.probe(0, 31, 100, 29).inked, 0);

        // The dash pattern and the source colour must be back to no dashes and opaque black
        // afterwards, so later drawing on the same context is unaffected.
        EXPECT_EQ(cairo_get_dash_count(canvas.cr()), 0);
        const kvtest::Rgba source = kvtest::source_of(canvas.cr());
        EXPECT_EQ(source.r + source.g + source.b, 0.0);
        EXPECT_EQ(source.a, 1.0);
    }
}

// Caches and hooks

TEST_F(TextSheetDrawing, CleanUpFreesTheCachesAndDrawingWorksAgain)
{
    kvtest::SegmentPtr segment = full_segment();
    Canvas before(400, 600);
    KvGfxTextSheetContext context = context_for(before, 400, true, true);
    // Draws in edit mode with untitled segments shown and the "click here" placeholder.
    const int y = kv_gfx_text_sheet_draw_segment(&context, 40, segment.get(), 1, 1);
    const std::array<int, 4> made = gui.font_requests;
    // Font type 2 is never used by this segment, so it is never requested; the other three are
    // requested once.
    EXPECT_EQ(made, (std::array<int, 4>{1, 1, 0, 1}));

    // Calling clean-up twice in a row must work, since the second call finds the caches already
    // empty.
    kv_gfx_text_sheet_clean_up();
    kv_gfx_text_sheet_clean_up();
    Canvas after(400, 600);
    context.cr = after.cr();
    // After clean-up, drawing on a new canvas rebuilds the fonts (one more request per used type)
    // and reproduces the first drawing pixel for pixel.
    EXPECT_EQ(kv_gfx_text_sheet_draw_segment(&context, 40, segment.get(), 1, 1), y);
    EXPECT_EQ(after.snapshot(), before.snapshot());
    EXPECT_EQ(gui.font_requests, (std::array<int, 4>{2, 2, 0, 2}));
}

TEST_F(TextSheetDrawing, DrawsWithoutTheGuiHooks)
{
    // With no gui hooks, no widget font is available; drawing must still lay out text, record
    // non-empty rectangles and give a positive space width.
    kv_gui_hooks_set(nullptr);
    kvtest::SegmentPtr segment = full_segment();
    Canvas canvas(400, 600);
    KvGfxTextSheetContext context = context_for(canvas, 400, true, true);
    const int y = kv_gfx_text_sheet_draw_segment(&context, 40, segment.get(), 1, 0);
    // Two blocks, three rows and the titles add up to more than three block spacings past the
    // start.
    EXPECT_GT(y, 40 + 3 * 26);
    EXPECT_GT(canvas.probe_all().inked, 0);
    for (const KvRectangle& r : all_rectangles(segment.get()))
        EXPECT_GT(r.height, 0);
    EXPECT_GT(kv_gfx_text_sheet_get_space_width(&context), 0);
}

}  // namespace
