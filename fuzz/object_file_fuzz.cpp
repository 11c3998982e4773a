// Object files of every version from 9 to 22 as the Editor and the
// Organiser open them, with the full reader from a file. An object file
// that reads must also save, what it saves must read back and save as the
// same bytes, and the summary reader must agree with it on the ID and the
// latest report. Item IDs and report dates are shown as the windows show
// them.

#include "fuzz_support.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/settings.h"
#include "model/mark.h"
#include "model/object_file.h"
#include "model/object_file_io.h"
#include "model/object_file_test_helpers.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/view.h"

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
