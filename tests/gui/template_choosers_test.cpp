// The template choosers' rules without a display: the choosers each mode
// meets, the list texts, which targets a mode needs, and the clones that a
// pick puts into an object file or a template.

#include "gui/template_application.h"
#include "gui/template_choosers.h"

#include "foundation/error.h"
#include "foundation/langstr_test_helpers.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/template.h"
#include "model/text_sheet.h"
#include "model/workspace.h"
#include "model/model_test_helpers.h"
#include "model/object_file_test_helpers.h"
#include "model/template_builders.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kvtest::block_of;
using kvtest::dump;
using kvtest::dump_list;
using kvtest::english;
using kvtest::report_type_of;
using kvtest::row_of;
using kvtest::segment_of;
using kvtest::template_of;
using kvtest::text_field;

// The choosers a flow meets for a template whose every list holds `count`
// entries, as "level:action" words, up to the first that gives nothing.
std::string plan(int mode, int count)
{
    // Indexed directly by the level value, so these names must follow the order of the level
    // constants' values.
    static const char* const levels[] = {"", "report type", "segment", "block", "row"};
    // Indexed by the chooser action value, in the order nothing, skip, show.
    static const char* const actions[] = {"nothing", "skip", "show"};
    std::string out;
    // Walks the levels that the mode visits, from its first level to the level after which
    // kv_template_gui_get_next_level gives KV_TEMPLATE_LEVEL_NONE. A mode whose first level is
    // already NONE adds no word.
    for (int level = kv_template_gui_get_first_level(mode); level != KV_TEMPLATE_LEVEL_NONE;
         level = kv_template_gui_get_next_level(level, mode)) {
        // The same `count` stands for the list at every level, so a flow never meets lists of
        // different sizes here.
        int action = kv_template_gui_get_chooser_action(level, mode, count);
        // Words are separated by one space with none before the first. For example, mode 4 with
        // one entry gives "block:skip row:show".
        out += std::string(out.empty() ? "" : " ") + levels[level] + ":" + actions[action];
        // A chooser with nothing to offer ends the flow, so with an empty first list the plan
        // stops at its first word.
        if (action == KV_TEMPLATE_CHOOSER_NOTHING)
            break;
    }
    // An empty result means the mode opens no chooser, as for modes 0 and 1.
    return out;
}

// One mode's expected plans, for lists of one entry, two entries and none.
struct PlanCase {
    int mode;
    const char* with_one;   // every list holds one entry
    const char* with_two;   // every list holds two
    const char* with_none;  // the first list is empty
};

// With one entry, the middle levels are skipped but the last level a mode reaches shows. Modes 2
// and 8 show their only report type even when it is alone, and modes 0 and 1 open no chooser.
constexpr PlanCase plan_cases[] = {
    {0, "", "", ""},
    {1, "", "", ""},
    {2, "report type:show", "report type:show", "report type:nothing"},
    {3, "block:show", "block:show", "block:nothing"},
    {4, "block:skip row:show", "block:show row:show", "block:nothing"},
    {5, "report type:skip segment:skip block:show", "report type:show segment:show block:show",
     "report type:nothing"},
    {6, "report type:skip segment:skip block:skip row:show",
     "report type:show segment:show block:show row:show", "report type:nothing"},
    {7, "report type:skip segment:show", "report type:show segment:show", "report type:nothing"},
    {8, "report type:show", "report type:show", "report type:nothing"},
};

TEST(TemplateChooserPlan, EveryModeMeetsItsChoosers)
{
    for (const PlanCase& c : plan_cases) {
        // Tags each failure with the mode, since the loop runs every case in one test.
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(plan(c.mode, 1), c.with_one);
        EXPECT_EQ(plan(c.mode, 2), c.with_two);
        // A count of 0 checks that an empty first list gives "nothing" there and stops the flow.
        EXPECT_EQ(plan(c.mode, 0), c.with_none);
    }
}

TEST(TemplateChooserPlan, UnknownModesOpenNoChooser)
{
    // Covers values below the table and above it, including 9, which is just past the last case.
    for (int mode : {-1, 9, 100}) {
        EXPECT_EQ(kv_template_gui_get_first_level(mode), KV_TEMPLATE_LEVEL_NONE) << mode;
    }
}

