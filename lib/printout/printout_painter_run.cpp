/*
 * Runs command-document commands against a painter context. kv_printout_painter_run_commands walks
 * a list and passes each command to kv_printout_painter_run_command. That function turns an error
 * command into a recorded error, and otherwise dispatches on the kind to one run function per
 * command. A run function resolves its font, colour and image ids through the context, then calls
 * kv_printout_painter_command_check, and only then calls the painter operation. The resolved font
 * descriptions and patterns live in smart pointers and are freed when the run function returns;
 * table records instead keep what they resolve.
 */
#include "printout/printout_painter_run.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/gfx_cairo.h"
#include "foundation/guards.h"
#include "printout/printout_painter_context.h"
#include "printout/printout_painter_definitions.h"
#include "printout/printout_painter_text.h"

#include <memory>

namespace {

using Kind = KvPrintoutPainterCommandKind;
using Command = KvPrintoutPainterCommand;

// Lets std::unique_ptr free a Pango font description with pango_font_description_free.
struct FontDescriptionDeleter {
    void operator()(PangoFontDescription* p) const { pango_font_description_free(p); }
};
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionDeleter>;

// Ids are resolved in the order of the attributes, before the command's own
// parse failure is reported: an id read before a failing attribute decides
// the message, as when a command is read and run in one go. An id that was
// not read (NULL) is left to the parse failure.

bool resolve_font(KvPrintoutPainterContext* context, const char* id, FontDescriptionPtr& font)
{
    // A null id means the attribute is absent. The pointer stays empty, and the painter operation
    // gets a null description.
    if (!id)
        return true;
    // reset frees any description the pointer already held; a null result makes the call fail.
    font.reset(kv_printout_painter_get_font_description_from_font_id(context, id));
    return font != nullptr;
}

bool resolve_color(KvPrintoutPainterContext* context, const char* id, kv::CairoPatternPtr& color)
{
    // Unlike fonts and images, a null colour id is not skipped but passed on to the fallback
    // getter. Success depends only on getting a non-null pattern back.
    color.reset(kv_printout_painter_get_pattern_from_color_id_with_fallback(context, id));
    return color != nullptr;
}

bool resolve_image(KvPrintoutPainterContext* context, const char* id, KvGfxImage*& image)
{
    // The image pointer is not owned here and nothing in this file frees it.
    if (!id)
        return true;
    image = kv_printout_painter_get_image_from_id(context, id);
    return image != nullptr;
}

// A failure of `ok` is told again with `message` in front.
bool or_append(bool ok, const char* message)
{
    // It returns `ok` unchanged so it can sit inside an if condition.
    if (!ok)
        kv_error_append(message);
    return ok;
}

bool resolve_table_item(KvPrintoutPainterContext* context, KvPrintoutPainterTableItem* item)
{
    // Any kind other than a text field gets the checkbox group message.
    const char* message =
        item->kind == KV_PRINTOUT_TABLE_ITEM_TEXT_FIELD ? "Text field error." : "Checkbox group error.";
    FontDescriptionPtr font;
    kv::CairoPatternPtr color;
    // The && short-circuits, so a failing font skips the colour lookup; either failure gets the
    // item's message appended.
    if (!or_append(resolve_font(context, item->font_id, font) && resolve_color(context, item->color_id, color),
                   message))
        return false;
    // Replacing the earlier values frees what a previous run of the same records left. This
    // happens only after both lookups have succeeded, so a failure leaves the old font and pattern
    // in place.
    if (item->font_description)
        pango_font_description_free(item->font_description);
    item->font_description = font.release();
    if (item->color_pattern)
        cairo_pattern_destroy(item->color_pattern);
    item->color_pattern = color.release();
    // The first failing checkbox stops the walk. By then the item's font and colour are already
    // replaced, the checkboxes before it hold new images, and those after it still hold their old
    // ones.
    KV_DLIST_FOR(checkbox, item->checkboxes_head)
    {
        KvGfxImage* image = nullptr;
        if (!or_append(resolve_image(context, checkbox->symbol_image_id, image), "Checkbox symbol error."))
            return false;
        checkbox->symbol_image = image;
    }
    return true;
}

bool resolve_table_cell(KvPrintoutPainterContext* context, KvPrintoutPainterTableCell* cell)
{
    // A row may lack a cell, and a missing cell counts as resolved.
    if (!cell)
        return true;
    KV_DLIST_FOR(item, cell->items_head)
    {
        if (!resolve_table_item(context, item))
            return false;
    }
    return true;
}

int run_clear_keep_with_nexts(KvPrintoutPainterContext* context)
{
    kv_printout_painter_clear_keep_with_nexts(context);
    // This command has no ids or attributes to fail on.
    return 1;
}

int run_box(KvPrintoutPainterContext* context, const Command* command)
{
    // A box has no ids to resolve, so its parse check is the only test before drawing.
    if (!kv_printout_painter_command_check(command))
        return 0;
    const KvPrintoutPainterBoxCommand& box = command->box;
    return kv_printout_painter_draw_box(context, box.trim_top_margin, box.horizontal_trim, box.alignment,
                                        box.float_margin, box.bottom_margin, &box.children);
}

// It returns the run function's result. clear_floats, on_every_page and page_break always give 1.
int run_dispatched(KvPrintoutPainterContext* context, const Command* command)
{
    switch (command->kind) {
    case Kind::blank_line_margin:
        return kv_printout_painter_blank_line_margin_command_run(context, command);
    case Kind::box:
        return run_box(context, command);
    case Kind::clear_floats:
        kv_printout_painter_clear_floats(context);
        return 1;
    case Kind::clear_keep_with_nexts:
        return run_clear_keep_with_nexts(context);
    case Kind::define_color:
        return kv_printout_painter_define_color_command_run(context, command);
    case Kind::define_font:
        return kv_printout_painter_define_font_command_run(context, command);
    case Kind::image:
        return kv_printout_painter_image_command_run(context, command);
    case Kind::keep_with_next:
        return kv_printout_painter_keep_with_next_command_run(context, command);
    case Kind::load_font_file:
        return kv_printout_painter_load_font_file_command_run(context, command);
    case Kind::load_image_file:
        return kv_printout_painter_load_image_file_command_run(context, command);
    case Kind::multi_column_list:
        return kv_printout_painter_multi_column_list_command_run(context, command);
    case Kind::on_every_page:
        kv_printout_painter_add_on_every_page(context, command);
        return 1;
    case Kind::page_break:
        kv_printout_painter_page_break(context);
        return 1;
    case Kind::page_margins:
        return kv_printout_painter_page_margins_command_run(context, command);
    case Kind::paragraph:
        return kv_printout_painter_paragraph_command_run(context, command);
    case Kind::squeeze:
        return kv_printout_painter_squeeze_command_run(context, command);
    case Kind::table:
        return kv_printout_painter_table_command_run(context, command);
    case Kind::vertical_margin:
        return kv_printout_painter_vertical_margin_command_run(context, command);
    case Kind::view_image:
        return kv_printout_painter_view_image_command_run(context, command);
    case Kind::error:
    case Kind::unknown:
        break;
    }
    // An unknown command carries its failure.
    return kv_printout_painter_command_check(command);
}

}  // namespace

