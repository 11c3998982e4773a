/*
 * Parses the command document of a printout into trees of command records. Each child node of a
 * commands element becomes one record, looked up by element name in a table that gives its kind
 * and its parser. A parser failure does not stop the parse: its error text stays on the record and
 * is raised again at paint time by kv_printout_painter_command_check. Box, keep-with-next,
 * on-every-page and squeeze records hold child lists parsed recursively under a thread-local depth
 * limit, and tables are built row by row from cells of text fields and checkbox groups. Destroy
 * unlinks a record, frees its fields by kind and frees its child lists.
 */
#include "printout/printout_painter_commands.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/xml.h"

#include <string.h>

#include <vector>

namespace {

using Kind = KvPrintoutPainterCommandKind;
using Command = KvPrintoutPainterCommand;

// Largest lengths and margins, in points.
constexpr double max_extent = 10000.0;
// Each of the four page margins is capped on its own by this.
constexpr double max_page_margin = 500.0;

// *id is assigned even on failure, so the field never keeps an earlier value.
int read_required_id(char** id, xmlNode* node, const char* name)
{
    *id = kv_xml_get_nonempty_required_attribute_value_as_utf8(node, name);
    return *id != nullptr;
}

int read_optional_id(char** id, xmlNode* node, const char* name)
{
    return kv_xml_get_nonempty_attribute_value_as_utf8(id, node, name);
}

// The next element child of `parent` named `name` after `after` (NULL:
// from the first child).
xmlNode* next_child_element(xmlNode* parent, xmlNode* after, const char* name)
{
    // Starting from after->next lets each call resume past the previous match, so the macro below
    // walks the children once, in document order.
    for (xmlNode* node = after ? after->next : parent->children; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && kv_xml_node_has_name(node, name))
            return node;
    }
    return nullptr;
}

// Yields only the element children called name; other names and node types are skipped without
// error.
#define KV_FOR_CHILD_ELEMENT(var, parent, name) \
    for (xmlNode* var = next_child_element(parent, nullptr, name); var; \
         var = next_child_element(parent, var, name))

void init_list(KvPrintoutPainterCommandList& list)
{
    kv::dlist::init(list.head, list.tail);
}

void free_list(KvPrintoutPainterCommandList& list)
{
    // Each record is freed with the command destructor, which also unlinks it.
    kv::dlist::free_list(list.head, list.tail, kv_printout_painter_command_destroy);
}

// Command lists inside command lists. Parsing and painting go one level
// deeper on the stack, and painting one surface deeper, per level; a
// stylesheet can nest without end.
constexpr int max_nesting = 100;
// The depth of parse_into calls running on this thread, raised on entry and lowered on exit.
thread_local int nesting = 0;

int parse_into(KvPrintoutPainterCommandList& list, xmlDoc* document, xmlNode* element)
{
    // Checked before the increment. The top level enters with 0, so level k enters with k - 1:
    // levels up to 101 parse and level 102 fails.
    if (nesting > max_nesting) {
        kv_error_set("Commands nested too deeply.");
        // The list stays empty and the error lands on the enclosing record; nothing deeper is
        // parsed.
        return 0;
    }
    ++nesting;
    // Every child is appended, failing ones included with their error text; parse_into fails only
    // on depth.
    for (xmlNode* node = element->children; node; node = node->next)
        kv::dlist::append(list.tail, kv_printout_painter_command_parse(document, node));
    --nesting;
    return 1;
}

// The fallback differs by command: 0 for box and squeeze, 1 for keep-with-next.
int read_trim_top_margin(int* value, xmlNode* node, int fallback)
{
    return kv_xml_get_attribute_value_as_boolean_with_fallback(value, node, "trim-top-margin", fallback);
}

// Converts the attribute to points within [min, max], or gives fallback when it is absent.
int read_length(double* value, xmlNode* node, const char* name, double min, double max, double fallback)
{
    return kv_printout_painter_utils_parse_to_points_in_range_from_attribute_with_fallback(
        value, node, name, min, max, fallback);
}

int read_alignment(int* value, xmlNode* node)
{
    return kv_printout_painter_utils_parse_alignment_from_attribute_with_fallback(
        value, node, "alignment", KV_PRINTOUT_ALIGNMENT_ALIGN_LEFT);
}

