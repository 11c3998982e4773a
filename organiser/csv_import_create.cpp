/*
 * Makes the object files of a checked CSV table, one per record with an object ID, and writes each
 * into the workspace without replacing any file there. csv_import_create_object_files reads the
 * columns again and loads the chosen template once when there is no Template column. For each
 * record it creates an object file, applies its template, fills the basic-data texts through
 * set_text, attaches JPEGs through add_jpeg and writes the file through write_new_object_file. A
 * failure is shown through the error chain and ends only that record, or, for a JPEG, only that
 * image. The busy window opened at the start is closed on each later return.
 */
#include "organiser/csv_import.h"

#include "foundation/atomic_temp.h"
#include "foundation/char.h"
#include "foundation/convert.h"
#include "foundation/csv.h"
#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/image.h"
#include "foundation/jpeg.h"
#include "foundation/platform.h"
#include "foundation/stream.h"
#include "gui/message.h"
#include "model/object_file.h"
#include "model/object_file_io.h"
#include "model/template_io.h"
#include "model/text_sheet.h"
#include "model/workspace.h"

#include <errno.h>

#include <memory>

namespace {

using ObjectFilePtr = std::unique_ptr<KvObjectFile, decltype(&kv_object_file_destroy)>;

// Puts the message in front of the error chain and shows the chain.
void show_chain(KvWindowStack* stack, const char* format, const char* id, const char* detail)
{
    // The format takes two strings: the ID and a detail such as a path.
    kv_error_append_utf8_printf(format, id, detail);
    kv_message_show_error(stack, kv_error_get());
}

// Reads the JPEG file and adds it, unchanged, as an image of the object
// file; a failure is told and the file left out.
void add_jpeg(KvWindowStack* stack, KvObjectFile* object_file, const char* id, const char* path)
{
    guint8* data = nullptr;
    gsize length = 0;
    if (!kv_stream_copy_from_file_path_to_memory(path, &data, &length)) {
        show_chain(stack, "Error loading JPEG file for %s:\n\n%s", id, path);
        return;
    }
    // bytes owns the file data from here, so every return below frees it.
    kv::GPtr<guint8> bytes(data);
    gint32 width = 0;
    gint32 height = 0;
    // Checked before the size is narrowed to guint32 for kv_image_new.
    if (length > G_MAXUINT32) {
        kv_error_set("The file is too large.");
        show_chain(stack, "Invalid JPEG file for %s:\n\n%s", id, path);
        return;
    }
    // Decoding only validates the file and yields its width and height; the pixels are dropped at
    // once, and the original bytes are what gets stored.
    kv::GPtr<guint32> pixels(kv_jpeg_decompress_from_memory(data, length, &width, &height));
    if (!pixels) {
        show_chain(stack, "Invalid JPEG file for %s:\n\n%s", id, path);
        return;
    }
    pixels.reset();
    kv::FilePtr file(kv_platform_create_temp_file());
    if (!file) {
        show_chain(stack, "I/O error creating temp file for image for %s:\n\n%s", id, path);
        return;
    }
    // errno is cleared so that a short write or failed flush that sets no errno reports 0, not a
    // stale value.
    errno = 0;
    if (fwrite(data, 1, length, file.get()) != length || fflush(file.get()) != 0) {
        kv_error_set_file_io_writing_errno(errno);
        show_chain(stack, "I/O error writing to temp file for image for %s:\n\n%s", id, path);
        return;
    }
    // The file is rewound and handed to the image, which takes it out of file's care through
    // release.
    rewind(file.get());
    kv_object_file_add_image(object_file, kv_image_new(file.release(), static_cast<guint32>(length), width, height));
}

// The column's text for its language in the first text field of the row of
// the same label.
void set_text(KvObjectFile* object_file, const CsvColumn& column, KvCsvRecord* record, int index)
{
    // A field that is missing, not in Latin-1 or blank after trimming leaves the object file
    // unchanged; the text is only trimmed and detabified, not compacted like IDs.
    const KvCsvField* field = kv_csv_record_get_field(record, index);
    kv::GStr latin1(field ? kv_convert_utf8_to_latin1(field->text) : nullptr);
    kv::GStr text(latin1 ? kv_strip_surrounding_and_detabify_in_new_for_latin1(latin1.get()) : nullptr);
    if (!text || !*text)
        return;
    KvTextSheetRow* row =
        csv_import_find_row(object_file->basic_data_segment, column.tag.c_str(), column.label.c_str());
    // A row the template lacks is skipped here; csv_import_check reports it beforehand.
    if (!row)
        return;
    KV_DLIST_FOR(text_field, row->fields_head) {
        // Only the first text field of the row gets the translation, for the column's language.
        if (text_field->type == KV_TEXT_SHEET_FIELD_TEXT) {
            kv_langstr_set_translation(&text_field->value, column.tag.c_str(), text.get());
            return;
        }
    }
}

// Writes the object file to the workspace path of its ID. The file is
// written beside its place first and then moved there by a rename that
// never replaces, so that a file that appeared meanwhile stays too.
bool write_new_object_file(KvWindowStack* stack, const KvWorkspace* workspace, const KvObjectFile* object_file,
                           const char* id)
{
    // The path comes from the object file's Latin-1 ID; the UTF-8 id is used only in messages.
    kv::GStr path(kv_workspace_create_object_file_path(workspace, object_file->id));
    KvFileInfo info;
    // A target that cannot be inspected is treated as an error, not as a free place.
    if (!kv_fs_utils_get_info(path.get(), &info)) {
        show_chain(stack, "Error accessing target location for %s:\n\n%s", id, path.get());
        return false;
    }
    if (info.exists) {
        kv_message_show_error_utf8_printf(stack, "A file for %s already exists.", id);
        return false;
    }
    // The temporary file is made in the documents folder.
    const std::string temp_path = kv::atomic_temp::new_path(workspace->documents_folder_path);
    if (!kv_object_file_io_write(object_file, temp_path.c_str())) {
        show_chain(stack, "Error creating object file for %s:\n\n%s", id, path.get());
        return false;
    }
    if (kv_fs_utils_rename(temp_path.c_str(), path.get()))
        return true;
    // errno is read before the clean-up, which could change it.
    const bool exists = kv_fs_utils_get_last_errno() == EEXIST;
    {
        // The keeper stops the deletion from altering the error chain, so show_chain below reports
        // the rename's error.
        kv::ErrorChainKeeper keeper;
        kv_fs_utils_delete_file_if_exists(temp_path.c_str());
    }
    if (exists)
        kv_message_show_error_utf8_printf(stack, "A file for %s already exists.", id);
    else
        show_chain(stack, "Error creating object file for %s:\n\n%s", id, path.get());
    return false;
}

}  // namespace