void kv_printout_painter_run_commands(KvPrintoutPainterContext* context, const KvPrintoutPainterCommandList* list)
{
    // A failing command does not stop the loop: every command runs, and each failure is recorded
    // on its own.
    KV_DLIST_FOR(command, list->head)
    {
        kv_printout_painter_run_command(context, command);
    }
}

void kv_printout_painter_run_command(KvPrintoutPainterContext* context, const KvPrintoutPainterCommand* command)
{
    // An error command whose check passes carries the document's own error text, which is
    // formatted with the current page number. One whose check fails falls through to the generic
    // message below, with the parse failure as its cause.
    if (command->kind == Kind::error && kv_printout_painter_command_check(command)) {
        kv::GStr text(kv_printout_text_content_to_string(command->error_text.text, context->page_number));
        // kv_error_set replaces any earlier chain, and "Layout error." is then appended after the
        // document's text.
        kv_error_set(text.get());
        kv_error_append("Layout error.");
        kv_printout_painter_record_error(context);
        return;
    }
    // Error commands never reach the dispatcher, so its error case is only hit when a caller calls
    // it directly.
    if (command->kind != Kind::error && run_dispatched(context, command))
        return;
    // The command name goes after the cause that the failed run function left in the chain.
    kv_error_append_utf8_printf("Layout error for command: %s", command->name);
    kv_printout_painter_record_error(context);
}

int kv_printout_painter_blank_line_margin_command_run(KvPrintoutPainterContext* context,
                                                      const KvPrintoutPainterCommand* command)
{
    FontDescriptionPtr font;
    if (!resolve_font(context, command->blank_line_margin.font_id, font) ||
        !kv_printout_painter_command_check(command))
        return 0;
    // The font is null when the command named no font id.
    return kv_printout_painter_draw_blank_line_margin(context, font.get());
}

int kv_printout_painter_define_color_command_run(KvPrintoutPainterContext* context,
                                                 const KvPrintoutPainterCommand* command)
{
    if (!kv_printout_painter_command_check(command))
        return 0;
    const KvPrintoutPainterDefineColorCommand& color = command->define_color;
    return kv_printout_painter_define_color(context, color.id, color.red, color.green, color.blue, color.alpha);
}

int kv_printout_painter_define_font_command_run(KvPrintoutPainterContext* context,
                                                const KvPrintoutPainterCommand* command)
{
    if (!kv_printout_painter_command_check(command))
        return 0;
    const KvPrintoutPainterDefineFontCommand& font = command->define_font;
    return kv_printout_painter_define_font(context, font.id, font.family, font.size, font.stretch, font.style,
                                           font.variant, font.weight);
}

int kv_printout_painter_image_command_run(KvPrintoutPainterContext* context,
                                          const KvPrintoutPainterCommand* command)
{
    const KvPrintoutPainterImageCommand& image = command->image;
    KvGfxImage* resolved = nullptr;
    // The image stays null when no image id was given, and draw_image then gets null.
    if (!resolve_image(context, image.image_id, resolved) || !kv_printout_painter_command_check(command))
        return 0;
    return kv_printout_painter_draw_image(context, resolved, image.width, image.height, image.alignment,
                                          image.float_margin, image.bottom_margin);
}