// The row level shows a single row and ends the flow in modes 0 to 8 alike, including modes whose
// plan never reaches rows.
TEST(TemplateChooserPlan, TheRowChooserShowsEvenOneRowInEveryMode)
{
    for (int mode = 0; mode <= 8; mode++) {
        EXPECT_EQ(kv_template_gui_get_chooser_action(KV_TEMPLATE_LEVEL_ROW, mode, 1), KV_TEMPLATE_CHOOSER_SHOW);
        EXPECT_EQ(kv_template_gui_get_next_level(KV_TEMPLATE_LEVEL_ROW, mode), KV_TEMPLATE_LEVEL_NONE);
    }
}

TEST(TemplateChooserListText, HeadersNamesAndUntitledParts)
{
    // The settings ask for Finnish first, so a report type name that has a Finnish text must show
    // that text.
    kvtest::SettingsPtr settings = kvtest::settings_with({"fi"});
    kvtest::TemplateReportTypePtr named(report_type_of(kvtest::langstr_of({{"en", "Loan"}, {"fi", "Laina"}}), {}));
    kvtest::SegmentPtr untitled_segment(segment_of(nullptr, {}));
    kvtest::SegmentPtr segment(segment_of("Frame", {}));
    kvtest::BlockPtr untitled_block(block_of(nullptr, {}));
    // The block name holds a single non-ASCII byte, and the expected list text has two bytes in
    // its place. The list text is therefore not a byte copy of the name.
    kvtest::BlockPtr block(block_of("Gilding \xe9tat", {}));
    kvtest::RowPtr untitled_row(row_of(nullptr, {}));
    kvtest::RowPtr row(row_of("Cracks", {}));

    struct Case {
        int level;
        // Held untyped because kv_template_gui_get_list_text takes the item of any level as the
        // same pointer type.
        const void* item;
        const char* text;
    } cases[] = {
        {KV_TEMPLATE_LEVEL_REPORT_TYPE, named.get(), "Laina"},
        {KV_TEMPLATE_LEVEL_SEGMENT, segment.get(), "Frame"},
        {KV_TEMPLATE_LEVEL_SEGMENT, untitled_segment.get(), "Untitled segment"},
        {KV_TEMPLATE_LEVEL_BLOCK, block.get(), "Gilding \xc3\xa9tat"},
        {KV_TEMPLATE_LEVEL_BLOCK, untitled_block.get(), "Untitled block"},
        {KV_TEMPLATE_LEVEL_ROW, row.get(), "Cracks"},
        {KV_TEMPLATE_LEVEL_ROW, untitled_row.get(), ""},
    };
    // Untitled segments and blocks get a placeholder text, while an untitled row gives an empty
    // string.
    for (const Case& c : cases)
        EXPECT_EQ(kvtest::take(kv_template_gui_get_list_text(settings.get(), c.level, c.item)), c.text);
}

// Targets.

struct TargetRecords {
    // One empty record of every target kind, for building the target sets that the modes read.
    kvtest::ObjectFilePtr object_file{kv_object_file_new()};
    kvtest::TemplatePtr templ{kv_template_new()};
    kvtest::TemplateReportTypePtr report_type{kv_template_report_type_new(nullptr)};
    kvtest::SegmentPtr segment{kv_text_sheet_segment_new(nullptr)};
    kvtest::BlockPtr block{kv_text_sheet_block_new(nullptr)};
    // Held as a raw pointer and freed by the destructor, unlike the other members, which sit in
    // test smart pointers.
    KvTextSheet* text_sheet = kv_text_sheet_new();
    ~TargetRecords() { kv_text_sheet_destroy(text_sheet); }

    KvTemplateGuiTargets object_file_targets() const
    {
        // The brace order must follow the member order of KvTemplateGuiTargets: object file, text
        // sheet, template, report type, segment, block. The template members stay null here.
        return {object_file.get(), text_sheet, nullptr, nullptr, segment.get(), block.get()};
    }
    KvTemplateGuiTargets template_targets() const
    {
        // Shares the segment and block with the object-file set, while the object file and text
        // sheet stay null.
        return {nullptr, nullptr, templ.get(), report_type.get(), segment.get(), block.get()};
    }
};

// Targets with one member set.
template <class T>
KvTemplateGuiTargets only(T* KvTemplateGuiTargets::*member, T* target)
{
    // Value-initialized so that every member other than the chosen one is null.
    KvTemplateGuiTargets targets = {};
    // The pointer to member selects which field of the set is filled.
    targets.*member = target;
    return targets;
}

