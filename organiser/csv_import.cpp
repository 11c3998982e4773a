/*
 * Checks a parsed CSV table before import and gathers its problems as UTF-8 message lines. It also
 * holds the column, field, row, JPEG-name and template-cache helpers that the creation code uses
 * too. csv_import_check works in a fixed order: validation flags, which end it at once, then the
 * record count, the header columns, the object IDs, the JPEG column, the Template column or else
 * the chosen template, and last the object files already in the workspace. Template rows and
 * existing files are looked at only while no message has been added. Templates read for the
 * Template column stay in the caller's cache.
 */
#include "organiser/csv_import.h"

#include "foundation/char.h"
#include "foundation/convert.h"
#include "foundation/csv.h"
#include "foundation/dlist.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/languages.h"
#include "model/template_io.h"
#include "model/text_sheet.h"
#include "model/workspace.h"

#include <string.h>

#include <set>

namespace {

// Converts Latin-1 to UTF-8 for messages; a failed conversion gives an empty string.
std::string utf8_of(const std::string& latin1)
{
    kv::GStr text(kv_convert_latin1_to_utf8(latin1.c_str()));
    return text ? text.get() : "";
}

// Turns header text into Latin-1, trimmed and with inner white-space runs as single blanks; a
// header that cannot be had in Latin-1 becomes empty and so counts as an empty header.
std::string compact_latin1(const char* utf8)
{
    kv::GStr latin1(kv_convert_utf8_to_latin1(utf8));
    if (!latin1)
        return "";
    kv::GStr compact(kv_strip_surrounding_and_spacify_compactly_in_new_for_latin1(latin1.get()));
    return compact ? compact.get() : "";
}

// A null text is treated as empty.
std::string trimmed_utf8(const char* text)
{
    kv::GStr trimmed(kv_strip_surrounding_and_spacify_compactly_in_new_for_utf8(text ? text : ""));
    return trimmed ? trimmed.get() : "";
}

// The records after the header record.
template <class F>
void each_record(const KvCsvTable* table, F f)
{
    // head->next is the header record, and f is not called when nothing follows it.
    const KvCsvRecord* header = table->head->next;
    if (!header || !header->next)
        return;
    for (KvCsvRecord* record = header->next; record && record->next; record = record->next)
        f(record);
}

// Appends to the problem list; texts of the Latin-1 sets are shown in UTF-8.
class MessageList {
public:
    // Writes into the caller's vector, which must outlive the list.
    explicit MessageList(std::vector<CsvImportMessage>& messages) : messages_(messages) {}
    bool empty() const { return messages_.empty(); }
    void heading(const std::string& text) { messages_.push_back({text, true}); }
    void item(const std::string& text) { messages_.push_back({text, false}); }
    // The heading and one item per text, when there is any.
    template <class Texts>
    void list(const std::string& heading_text, const Texts& texts, bool latin1)
    {
        // Items come in the container's order, so a std::set lists them sorted and each only once.
        if (texts.empty())
            return;
        heading(heading_text);
        for (const std::string& text : texts)
            item(latin1 ? utf8_of(text) : text);
    }

private:
    std::vector<CsvImportMessage>& messages_;
};

// The text columns whose rows the template's basic data lacks, listed
// under "Row(s) not in <name>:".
void check_rows(MessageList& messages, const std::vector<CsvColumn>& columns, const KvTemplate* templ,
                const std::string& name)
{
    // Keyed by full header, so each missing row is listed once, in sorted order.
    std::set<std::string> missing;
    for (const CsvColumn& column : columns) {
        // Only text columns are looked up, by their tag and label, in the template's basic data.
        if (column.kind == CsvColumnKind::text &&
            !csv_import_find_row(templ->basic_data_segment, column.tag.c_str(), column.label.c_str()))
            missing.insert(column.header);
    }
    messages.list("Row(s) not in " + name + ":", missing, true);
}

void check_headers(MessageList& messages, const std::vector<CsvColumn>& columns)
{
    // Empty headers give one heading, however many there are.
    bool empty = false;
    std::set<std::string> illegal;
    std::set<std::string> unsupported;
    std::set<std::string> seen;
    std::set<std::string> duplicates;
    for (const CsvColumn& column : columns) {
        if (column.kind == CsvColumnKind::empty) {
            empty = true;
            continue;
        }
        // Duplicates are found among non-empty headers after compacting, so "Object  ID" and
        // "Object ID" collide.
        if (!seen.insert(column.header).second)
            duplicates.insert(column.header);
        if (column.kind == CsvColumnKind::illegal)
            illegal.insert(column.header);
        else if (column.kind == CsvColumnKind::text && kv_supported_languages_get_index_for_tag(column.tag.c_str()) < 0)
            unsupported.insert(column.tag);
    }
    if (empty)
        messages.heading("Empty header(s).");
    messages.list("Illegal header(s):", illegal, true);
    messages.list("Unsupported languages(s):", unsupported, true);
    messages.list("Duplicate header(s):", duplicates, true);
}

void check_object_ids(MessageList& messages, const KvCsvTable* table, int column)
{
    // Without the column only this heading is added, and the later steps still run.
    if (column < 0) {
        messages.heading("Object ID column missing.");
        return;
    }
    bool empty = false;
    std::set<std::string> seen;
    std::set<std::string> duplicates;
    each_record(table, [&](KvCsvRecord* record) {
        std::string id;
        // A missing field, one not in Latin-1 and one empty after compacting all count as empty.
        if (!csv_import_compact_field(record, column, &id) || id.empty())
            empty = true;
        else if (!seen.insert(id).second)
            duplicates.insert(id);
    });
    if (empty)
        messages.heading("Empty object ID field(s).");
    messages.list("Duplicate object ID(s):", duplicates, true);
}

void check_jpeg_files(MessageList& messages, const KvCsvTable* table, int column, const char* csv_folder)
{
    // Illegal fields are kept raw and with repeats, while names go into sets; none is converted,
    // since these texts are UTF-8 already.
    std::vector<std::string> illegal_fields;
    std::set<std::string> illegal_names;
    std::set<std::string> missing;
    each_record(table, [&](KvCsvRecord* record) {
        const KvCsvField* field = kv_csv_record_get_field(record, column);
        std::vector<std::string> names;
        // A record without a JPEG field has nothing to check.
        if (!field)
            return;
        if (!csv_import_jpeg_names(field->text, &names)) {
            illegal_fields.push_back(field->text);
            return;
        }
        for (const std::string& name : names) {
            if (!csv_import_is_legal_jpeg_name(name)) {
                illegal_names.insert(name);
                continue;
            }
            kv::GStr path(kv_fs_utils_create_path_in_folder(csv_folder, name.c_str()));
            KvFileInfo info;
            // A name counts as missing when its path cannot be inspected, does not exist or is not
            // a regular file.
            if (!kv_fs_utils_get_info(path.get(), &info) || !info.is_regular_file)
                missing.insert(name);
        }
    });
    messages.list("Illegal JPEG field(s):", illegal_fields, false);
    messages.list("Illegal JPEG file name(s):", illegal_names, false);
    messages.list("Missing JPEG file(s):", missing, false);
}

void check_template_column(MessageList& messages, const KvCsvTable* table, int column,
                           const std::vector<CsvColumn>& columns, const KvTemplateList* templates,
                           CsvTemplateCache& cache)
{
    bool empty = false;
    std::set<std::string> missing;
    each_record(table, [&](KvCsvRecord* record) {
        const KvCsvField* field = kv_csv_record_get_field(record, column);
        // A missing field counts as empty; names are compacted UTF-8, the same form the creation
        // code uses as the cache key.
        const std::string name = trimmed_utf8(field ? field->text : nullptr);
        if (name.empty())
            empty = true;
        else if (!csv_template_cache_get(cache, templates, name))
            missing.insert(name);
    });
    if (empty)
        messages.heading("Empty template field(s).");
    messages.list("Missing/broken template file(s) in workspace:", missing, false);
    // Rows are checked only while no problem at all has been found, whether from this column or an
    // earlier step.
    if (!messages.empty())
        return;
    // Every template in the cache that loaded is checked, including any the cache held before this
    // call.
    for (const auto& [name, templ] : cache) {
        if (templ)
            check_rows(messages, columns, templ.get(), name);
    }
}

}  // namespace

