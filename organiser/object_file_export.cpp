/*
 * Exports one object file as a Latin-1 XML document into a folder, under a file name built from
 * the object ID. kv_object_file_export_write reads the file and refuses formats that are too old
 * and paths that cannot be written in Latin-1. It then writes the document through an ExportWriter
 * inside an atomic save. The writer walks the report types, their views and marks, and their
 * reports with remarks, view appearances, mark appearances and remark tags, indenting by nesting
 * depth. Every write returns false at the first failure and each caller passes that straight up,
 * so one failure ends the whole export.
 */
#include "organiser/object_file_export.h"

#include "foundation/checked_write.h"
#include "foundation/convert.h"
#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/xml.h"
#include "model/atomic_save.h"
#include "model/mark.h"
#include "model/object_file.h"
#include "model/object_file_io.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/tag.h"
#include "model/view.h"

#include <memory>
#include <string>

namespace {

// Files written in this version or earlier are refused: the export needs
// what later versions store.
constexpr guint32 last_refused_format_version = 21;

using ObjectFilePtr = std::unique_ptr<KvObjectFile, decltype(&kv_object_file_destroy)>;

// ` name="value"` with the Latin-1 value escaped.
std::string attribute(const char* name, const char* value)
{
    // A null value is written as an empty attribute.
    kv::GStr escaped(kv_xml_latin1_to_xml(value ? value : ""));
    return std::string(" ") + name + "=\"" + escaped.get() + "\"";
}

std::string attribute(const char* name, gint32 value)
{
    return std::string(" ") + name + "=\"" + std::to_string(value) + "\"";
}

// Keeps raw pointers to the output file and the object file and frees neither.
class ExportWriter {
public:
    ExportWriter(FILE* file, const KvObjectFile* object_file) : file_(file), object_file_(object_file) {}
    bool write(const char* latin1_path);

private:
    // The start tag on its own line, an empty line before it when `blank`;
    // without children the tag is closed at once.
    bool start(int tabs, bool blank, const char* name, const std::string& attributes, bool has_children);
    bool end(int tabs, const char* name);
    bool text_element(int tabs, const char* name, const char* text);
    bool write_report_type(const KvReportType* report_type);
    bool write_view(const KvView* view);
    bool write_report(const KvReportType* report_type, const KvReport* report);
    bool write_remarks(const KvReportType* report_type, const KvReport* report);
    bool write_view_appearance(const KvReport* report, const KvViewAppearance* appearance);
    bool write_mark_appearance(const KvReport* report, const KvMarkAppearance* appearance);

