/*
 * Draws a text sheet top to bottom onto a cairo context. A sheet has segments with large headers,
 * blocks with titles, and bordered rows whose fields are flowing checkboxes or full-line text
 * fields, plus separators and an "Add segments" line. Each drawing call takes a y and returns the
 * y below what it drew, so callers chain the calls down the page. All text goes through Pango with
 * the surface's device scale taken out. Font descriptions and the size of "T", used as space width
 * and height, are cached in module globals across all contexts until kv_gfx_text_sheet_clean_up.
 * When the context asks for it, each drawn item's rectangle is written back into its record.
 */
#include "gfx/gfx_text_sheet.h"

#include "foundation/convert.h"
#include "foundation/dlist.h"
#include "foundation/gfx_image.h"
#include "foundation/guards.h"
#include "foundation/gui_hooks.h"
#include "foundation/langstr.h"
#include "foundation/settings.h"
#include "gfx/gfx.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace {

// Valid font types are 0 to 3. Any other type gets no description, and the layout keeps its
// default font.
constexpr int kFontTypeCount = 4;
// Pixel size of the fonts when the widget gives none, at device scale 1.
constexpr double kFallbackFontSize = 12.0;

// Made on first use, freed by kv_gfx_text_sheet_clean_up.
PangoFontDescription* font_descriptions[kFontTypeCount];
// measure_space treats either value being 0 as unmeasured. A "T" that measures 0 in one dimension
// is therefore measured again on every call.
int space_width;   // 0: not measured yet
int space_height;

enum class Ink { black, grey };

void set_ink(cairo_t* cr, Ink ink)
{
    // Grey is 0xC0 in each channel; any other Ink value is black.
    if (ink == Ink::grey)
        cairo_set_source_rgb(cr, 0xC0 / 255.0, 0xC0 / 255.0, 0xC0 / 255.0);
    else
        cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
}

// A shared icon and its size in whole pixels; a missing icon has size 0.
struct Icon {
    KvGfxImage* image = nullptr;
    int width = 0;
    int height = 0;
};

Icon icon_of(KvGfxImage* image)
{
    // A missing image yields a zero-size Icon, so layout arithmetic simply leaves no room for it.
    if (!image)
        return {};
    return {image, static_cast<int>(image->width), static_cast<int>(image->height)};
}

Icon menu_icon()
{
    return icon_of(kv_gui_hooks_get_text_tab_menu_icon_image());
}

Icon checkbox_icon(int on)
{
    return icon_of(kv_gui_hooks_get_checkbox_icon_image(on));
}

void draw_icon(cairo_t* cr, const Icon& icon, int x, int y)
{
    if (icon.image)
        kv_gfx_image_draw(icon.image, cr, x, y);
}

// Each description is asked for once and then reused. The scale_y of that first call fixes the
// fallback size for good: a first call at device scale 2 asks for 24 pixels even if later surfaces
// use scale 1.
const PangoFontDescription* font_description(const KvGfxTextSheetContext* context, int font_type, double scale_y)
{
    if (font_type < 0 || font_type >= kFontTypeCount)
        return nullptr;
    PangoFontDescription*& description = font_descriptions[font_type];
    if (!description)
        description = kv_gui_hooks_get_font_description(context->widget, font_type, kFallbackFontSize * scale_y);
    return description;
}

// A laid-out text's size in sheet pixels, rounded up.
struct Extent {
    int width;
    int height;
};