// The margins of a placed block: `float-margin` then `bottom-margin`.
int read_block_margins(double* float_margin, double* bottom_margin, xmlNode* node)
{
    // The && stops at the first failure, so a bad float-margin leaves bottom-margin unread at its
    // zeroed value.
    return read_length(float_margin, node, "float-margin", 0.0, max_extent, 0.0) &&
           read_length(bottom_margin, node, "bottom-margin", 0.0, max_extent, 0.0);
}

// A failure of `ok` is told again with `message` in front.
int or_append(int ok, const char* message)
{
    if (!ok)
        kv_error_append(message);
    return ok;
}

// Command parsers: 1, or 0 with the error chain set and the record holding
// what was read so far. Children lists are set up before they are called.

int parse_nothing(xmlDoc*, xmlNode*, Command*)
{
    // Used for the commands that take no attributes: clear-floats, clear-keep-with-nexts and
    // page-break.
    return 1;
}

int parse_unknown(xmlDoc*, xmlNode*, Command*)
{
    // Reached for any element name missing from the table and for every non-element node.
    kv_error_set("Unknown command.");
    return 0;
}

int parse_blank_line_margin(xmlDoc*, xmlNode* node, Command* command)
{
    return read_required_id(&command->blank_line_margin.font_id, node, "font");
}

int parse_box(xmlDoc* document, xmlNode* node, Command* command)
{
    KvPrintoutPainterBoxCommand& box = command->box;
    // Attributes are read before the children, so a bad attribute leaves the children list empty,
    // as set up at creation.
    if (!read_trim_top_margin(&box.trim_top_margin, node, 0) ||
        !kv_printout_painter_utils_parse_horizontal_trim_from_attribute_with_fallback(
            &box.horizontal_trim, node, "horizontal-trim", KV_PRINTOUT_HORIZONTAL_TRIM_NONE) ||
        !read_alignment(&box.alignment, node) ||
        !read_block_margins(&box.float_margin, &box.bottom_margin, node))
        return 0;
    // Fails only on too deep nesting; failing children keep their errors on their own records.
    return parse_into(box.children, document, node);
}

int parse_define_color(xmlDoc*, xmlNode* node, Command* command)
{
    KvPrintoutPainterDefineColorCommand& color = command->define_color;
    // Only alpha may be absent, and it defaults to opaque 1.0.
    int ok = read_required_id(&color.id, node, "id") &&
             kv_printout_painter_utils_parse_color_component_from_required_attribute(&color.red, node,
                                                                                     "red") &&
             kv_printout_painter_utils_parse_color_component_from_required_attribute(&color.green, node,
                                                                                     "green") &&
             kv_printout_painter_utils_parse_color_component_from_required_attribute(&color.blue, node,
                                                                                     "blue") &&
             kv_printout_painter_utils_parse_color_component_from_attribute_with_fallback(
                 &color.alpha, node, "alpha", 1.0);
    return or_append(ok, "Error parsing color definition.");
}

int parse_define_font(xmlDoc*, xmlNode* node, Command* command)
{
    KvPrintoutPainterDefineFontCommand& font = command->define_font;
    // Read into ints, because the parsers take int, then cast back. The casts run on failure too,
    // so enums not reached by the && chain keep their normal values.
    int stretch = PANGO_STRETCH_NORMAL;
    int style = PANGO_STYLE_NORMAL;
    int variant = PANGO_VARIANT_NORMAL;
    int ok = read_required_id(&font.id, node, "id") && read_required_id(&font.family, node, "family") &&
             kv_printout_painter_utils_parse_to_points_in_range_from_required_attribute(&font.size, node,
                                                                                       "size", 0.1, 500.0) &&
             kv_printout_painter_utils_parse_font_stretch_from_attribute_with_fallback(
                 &stretch, node, "stretch", PANGO_STRETCH_NORMAL) &&
             kv_printout_painter_utils_parse_font_style_from_attribute_with_fallback(
                 &style, node, "style", PANGO_STYLE_NORMAL) &&
             kv_printout_painter_utils_parse_font_variant_from_attribute_with_fallback(
                 &variant, node, "variant", PANGO_VARIANT_NORMAL) &&
             kv_xml_get_attribute_value_as_int_in_range_with_fallback(&font.weight, node, "weight", 100,
                                                                      1000, 400);
    font.stretch = static_cast<PangoStretch>(stretch);
    font.style = static_cast<PangoStyle>(style);
    font.variant = static_cast<PangoVariant>(variant);
    return or_append(ok, "Error parsing font definition.");
}

