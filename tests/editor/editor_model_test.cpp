#include "editor/editor_session.h"

#include "model/report.h"
#include "model/report_type.h"

#include <gtest/gtest.h>

namespace {

struct ReportTypeGuard {
    KvReportType* type = kv_report_type_new(nullptr);
    ~ReportTypeGuard() { kv_report_type_destroy(type); }
};

TEST(WorkingReport, IsTheLatestReportOfAnEmbryonicOrOngoingType)
{
    struct Case {
        int embryonic;
        int ongoing;
        bool expect_latest;
    };
    for (const Case& c : {Case{0, 0, false}, Case{1, 0, true}, Case{0, 1, true}}) {
        ReportTypeGuard g;
        KvReport* first = kv_report_new();
        KvReport* latest = kv_report_new();
        kv_report_type_add_report(g.type, first);
        kv_report_type_add_report(g.type, latest);
        g.type->embryonic = c.embryonic;
        g.type->ongoing = c.ongoing;
        EXPECT_EQ(get_working_report(g.type), c.expect_latest ? latest : nullptr)
            << c.embryonic << c.ongoing;
    }
}

TEST(WorkingReport, NoneWithoutReports)
{
    ReportTypeGuard g;
    g.type->embryonic = 1;
    EXPECT_EQ(get_working_report(g.type), nullptr);
}

}  // namespace