TEST(TemplateTargets, EachModeNeedsItsOwnTarget)
{
    TargetRecords r;
    // The one target each mode reads; with it alone the mode fits.
    struct Case {
        int mode;
        KvTemplateGuiTargets object_file_only;
        KvTemplateGuiTargets template_only;  // besides the template itself
        bool for_template;                   // offered for a template
    } cases[] = {
        {0, only(&KvTemplateGuiTargets::object_file, r.object_file.get()), {}, false},
        {1, only(&KvTemplateGuiTargets::object_file, r.object_file.get()), {}, true},
        {2, only(&KvTemplateGuiTargets::text_sheet, r.text_sheet), only(&KvTemplateGuiTargets::report_type, r.report_type.get()), true},
        {3, only(&KvTemplateGuiTargets::segment, r.segment.get()), only(&KvTemplateGuiTargets::segment, r.segment.get()), true},
        {4, only(&KvTemplateGuiTargets::block, r.block.get()), only(&KvTemplateGuiTargets::block, r.block.get()), true},
        {5, only(&KvTemplateGuiTargets::segment, r.segment.get()), only(&KvTemplateGuiTargets::segment, r.segment.get()), true},
        {6, only(&KvTemplateGuiTargets::block, r.block.get()), only(&KvTemplateGuiTargets::block, r.block.get()), true},
        {7, only(&KvTemplateGuiTargets::text_sheet, r.text_sheet), only(&KvTemplateGuiTargets::report_type, r.report_type.get()), true},
        {8, only(&KvTemplateGuiTargets::object_file, r.object_file.get()), {}, true},
    };
    // A set with every member null must fit no mode.
    const KvTemplateGuiTargets none = {};
    for (Case c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_TRUE(kv_template_gui_targets_fit_mode(&c.object_file_only, c.mode));
        EXPECT_FALSE(kv_template_gui_targets_fit_mode(&none, c.mode));
        c.template_only.templ = r.templ.get();
        // Mode 0 must fail even with the template set, since it is never offered for a template.
        EXPECT_EQ(kv_template_gui_targets_fit_mode(&c.template_only, c.mode), c.for_template);
        KvTemplateGuiTargets bare_template = {};
        bare_template.templ = r.templ.get();
        // Modes 1 and 8 need nothing but the template itself. Every other mode needs a report
        // type, segment or block as well.
        bool needs_only_the_template = c.mode == 1 || c.mode == 8;
        EXPECT_EQ(kv_template_gui_targets_fit_mode(&bare_template, c.mode), needs_only_the_template);
    }
    // Even a set holding every object-file target fails for modes outside the table.
    KvTemplateGuiTargets all = r.object_file_targets();
    EXPECT_FALSE(kv_template_gui_targets_fit_mode(&all, 9));
    EXPECT_FALSE(kv_template_gui_targets_fit_mode(&all, -1));
}

// Applying a pick: the source template is freed before the targets are
// read, so that anything shared instead of cloned shows under the sanitizer.

struct Application {
    Application()
    {
        // The source has two report types. The first holds segments "Frame" (block "Gilding" with
        // rows "Losses" and "Cracks") and "Canvas" (one untitled block); the second is empty.
        source.reset(template_of(english("Source"), {},
                                 {report_type_of(english("Condition"),
                                                 {segment_of("Frame", {block_of("Gilding", {row_of("Losses", {text_field("few")}),
                                                                                            row_of("Cracks", {})})}),
                                                  segment_of("Canvas", {block_of(nullptr, {})})}),
                                  report_type_of(english("Loan"), {})}));
        // Gives the basic data segment two blocks, "Object" with one row and "Place", so that a
        // whole-list copy can be told from a copy of one block.
        kv_text_sheet_segment_add_block(source->basic_data_segment,
                                        block_of("Object", {row_of("Maker", {text_field("Anon.")})}));
        kv_text_sheet_segment_add_block(source->basic_data_segment, block_of("Place", {}));
        // The targets hold something already: clones are appended.
        kv_text_sheet_segment_add_block(r.segment.get(), block_of("Existing", {}));
        kv_text_sheet_block_add_row(r.block.get(), row_of("Existing", {}));
        kv_text_sheet_segment_add_block(r.object_file->basic_data_segment, block_of("Existing", {}));
    }

    // Picks a source report type by its position in the list.
    KvTemplateReportType* source_report_type(int index) { return kv::dlist::get(source->report_types_head, index); }
    // The first segment of the first report type, "Frame".
    KvTextSheetSegment* source_segment() { return source_report_type(0)->segments_head->next; }
    // The first block of that segment, "Gilding".
    KvTextSheetBlock* source_block() { return source_segment()->blocks_head->next; }
    // The first row of that block, "Losses", the one that holds a text field.
    KvTextSheetRow* source_row() { return source_block()->rows_head->next; }

