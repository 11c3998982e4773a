#include "editor/object_file_config_rules.h"

#include "editor_test_helpers.h"
#include "foundation/langstr_test_helpers.h"
#include "model/codeset.h"
#include "model/object_file_test_helpers.h"
#include "model/report.h"
#include "model/report_type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::Nodes;
using kvtest::remark_of;

std::string text_or_none(const char* text)
{
    return text ? text : "<none>";
}

TEST(ObjectFileConfigRules, AnEnteredIdMustNotBeEmpty)
{
    EXPECT_EQ(text_or_none(entered_id_error("")), "Missing ID in field.");
    // A null entry counts as empty.
    EXPECT_EQ(text_or_none(entered_id_error(nullptr)), "Missing ID in field.");
    EXPECT_EQ(text_or_none(entered_id_error("A")), "<none>");
}

TEST(ObjectFileConfigRules, AnInventoryIdMayStandInTheListOnlyOnce)
{
    const std::vector<std::string> ids = {"A-1", "B-2", "C-3"};
    struct Case {
        const char* id;
        int own_index;
        bool refused;
    };
    const Case cases[] = {
        {"D-4", -1, false}, {"B-2", -1, true}, {"B-2", 1, false},  // editing a row into its own text
        {"B-2", 0, true},   {"b-2", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.own_index));
        EXPECT_EQ(text_or_none(inventory_id_error(ids, c.id, c.own_index)),
                  c.refused ? "The entered inventory ID already exists for this object." : "<none>");
    }
}

TEST(ObjectFileConfigRules, InventoryIdsSortByTheirBytes)
{
    // Order is by byte, not by number: '1' sorts before '9', so "A-10" comes first.
    EXPECT_LT(compare_inventory_ids("A-10", "A-9"), 0);
    // Upper-case ASCII letters have lower byte values than lower-case ones.
    EXPECT_LT(compare_inventory_ids("B", "a"), 0);
    EXPECT_EQ(compare_inventory_ids("X", "X"), 0);
    // The first byte of a multibyte sequence is above every ASCII letter, so it sorts after "Z".
    EXPECT_GT(compare_inventory_ids("\xc3\x84", "Z"), 0);
}

TEST(ObjectFileConfigRules, OnlyEmbryonicReportTypesMayBeErasedAndOneMustStay)
{
    kvtest::ReportTypePtr type(kv_report_type_new(nullptr));
    // The refusal comes even though this new type holds no reports, so the embryonic flag decides,
    // not the report count.
    EXPECT_EQ(text_or_none(report_type_erase_error(type.get())),
              "There are reports of this type, so it cannot be erased.");
    type->embryonic = 1;
    EXPECT_EQ(text_or_none(report_type_erase_error(type.get())), "<none>");
    // No remaining type is refused; one is enough.
    EXPECT_EQ(text_or_none(report_type_count_error(0)), "The object file must have at least one report type.");
    EXPECT_EQ(text_or_none(report_type_count_error(1)), "<none>");
}

TEST(ObjectFileConfigRules, TheLatestLockedReportSkipsTheWorkingReport)
{
    struct Case {
        int reports;
        int embryonic;
        int ongoing;
        int expected;  // index of the report, -1 for none
    };
    const Case cases[] = {
        {0, 0, 0, -1}, {1, 0, 0, 0}, {2, 0, 0, 1}, {2, 0, 1, 0}, {1, 1, 0, -1}, {3, 1, 0, 1}, {1, 0, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.reports) + " " + std::to_string(c.embryonic) + std::to_string(c.ongoing));
        kvtest::ReportTypePtr type(kv_report_type_new(nullptr));
        type->embryonic = c.embryonic;
        type->ongoing = c.ongoing;
        for (int i = 0; i < c.reports; ++i)
            kv_report_type_add_report(type.get(), kv_report_new());
        EXPECT_EQ(latest_locked_report(type.get()),
                  c.expected < 0 ? nullptr : kv_report_type_get_report(type.get(), c.expected));
    }
}

TEST(ObjectFileConfigRules, LockedTranslationsComeFromLockedReportsAndMergeableCodesets)
{
    kvtest::ObjectFilePtr object_file(kv_object_file_new());
    KvRemark* live = remark_of("1", {{"fi", "Halkeama"}, {"it", "Crepa"}, {"sv", "Spricka"}, {"nl", "Barst"}});
    kv_remark_list_add_remark_last(object_file->remarks, live);
    // A locked report froze "fi"; the working report after it says "it".
    KvReportType* type = kv_report_type_new(nullptr);
    // Ongoing makes the last report added the working one, so its "it" text does not count as
    // locked.
    type->ongoing = 1;
    KvReport* locked = kv_report_new();
    kv_remark_list_add_remark_last(locked->remarks, remark_of("1", {{"fi", "Halkeama"}}));
    KvReport* working = kv_report_new();
    kv_remark_list_add_remark_last(working->remarks, remark_of("1", {{"it", "Crepa"}}));
    kv_report_type_add_report(type, locked);
    kv_report_type_add_report(type, working);
    kv_object_file_add_report_type(object_file.get(), type);
    // A codeset that merges gives "sv" ("en" is not in the live text); one
    // that contradicts "fi" gives nothing.
    KvCodeset* merging = kvtest::codeset_of("A", nullptr, {});
    kv_remark_list_add_remark_last(merging->remarks,
                                   remark_of("1", {{"fi", "Halkeama"}, {"sv", "Spricka"}, {"en", "Crack"}}));
    KvCodeset* contradicting = kvtest::codeset_of("B", nullptr, {});
    kv_remark_list_add_remark_last(contradicting->remarks, remark_of("1", {{"fi", "Muu"}, {"nl", "Barst"}}));
    kv_object_file_add_codeset(object_file.get(), merging);
    kv_object_file_add_codeset(object_file.get(), contradicting);

    KvLangstr* gathered = gather_locked_translations(object_file.get(), live);
    // "fi" comes from the locked report and "sv" from the merging codeset. "it" is only in the
    // working report, "nl" is only in the contradicting codeset, and "en" is missing from the live
    // remark, so none of these are returned.
    EXPECT_EQ(kvtest::nodes_of(gathered), (Nodes{{"fi", "Halkeama"}, {"sv", "Spricka"}}));
    kv_langstr_free(gathered);

    KvRemark* unused = remark_of("2", {{"fi", "Lommo"}});
    // A code found in no report and no codeset gives null, not an empty langstr.
    EXPECT_EQ(gather_locked_translations(object_file.get(), unused), nullptr);
    kv_remark_destroy(unused);
}

TEST(ObjectFileConfigRules, RemarkTextsAreUtf8)
{
    // The settings list "sv" before "fi", and the row text below uses the Swedish description.
    kvtest::SettingsPtr settings = kvtest::settings_with({"sv", "fi"});
    KvRemark* remark = remark_of("\xc5" "1", {{"fi", "Halkeama"}, {"sv", "Spr\xe4" "cka"}});
    // The single high bytes in the code and in the description come out as two-byte sequences in
    // both the row text and the description label.
    EXPECT_EQ(kvtest::take(remark_row_text(settings.get(), remark)), "\xc3\x85" "1. Spr\xc3\xa4" "cka");
    EXPECT_EQ(kvtest::take(remark_description_label(remark)), "Description for \xc3\x85" "1");
    kv_remark_destroy(remark);
}

}  // namespace