int csv_import_create_object_files(KvWindowStack* stack, const KvWorkspace* workspace, const KvCsvTable* table,
                                   const char* csv_folder, const KvTemplateList* templates,
                                   const char* chosen_template_path, CsvTemplateCache& cache)
{
    const std::vector<CsvColumn> columns = csv_import_columns(table);
    const int id_column = csv_import_find_column(columns, CsvColumnKind::object_id);
    const int template_column = csv_import_find_column(columns, CsvColumnKind::template_name);
    // Without an ID column nothing is made and no busy window is opened.
    if (id_column < 0)
        return 0;
    kv_window_stack_busy_begin(stack, 1);
    kv_window_stack_set_busy_window_message(stack, "Creating object files");
    kv::TemplatePtr chosen;
    if (template_column < 0) {
        // With no Template column, one chosen template serves every record; a missing or
        // unreadable one stops the run before any file is made.
        chosen.reset(chosen_template_path ? kv_template_io_read_from_file(chosen_template_path) : nullptr);
        if (!chosen) {
            kv_error_append_utf8_printf("Error when loading template file:\n%s",
                                        chosen_template_path ? chosen_template_path : "");
            kv_message_show_error(stack, kv_error_get());
            kv_window_stack_busy_end(stack);
            return 0;
        }
    }
    int created = 0;
    const KvCsvRecord* header = table->head->next;
    for (KvCsvRecord* record = header && header->next ? header->next : nullptr; record && record->next;
         record = record->next) {
        std::string latin1_id;
        // Records without an ID are skipped without a message.
        if (!csv_import_compact_field(record, id_column, &latin1_id) || latin1_id.empty())
            continue;
        kv::GStr id(kv_convert_latin1_to_utf8(latin1_id.c_str()));
        kv_window_stack_set_busy_window_message_utf8_printf(stack, "Creating object file for %s", id.get());
        const KvTemplate* templ = chosen.get();
        if (template_column >= 0) {
            const KvCsvField* field = kv_csv_record_get_field(record, template_column);
            // The name is compacted in UTF-8 just as csv_import_check does it, so it finds the
            // same cache entry.
            kv::GStr name(kv_strip_surrounding_and_spacify_compactly_in_new_for_utf8(field ? field->text : ""));
            templ = csv_template_cache_get(cache, templates, name.get());
        }
        ObjectFilePtr object_file(kv_util_create_object_file(latin1_id.c_str(), workspace->settings),
                                  kv_object_file_destroy);
        // A missing template sets its own error first, so the shown chain names both the template
        // and the record.
        if (!templ)
            kv_error_set("Error loading template file.");
        if (!templ || !kv_util_apply_template_to_object_file(object_file.get(), templ, workspace)) {
            kv_error_append_utf8_printf("Error when applying template file to %s.", id.get());
            kv_message_show_error(stack, kv_error_get());
            continue;
        }
        // Text columns fill texts and JPEG columns add images; all other columns are skipped.
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].kind == CsvColumnKind::text) {
                set_text(object_file.get(), columns[i], record, static_cast<int>(i));
                continue;
            }
            const KvCsvField* field =
                columns[i].kind == CsvColumnKind::jpeg ? kv_csv_record_get_field(record, static_cast<int>(i)) : nullptr;
            std::vector<std::string> names;
            if (!field || !csv_import_jpeg_names(field->text, &names))
                continue;
            for (const std::string& name : names) {
                // The check already reported illegal names, so they are skipped here.
                if (!csv_import_is_legal_jpeg_name(name))
                    continue;
                kv::GStr path(kv_fs_utils_create_path_in_folder(csv_folder, name.c_str()));
                add_jpeg(stack, object_file.get(), id.get(), path.get());
            }
        }
        // Only files that were actually written are counted.
        if (write_new_object_file(stack, workspace, object_file.get(), id.get()))
            ++created;
    }
    kv_window_stack_busy_end(stack);
    return created;
}
