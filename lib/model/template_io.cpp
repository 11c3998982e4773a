/*
 * Reads and writes template files as XML and lists a folder's templates. Reading runs
 * parse_template inside read_xml_file. The description comes first. Each root child then goes by
 * name to the codeset, basic-data (values mode), report-type or older "condition" reader, and a
 * false from any of them fails the read. Elements are linked into the template before their parts
 * are parsed, so whatever a failed read built is freed with the template. Writing emits only the
 * block, row, textfield and checkbox vocabulary through save_printed_file_atomically, and the
 * folder listing reads each matching file in full just to build its display text.
 */
#include "model/template_io.h"

#include "model/workspace.h"

#include "foundation/char.h"
#include "foundation/checked_write.h"
#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/formats.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/xml.h"
#include "model/atomic_save.h"
#include "model/folder_poll.h"
#include "model/xml_file.h"
#include "model/report_type.h"
#include "model/text_sheet.h"

#include <memory>

namespace {

using TemplatePtr = std::unique_ptr<KvTemplate, decltype(&kv_template_destroy)>;

// Reading.

constexpr kv::model::XmlFileKind template_file{"template", "Error loading template file.", "Invalid template file.",
                                               "Not a template file.", "Error parsing template file."};

// Blocks of the basic data carry values; blocks of report types are forms.
// Each mode has the element names of its part of the older vocabulary.
struct BlockMode {
    // True for the basic data, where text fields read their contents and checkboxes their tick;
    // false leaves fields as empty forms that keep only checkbox labels.
    bool values;
    const char* group;
    const char* group_header;
    const char* item;
    const char* item_header;
    // Null in form mode; read_text_field tests values before it would use this name, so the null
    // is never passed on.
    const char* item_text;  // values mode only
};

constexpr BlockMode values_mode{true, "details-group", "details-group-header", "details-item", "details-item-header",
                                "details-item-text"};
// Used for report-type segments and for the older condition element.
constexpr BlockMode form_mode{false, "condition-group", "condition-group-header", "condition-item",
                              "condition-item-header", nullptr};

using kv::xml::each_child_element;

// A mode member may be null; has_name then matches nothing instead of passing the null to
// kv_xml_node_has_name.
bool has_name(const xmlNode* node, const char* name)
{
    return name && kv_xml_node_has_name(node, name);
}

// Typed texts keep their line breaks.
constexpr int keep_line_breaks = 0;
// For headers, names and labels, as opposed to keep_line_breaks for typed text.
constexpr int compact = 1;

// The field joins the row before its value is parsed, so after a failed parse it is still owned by
// the row and freed with the template. In form mode nothing is parsed and the call succeeds.
bool read_text_field(KvTextSheetRow* row, xmlDoc* document, xmlNode* element, const char* value_name,
                     const BlockMode& mode)
{
    KvTextSheetField* field = kv_text_sheet_field_new(KV_TEXT_SHEET_FIELD_TEXT);
    kv_text_sheet_row_add_field(row, field);
    return !mode.values || kv_xml_parse_langstr(&field->value, document, element, value_name, keep_line_breaks);
}

bool read_checkbox(KvTextSheetRow* row, xmlDoc* document, xmlNode* element, const BlockMode& mode)
{
    KvTextSheetField* field = kv_text_sheet_field_new(KV_TEXT_SHEET_FIELD_CHECKBOX);
    kv_text_sheet_row_add_field(row, field);
    // The label is required in both modes, so form checkboxes keep their labels.
    field->value = kv_xml_parse_required_langstr(document, element, "label", compact);
    if (!field->value)
        return false;
    // A missing selected attribute gives 0; form mode never reads it.
    return !mode.values || kv_xml_get_attribute_value_as_boolean_with_fallback(&field->selected, element, "selected", 0);
}

// A new row in the block with the required header langstr `header_name`.
KvTextSheetRow* add_row(KvTextSheetBlock* block, xmlDoc* document, xmlNode* element, const char* header_name)
{
    // The header is parsed before the row exists, so a missing header returns null without leaving
    // an empty row in the block.
    KvLangstr* header = kv_xml_parse_required_langstr(document, element, header_name, compact);
    if (!header)
        return nullptr;
    KvTextSheetRow* row = kv_text_sheet_row_new(nullptr);
    row->header = header;
    kv_text_sheet_block_add_row(block, row);
    return row;
}

bool read_block(KvTextSheetSegment* segment, xmlDoc* document, xmlNode* element, const BlockMode& mode)
{
    // Linked before anything is parsed, so a failure leaves the partial block owned by the
    // segment.
    KvTextSheetBlock* block = kv_text_sheet_block_new(nullptr);
    kv_text_sheet_segment_add_block(segment, block);
    if (!kv_xml_parse_langstr(&block->header, document, element, "header", compact))
        return false;
    // The current header element wins, and the mode's older group header is tried only when it is
    // absent: a details-group with just details-group-header takes that as its header. With
    // neither, the header stays null.
    if (!block->header && !kv_xml_parse_langstr(&block->header, document, element, mode.group_header, compact))
        return false;
    return each_child_element(element, [&](xmlNode* child) {
        // A row needs a header; its children other than textfield and checkbox are ignored.
        if (kv_xml_node_has_name(child, "row")) {
            KvTextSheetRow* row = add_row(block, document, child, "header");
            return row && each_child_element(child, [&](xmlNode* field) {
                       if (kv_xml_node_has_name(field, "textfield"))
                           return read_text_field(row, document, field, "contents", mode);
                       if (kv_xml_node_has_name(field, "checkbox"))
                           return read_checkbox(row, document, field, mode);
                       return true;
                   });
        }
        // An older item becomes one row with one text field; its header comes from the mode's item
        // header element and, in values mode, its text from item_text.
        if (has_name(child, mode.item)) {
            KvTextSheetRow* row = add_row(block, document, child, mode.item_header);
            return row && read_text_field(row, document, child, mode.item_text, mode);
        }
        return true;
    });
}

bool read_blocks(KvTextSheetSegment* segment, xmlDoc* document, xmlNode* container, const BlockMode& mode)
{
    return each_child_element(container, [&](xmlNode* child) {
        // block, group and the mode's group element all become blocks, so both vocabularies can be
        // mixed within one container.
        if (kv_xml_node_has_name(child, "block") || kv_xml_node_has_name(child, "group") ||
            has_name(child, mode.group))
            return read_block(segment, document, child, mode);
        return true;
    });
}

bool read_codesets(KvTemplate* templ, xmlNode* element)
{
    return each_child_element(element, [&](xmlNode* child) {
        if (!kv_xml_node_has_name(child, "codeset"))
            return true;
        // The filename attribute must be there and nonempty; a missing one fails the whole read.
        kv::GStr file_name(kv_xml_get_nonempty_required_attribute_value_as_latin1(child, "filename"));
        if (!file_name)
            return false;
        kv_template_add_codeset(templ, kv_template_codeset_new(file_name.get()));
        return true;
    });
}

// A new report type of the template with the name and no segments.
KvTemplateReportType* add_report_type(KvTemplate* templ, KvLangstr* name)
{
    KvTemplateReportType* report_type = kv_template_report_type_new(nullptr);
    // The template takes ownership of the parsed name.
    report_type->name = name;
    kv_template_add_report_type(templ, report_type);
    return report_type;
}

KvTextSheetSegment* add_segment(KvTemplateReportType* report_type)
{
    KvTextSheetSegment* segment = kv_text_sheet_segment_new(nullptr);
    kv_template_report_type_add_segment(report_type, segment);
    return segment;
}

bool read_report_type(KvTemplate* templ, xmlDoc* document, xmlNode* element)
{
    // A missing name fails before any report type is added.
    KvLangstr* name = kv_xml_parse_required_langstr(document, element, "name", compact);
    if (!name)
        return false;
    KvTemplateReportType* report_type = add_report_type(templ, name);
    return each_child_element(element, [&](xmlNode* child) {
        if (!kv_xml_node_has_name(child, "segment"))
            return true;
        // Added before its optional header is parsed; its blocks are read as forms.
        KvTextSheetSegment* segment = add_segment(report_type);
        return kv_xml_parse_langstr(&segment->header, document, child, "header", compact) &&
               read_blocks(segment, document, child, form_mode);
    });
}

// The older vocabulary's single report type.
bool read_condition(KvTemplate* templ, xmlDoc* document, xmlNode* element)
{
    KvLangstr* name = nullptr;
    // The older vocabulary carries no name, so the name is filled in instead of parsed.
    kv_util_fill_in_legacy_report_type_name(&name);
    KvTemplateReportType* report_type = add_report_type(templ, name);
    // All of the condition's blocks go into one segment without a header.
    return read_blocks(add_segment(report_type), document, element, form_mode);
}

bool parse_template(KvTemplate* templ, xmlDoc* document, xmlNode* root)
{
    // A bad description stops the read before any child is looked at.
    if (!kv::model::read_description(document, root, &templ->name, &templ->author, &templ->version))
        return false;
    bool read = each_child_element(root, [&](xmlNode* child) {
        if (kv_xml_node_has_name(child, "codesets"))
            return read_codesets(templ, child);
        if (kv_xml_node_has_name(child, "details"))
            return read_blocks(templ->basic_data_segment, document, child, values_mode);
        if (kv_xml_node_has_name(child, "report-type"))
            return read_report_type(templ, document, child);
        if (kv_xml_node_has_name(child, "condition"))
            return read_condition(templ, document, child);
        return true;
    });
    if (!read)
        return false;
    // Report types may come from report-type or condition elements, but at least one is needed: a
    // file with only codesets and details fails with this message.
    if (kv::dlist::is_empty(templ->report_types_head)) {
        kv_error_set("Missing report types.");
        return false;
    }
    return true;
}

// Writing.

bool write_line(FILE* file, int indent, const char* text)
{
    // One element line: indent tabs, the text, a newline.
    return kv_xml_write_tabs(file, indent) && kv_util_fprintf(file, "%s\n", text);
}

// A field at `indent` tabs; with `values` its typed text or tick.
bool write_field(FILE* file, const KvTextSheetField* field, int indent, bool values)
{
    switch (field->type) {
    case KV_TEXT_SHEET_FIELD_TEXT:
        // Report-type forms and text fields without a value are written empty, so this writer
        // stores typed text only for the basic data.
        if (!values || !field->value)
            return write_line(file, indent, "<textfield/>");
        return write_line(file, indent, "<textfield>") &&
               kv_xml_write_langstr(file, field->value, "contents", indent + 1) &&
               write_line(file, indent, "</textfield>");
    case KV_TEXT_SHEET_FIELD_CHECKBOX:
        // selected is written only in values mode for a ticked box; otherwise the reader's
        // fallback gives 0 again.
        return write_line(file, indent, values && field->selected ? "<checkbox selected=\"true\">" : "<checkbox>") &&
               kv_xml_write_langstr(file, field->value, "label", indent + 1) &&
               write_line(file, indent, "</checkbox>");
    // An unknown field type fails the whole write.
    default:
        kv_error_set("Unknown text sheet field type.");
        return false;
    }
}

// The segment's blocks at base indentation `base`.
bool write_blocks(FILE* file, const KvTextSheetSegment* segment, int base, bool values)
{
    // Nesting puts the block at base tabs, its header and rows at base+1, and row headers and
    // fields at base+2. For details base is 2, so fields sit at 4 tabs; in report types base is 3,
    // so fields sit at 5.
    KV_DLIST_FOR(block, segment->blocks_head) {
        if (!write_line(file, base, "<block>") || !kv_xml_write_langstr(file, block->header, "header", base + 1))
            return false;
        KV_DLIST_FOR(row, block->rows_head) {
            if (!write_line(file, base + 1, "<row>") || !kv_xml_write_langstr(file, row->header, "header", base + 2))
                return false;
            KV_DLIST_FOR(field, row->fields_head) {
                if (!write_field(file, field, base + 2, values))
                    return false;
            }
            if (!write_line(file, base + 1, "</row>"))
                return false;
        }
        if (!write_line(file, base, "</block>"))
            return false;
    }
    return true;
}

bool write_codesets(FILE* file, const KvTemplate* templ)
{
    // No codesets means no codesets element at all.
    if (kv::dlist::is_empty(templ->codesets_head))
        return true;
    if (!kv_util_fprintf(file, "\n\t<codesets>\n"))
        return false;
    KV_DLIST_FOR(codeset, templ->codesets_head) {
        // A null file name is written as an empty attribute.
        kv::GStr file_name(kv_xml_latin1_to_xml(codeset->file_name ? codeset->file_name : ""));
        if (!kv_util_fprintf(file, "\t\t<codeset filename=\"%s\"/>\n", file_name.get()))
            return false;
    }
    return kv_util_fprintf(file, "\t</codesets>\n");
}

bool write_report_type(FILE* file, const KvTemplateReportType* report_type)
{
    // The name goes at two tabs, each segment element at two and its contents from three.
    if (!kv_util_fprintf(file, "\n\t<report-type>\n") || !kv_xml_write_langstr(file, report_type->name, "name", 2))
        return false;
    KV_DLIST_FOR(segment, report_type->segments_head) {
        if (!write_line(file, 2, "<segment>") || !kv_xml_write_langstr(file, segment->header, "header", 3) ||
            !write_blocks(file, segment, 3, false) || !write_line(file, 2, "</segment>"))
            return false;
    }
    return kv_util_fprintf(file, "\t</report-type>\n");
}

bool write_template(FILE* file, const KvTemplate* templ)
{
    if (!kv::model::write_head(file, "template", templ->name, templ->author, templ->version) ||
        !write_codesets(file, templ))
        return false;
    const KvTextSheetSegment* details = templ->basic_data_segment;
    // The details element is skipped when the basic-data segment has neither a header nor blocks.
    if (details->header || kv_text_sheet_segment_has_contents(details)) {
        if (!kv_util_fprintf(file, "\n\t<details>\n") || !write_blocks(file, details, 2, true) ||
            !kv_util_fprintf(file, "\t</details>\n"))
            return false;
    }
    KV_DLIST_FOR(report_type, templ->report_types_head) {
        if (!write_report_type(file, report_type))
            return false;
    }
    return kv_util_fprintf(file, "\n</template>\n");
}

}  // namespace