    void apply(const KvTemplateGuiTargets& targets, int mode, const void* picked)
    {
        // Checks the fit first, so that a failed apply points at the pick and not at a target set
        // the mode cannot use.
        ASSERT_TRUE(kv_template_gui_targets_fit_mode(&targets, mode));
        // Runs without a workspace and expects 1. On failure it prints the error text, and the
        // ASSERT returns before the source is freed.
        ASSERT_EQ(kv_template_gui_apply_pick(&targets, mode, source.get(), picked, nullptr), 1) << kv_error_get();
        // Frees the source at once, so that any target pointing into it instead of holding a clone
        // reads freed memory later in the test.
        source.reset();
    }

    kvtest::TemplatePtr source;
    TargetRecords r;
};

// Mixes Application into a gtest fixture so that the TEST_F bodies reach `source`, `r` and `apply`
// directly.
class TemplateApplication : public testing::Test, public Application {};

TEST_F(TemplateApplication, BasicDataBlocksGoToTheObjectFilesOwnSegment)
{
    // Dumped before `apply`, because `apply` frees the source.
    std::string blocks = dump_list(source->basic_data_segment->blocks_head);
    apply(r.object_file_targets(), KV_TEMPLATE_MODE_BASIC_DATA, nullptr);
    // `substr(1)` drops the opening brace of the source dump, so the expectation reads as the
    // "Existing" block followed by the two cloned blocks.
    EXPECT_EQ(dump_list(r.object_file->basic_data_segment->blocks_head),
              "{block [en:Existing]{}; " + blocks.substr(1));
    // In this mode the segment target must stay as set up, with only its "Existing" block.
    EXPECT_EQ(dump(r.segment.get()), "segment []{block [en:Existing]{}}");
}

TEST_F(TemplateApplication, BasicDataBlocksGoToTheEditedTemplate)
{
    std::string blocks = dump_list(source->basic_data_segment->blocks_head);
    apply(r.template_targets(), KV_TEMPLATE_MODE_BASIC_DATA, nullptr);
    // The template's basic data segment starts empty, so it must match the source list exactly.
    EXPECT_EQ(dump_list(r.templ->basic_data_segment->blocks_head), blocks);
    // The object-file side of the targets keeps just its "Existing" block.
    EXPECT_EQ(kv::dlist::count(r.object_file->basic_data_segment->blocks_head), 1);
}

TEST_F(TemplateApplication, SegmentsOfAReportTypeAreAppendedInOrder)
{
    std::string segments = dump_list(source_report_type(0)->segments_head);
    // A segment already in the sheet, which the clones must follow, in source order.
    KvTextSheetSegment* before = kv_text_sheet_segment_new(nullptr);
    kv_text_sheet_add_segment(r.text_sheet, before);
    apply(r.object_file_targets(), KV_TEMPLATE_MODE_SEGMENTS, source_report_type(0));
    // The empty segment dumps as "segment []{}", and the two source segments follow it.
    EXPECT_EQ(dump_list(r.text_sheet->segments_head), "{segment []{}; " + segments.substr(1));
}

TEST_F(TemplateApplication, SegmentsOfAReportTypeGoToTheTargetTemplateReportType)
{
    std::string segments = dump_list(source_report_type(0)->segments_head);
    apply(r.template_targets(), KV_TEMPLATE_MODE_SEGMENTS, source_report_type(0));
    EXPECT_EQ(dump_list(r.report_type->segments_head), segments);
    // On the template side, segments go to the report type and the text sheet stays untouched.
    EXPECT_FALSE(kv_text_sheet_has_segments(r.text_sheet));
}