Extent text_block(KvGfxTextSheetContext* context, int font_type, const char* latin1, int x, int y, int wrap_width,
                  bool measure_only)
{
    double width = 0.0;
    double height = 0.0;
    kv_gfx_text_sheet_draw_latin1_text_block(context, font_type, latin1, x, y, wrap_width, measure_only, &width,
                                             &height);
    // Rounded up, so a width of 10.2 reserves 11 pixels.
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

Extent measure(KvGfxTextSheetContext* context, int font_type, const char* latin1, int wrap_width)
{
    return text_block(context, font_type, latin1, 0, 0, wrap_width, true);
}

void measure_space(KvGfxTextSheetContext* context)
{
    if (space_width && space_height)
        return;
    const Extent extent = measure(context, KV_GFX_TEXT_SHEET_FONT_PLAIN, "T", 0);
    space_width = extent.width;
    space_height = extent.height;
}

// The display text of a record's string; "" for none.
const char* text_of(const KvGfxTextSheetContext* context, const KvLangstr* langstr)
{
    // A null string from the settings lookup becomes "", so callers can test emptiness with *text.
    const char* text = kv_util_get_langstr_string(context->settings, langstr);
    return text ? text : "";
}

void record(const KvGfxTextSheetContext* context, KvRectangle* rectangle, int x, int y, int width, int height)
{
    // Writes nothing unless the context records rectangles and a record was given.
    if (context->record_rectangles && rectangle)
        *rectangle = {x, y, width, height};
}

int draw_large_header(KvGfxTextSheetContext* context, int y, const char* text, int with_icon,
                      KvRectangle* rectangle, Ink ink)
{
    // The title starts 4 above y. The return value is top + height - 4, i.e. y + title height - 8.
    const int top = y - 4;
    const Icon icon = with_icon ? menu_icon() : Icon{};
    const int gap = with_icon ? kv_gfx_text_sheet_get_space_width(context) : 0;
    set_ink(context->cr, ink);
    // The title wraps so that it leaves room for the gap and the icon. With width 400, gap 8 and
    // icon 16, it wraps at 326 pixels.
    const Extent title = text_block(context, KV_GFX_TEXT_SHEET_FONT_LARGE_HEADER, text, 24, top,
                                    context->width - 50 - gap - icon.width, false);
    set_ink(context->cr, Ink::black);
    // The icon sits right after the title's measured width, centred on its height and raised by 3.
    if (with_icon)
        draw_icon(context->cr, icon, 25 + title.width + gap, y + (title.height - icon.height) / 2 - 3);
    record(context, rectangle, 25, top, context->width - 50, title.height);
    return top + title.height - 4;
}

// The widths of a block's header and fields columns.
struct Columns {
    int header;
    int fields;
};

Columns block_columns(KvGfxTextSheetContext* context, const KvTextSheetBlock* block, const Icon& icon)
{
    // Headers are measured unwrapped, so one long header claims up to the cap set below.
    int widest = 0;
    KV_DLIST_FOR(row, block->rows_head) {
        const Extent header = measure(context, KV_GFX_TEXT_SHEET_FONT_HEADER, text_of(context, row->header), 0);
        widest = std::max(widest, header.width);
    }
    Columns columns;
    // The header column is the widest header plus 20, capped at a third of width - 50 and at least
    // 50. With width 500 and widest 200: min(220, 150) = 150.
    columns.header = std::max(std::min(widest + 20, (context->width - 50) / 3), 50);
    // Continuing width 500, header 150, icon 16: max(297, 76) = 297. Edit mode then takes 46 for
    // the row icon, leaving 251; otherwise 20 is taken, leaving 277.
    columns.fields = std::max(context->width - columns.header - 53, icon.width + 60);
    columns.fields -= context->edit_mode ? icon.width + 30 : 20;
    return columns;
}

// Draws (or only measures) a row's header and fields below y; returns the
// row's bottom.
int draw_row(KvGfxTextSheetContext* context, int y, KvTextSheetRow* row, const Columns& columns, int click_here,
             bool measure_only)
{
    cairo_t* cr = context->cr;
    const bool drawing = !measure_only;
    // The header wraps inside its column, 20 narrower than the column.
    const Extent header = text_block(context, KV_GFX_TEXT_SHEET_FONT_HEADER, text_of(context, row->header), 36,
                                     y + 11, columns.header - 20, measure_only);
    // A row is never shorter than its header plus 21, however few fields it has.
    const int min_bottom = y + header.height + 21;
    if (context->edit_mode && drawing) {
        const Icon icon = menu_icon();
        draw_icon(cr, icon, context->width - 36 - icon.width, y + 12);
    }

    // Checkboxes flow left to right over lines; a text field takes a line.
    const int left = columns.header + 37;
    // Both field kinds wrap at this edge.
    const int right = left + columns.fields;
    int x = left;
    int line_y = y + 11;
    int tallest = 0;
    bool line_used = false;
    // Only checkbox lines use tallest. Text fields move line_y themselves and leave tallest at 0.
    auto next_line = [&] {
        line_y += tallest + 10;
        x = left;
        tallest = 0;
        line_used = false;
    };
    KV_DLIST_FOR(field, row->fields_head) {
        const char* value = text_of(context, field->value);
        if (field->type == KV_TEXT_SHEET_FIELD_CHECKBOX) {
            const Icon box = checkbox_icon(field->selected);
            const int space = kv_gfx_text_sheet_get_space_width(context);
            const Extent unwrapped = measure(context, KV_GFX_TEXT_SHEET_FONT_PLAIN, value, 0);
            // A checkbox moves to a new line only when the line already holds one and the box, gap
            // and unwrapped label would pass right. The first box on a line always stays, and its
            // label wraps at right - x instead.
            if (line_used && x + box.width + space + unwrapped.width > right)
                next_line();
            const int box_x = x;
            // Centres the box on the height of the unwrapped label.
            const int box_y = line_y + (unwrapped.height - box.height) / 2;
            if (drawing)
                draw_icon(cr, box, box_x, box_y);
            x += space + box.width;
            const Extent label = text_block(context, KV_GFX_TEXT_SHEET_FONT_PLAIN, value, x, line_y, right - x,
                                            measure_only);
            if (drawing)
                record(context, &field->rectangle, box_x - 5, box_y - 5, x + label.width + 10 - box_x,
                       line_y + label.height + 10 - box_y);
            tallest = std::max({tallest, box.height, label.height});
            x += label.width + 10;
            line_used = true;
            continue;
        }
        // A text field always starts on its own line, ending any checkbox line before it.
        if (line_used)
            next_line();
        const bool empty = !*value;
        // Empty text fields are hidden outside edit mode. In edit mode they show grey placeholder
        // text, chosen by click_here.
        if (empty && !context->edit_mode)
            continue;
        if (empty)
            set_ink(cr, Ink::grey);
        const Extent text = text_block(context, KV_GFX_TEXT_SHEET_FONT_PLAIN,
                                       empty ? (click_here ? "Click here to add text" : "Text field") : value, left,
                                       line_y, columns.fields, measure_only);
        set_ink(cr, Ink::black);
        if (drawing)
            record(context, &field->rectangle, left - 5, line_y - 5, text.width + 10, text.height + 10);
        // Moves below the field itself, leaving line_used false so the next field needs no line
        // break.
        line_y += text.height + 10;
    }
    if (line_used)
        next_line();
    // Returns whichever is lower: the fields' end or the header's minimum.
    return std::max(line_y, min_bottom);
}

int draw_block(KvGfxTextSheetContext* context, int y, KvTextSheetBlock* block, int click_here)
{
    cairo_t* cr = context->cr;
    const int width = context->width;
    const Icon icon = menu_icon();
    const char* title = text_of(context, block->header);
    const bool untitled = !*title;

    // Outside edit mode an untitled block has no title line.
    if (!untitled || context->edit_mode) {
        // Used as the space between the title and the icon.
        const int gap = kv_gfx_text_sheet_get_space_width(context);
        set_ink(cr, untitled ? Ink::grey : Ink::black);
        const Extent extent = text_block(context, KV_GFX_TEXT_SHEET_FONT_HEADER, untitled ? "Untitled block" : title,
                                         25, y - 5, width - gap - 50 - icon.width, false);
        set_ink(cr, Ink::black);
        if (context->edit_mode)
            draw_icon(cr, icon, extent.width + 25 + gap, y + (extent.height - icon.height) / 2 - 4);
        record(context, &block->rectangle, 25, y - 5, width - 50, extent.height);
        // The title box starts at y - 5, so y ends at the bottom of the title.
        y += extent.height - 5;
    }
    if (kv::dlist::count(block->rows_head) > 0)
        y += kv_gfx_text_sheet_get_space_height(context);

    // Computed once per block, so every row's columns line up.
    const Columns columns = block_columns(context, block, icon);
    KV_DLIST_FOR(row, block->rows_head) {
        const int top = y + 1;
        // The highlight fill needs the row's bottom before the row is drawn. A measure-only pass
        // walks the same layout without drawing or recording.
        if (row == context->highlighted_row) {
            // Filled first so that the row's text stays on top.
            const int bottom = draw_row(context, y, row, columns, click_here, true);
            cairo_set_source_rgb(cr, 0xE0 / 255.0, 0xE0 / 255.0, 0xE0 / 255.0);
            cairo_rectangle(cr, 26, top, width - 52, bottom - top);
            cairo_fill(cr);
            set_ink(cr, Ink::black);
        }
        const int bottom = draw_row(context, y, row, columns, click_here, false);
        // The half-pixel offsets centre the row border and the column divider on pixel edges. The
        // next row's top is this row's bottom + 1.
        cairo_rectangle(cr, 25.5, top - 0.5, width - 51, bottom - top + 1);
        cairo_move_to(cr, columns.header + 26.5, top);
        cairo_rel_line_to(cr, 0, bottom - top);
        cairo_stroke(cr);
        record(context, &row->rectangle, 26, top, width - 52, bottom - top);
        y = bottom;
    }
    // Leaves 26 pixels below the block.
    return y + 26;
}

}  // namespace