int parse_error(xmlDoc* document, xmlNode* node, Command* command)
{
    // NULL text from the parser is the failure.
    command->error_text.text = kv_printout_painter_utils_parse_text_content(document, node);
    return command->error_text.text != nullptr;
}

int parse_image(xmlDoc*, xmlNode* node, Command* command)
{
    KvPrintoutPainterImageCommand& image = command->image;
    return read_required_id(&image.image_id, node, "image") &&
           read_length(&image.width, node, "width", 0.1, max_extent, -1.0) &&
           read_length(&image.height, node, "height", 0.1, max_extent, -1.0) &&
           read_alignment(&image.alignment, node) &&
           read_block_margins(&image.float_margin, &image.bottom_margin, node);
}

int parse_keep_with_next(xmlDoc* document, xmlNode* node, Command* command)
{
    KvPrintoutPainterKeepWithNextCommand& keep = command->keep_with_next;
    if (!read_trim_top_margin(&keep.trim_top_margin, node, 1))
        return 0;
    return parse_into(keep.children, document, node);
}

int parse_load_font_file(xmlDoc*, xmlNode* node, Command* command)
{
    KvPrintoutPainterLoadFontFileCommand& load = command->load_font_file;
    // Read first but stored only after file-name has been read and the value checked.
    kv::GStr source(kv_xml_get_nonempty_required_attribute_value_as_utf8(node, "source"));
    if (!source || !read_required_id(&load.file_name, node, "file-name"))
        return 0;
    // Only the two literal values are accepted; any other fails with the value in the message.
    if (strcmp(source.get(), "bundled") == 0) {
        load.source = KvPrintoutFontSource::bundled;
    } else if (strcmp(source.get(), "workspace") == 0) {
        load.source = KvPrintoutFontSource::workspace;
    } else {
        kv_error_set_utf8_printf("Unsupported source for font file: %s", source.get());
        return 0;
    }
    // A workspace font is looked up in the fonts folder: the name must not
    // lead anywhere else.
    if (load.source == KvPrintoutFontSource::workspace && !kv_fs_utils_is_bare_file_name(load.file_name)) {
        kv_error_set_utf8_printf("Missing font file:\n\n%s", load.file_name);
        return 0;
    }
    return 1;
}

int parse_load_image_file(xmlDoc*, xmlNode* node, Command* command)
{
    KvPrintoutPainterLoadImageFileCommand& load = command->load_image_file;
    // The id is read first, so a record that fails later still holds it.
    if (!read_required_id(&load.id, node, "id"))
        return 0;
    kv::GStr source(kv_xml_get_nonempty_required_attribute_value_as_utf8(node, "source"));
    if (!source || !read_required_id(&load.file_name, node, "file-name"))
        return 0;
    kv::GStr type(kv_xml_get_nonempty_required_attribute_value_as_utf8(node, "type"));
    // The type must parse as a media type; the source is checked only after it.
    if (!type || !kv_file_type_parse_media_type(&load.type, type.get()))
        return 0;
    if (strcmp(source.get(), "layout") == 0) {
        load.source = KvPrintoutImageSource::layout;
    } else if (strcmp(source.get(), "resources") == 0) {
        load.source = KvPrintoutImageSource::resources;
    } else {
        kv_error_set_utf8_printf("Unsupported source for image: %s", source.get());
        return 0;
    }
    return 1;
}

int parse_multi_column_list(xmlDoc* document, xmlNode* node, Command* command)
{
    KvPrintoutPainterMultiColumnListCommand& list = command->multi_column_list;
    if (!read_required_id(&list.font_id, node, "font") || !read_optional_id(&list.color_id, node, "color"))
        return 0;
    // Items are gathered first, so the array below can be sized exactly.
    std::vector<char*> items;
    int ok = 1;
    KV_FOR_CHILD_ELEMENT(item, node, "list-item")
    {
        char* text = kv_xml_get_text_content_as_utf8(document, item);
        if (!text) {
            ok = 0;
            // The items read before an unreadable one are still stored and freed with the record.
            break;
        }
        items.push_back(text);
    }
    // Allocated on failure and for no items too: three items give an array of four ending in NULL,
    // none gives a lone NULL, which g_strfreev frees.
    list.items = g_new0(char*, items.size() + 1);
    for (size_t i = 0; i < items.size(); ++i)
        list.items[i] = items[i];
    return ok;
}