int kv_printout_painter_keep_with_next_command_run(KvPrintoutPainterContext* context,
                                                   const KvPrintoutPainterCommand* command)
{
    if (!kv_printout_painter_command_check(command))
        return 0;
    return kv_printout_painter_keep_with_next(context, command->keep_with_next.trim_top_margin,
                                              &command->keep_with_next.children);
}

int kv_printout_painter_load_font_file_command_run(KvPrintoutPainterContext* context,
                                                   const KvPrintoutPainterCommand* command)
{
    if (!kv_printout_painter_command_check(command))
        return 0;
    return kv_printout_painter_load_font_file(context, command->load_font_file.source,
                                              command->load_font_file.file_name);
}

int kv_printout_painter_load_image_file_command_run(KvPrintoutPainterContext* context,
                                                    const KvPrintoutPainterCommand* command)
{
    if (!kv_printout_painter_command_check(command))
        return 0;
    const KvPrintoutPainterLoadImageFileCommand& load = command->load_image_file;
    return kv_printout_painter_load_image_file(context, load.id, load.source, load.file_name, load.type);
}

int kv_printout_painter_multi_column_list_command_run(KvPrintoutPainterContext* context,
                                                      const KvPrintoutPainterCommand* command)
{
    const KvPrintoutPainterMultiColumnListCommand& list = command->multi_column_list;
    FontDescriptionPtr font;
    kv::CairoPatternPtr color;
    // The order is font, then colour, then parse check. The first failure stops the chain, so its
    // message is the cause that gets reported.
    if (!resolve_font(context, list.font_id, font) || !resolve_color(context, list.color_id, color) ||
        !kv_printout_painter_command_check(command))
        return 0;
    return kv_printout_painter_draw_multi_column_list(context, font.get(), color.get(), list.items);
}

int kv_printout_painter_page_margins_command_run(KvPrintoutPainterContext* context,
                                                 const KvPrintoutPainterCommand* command)
{
    if (!kv_printout_painter_command_check(command))
        return 0;
    const KvPrintoutPainterPageMarginsCommand& margins = command->page_margins;
    return kv_printout_painter_draw_page_margins(context, margins.top, margins.left, margins.right,
                                                 margins.bottom);
}

int kv_printout_painter_paragraph_command_run(KvPrintoutPainterContext* context,
                                              const KvPrintoutPainterCommand* command)
{
    const KvPrintoutPainterParagraphCommand& paragraph = command->paragraph;
    FontDescriptionPtr font;
    kv::CairoPatternPtr color;
    if (!resolve_font(context, paragraph.font_id, font) || !resolve_color(context, paragraph.color_id, color) ||
        !kv_printout_painter_command_check(command))
        return 0;
    // The text is rendered with the context's current page number, so page-dependent content
    // reflects the page on which the command runs.
    kv::GStr text(kv_printout_text_content_to_string(paragraph.text, context->page_number));
    return kv_printout_painter_draw_paragraph_full_width_across_pages(context, font.get(), paragraph.type_alignment,
                                                                      color.get(), text.get());
}

int kv_printout_painter_squeeze_command_run(KvPrintoutPainterContext* context,
                                            const KvPrintoutPainterCommand* command)
{
    if (!kv_printout_painter_command_check(command))
        return 0;
    const KvPrintoutPainterSqueezeCommand& squeeze = command->squeeze;
    return kv_printout_painter_squeeze(context, squeeze.trim_top_margin, &squeeze.draw, &squeeze.reserve_room_for);
}

int kv_printout_painter_table_command_run(KvPrintoutPainterContext* context,
                                          const KvPrintoutPainterCommand* command)
{
    // The command is const, but the table is reached through a pointer, so resolving writes the
    // fonts, patterns and images into the shared table records.
    KvPrintoutPainterTable* table = command->table.table;
    if (table) {
        KV_DLIST_FOR(row, table->rows_head)
        {
            // Both cells of every row are resolved in row order before the parse check. The first
            // failing item ends the run with 0, and later rows are left as they were.
            if (!resolve_table_cell(context, row->header_cell) || !resolve_table_cell(context, row->field_cell))
                return 0;
        }
    }
    // A table with one bad part is not drawn at all.
    if (!kv_printout_painter_command_check(command))
        return 0;
    return kv_printout_painter_draw_table(context, table);
}

int kv_printout_painter_vertical_margin_command_run(KvPrintoutPainterContext* context,
                                                    const KvPrintoutPainterCommand* command)
{
    if (!kv_printout_painter_command_check(command))
        return 0;
    return kv_printout_painter_draw_vertical_margin(context, command->vertical_margin.size);
}

int kv_printout_painter_view_image_command_run(KvPrintoutPainterContext* context,
                                               const KvPrintoutPainterCommand* command)
{
    if (!kv_printout_painter_command_check(command))
        return 0;
    return kv_printout_painter_draw_view_image(context, command->view_image.view_image);
}
