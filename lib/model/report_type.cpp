/*
 * Defines a report type: an owned name, a list of views and a list of reports, both framed by
 * sentinel nodes. The reports' view appearances point into the type's own views, which is why
 * reports are never cloned through these traits. The latest report is the node just before the
 * tail sentinel, and the ongoing query only returns it while the type's ongoing flag is set.
 */
#include "model/report_type.h"

#include "model/record.h"
#include "model/report.h"
#include "model/view.h"

namespace kv::record {

// No clone: the reports' view appearances refer to the type's own views.
// Reports are freed before the views they refer to.
template <>
struct Owned<KvReportType> : OwnsNothing {
    using T = KvReportType;
    static constexpr std::tuple langstrs{&T::name};
    static constexpr std::tuple lists{
        List<T, KvReport>{&T::reports_head, &T::reports_tail, nullptr, kv_report_destroy},
        List<T, KvView>{&T::views_head, &T::views_tail, kv_view_clone, kv_view_destroy},
    };
};

}  // namespace kv::record

KvReportType* kv_report_type_new(const KvLangstr* name)
{
    KvReportType* report_type = kv::record::create<KvReportType>();
    report_type->name = kv_langstr_clone(name);
    return report_type;
}

// The langstr is taken by address so the call can replace it. The legacy constructor relies on
// this after creating the type with a null name.
void kv_util_fill_in_legacy_report_type_name(KvLangstr** name)
{
    kv_langstr_set_translation(name, "en-uk", "Condition Report");
    kv_langstr_set_translation(name, "sv", "Tillst\xe5ndsrapport");
}

KvReportType* kv_report_type_new_legacy(void)
{
    KvReportType* report_type = kv_report_type_new(nullptr);
    kv_util_fill_in_legacy_report_type_name(&report_type->name);
    return report_type;
}

void kv_report_type_remove(KvReportType* report_type)
{
    kv::dlist::unlink(report_type);
}

void kv_report_type_destroy(KvReportType* report_type)
{
    kv::record::destroy(report_type);
}

int kv_report_type_get_index(const KvReportType* report_type)
{
    return kv::dlist::index_of(report_type);
}

KV_RECORD_ADD(kv_report_type_add_view, KvReportType, KvView, views_tail)
KV_RECORD_ADD(kv_report_type_add_report, KvReportType, KvReport, reports_tail)

KvView* kv_report_type_get_view(const KvReportType* report_type, int index)
{
    return kv::dlist::get(report_type->views_head, index);
}

KvReport* kv_report_type_get_report(const KvReportType* report_type, int index)
{
    return kv::dlist::get(report_type->reports_head, index);
}

KvReport* kv_report_type_get_latest_report(const KvReportType* report_type)
{
    // reports_tail is the tail sentinel, so its prev is the last report. When that node has no
    // prev it is the head sentinel, meaning the list is empty.
    KvReport* last = report_type->reports_tail->prev;
    return last && last->prev ? last : nullptr;
}

KvReport* kv_report_type_get_ongoing_report(const KvReportType* report_type)
{
    // The embryonic flag is not consulted here; only ongoing decides.
    return report_type->ongoing ? kv_report_type_get_latest_report(report_type) : nullptr;
}