int parse_on_every_page(xmlDoc* document, xmlNode* node, Command* command)
{
    return parse_into(command->on_every_page.children, document, node);
}

int parse_page_margins(xmlDoc*, xmlNode* node, Command* command)
{
    KvPrintoutPainterPageMarginsCommand& margins = command->page_margins;
    // Each margin lies within 0 to 500 points and defaults to 0.
    return read_length(&margins.top, node, "top", 0.0, max_page_margin, 0.0) &&
           read_length(&margins.left, node, "left", 0.0, max_page_margin, 0.0) &&
           read_length(&margins.right, node, "right", 0.0, max_page_margin, 0.0) &&
           read_length(&margins.bottom, node, "bottom", 0.0, max_page_margin, 0.0);
}

int parse_paragraph(xmlDoc* document, xmlNode* node, Command* command)
{
    KvPrintoutPainterParagraphCommand& paragraph = command->paragraph;
    if (!read_required_id(&paragraph.font_id, node, "font") ||
        !kv_printout_painter_utils_parse_type_alignment_from_attribute_with_fallback(
            &paragraph.type_alignment, node, "type-alignment", KV_PRINTOUT_TYPE_ALIGNMENT_FLUSH_LEFT) ||
        !read_optional_id(&paragraph.color_id, node, "color"))
        return 0;
    // Text is read last, after the font, alignment and color; NULL fails the paragraph.
    paragraph.text = kv_printout_painter_utils_parse_text_content(document, node);
    return paragraph.text != nullptr;
}

int parse_squeeze(xmlDoc* document, xmlNode* node, Command* command)
{
    KvPrintoutPainterSqueezeCommand& squeeze = command->squeeze;
    // Either child may be missing: a NULL node skips its list, which stays empty.
    xmlNode* draw = nullptr;
    xmlNode* reserve = nullptr;
    if (!read_trim_top_margin(&squeeze.trim_top_margin, node, 0) ||
        !kv_xml_get_distinct_child_node(&draw, node, "draw") ||
        !kv_xml_get_distinct_child_node(&reserve, node, "reserve-room-for"))
        return 0;
    // Both lists are parsed only when draw parsed, since && stops at the first failure.
    return (!draw || parse_into(squeeze.draw, document, draw)) &&
           (!reserve || parse_into(squeeze.reserve_room_for, document, reserve));
}

// Table content. Each part is linked into its parent before it is read, so
// a failing table holds everything read before the failure.

int parse_text_field(xmlDoc* document, xmlNode* node, KvPrintoutPainterTableItem* field)
{
    // The assignment inside the && chain keeps the order: the text is read only after both ids.
    int ok = read_required_id(&field->font_id, node, "font") &&
             read_optional_id(&field->color_id, node, "color") &&
             (field->text = kv_xml_get_text_content_as_utf8(document, node)) != nullptr;
    return or_append(ok, "Text field error.");
}

int parse_checkbox(xmlDoc* document, xmlNode* node, KvPrintoutPainterTableCheckbox* checkbox)
{
    // The text is read before the symbol id, and each failure gets its own message in front.
    checkbox->text = kv_xml_get_text_content_as_utf8(document, node);
    if (!checkbox->text)
        return or_append(0, "Checkbox text error.");
    return or_append(read_required_id(&checkbox->symbol_image_id, node, "symbol-image"),
                     "Checkbox symbol error.");
}