TEST_F(TemplateApplication, BlocksRowsAndSegmentsAreClonedIntoTheirTargets)
{
    struct Case {
        int mode;
        bool to_template;
    };
    // Covers modes 3 to 7, each with both target sets.
    for (Case c : {Case{3, false}, Case{3, true}, Case{4, false}, Case{4, true}, Case{5, false}, Case{5, true},
                   Case{6, false}, Case{6, true}, Case{7, false}, Case{7, true}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.to_template ? " template" : " object file"));
        // A new Application for each case, because `apply` frees its source.
        Application fresh;
        const void* picked = nullptr;
        std::string expected;
        // Modes 3 and 4 pick from the basic data segment: its "Object" block, or that block's
        // first row "Maker". Modes 5 and 6 pick "Gilding" or "Losses", and mode 7 picks "Frame".
        if (c.mode == 3 || c.mode == 4) {
            KvTextSheetBlock* block = kv::dlist::get(fresh.source->basic_data_segment->blocks_head, 0);
            // The cast gives both branches of the conditional one type, since a block and a row
            // pointer have none in common.
            picked = c.mode == 3 ? static_cast<const void*>(block) : block->rows_head->next;
            expected = c.mode == 3 ? dump(block) : dump(block->rows_head->next);
        } else if (c.mode == 5) {
            picked = fresh.source_block();
            expected = dump(fresh.source_block());
        } else if (c.mode == 6) {
            picked = fresh.source_row();
            expected = dump(fresh.source_row());
        } else {
            picked = fresh.source_segment();
            expected = dump(fresh.source_segment());
        }
        fresh.apply(c.to_template ? fresh.r.template_targets() : fresh.r.object_file_targets(), c.mode, picked);
        switch (c.mode) {
        case 3:
        case 5:
            // Blocks land in the shared segment target after its "Existing" block.
            EXPECT_EQ(dump_list(fresh.r.segment->blocks_head), "{block [en:Existing]{}; " + expected + "}");
            break;
        case 4:
        case 6:
            EXPECT_EQ(dump_list(fresh.r.block->rows_head), "{row [en:Existing]{}; " + expected + "}");
            break;
        default:
            // Mode 7 appends the segment to the report type or to the text sheet, both empty at
            // the start, so the clone stands alone.
            EXPECT_EQ(dump_list(c.to_template ? fresh.r.report_type->segments_head : fresh.r.text_sheet->segments_head),
                      "{" + expected + "}");
            break;
        }
    }
}

TEST_F(TemplateApplication, AReportTypeBecomesANewEmbryonicReportTypeOfTheObjectFile)
{
    std::string segments = dump_list(source_report_type(0)->segments_head);
    // On an object file a report type is not cloned as such.
    apply(r.object_file_targets(), KV_TEMPLATE_MODE_REPORT_TYPE, source_report_type(0));
    ASSERT_EQ(kv::dlist::count(r.object_file->report_types_head), 1);
    KvReportType* type = kv_object_file_get_report_type(r.object_file.get(), 0);
    EXPECT_EQ(dump(type->name), "[en:Condition]");
    // The new report type is marked embryonic and holds one report, whose text sheet receives the
    // source segments.
    EXPECT_TRUE(type->embryonic);
    ASSERT_EQ(kv::dlist::count(type->reports_head), 1);
    EXPECT_EQ(dump_list(type->reports_head->next->text_sheet->segments_head), segments);
}

TEST_F(TemplateApplication, AReportTypeIsClonedIntoTheEditedTemplate)
{
    // An existing report type in the edited template, after which the clone must be appended.
    kv_template_add_report_type(r.templ.get(), report_type_of(english("Own"), {}));
    std::string type = dump(source_report_type(0));
    apply(r.template_targets(), KV_TEMPLATE_MODE_REPORT_TYPE, source_report_type(0));
    EXPECT_EQ(dump_list(r.templ->report_types_head), "{template type [en:Own]{}; " + type + "}");
    EXPECT_EQ(kv::dlist::count(r.object_file->report_types_head), 0);
}

TEST_F(TemplateApplication, AWholeTemplateFailsWhenItsCodesetCannotBeRead)
{
    // The template now names a codeset file that the empty temporary folder does not hold.
    kv_template_add_codeset(source.get(), kv_template_codeset_new("missing.codeset"));
    kvtest::TempDir codesets;
    KvTemplateGuiTargets targets = r.object_file_targets();
    // Applying the whole template directly must fail with 0; its error text is kept as the
    // expected text.
    EXPECT_EQ(kv_util_apply_template_to_object_file_with_codesets_folder(r.object_file.get(), source.get(),
                                                                         codesets.path().c_str()),
              0);
    std::string expected = kv_error_get();
    KvWorkspace workspace = {};
    // The cast only satisfies the char* field. `codesets` outlives `workspace` within this test.
    workspace.codesets_folder_path = const_cast<char*>(codesets.path().c_str());
    EXPECT_EQ(kv_template_gui_apply_pick(&targets, KV_TEMPLATE_MODE_WHOLE_TEMPLATE, source.get(), source.get(),
                                         &workspace),
              0);
    // Picking the whole template must report the same error as the direct apply.
    EXPECT_EQ(kv_error_get(), expected);
    // Neither failed apply may leave a report type behind.
    EXPECT_EQ(kv::dlist::count(r.object_file->report_types_head), 0);
}

}  // namespace
