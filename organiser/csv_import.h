#pragma once

// CSV import: object files made in bulk from a CSV file, one per record
// after the header record, each from a workspace template, with basic-data
// texts from the record's language columns and the JPEG images it names.
// This part checks a table and lists its problems without a display.
//
// Headers: "Object ID" (required), "Template", "JPEG", or a language tag,
// ": " and the label of a row of the template's basic data.

#include "gui/window_stack.h"
#include "model/template.h"

#include <map>
#include <string>
#include <vector>

struct KvCsvRecord;
struct KvCsvTable;
struct KvTextSheetRow;
struct KvTextSheetSegment;
struct KvWorkspace;
struct OrganiserMainWindow;

inline constexpr char CSV_IMPORT_OBJECT_ID_HEADER[] = "Object ID";
inline constexpr char CSV_IMPORT_TEMPLATE_HEADER[] = "Template";
inline constexpr char CSV_IMPORT_JPEG_HEADER[] = "JPEG";

// Splits a header (Latin-1, trimmed) at its first ": " into the language
// tag and the row label (new texts). 1 when the header has that form with
// a non-empty ASCII tag not ending in white space; else 0 and both NULL.
int split_csv_header(const char* header, char** tag, char** label);

// What a column of the header record holds.
enum class CsvColumnKind { object_id, template_name, jpeg, text, empty, illegal };

struct CsvColumn {
    CsvColumnKind kind;
    std::string header;  // Latin-1, trimmed; "" when it cannot be had in Latin-1
    std::string tag;     // text columns: the language tag
    std::string label;   // text columns: the row label
};

// The columns of the table's first record, in order.
std::vector<CsvColumn> csv_import_columns(const KvCsvTable* table);
// The first column of that kind, or -1.
int csv_import_find_column(const std::vector<CsvColumn>& columns, CsvColumnKind kind);
// The record's field `index` in Latin-1, trimmed with inner white space
// runs as single blanks; false when the record has no such field or it
// cannot be had in Latin-1.
bool csv_import_compact_field(KvCsvRecord* record, int index, std::string* text);
// The row of the segment, in any block, whose header in `tag` (without
// fallback) is `label` byte for byte, or NULL.
KvTextSheetRow* csv_import_find_row(const KvTextSheetSegment* segment, const char* tag, const char* label);
// The file names of a "JPEG" field (UTF-8), itself one CSV record, each
// trimmed; an empty field has none. false when the field is not one record.
bool csv_import_jpeg_names(const char* field, std::vector<std::string>* names);
// 1 when a JPEG name can name a file beside the CSV file: not empty, no
// "/" or "\", not "." or "..".
bool csv_import_is_legal_jpeg_name(const std::string& name);

// The templates named in a "Template" column, each read once: file name as
// written in the CSV to the template, or to NULL when the workspace has no
// such template or it cannot be read.
using CsvTemplateCache = std::map<std::string, kv::TemplatePtr>;

// The template of that file name from the list (compared with the last
// element of each entry's path), read on first use; NULL when missing or
// broken.
const KvTemplate* csv_template_cache_get(CsvTemplateCache& cache, const KvTemplateList* templates,
                                         const std::string& name);

// One line of the problem list, UTF-8: a heading (or a message of its own)
// or an item of the list under the heading before it.
struct CsvImportMessage {
    std::string text;
    bool heading;
};

// What the import window shows for a table.
struct CsvImportCheck {
    std::vector<CsvImportMessage> messages;
    bool show_template_box = false;  // no "Template" column, no earlier problem
    bool can_create = false;         // no problem and a template for every record
    int record_count = 0;
};

// Checks a validated table (kv_csv_validate) whose JPEG files lie in
// `csv_folder`, against the workspace's templates and object files;
// `chosen_template_path` is the template chosen in the window, or NULL.
CsvImportCheck csv_import_check(const KvCsvTable* table, const char* csv_folder, const KvWorkspace* workspace,
                                const KvTemplateList* templates, const char* chosen_template_path,
                                CsvTemplateCache& cache);

// "Create %d object file%s": the plural unless the count is exactly 1.
std::string csv_import_create_button_label(int record_count);

// Creates the object files of the records in file order, under the busy
// window of the stack, each failure told at once with the object ID; an
// object file already in the workspace is never overwritten. Returns the
// number of files made.
int csv_import_create_object_files(KvWindowStack* stack, const KvWorkspace* workspace, const KvCsvTable* table,
                                   const char* csv_folder, const KvTemplateList* templates,
                                   const char* chosen_template_path, CsvTemplateCache& cache);

// The "Import CSV file" button: asks for the file and runs the window; a
// created file refreshes the current page.
void import_csv_callback(OrganiserMainWindow* window);