// Splits at the first ": ", so "en: Title" gives "en" and "Title", and "en: a: b" gives the label
// "a: b"; ": x", "en : x", nothing after the separator, and a tag byte of 0x80 or more all give 0.
int split_csv_header(const char* header, char** tag, char** label)
{
    *tag = nullptr;
    *label = nullptr;
    const char* separator = header ? strstr(header, ": ") : nullptr;
    // The separator is checked not to start the header before separator[-1] is read.
    if (!separator || separator == header || g_ascii_isspace(separator[-1]) || !separator[2])
        return 0;
    for (const char* p = header; p < separator; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80)
            return 0;
    }
    *tag = g_strndup(header, separator - header);
    *label = g_strdup(separator + 2);
    return 1;
}

std::vector<CsvColumn> csv_import_columns(const KvCsvTable* table)
{
    std::vector<CsvColumn> columns;
    // A table whose header record is missing or last gives no columns.
    const KvCsvRecord* header = table->head->next;
    if (!header || !header->next)
        return columns;
    KV_DLIST_FOR(field, header->head) {
        // Each column starts as illegal and keeps that kind unless one of the tests below matches.
        CsvColumn column{CsvColumnKind::illegal, compact_latin1(field->text), "", ""};
        char* tag = nullptr;
        char* label = nullptr;
        // The special headers are matched exactly, case included, after compacting.
        if (column.header.empty())
            column.kind = CsvColumnKind::empty;
        else if (column.header == CSV_IMPORT_OBJECT_ID_HEADER)
            column.kind = CsvColumnKind::object_id;
        else if (column.header == CSV_IMPORT_TEMPLATE_HEADER)
            column.kind = CsvColumnKind::template_name;
        else if (column.header == CSV_IMPORT_JPEG_HEADER)
            column.kind = CsvColumnKind::jpeg;
        else if (split_csv_header(column.header.c_str(), &tag, &label)) {
            column.kind = CsvColumnKind::text;
            column.tag = tag;
            column.label = label;
        }
        // Freed on every path; split_csv_header leaves both null when it fails.
        g_free(tag);
        g_free(label);
        columns.push_back(std::move(column));
    }
    return columns;
}

