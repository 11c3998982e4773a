/*
 * Loads the simple layout an editing window works on. No file at the path gives a fresh summary;
 * an existing file is read, checked to be a simple layout, and its stored logo is read out of its
 * zip archive. A layout without a logo gets the logo defaults, so the window always has a
 * placement and height to show.
 */
#include "layouts_manager/layout_editing.h"

#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/stream.h"
#include "foundation/zip.h"
#include "model/layout.h"

namespace {

using SummaryPtr = std::unique_ptr<KvLayoutSummary, decltype(&kv_layout_summary_destroy)>;

void set_logo_defaults(KvLayoutSummary* summary)
{
    summary->logo_placement = KV_LAYOUT_LOGO_PLACEMENT_FLOAT_RIGHT;
    // Frees any height already set before the default replaces it.
    g_free(summary->logo_height);
    summary->logo_height = g_strdup(layout_editing_default_logo_height);
}

bool read_logo(const char* path, const KvLayoutSummary* summary, guint8** logo, gsize* logo_length)
{
    // The logo is a member of the layout file opened as a zip archive, named by the summary's logo
    // file name.
    kv::ZipPtr archive(kv_layout_open_zip_archive_for_reading(path, nullptr));
    if (!archive ||
        !kv_stream_copy_from_zip_file_path_to_memory(archive.get(), summary->logo_image_file_name, logo,
                                                     logo_length)) {
        kv_error_append("Could not read logo image file.");
        return false;
    }
    return true;
}

KvLayoutSummary* read_existing(const char* path, guint8** logo, gsize* logo_length)
{
    // The unique_ptr frees the summary on every early return; only `release` hands it out.
    SummaryPtr summary(kv_layout_summary_read_from_file(path), kv_layout_summary_destroy);
    if (!summary)
        return nullptr;
    if (summary->type != KV_LAYOUT_TYPE_SIMPLE) {
        kv_error_set("Wrong layout type.");
        return nullptr;
    }
    if (!summary->logo_image_file_name)
        set_logo_defaults(summary.get());
    else if (!read_logo(path, summary.get(), logo, logo_length))
        return nullptr;
    return summary.release();
}

}  // namespace

KvLayoutSummary* layout_editing_new_summary(const char* path)
{
    KvLayoutSummary* summary = kv_layout_summary_new(path, KV_LAYOUT_TYPE_SIMPLE);
    set_logo_defaults(summary);
    return summary;
}

KvLayoutSummary* layout_editing_load(const char* path, guint8** logo, gsize* logo_length)
{
    *logo = nullptr;
    *logo_length = 0;
    KvFileInfo info;
    // On a failed query, the access message is appended after the query's own reasons.
    if (!kv_fs_utils_get_info(path, &info)) {
        kv_error_append_utf8_printf("Something went wrong when accessing the layout file:\n\n%s", path);
        return nullptr;
    }
    if (!info.exists)
        return layout_editing_new_summary(path);
    KvLayoutSummary* summary = read_existing(path, logo, logo_length);
    if (!summary)
        kv_error_append_utf8_printf("Error when loading the layout file:\n\n%s", path);
    return summary;
}