void kv_gfx_text_sheet_draw_utf8_text_block(KvGfxTextSheetContext* context, int font_type, const char* text, int x,
                                            int y, int wrap_width, int measure_only, double* width, double* height)
{
    cairo_t* cr = context->cr;
    cairo_surface_t* target = cairo_get_target(cr);
    double scale_x = 1.0;
    double scale_y = 1.0;
    // Both scales stay 1 unless the surface reports a device scale.
    cairo_surface_get_device_scale(target, &scale_x, &scale_y);
    const PangoFontDescription* description = font_description(context, font_type, scale_y);

    // Laid out at device resolution: the device scale is taken out for the
    // call and the position scaled by hand.
    cairo_surface_set_device_scale(target, 1.0, 1.0);
    kv::GObjectPtr<PangoLayout> layout(pango_cairo_create_layout(cr));
    if (description)
        pango_layout_set_font_description(layout.get(), description);
    // A null text lays out as empty, giving sizes of 0.
    pango_layout_set_text(layout.get(), text ? text : "", -1);
    // A wrap width of 0 or less lays the text out on one unwrapped line.
    if (wrap_width > 0) {
        pango_layout_set_width(layout.get(), pango_units_from_double(wrap_width * scale_x));
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    }
    if (!measure_only) {
        cairo_matrix_t matrix;
        cairo_get_matrix(cr, &matrix);
        // For a matrix that only translates by x0, this puts the text at device position scale *
        // (x + x0). With scale 2, x 10 and x0 5, the move goes to 25, which maps to device 30.
        cairo_move_to(cr, scale_x * x + (scale_x - 1.0) * matrix.x0, scale_y * y + (scale_y - 1.0) * matrix.y0);
        pango_cairo_show_layout(cr, layout.get());
        // Clears the current point left by showing the layout, so later drawing does not join onto
        // it.
        cairo_new_path(cr);
    }
    int layout_width = 0;
    int layout_height = 0;
    pango_layout_get_size(layout.get(), &layout_width, &layout_height);
    cairo_surface_set_device_scale(target, scale_x, scale_y);

    if (width)
        *width = pango_units_to_double(layout_width) / scale_x;
    if (height)
        *height = pango_units_to_double(layout_height) / scale_y;
}