int csv_import_find_column(const std::vector<CsvColumn>& columns, CsvColumnKind kind)
{
    // Only the first column of a kind counts; later ones are left for check_headers to report as
    // duplicates.
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].kind == kind)
            return static_cast<int>(i);
    }
    return -1;
}

// An empty compacted text still returns true, and callers treat it as no ID.
bool csv_import_compact_field(KvCsvRecord* record, int index, std::string* text)
{
    const KvCsvField* field = kv_csv_record_get_field(record, index);
    if (!field)
        return false;
    kv::GStr latin1(kv_convert_utf8_to_latin1(field->text));
    if (!latin1)
        return false;
    kv::GStr compact(kv_strip_surrounding_and_spacify_compactly_in_new_for_latin1(latin1.get()));
    *text = compact ? compact.get() : "";
    return true;
}

KvTextSheetRow* csv_import_find_row(const KvTextSheetSegment* segment, const char* tag, const char* label)
{
    if (!segment)
        return nullptr;
    // Blocks and rows are searched in order, and the first match wins.
    KV_DLIST_FOR(block, segment->blocks_head) {
        KV_DLIST_FOR(row, block->rows_head) {
            const char* header = kv_langstr_get_string(row->header, tag, 0);
            if (header && strcmp(header, label) == 0)
                return row;
        }
    }
    return nullptr;
}

bool csv_import_jpeg_names(const char* field, std::vector<std::string>* names)
{
    names->clear();
    // A blank field has no names and is legal.
    if (trimmed_utf8(field).empty())
        return true;
    std::unique_ptr<KvCsvTable, decltype(&kv_csv_table_destroy)> table(kv_csv_parse_string(field),
                                                                      kv_csv_table_destroy);
    // The field is parsed as CSV of its own and must give exactly one record; "a.jpg, b.jpg" gives
    // "a.jpg" and "b.jpg" after trimming.
    if (!table || kv::dlist::count(table->head) != 1)
        return false;
    KV_DLIST_FOR(name, table->head->next->head) {
        kv::GStr trimmed(kv_strip_surrounding_and_detabify_in_new_for_utf8(name->text));
        // Names may come out empty, e.g. from "a.jpg,,b.jpg"; csv_import_is_legal_jpeg_name
        // rejects those.
        names->push_back(trimmed ? trimmed.get() : "");
    }
    return true;
}

