// Object files of every version from 9 to 22 as the Editor and the
// Organiser open them, with the full reader from a file. An object file
// that reads must also save, what it saves must read back and save as the
// same bytes, and the summary reader must agree with it on the ID and the
// latest report. Item IDs and report dates are shown as the windows show
// them, and every view of every report is drawn, small, by the Editor's
// view painter, so that a drawing that hangs shows as a timeout.

#include "fuzz_support.h"

#include "editor/editor_session.h"
#include "editor/view_painter.h"
#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/gfx_cairo.h"
#include "foundation/settings.h"
#include "model/closeup.h"
#include "model/mark.h"
#include "model/object_file.h"
#include "model/object_file_io.h"
#include "model/object_file_test_helpers.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/view.h"

#include <string>

namespace {

using kvtest::ObjectFilePtr;

std::string file_path;
std::string copy_path;
std::string second_copy_path;
KvSettings* settings = nullptr;

// The same translations in the same order.
bool same_text(const KvLangstr* a, const KvLangstr* b)
{
    for (; a && b; a = a->next, b = b->next) {
        if (g_strcmp0(a->language, b->language) != 0 || g_strcmp0(a->text, b->text) != 0)
            return false;
    }
    return !a && !b;
}

// The summary's latest report: of each report type that is not embryonic
// its last report, the first one of the latest date.
const KvReport* latest_report(const KvObjectFile* object_file)
{
    const KvReport* latest = nullptr;
    KV_DLIST_FOR(type, object_file->report_types_head) {
        const KvReport* last = type->embryonic ? nullptr : kv_report_type_get_latest_report(type);
        if (last && (!latest || kv_report_compare_dates(last, latest) > 0))
            latest = last;
    }
    return latest;
}

void check_summary(const KvObjectFile* object_file)
{
    KvObjectFileSummary* summary = kv_object_file_io_read_summary(file_path.c_str());
    if (!summary)
        kvfuzz::fault("An object file that reads has no summary");
    const KvReport* expected = latest_report(object_file);
    const KvReport* got = summary->latest_report;
    if (g_strcmp0(summary->id, object_file->id) != 0 || summary->format_version != object_file->format_version ||
        summary->inventory_ids->len != object_file->inventory_ids->len || !expected != !got ||
        (got && (kv_report_compare_dates(got, expected) != 0 || g_strcmp0(got->signature, expected->signature) != 0 ||
                 !same_text(got->description, expected->description))))
        kvfuzz::fault("The summary differs from the object file");
    kv_object_file_summary_destroy(summary);
}

void show(const KvObjectFile* object_file)
{
    KV_DLIST_FOR(type, object_file->report_types_head) {
        KV_DLIST_FOR(view, type->views_head) {
            KV_DLIST_FOR(mark, view->marks_head)
                g_free(kv_object_file_get_item_id_string(object_file, mark->item_id));
        }
        KV_DLIST_FOR(report, type->reports_head)
            g_free(kv_util_get_report_string(settings, report));
    }
}

// Device pixels on a side of the drawings.
constexpr int drawing_size = 64;

// Each view as the canvas draws it, stretched over the drawing, with erased
// marks and hit rectangles; with a close-up, again with it selected.
void draw(KvObjectFile* object_file)
{
    EditorSession session = {};
    session.object_file = object_file;
    kv::CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, drawing_size, drawing_size));
    kv::CairoPtr cr(cairo_create(surface.get()));
    KV_DLIST_FOR(type, object_file->report_types_head) {
        KV_DLIST_FOR(report, type->reports_head) {
            KV_DLIST_FOR(view_appearance, report->view_appearances_head) {
                ViewPainterState state = {};
                state.report_type = type;
                state.report = report;
                state.view_appearance = view_appearance;
                state.show_erased_marks = 1;
                state.store_hit_rects = 1;
                auto draw_view = [&] {
                    view_painter_draw_view(&session, cr.get(), &state, 0, 0, 0, 0, drawing_size, drawing_size,
                                           drawing_size, drawing_size);
                };
                draw_view();
                const KvCloseup* first = view_appearance->closeups_head->next;
                if (first != view_appearance->closeups_tail) {
                    state.selected_closeup_id = first->item_id;
                    draw_view();
                }
            }
        }
    }
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        const std::string what = std::string("Drawing the views leaves cairo failing with \"")
            + cairo_status_to_string(cairo_status(cr.get())) + "\"";
        kvfuzz::fault(what.c_str());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::init();
    file_path = kvfuzz::path("input.kavelstrom");
    copy_path = kvfuzz::path("copy.kavelstrom");
    second_copy_path = kvfuzz::path("copy2.kavelstrom");
    settings = kv_settings_new(kvfuzz::folder().c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Run run;
    kvfuzz::write_file(file_path, data, size);
    ObjectFilePtr object_file(kv_object_file_io_read(file_path.c_str()));
    if (!object_file)
        return 0;
    check_summary(object_file.get());
    show(object_file.get());
    draw(object_file.get());
    if (!kv_object_file_io_write(object_file.get(), copy_path.c_str()))
        kvfuzz::fault("An object file that was read cannot be saved");
    ObjectFilePtr copy(kv_object_file_io_read(copy_path.c_str()));
    if (!copy || copy->format_version != KV_OBJECT_FILE_FORMAT_VERSION)
        kvfuzz::fault("A saved object file does not read back");
    if (!kv_object_file_io_write(copy.get(), second_copy_path.c_str()))
        kvfuzz::fault("A saved object file that was read back cannot be saved");
    if (kvfuzz::read_file(copy_path) != kvfuzz::read_file(second_copy_path))
        kvfuzz::fault("A saved object file saves differently after reading it back");
    return 0;
}