void kv_gfx_text_sheet_draw_latin1_text_block(KvGfxTextSheetContext* context, int font_type, const char* text,
                                              int x, int y, int wrap_width, int measure_only, double* width,
                                              double* height)
{
    // Null text is converted as empty text.
    kv::GStr utf8(kv_convert_latin1_to_utf8(text ? text : ""));
    kv_gfx_text_sheet_draw_utf8_text_block(context, font_type, utf8.get(), x, y, wrap_width, measure_only, width,
                                           height);
}

int kv_gfx_text_sheet_draw_large_header(KvGfxTextSheetContext* context, int y, const char* text, int with_icon,
                                        KvRectangle* rectangle)
{
    return draw_large_header(context, y, text, with_icon, rectangle, Ink::black);
}

int kv_gfx_text_sheet_draw_segment(KvGfxTextSheetContext* context, int y, KvTextSheetSegment* segment,
                                   int show_untitled, int click_here)
{
    const char* title = text_of(context, segment->header);
    // A titled segment gets the menu icon only in edit mode. An untitled one gets a grey
    // placeholder header, always with an icon, and only in edit mode when show_untitled is set.
    // The 25 added after a header separates it from the first block.
    if (*title)
        y = draw_large_header(context, y, title, context->edit_mode, &segment->rectangle, Ink::black) + 25;
    else if (context->edit_mode && show_untitled)
        y = draw_large_header(context, y, "Untitled segment", 1, &segment->rectangle, Ink::grey) + 25;
    KV_DLIST_FOR(block, segment->blocks_head)
        y = draw_block(context, y, block, click_here);
    return y;
}