    FILE* file_;
    const KvObjectFile* object_file_;
};

bool ExportWriter::start(int tabs, bool blank, const char* name, const std::string& attributes, bool has_children)
{
    // Short-circuit chain: the empty line is written only when blank is set, and a childless tag
    // ends with a slash. For example, start(1, true, "view", "", false) writes an empty line, one
    // level of indentation and <view/>.
    return (!blank || kv_util_fprintf(file_, "\n")) && kv_xml_write_tabs(file_, tabs) &&
           kv_util_fprintf(file_, "<%s%s%s>\n", name, attributes.c_str(), has_children ? "" : "/");
}

bool ExportWriter::end(int tabs, const char* name)
{
    return kv_xml_write_tabs(file_, tabs) && kv_util_fprintf(file_, "</%s>\n", name);
}

bool ExportWriter::text_element(int tabs, const char* name, const char* text)
{
    return kv_xml_write_tabs(file_, tabs) && kv_util_fprintf(file_, "<%s>", name) && kv_xml_write_string(file_, text) &&
           kv_util_fprintf(file_, "</%s>\n", name);
}

bool ExportWriter::write(const char* latin1_path)
{
    if (!kv_util_fprintf(file_, "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n\n<object-file-export>\n\n") ||
        !text_element(1, "id", object_file_->id))
        return false;
    for (guint i = 0; i < object_file_->inventory_ids->len; ++i) {
        // An empty line comes before the first inventory ID only, setting the group apart from the
        // id element.
        if ((i == 0 && !kv_util_fprintf(file_, "\n")) ||
            !text_element(1, "inventory-id",
                          static_cast<const char*>(g_ptr_array_index(object_file_->inventory_ids, i))))
            return false;
    }
    // The object-file element closes itself around its path attribute, so the report types that
    // follow are its siblings, not its children.
    if (!start(1, true, "object-file", attribute("path", latin1_path), false))
        return false;
    KV_DLIST_FOR(report_type, object_file_->report_types_head) {
        if (!write_report_type(report_type))
            return false;
    }
    return kv_util_fprintf(file_, "\n</object-file-export>\n");
}

bool ExportWriter::write_report_type(const KvReportType* report_type)
{
    // An embryonic report type exports no reports, even when its list holds some.
    const bool has_reports = !report_type->embryonic && !kv::dlist::is_empty(report_type->reports_head);
    const bool has_children = report_type->name || !kv::dlist::is_empty(report_type->views_head) || has_reports;
    if (!start(1, true, "report-type", "", has_children))
        return false;
    // A self-closed element has no end tag, so the method stops here.
    if (!has_children)
        return true;
    if (!kv_xml_write_langstr(file_, report_type->name, "name", 2))
        return false;
    KV_DLIST_FOR(view, report_type->views_head) {
        if (!write_view(view))
            return false;
    }
    if (has_reports) {
        KV_DLIST_FOR(report, report_type->reports_head) {
            if (!write_report(report_type, report))
                return false;
        }
    }
    return end(1, "report-type");
}

bool ExportWriter::write_view(const KvView* view)
{
    const bool has_marks = !kv::dlist::is_empty(view->marks_head);
    if (!start(2, true, "view", "", has_marks))
        return false;
    if (!has_marks)
        return true;
    KV_DLIST_FOR(mark, view->marks_head) {
        kv::GStr id_text(kv_object_file_get_item_id_string(object_file_, mark->item_id));
        const bool has_comment = mark->removal_comment != nullptr;
        // A mark without a removal comment closes itself; with one, the comment goes inside and
        // the end tag follows it.
        if (!start(3, false, "mark", attribute("id", mark->item_id) + attribute("id-text", id_text.get()), has_comment))
            return false;
        if (has_comment &&
            (!kv_xml_write_langstr(file_, mark->removal_comment, "removal-comment", 4) || !end(3, "mark")))
            return false;
    }
    return end(2, "view");
}

bool ExportWriter::write_report(const KvReportType* report_type, const KvReport* report)
{
    // Sized for the 36-character text form of a UUID plus its terminating NUL.
    char uuid[37];
    kv_uuid_to_char_buf(&report->uuid, uuid, 1);
    // Only the latest report of an ongoing report type is written with locked="false"; every other
    // report gets "true".
    const bool open = report_type->ongoing && report == kv_report_type_get_latest_report(report_type);
    if (!start(2, true, "report", attribute("uuid", uuid) + attribute("locked", open ? "false" : "true"), true))
        return false;
    char date[64];
    // Zero-padded to four, two and two digits, with the year first.
    g_snprintf(date, sizeof date, "%04d-%02d-%02d", report->date.year, report->date.month, report->date.day);
    // Date, description, an optional signature (left out when null or empty) and the remarks come
    // before the view appearances, in that order.
    if (!text_element(3, "date", date) || !kv_xml_write_langstr(file_, report->description, "description", 3) ||
        (report->signature && *report->signature && !text_element(3, "signature", report->signature)) ||
        !write_remarks(report_type, report))
        return false;
    KV_DLIST_FOR(appearance, report->view_appearances_head) {
        if (!write_view_appearance(report, appearance))
            return false;
    }
    return end(2, "report");
}

bool ExportWriter::write_remarks(const KvReportType* report_type, const KvReport* report)
{
    // The remark list is held by RemarkListPtr for the length of this method.
    kv::RemarkListPtr remarks(kv_object_file_get_remark_list_for_report(object_file_, report_type, report, 0));
    KV_DLIST_FOR(remark, remarks->head) {
        if (!start(3, false, "remark", "", true) || !text_element(4, "code", remark->code) ||
            !kv_xml_write_langstr(file_, remark->description, "description", 4) || !end(3, "remark"))
            return false;
    }
    return true;
}

bool ExportWriter::write_view_appearance(const KvReport* report, const KvViewAppearance* appearance)
{
    // An appearance without a view is written with view index -1.
    const int view_index = appearance->view ? kv_view_get_index(appearance->view) : -1;
    const bool has_children = appearance->name || appearance->comment ||
                              !kv::dlist::is_empty(appearance->mark_appearances_head);
    if (!start(3, true, "view-appearance", attribute("view-index", view_index), has_children))
        return false;
    if (!has_children)
        return true;
    if (!kv_xml_write_langstr(file_, appearance->name, "name", 4) ||
        !kv_xml_write_langstr(file_, appearance->comment, "description", 4))
        return false;
    KV_DLIST_FOR(mark_appearance, appearance->mark_appearances_head) {
        if (!write_mark_appearance(report, mark_appearance))
            return false;
    }
    return end(3, "view-appearance");
}

// "new" when the previous report lacks the mark, else whether it changed.
const char* mark_status(const KvReport* report, const KvMarkAppearance* appearance)
{
    // Uses the report before this one in the report type's list; the first report has none, so all
    // of its marks are new.
    const KvReport* previous = kv::dlist::previous(report);
    const KvMarkAppearance* before =
        previous ? kv_report_get_mark_appearance_for_mark(previous, appearance->mark) : nullptr;
    if (!before)
        return "new";
    return kv_mark_appearance_is_different(before, appearance) ? "changed" : "unchanged";
}

bool ExportWriter::write_mark_appearance(const KvReport* report, const KvMarkAppearance* appearance)
{
    const bool has_children = appearance->description || !kv::dlist::is_empty(appearance->remarktags_head);
    // Written as 0 when the appearance has no mark.
    const gint32 mark_id = appearance->mark ? appearance->mark->item_id : 0;
    if (!start(4, true, "mark-appearance",
               attribute("mark-id", mark_id) + attribute("status", mark_status(report, appearance)), has_children))
        return false;
    if (!has_children)
        return true;
    if (!kv_xml_write_langstr(file_, appearance->description, "description", 5))
        return false;
    KV_DLIST_FOR(tag, appearance->remarktags_head) {
        const bool has_codes = !kv::dlist::is_empty(tag->codes_head);
        // A tag without codes closes itself, and the continue skips its end tag.
        if (!start(5, false, "remark-tag", "", has_codes))
            return false;
        if (!has_codes)
            continue;
        KV_DLIST_FOR(code, tag->codes_head) {
            if (!text_element(6, "remark-code", code->code))
                return false;
        }
        if (!end(5, "remark-tag"))
            return false;
    }
    return end(4, "mark-appearance");
}

}  // namespace