int parse_checkbox_group(xmlDoc* document, xmlNode* node, KvPrintoutPainterTableItem* group)
{
    int ok = read_required_id(&group->font_id, node, "font") &&
             read_optional_id(&group->color_id, node, "color") &&
             kv_printout_painter_utils_parse_double_in_range_from_required_attribute(
                 &group->symbol_width, node, "symbol-width", 0.1, 50.0) &&
             kv_printout_painter_utils_parse_double_in_range_from_required_attribute(
                 &group->symbol_height, node, "symbol-height", 0.1, 50.0);
    if (!or_append(ok, "Checkbox group error."))
        return 0;
    KV_FOR_CHILD_ELEMENT(child, node, "checkbox")
    {
        // Linked into the group before parsing, so a checkbox that fails is still freed with the
        // table.
        KvPrintoutPainterTableCheckbox* checkbox = kv_printout_painter_table_checkbox_new(nullptr, nullptr);
        kv_printout_painter_table_checkbox_group_add_checkbox(group, checkbox);
        if (!parse_checkbox(document, child, checkbox))
            return 0;
    }
    return 1;
}

// The row-header cell holds at most one text field and no checkbox group.
int parse_cell(xmlDoc* document, xmlNode* node, KvPrintoutPainterTableCell* cell, bool row_header)
{
    // Five lengths, each within 0 to max_extent and 0 when absent.
    if (!read_length(&cell->top_padding, node, "top-padding", 0.0, max_extent, 0.0) ||
        !read_length(&cell->left_padding, node, "left-padding", 0.0, max_extent, 0.0) ||
        !read_length(&cell->right_padding, node, "right-padding", 0.0, max_extent, 0.0) ||
        !read_length(&cell->bottom_padding, node, "bottom-padding", 0.0, max_extent, 0.0) ||
        !read_length(&cell->field_margin, node, "field-margin", 0.0, max_extent, 0.0))
        return 0;
    // Counted only for the row-header rule.
    int text_fields = 0;
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        // Other element names and non-element nodes are skipped without error.
        if (kv_xml_node_has_name(child, "text-field")) {
            // A header cell with two text-field children fails at the second, with the first
            // already added to the cell.
            if (row_header && text_fields > 0) {
                kv_error_set("More than one text field in the first column is not allowed.");
                return 0;
            }
            ++text_fields;
            KvPrintoutPainterTableItem* field =
                kv_printout_painter_table_text_field_new(nullptr, nullptr, nullptr);
            kv_printout_painter_table_cell_add_text_field(cell, field);
            if (!parse_text_field(document, child, field))
                return 0;
        } else if (kv_xml_node_has_name(child, "checkbox-group")) {
            if (row_header) {
                kv_error_set("Checkbox groups in the first column is not allowed.");
                return 0;
            }
            KvPrintoutPainterTableItem* group =
                kv_printout_painter_table_checkbox_group_new(nullptr, nullptr, 0.0, 0.0);
            kv_printout_painter_table_cell_add_checkbox_group(cell, group);
            if (!parse_checkbox_group(document, child, group))
                return 0;
        }
    }
    return 1;
}

int parse_row(xmlDoc* document, xmlNode* node, KvPrintoutPainterTableRow* row)
{
    // A row needs exactly two cell elements: the first is the header cell, the second the field
    // cell.
    int cells = 0;
    KV_FOR_CHILD_ELEMENT(child, node, "cell")
    {
        // Fails on the third cell; the first two stay in the row.
        if (cells == 2) {
            kv_error_set("Too many cells in row.");
            return 0;
        }
        // Stored in the row before parsing, so a cell that fails is freed with the table.
        KvPrintoutPainterTableCell* cell = kv_printout_painter_table_cell_new(0.0, 0.0, 0.0, 0.0, 0.0);
        (cells == 0 ? row->header_cell : row->field_cell) = cell;
        if (!parse_cell(document, child, cell, cells == 0))
            return 0;
        ++cells;
    }
    // With one cell the header is kept and the row fails; with none the row fails empty.
    if (cells < 2) {
        kv_error_set("Too few cells in row.");
        return 0;
    }
    return 1;
}

int parse_table(xmlDoc* document, xmlNode* node, Command* command)
{
    // The header column width has no upper bound beyond max_extent unless one is given.
    double line_width, min_width, max_width;
    if (!read_length(&line_width, node, "line-width", 0.0, max_extent, 0.0) ||
        !read_length(&min_width, node, "min-row-header-column-width", 0.0, max_extent, 0.0) ||
        !read_length(&max_width, node, "max-row-header-column-width", 0.0, max_extent, max_extent))
        return 0;
    KvPrintoutPainterTable* table = kv_printout_painter_table_new(line_width, min_width, max_width);
    // Stored on the command before the rows are read, so destroying the record frees a partly
    // built table.
    command->table.table = table;
    KV_FOR_CHILD_ELEMENT(child, node, "row")
    {
        KvPrintoutPainterTableRow* row = kv_printout_painter_table_row_new(nullptr, nullptr);
        kv_printout_painter_table_add_row(table, row);
        if (!parse_row(document, child, row))
            return 0;
    }
    return 1;
}