int kv_gfx_text_sheet_draw_add_segments(KvGfxTextSheetContext* context, int y, KvRectangle* rectangle)
{
    static constexpr char kText[] = "Add segments";
    const int width = context->width;
    const Icon icon = menu_icon();
    const int gap = kv_gfx_text_sheet_get_space_width(context);
    const int wrap_width = width - gap - 50 - icon.width;
    const Extent extent = measure(context, KV_GFX_TEXT_SHEET_FONT_PLAIN, kText, wrap_width);
    const int line_width = extent.width + gap + icon.width + 25;
    // The line is right-aligned, with the icon ending 25 pixels from the right edge.
    const int x = width - line_width;
    set_ink(context->cr, Ink::grey);
    text_block(context, KV_GFX_TEXT_SHEET_FONT_PLAIN, kText, x, y - 3, wrap_width, false);
    set_ink(context->cr, Ink::black);
    draw_icon(context->cr, icon, width - 25 - icon.width, y + (extent.height - icon.height) / 2 - 2);
    // The recorded rectangle reaches 12 pixels left of the text and 15 above y, widening the
    // clickable area beyond the drawn text.
    record(context, rectangle, x - 12, y - 15, line_width, extent.height + 25);
    return y + extent.height + 22;
}

int kv_gfx_text_sheet_draw_separator(KvGfxTextSheetContext* context, int y, int dotted)
{
    static constexpr double kDashed[] = {4.0, 1.0};
    static constexpr double kDotted[] = {1.0, 4.0};
    cairo_t* cr = context->cr;
    set_ink(cr, Ink::grey);
    // Dashed uses 4 on and 1 off, dotted 1 on and 4 off, both starting 1 into the pattern. The
    // dash is cleared after stroking so later strokes are solid.
    cairo_set_dash(cr, dotted ? kDotted : kDashed, 2, 1.0);
    // At y + 0.5 the line is centred on a pixel row.
    cairo_move_to(cr, 0.0, y + 0.5);
    cairo_line_to(cr, context->width, y + 0.5);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0.0);
    set_ink(cr, Ink::black);
    return y + 26;
}

int kv_gfx_text_sheet_get_space_width(KvGfxTextSheetContext* context)
{
    measure_space(context);
    return space_width;
}

int kv_gfx_text_sheet_get_space_height(KvGfxTextSheetContext* context)
{
    measure_space(context);
    return space_height;
}

// Frees every cached font description and resets the space size. The next call re-reads fonts at
// the then-current device scale and measures again.
void kv_gfx_text_sheet_clean_up(void)
{
    for (PangoFontDescription*& description : font_descriptions) {
        kv_gfx_free_font_description(description);
        description = nullptr;
    }
    space_width = 0;
    space_height = 0;
}
