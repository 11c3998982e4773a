/*
 * Holds the display-free rules behind bulk printing: gathering report type names across files by
 * merging the mergeable ones, finding PDF file names that clash ASCII case-insensitively, wording
 * the clash warning, and picking the report to print for a file. The name list owns clones of what
 * it is given. The clash list only borrows the caller's texts, so it must not outlive them, and
 * freeing it must not free its elements.
 */
#include "organiser/bulk_printing_rules.h"

#include "foundation/langstr.h"
#include "model/object_file.h"
#include "model/report_type.h"

void bulk_printing_utils_merge_report_type_name(GPtrArray* names, const KvLangstr* name)
{
    for (guint i = 0; i < names->len; i++) {
        // The address of the slot is passed so that kv_langstr_merge can update the stored name in
        // place; the array keeps owning whatever it ends up holding.
        auto** existing = reinterpret_cast<KvLangstr**>(&names->pdata[i]);
        if (kv_langstr_is_mergeable(*existing, name)) {
            kv_langstr_merge(existing, name);
            return;
        }
    }
    // With no mergeable name, the array gets its own clone, and the caller keeps its name.
    g_ptr_array_add(names, kv_langstr_clone(name));
}

GPtrArray* bulk_printing_find_pdf_name_clashes(const GPtrArray* pdf_file_names)
{
    GPtrArray* clashes = g_ptr_array_new();
    for (guint i = 0; i < pdf_file_names->len; i++) {
        auto* name = static_cast<const char*>(pdf_file_names->pdata[i]);
        // A NULL name never clashes, neither as the name checked nor as an earlier one.
        if (!name)
            continue;
        bool earlier = false;
        // For example, with ["a.pdf", "B.pdf", "A.PDF", "b.pdf", "a.pdf"], index 2 matches index 0
        // and adds "A.PDF", and index 3 adds "b.pdf". Index 4 is already listed case-insensitively
        // and is skipped, so the result is ["A.PDF", "b.pdf"].
        for (guint j = 0; j < i && !earlier; j++) {
            auto* other = static_cast<const char*>(pdf_file_names->pdata[j]);
            earlier = other && g_ascii_strcasecmp(name, other) == 0;
        }
        if (!earlier)
            continue;
        bool listed = false;
        for (guint k = 0; k < clashes->len && !listed; k++)
            listed = g_ascii_strcasecmp(name, static_cast<const char*>(clashes->pdata[k])) == 0;
        if (!listed)
            g_ptr_array_add(clashes, const_cast<char*>(name));
    }
    return clashes;
}

char* bulk_printing_build_clash_warning(const GPtrArray* clashes)
{
    GString* text = g_string_new(
        "Bulk printing to PDF files is not possible with this selection of object files.\n\n"
        "The following PDF file name(s) would be used for several files,\n"
        "which would cause some PDF files to overwrite others:\n");
    // Walks from the end, so the name found last is listed first; with ["A.PDF", "b.pdf"] the text
    // shows b.pdf, then A.PDF.
    for (guint i = clashes->len; i > 0; i--) {
        g_string_append_c(text, '\n');
        g_string_append(text, static_cast<const char*>(clashes->pdata[i - 1]));
    }
    g_string_append(text, "\n\nThis does not affect printing with a printer. That will still work.");
    // Hands over the built buffer, which the caller releases with g_free.
    return g_string_free(text, FALSE);
}

int bulk_printing_choose_report(KvObjectFile* object_file, const KvLangstr* chosen, KvReportType** report_type,
                                KvReport** report)
{
    // Head and tail are sentinel nodes, and the real report types lie strictly between them.
    for (KvReportType* t = object_file->report_types_head->next; t != object_file->report_types_tail; t = t->next) {
        if (!kv_langstr_is_subset(t->name, chosen))
            continue;
        *report_type = t;
        *report = kv_report_type_get_latest_report(t);
        // The first matching type decides even when it has no report; later matching types are not
        // tried.
        return *report != nullptr;
    }
    return 0;
}