int parse_vertical_margin(xmlDoc*, xmlNode* node, Command* command)
{
    // Size must be at least 0.1 point; zero is rejected.
    return kv_printout_painter_utils_parse_to_points_in_range_from_required_attribute(
        &command->vertical_margin.size, node, "size", 0.1, max_extent);
}

int parse_view_image(xmlDoc*, xmlNode* node, Command* command)
{
    return read_required_id(&command->view_image.view_image, node, "view-image");
}

// One entry per element name: the kind stored on the record and the parser that fills it.
struct CommandType {
    const char* name;
    Kind kind;
    int (*parse)(xmlDoc* document, xmlNode* node, Command* command);
};

// Searched in order with a name comparison for each entry; each name appears once, so the order
// does not change the result.
constexpr CommandType command_types[] = {
    {"blank-line-margin", Kind::blank_line_margin, parse_blank_line_margin},
    {"box", Kind::box, parse_box},
    {"clear-floats", Kind::clear_floats, parse_nothing},
    {"clear-keep-with-nexts", Kind::clear_keep_with_nexts, parse_nothing},
    {"define-color", Kind::define_color, parse_define_color},
    {"define-font", Kind::define_font, parse_define_font},
    {"error", Kind::error, parse_error},
    {"image", Kind::image, parse_image},
    {"keep-with-next", Kind::keep_with_next, parse_keep_with_next},
    {"load-font-file", Kind::load_font_file, parse_load_font_file},
    {"load-image-file", Kind::load_image_file, parse_load_image_file},
    {"multi-column-list", Kind::multi_column_list, parse_multi_column_list},
    {"on-every-page", Kind::on_every_page, parse_on_every_page},
    {"page-break", Kind::page_break, parse_nothing},
    {"page-margins", Kind::page_margins, parse_page_margins},
    {"paragraph", Kind::paragraph, parse_paragraph},
    {"squeeze", Kind::squeeze, parse_squeeze},
    {"table", Kind::table, parse_table},
    {"vertical-margin", Kind::vertical_margin, parse_vertical_margin},
    {"view-image", Kind::view_image, parse_view_image},
};

// Never matched by name: find_command_type returns it when no entry matches.
constexpr CommandType unknown_command = {"", Kind::unknown, parse_unknown};

// Only elements are commands: a text, comment or entity node between them
// is an unknown command whatever its name.
const CommandType& find_command_type(const xmlNode* node)
{
    if (node->type == XML_ELEMENT_NODE) {
        for (const CommandType& type : command_types) {
            if (kv_xml_node_has_name(node, type.name))
                return type;
        }
    }
    return unknown_command;
}

// The command lists the kind holds, set up empty at creation.
std::vector<KvPrintoutPainterCommandList*> child_lists(Command* command)
{
    // Used both to set the lists up at creation and to free them, so a kind listed here gets both.
    switch (command->kind) {
    case Kind::box:
        return {&command->box.children};
    case Kind::keep_with_next:
        return {&command->keep_with_next.children};
    case Kind::on_every_page:
        return {&command->on_every_page.children};
    case Kind::squeeze:
        return {&command->squeeze.draw, &command->squeeze.reserve_room_for};
    default:
        return {};
    }
}