int kv_object_file_export_write(const char* export_folder, const char* object_file_path)
{
    // ObjectFilePtr destroys the object file that was read on every return path.
    ObjectFilePtr object_file(kv_object_file_io_read(object_file_path), kv_object_file_destroy);
    if (!object_file)
        return 0;
    // Refusal sets the error and returns 0 before any export file is created.
    if (object_file->format_version <= last_refused_format_version) {
        kv_error_set("The object file is too old to be exported. Please open and resave the file first.");
        return 0;
    }
    // The path goes into the XML as a Latin-1 attribute, so a name with characters outside Latin-1
    // is refused.
    kv::GStr latin1_path(kv_convert_utf8_to_latin1(object_file_path));
    if (!latin1_path) {
        kv_error_set_utf8_printf("Unsupported characters in object file name: %s", object_file_path);
        return 0;
    }
    // The export file is named after the object ID, not after the object file's own name.
    kv::GStr export_path(kv_object_file_create_fat_safe_file_path(export_folder, object_file->id, KV_FILE_TYPE_XML));
    // The writer's bool goes back to the atomic save helper, whose result becomes this function's
    // return value.
    return kv::model::save_printed_file_atomically(export_path.get(), [&](FILE* file) {
        ExportWriter writer(file, object_file.get());
        return writer.write(latin1_path.get());
    });
}
