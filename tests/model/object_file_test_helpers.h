/*
 * Renders an object file and everything it stores as one text string, so a file can be compared
 * with itself after being written and read back. References between records (a mark appearance's
 * mark, a view appearance's view, a view's image) are printed as positions in the list that owns
 * the target, never as addresses, because addresses differ between two separately read files. The
 * dump functions nest: dump_object_file calls dump_report_type for each type, which calls
 * dump_report, then dump_view_appearance, then dump_mark_appearance. Each passes down the record
 * whose list the next reference is looked up in. The Owner aliases pair each model type with its
 * destroy function, and image_bytes reads an image's temporary file back from its start.
 */
#pragma once

// Text dumps of whole object files (references shown as positions, so that
// two files read separately compare equal) and owning pointers.

#include "model_test_helpers.h"

#include "foundation/image.h"
#include "foundation/uuid.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"

#include <glib.h>

#include <sstream>
#include <string>

namespace kvtest {

using ObjectFilePtr = Owner<KvObjectFile, kv_object_file_destroy>;
using SummaryPtr = Owner<KvObjectFileSummary, kv_object_file_summary_destroy>;
using ReportPtr = Owner<KvReport, kv_report_destroy>;
using ReportTypePtr = Owner<KvReportType, kv_report_type_destroy>;

// The position of `item` in the list that starts at `head`, -1 when absent.
template <class T>
int position_in(const T* head, const T* item)
{
    // Counts from 0 while walking, so the third record in the list gives 2; an item never met
    // before the end gives -1, which shows up in the dump instead of failing.
    int i = 0;
    KV_DLIST_FOR(p, head) {
        if (p == item)
            return i;
        ++i;
    }
    return -1;
}

inline std::string dump_mark_appearance(const KvMarkAppearance* a, const KvView* view)
{
    std::ostringstream out;
    // Without a view the mark prints as mark#-1, the same as a mark missing from the view's marks
    // list.
    out << "appearance of mark#" << (view ? position_in(view->marks_head, a->mark) : -1) << " " << a->color << " "
        << a->id_placed << " " << a->x << "," << a->y << " " << dump(a->description);
    // The four tag lists follow the fixed fields in this fixed order, so a record moved from one
    // list to another changes the dump.
    return out.str() + dump_list(a->remarktags_head) + dump_list(a->figures_head) + dump_list(a->symboltags_head)
        + dump_list(a->texttags_head);
}

inline std::string dump_view_appearance(const KvViewAppearance* a, const KvReportType* type)
{
    std::ostringstream out;
    // The three flags are streamed with no separator between them, so values 1, 0, 1 print as 101.
    out << "view appearance of view#" << position_in(type->views_head, a->view) << " " << dump(a->name) << " "
        << dump(a->comment) << " " << a->omit_name << a->omit_legend << a->extra_copy_without_closeups << " {";
    KV_DLIST_FOR(m, a->mark_appearances_head)
        out << dump_mark_appearance(m, a->view) << "; ";
    out << "}";
    return out.str() + dump_list(a->closeups_head);
}

inline std::string dump_report(const KvReport* r, const KvReportType* type)
{
    std::ostringstream out;
    char* uuid = kv_uuid_to_string(&r->uuid);
    out << "report " << uuid << " " << r->date.year << "-" << r->date.month << "-" << r->date.day << " "
        << dump(r->description) << " " << dump_text(r->signature) << " " << dump(r->text_sheet) << " {";
    // The UUID text is released with g_free right after it is streamed, before the view
    // appearances are written.
    g_free(uuid);
    KV_DLIST_FOR(a, r->view_appearances_head)
        out << dump_view_appearance(a, type) << "; ";
    out << "} " << dump(r->remarks);
    return out.str();
}

inline std::string dump_report_type(const KvReportType* t, const KvObjectFile* f)
{
    std::ostringstream out;
    out << "type " << dump(t->name) << " " << t->embryonic << t->ongoing << " views {";
    KV_DLIST_FOR(v, t->views_head) {
        // The view's image is identified by its position in the file's image list, so two files
        // with equal image order dump equally.
        out << "view of image#" << position_in(f->images_head, v->image) << " " << v->sides_size << " "
            << v->frame_size << " " << v->mount_size << dump_list(v->marks_head) << "; ";
    }
    out << "} reports {";
    KV_DLIST_FOR(r, t->reports_head)
        out << dump_report(r, t) << "; ";
    out << "}";
    return out.str();
}

inline std::string dump_image(const KvImage* image)
{
    std::ostringstream out;
    out << "image " << image->size << " bytes " << image->width << "x" << image->height;
    return out.str();
}

// Everything that is stored.
inline std::string dump_object_file(const KvObjectFile* f)
{
    std::ostringstream out;
    out << "object " << dump_text(f->id) << " inventory {";
    // Every inventory id, the last one included, is followed by a semicolon.
    for (guint i = 0; i < f->inventory_ids->len; ++i)
        out << static_cast<const char*>(g_ptr_array_index(f->inventory_ids, i)) << ";";
    out << "} images {";
    KV_DLIST_FOR(image, f->images_head)
        out << dump_image(image) << "; ";
    out << "} codesets " << dump_list(f->codesets_head) << " types {";
    KV_DLIST_FOR(t, f->report_types_head)
        out << dump_report_type(t, f) << "; ";
    out << "} basic " << dump(f->basic_data_segment) << " remarks " << dump(f->remarks) << " last "
        << f->last_item_id << " by height " << f->font_size_by_height << " style " << f->mark_id_style;
    return out.str();
}

// The bytes of an image's temporary file.
inline std::string image_bytes(const KvImage* image)
{
    // Reading starts at offset 0 whatever position earlier writes left; a failed seek or a short
    // read gives "<unreadable>", so a comparison fails instead of the test crashing, and a size of
    // 0 gives an empty string.
    std::string bytes(image->size, '\0');
    if (fseeko(image->file, 0, SEEK_SET) != 0 || fread(bytes.data(), 1, bytes.size(), image->file) != bytes.size())
        return "<unreadable>";
    return bytes;
}

}  // namespace kvtest