// The record was zeroed by g_new0, so fields a failed parser never reached are NULL; g_free and
// g_strfreev accept NULL.
void free_fields(Command* command)
{
    switch (command->kind) {
    case Kind::blank_line_margin:
        g_free(command->blank_line_margin.font_id);
        break;
    case Kind::define_color:
        g_free(command->define_color.id);
        break;
    case Kind::define_font:
        g_free(command->define_font.id);
        g_free(command->define_font.family);
        break;
    case Kind::error:
        kv_printout_text_content_destroy(command->error_text.text);
        break;
    case Kind::image:
        g_free(command->image.image_id);
        break;
    case Kind::load_font_file:
        g_free(command->load_font_file.file_name);
        break;
    case Kind::load_image_file:
        g_free(command->load_image_file.id);
        g_free(command->load_image_file.file_name);
        break;
    case Kind::multi_column_list:
        g_free(command->multi_column_list.font_id);
        g_free(command->multi_column_list.color_id);
        g_strfreev(command->multi_column_list.items);
        break;
    case Kind::paragraph:
        g_free(command->paragraph.font_id);
        g_free(command->paragraph.color_id);
        kv_printout_text_content_destroy(command->paragraph.text);
        break;
    case Kind::table:
        kv_printout_painter_table_destroy(command->table.table);
        break;
    case Kind::view_image:
        g_free(command->view_image.view_image);
        break;
    default:
        break;
    }
    // Child lists are freed after the kind's own fields, for the four kinds that have them.
    for (KvPrintoutPainterCommandList* list : child_lists(command))
        free_list(*list);
}

}  // namespace

KvPrintoutPainterCommand* kv_printout_painter_command_parse(xmlDoc* document, xmlNode* node)
{
    const CommandType& type = find_command_type(node);
    // Zeroed, so every field a parser does not reach stays NULL or 0.
    Command* command = g_new0(Command, 1);
    command->kind = type.kind;
    // An empty name for a node that has none.
    command->name = g_strdup(node->name ? reinterpret_cast<const char*>(node->name) : "");
    // Set up before the parser runs, so parse_into can append and destroy can free them even after
    // an early failure.
    for (KvPrintoutPainterCommandList* list : child_lists(command))
        init_list(*list);
    // A NULL document falls back to the node's own document.
    if (!document)
        document = node->doc;
    // On failure the chain's text moves onto the record and the chain is cleared, so the next
    // sibling starts with no error. An empty chain gives the generic text.
    if (!type.parse(document, node, command)) {
        const char* text = kv_error_get();
        command->error = g_strdup(*text ? text : "Unknown error.");
        kv_error_clear();
    }
    // A record is returned for every node, failed or not.
    return command;
}

void kv_printout_painter_command_destroy(KvPrintoutPainterCommand* command)
{
    if (!command)
        return;
    // Taken out of any list it is in before it is freed.
    kv::dlist::unlink(command);
    free_fields(command);
    g_free(command->name);
    g_free(command->error);
    g_free(command);
}

// Raises a stored parse error again at paint time by putting its text back into the chain.
int kv_printout_painter_command_check(const KvPrintoutPainterCommand* command)
{
    if (!command->error)
        return 1;
    kv_error_set(command->error);
    return 0;
}

KvPrintoutPainterCommandList* kv_printout_painter_command_list_parse(xmlDoc* document, xmlNode* element)
{
    KvPrintoutPainterCommandList* list = g_new0(KvPrintoutPainterCommandList, 1);
    init_list(*list);
    // The depth result is not checked: with too deep nesting this returns an empty list, not NULL.
    parse_into(*list, document ? document : element->doc, element);
    return list;
}

void kv_printout_painter_command_list_destroy(KvPrintoutPainterCommandList* list)
{
    if (!list)
        return;
    free_list(*list);
    g_free(list);
}

char* kv_printout_painter_command_document_get_title(xmlDoc* document)
{
    // NULL when the root, the metadata element or its title cannot be read.
    xmlNode* root = kv_xml_get_root_element(document);
    xmlNode* metadata = root ? kv_xml_get_required_distinct_child_node(root, "metadata") : nullptr;
    if (!metadata)
        return nullptr;
    return kv_xml_get_nonempty_text_content_from_required_distinct_child_node_as_compact_utf8(
        document, metadata, "title");
}

KvPrintoutPainterCommandList* kv_printout_painter_command_document_parse_commands(xmlDoc* document)
{
    xmlNode* root = kv_xml_get_root_element(document);
    // NULL only when the commands element cannot be found; otherwise a list, possibly of failed
    // records, which render_markup tells apart.
    xmlNode* commands = root ? kv_xml_get_required_distinct_child_node(root, "commands") : nullptr;
    if (!commands)
        return nullptr;
    return kv_printout_painter_command_list_parse(document, commands);
}