bool csv_import_is_legal_jpeg_name(const std::string& name)
{
    // Only the whole names "." and ".." are refused, so "..x" passes.
    return !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
}

const KvTemplate* csv_template_cache_get(CsvTemplateCache& cache, const KvTemplateList* templates,
                                         const std::string& name)
{
    // A cached null is returned as it is, so a broken template is not read again.
    auto found = cache.find(name);
    if (found != cache.end())
        return found->second.get();
    KvTemplate* templ = nullptr;
    KV_DLIST_FOR(entry, templates->entries_head) {
        // The whole name must equal the last path element, and the first matching entry is read.
        if (name == kv_fs_utils_find_entry_name_in_path(entry->path)) {
            templ = kv_template_io_read_from_file(entry->path);
            break;
        }
    }
    // Misses are cached too, as null.
    cache.emplace(name, kv::TemplatePtr(templ));
    return templ;
}

CsvImportCheck csv_import_check(const KvCsvTable* table, const char* csv_folder, const KvWorkspace* workspace,
                                const KvTemplateList* templates, const char* chosen_template_path,
                                CsvTemplateCache& cache)
{
    CsvImportCheck check;
    MessageList messages(check.messages);
    const int flags = table->validation_flags;
    // Any validation flag ends the check with only these lines; record_count and both booleans
    // keep their defaults.
    if (flags) {
        messages.heading("Invalid CSV data:");
        if (flags & KV_CSV_FLAG_NOT_LATIN1)
            messages.item("Illegal character(s) (incompatible with Latin-1/ISO-8859-1).");
        if (flags & KV_CSV_FLAG_NO_RECORDS)
            messages.item("Empty CSV file.");
        if (flags & KV_CSV_FLAG_EXTRA_FIELD)
            messages.item("Too many fields in record(s) / Too few headers.");
        return check;
    }
    // The header record is not counted.
    check.record_count = kv::dlist::count(table->head) - 1;
    if (check.record_count <= 0)
        messages.heading("No records.");
    const std::vector<CsvColumn> columns = csv_import_columns(table);
    check_headers(messages, columns);
    const int id_column = csv_import_find_column(columns, CsvColumnKind::object_id);
    check_object_ids(messages, table, id_column);
    const int jpeg_column = csv_import_find_column(columns, CsvColumnKind::jpeg);
    if (jpeg_column >= 0)
        check_jpeg_files(messages, table, jpeg_column, csv_folder);
    const int template_column = csv_import_find_column(columns, CsvColumnKind::template_name);
    if (template_column >= 0)
        check_template_column(messages, table, template_column, columns, templates, cache);
    // The template box appears only when there is no Template column and no problem so far; the
    // chosen template is read afresh on each check and not cached.
    if (template_column < 0 && messages.empty()) {
        check.show_template_box = true;
        if (chosen_template_path) {
            kv::TemplatePtr templ(kv_template_io_read_from_file(chosen_template_path));
            if (!templ)
                messages.heading("Error loading template file.");
            else
                check_rows(messages, columns, templ.get(), "selected template");
        }
    }
    // Reached only with no problems, so the Object ID column exists here, since its absence would
    // have added a heading.
    if (messages.empty()) {
        std::set<std::string> existing;
        each_record(table, [&](KvCsvRecord* record) {
            std::string id;
            if (csv_import_compact_field(record, id_column, &id) &&
                kv_workspace_get_object_file_status(workspace, id.c_str()))
                existing.insert(id);
        });
        messages.list("Object file(s) already exist in workspace:", existing, true);
    }
    // Creating needs a clean check and a source of templates: either a chosen template or the
    // already checked Template column.
    check.can_create = messages.empty() && (chosen_template_path || template_column >= 0);
    return check;
}

std::string csv_import_create_button_label(int record_count)
{
    // Only exactly 1 drops the "s", so 0 gives "Create 0 object files".
    kv::GStr label(g_strdup_printf("Create %d object file%s", record_count, record_count == 1 ? "" : "s"));
    return label.get();
}
