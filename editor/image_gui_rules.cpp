/*
 * Holds the decisions of the images-and-views window apart from its widgets: whether an image is
 * in use, the info text shown for it, whether a view's framing may change, and how accepted edits
 * are written into the object file. The edits passed in replace the edited report's own view list,
 * so checks made while the window is open see unsaved changes. image_gui_apply_changes is the only
 * function here that changes the model.
 */
#include "editor/image_gui_rules.h"

#include "editor/editor_session.h"
#include "editor/view_copy.h"
#include "foundation/convert.h"
#include "foundation/dlist.h"
#include "foundation/guards.h"
#include "foundation/image.h"
#include "foundation/settings.h"
#include "foundation/util.h"
#include "model/closeup.h"
#include "model/mark.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/view.h"

#include <algorithm>

namespace {

bool shows_image(const KvViewAppearance* appearance, const KvImage* image)
{
    return appearance->view && appearance->view->image == image;
}

// Takes a string a helper allocated, leaves its release to the guard and returns a copy; NULL
// gives an empty string.
std::string taken(char* text)
{
    kv::GStr guard(text);
    return text ? text : "";
}

// True when any report of the type has an appearance for the view.
bool is_shown(const KvReportType* report_type, const KvView* view)
{
    KV_DLIST_FOR(report, report_type->reports_head)
        if (kv_report_get_view_appearance_for_view(report, view))
            return true;
    return false;
}

}  // namespace

// For the edited report, the edited appearances replace its stored list. For example, a view
// erased in the window no longer makes its image in use.
bool image_gui_report_uses_image(const KvReport* report, const KvImage* image, const ImageGuiEdits& edits)
{
    if (edits.report && report == edits.report)
        return std::any_of(edits.appearances.begin(), edits.appearances.end(),
                           [&](const KvViewAppearance* appearance) { return shows_image(appearance, image); });
    KV_DLIST_FOR(appearance, report->view_appearances_head)
        if (shows_image(appearance, image))
            return true;
    return false;
}

bool image_gui_is_image_in_use(const KvObjectFile* object_file, const KvImage* image, const ImageGuiEdits& edits)
{
    KV_DLIST_FOR(report_type, object_file->report_types_head)
        KV_DLIST_FOR(report, report_type->reports_head)
            if (image_gui_report_uses_image(report, image, edits))
                return true;
    return false;
}

// Builds labelled parts: size, weight, then for each report type that uses the image, its name
// and, unless the type is embryonic, one line per report using it. Types with no such report are
// skipped. Names are converted from Latin-1 to UTF-8.
std::vector<ImageGuiInfoPart> image_gui_get_image_info(const KvSettings* settings, const KvObjectFile* object_file,
                                                       const KvImage* image, const ImageGuiEdits& edits)
{
    std::vector<ImageGuiInfoPart> parts;
    parts.push_back({"Size:", true});
    parts.push_back({"\n" + taken(kv_util_get_pixels_string(image->width, image->height)) + "\n\n", false});
    parts.push_back({"Weight:", true});
    parts.push_back({"\n" + taken(kv_util_get_memory_string(image->size)), false});
    KV_DLIST_FOR(report_type, object_file->report_types_head) {
        std::string reports;
        KV_DLIST_FOR(report, report_type->reports_head)
            if (image_gui_report_uses_image(report, image, edits))
                reports += "\n" + taken(kv_util_get_report_string(settings, report));
        if (reports.empty())
            continue;
        parts.push_back({"\n\n", false});
        const char* name = kv_util_get_langstr_string(settings, report_type->name);
        std::string bold = taken(kv_convert_latin1_to_utf8(name ? name : ""));
        if (report_type->embryonic) {
            parts.push_back({bold, true});
            continue;
        }
        parts.push_back({bold + ":", true});
        parts.push_back({reports, false});
    }
    return parts;
}

// A new view, which has no source, may always be reframed. An existing view may be reframed only
// when at most one appearance across the type's reports shows it, its view has no marks and the
// appearance has no closeups. For example, a view shown by two reports gives shown 2 and false.
bool image_gui_is_framing_editable(const KvReportType* report_type, const KvViewAppearance* source)
{
    if (!source)
        return true;
    int shown = 0;
    KV_DLIST_FOR(report, report_type->reports_head)
        KV_DLIST_FOR(appearance, report->view_appearances_head)
            if (appearance->view == source->view)
                ++shown;
    return shown < 2 && kv::dlist::is_empty(source->view->marks_head) &&
           kv::dlist::is_empty(source->closeups_head);
}

// Views are settled and the report's list replaced before any image is erased, and the canvas is
// switched before the old appearances are destroyed.
void image_gui_apply_changes(EditorSession* session, ImageGuiChanges* changes)
{
    KvObjectFile* object_file = session->object_file;
    if (KvReportType* report_type = changes->report_type) {
        for (const ImageGuiViewRow& row : changes->rows) {
            // A new row hands its view to the report type.
            if (!row.source) {
                kv_report_type_add_view(report_type, row.edited->view);
                continue;
            }
            // For an existing view the original view object is kept: view_copy_framing carries the
            // framing across, the copy's view is destroyed, and the edited appearance is pointed
            // at the original.
            view_copy_framing(row.source->view, row.edited->view);
            kv_view_destroy(row.edited->view);
            row.edited->view = row.source->view;
        }
        // Finds the edited copy of the appearance the canvas shows; it stays NULL if that row was
        // erased.
        if (changes->shown && changes->switch_canvas) {
            KvViewAppearance* replacement = nullptr;
            for (const ImageGuiViewRow& row : changes->rows)
                if (row.source == changes->shown)
                    replacement = row.edited;
            changes->switch_canvas(replacement);
        }
        kv::dlist::clear(changes->report->view_appearances_head, kv_view_appearance_destroy);
        for (const ImageGuiViewRow& row : changes->rows)
            kv_report_add_view_appearance(changes->report, row.edited);
        // The report now owns the edited appearances.
        changes->rows.clear();
        // The walk starts after views_head and stops at the node with no next, and next is read
        // before a view may be destroyed. Views that no report of the type shows any longer are
        // destroyed, including originals whose rows were erased.
        for (KvView* view = report_type->views_head->next; view->next;) {
            KvView* next = view->next;
            if (!is_shown(report_type, view))
                kv_view_destroy(view);
            view = next;
        }
        remove_unused_remarks_from_active_remark_list(session);
    }
    // The erased images go last: until now views may still refer to them.
    std::vector<KvImage*> erased;
    // Erased images are those in the object file that are no longer in the picker.
    KV_DLIST_FOR(image, object_file->images_head)
        if (std::find(changes->images.begin(), changes->images.end(), image) == changes->images.end())
            erased.push_back(image);
    for (KvImage* image : erased)
        kv_image_destroy(image);
    // The list is emptied and rebuilt in picker order, which also appends the images imported in
    // the window.
    while (!kv::dlist::is_empty(object_file->images_head))
        kv_image_remove(object_file->images_head->next);
    for (KvImage* image : changes->images)
        kv_object_file_add_image(object_file, image);
    session->is_modified = 1;
}