KvTemplate* kv_template_io_read_from_file(const char* path)
{
    // read_xml_file is handed the constructor and destructor, so a template whose parse fails is
    // destroyed rather than returned half-built.
    return kv::model::read_xml_file(path, template_file, kv_template_new, kv_template_destroy, parse_template);
}

int kv_template_io_write_to_file(const KvTemplate* templ, const char* path)
{
    // The whole template is printed through the callback; the atomic save keeps an old file intact
    // when the write fails.
    return kv::model::save_printed_file_atomically(path, [templ](FILE* file) { return write_template(file, templ); });
}

char* kv_template_io_get_ui_text(const KvSettings* settings, const char* path)
{
    // The template is loaded only for its description and freed on return by the unique_ptr.
    TemplatePtr templ(kv_template_io_read_from_file(path), kv_template_destroy);
    if (!templ)
        return nullptr;
    return kv::model::description_text(settings, templ->name, templ->author, templ->version);
}

KvTemplateList* kv_template_list_read_from_folder(const KvSettings* settings, const char* folder)
{
    KvTemplateList* list = kv_template_list_new();
    // The template file extension with its period, matched case-insensitively in ASCII against
    // each entry name.
    const char* suffix = kv_file_type_get_default_file_name_extension_with_period(KV_FILE_TYPE_TEMPLATE);
    // A listing that fails keeps what was found before.
    kv::folder_poll::for_each_entry_name(folder, [&](const char* name) {
        // Other names are skipped; returning true keeps the listing going.
        if (!kv_utf8_has_suffix_case_insensitive_ascii(name, suffix))
            return true;
        kv::GStr path(kv_fs_utils_create_path_in_folder(folder, name));
        kv::GStr ui_text(kv_template_io_get_ui_text(settings, path.get()));
        // A file whose template cannot be read gives no display text and is left out.
        if (ui_text)
            kv_template_list_add_entry(list, kv_template_list_entry_new(path.get(), ui_text.get()));
        return true;
    });
    return list;
}

KvTemplateList* kv_template_list_load(const KvWorkspace* workspace)
{
    return kv_template_list_read_from_folder(workspace->settings, workspace->templates_folder_path);
}
