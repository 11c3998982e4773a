// The components the build makes for the install folder, as a new workspace
// receives them.

#include "foundation/error.h"
#include "foundation/remark_list.h"
#include "foundation/settings.h"
#include "model/codeset.h"
#include "model/codeset_io.h"
#include "model/layout.h"
#include "model/object_file.h"
#include "model/report_type.h"
#include "model/template.h"
#include "model/template_io.h"
#include "model/text_sheet.h"
#include "model/workspace.h"
#include "model_test_helpers.h"
#include "support/test_support.h"
#include "workspace_test_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using CodesetPtr = kvtest::Owner<KvCodeset, kv_codeset_destroy>;
using SummaryPtr = kvtest::Owner<KvLayoutSummary, kv_layout_summary_destroy>;
using WorkspacePtr = kvtest::Owner<KvWorkspace, kv_workspace_close>;
using ObjectFilePtr = kvtest::Owner<KvObjectFile, kv_object_file_destroy>;

// Points the workspace code at the build's output folder for each test and clears that setting
// afterwards, so a created workspace copies its components from there.
class ShippedComponents : public testing::Test {
protected:
    ShippedComponents() { kv_workspace_set_install_folder_path(KV_TEST_BIN_DIR); }
    ~ShippedComponents() override { kv_workspace_set_install_folder_path(nullptr); }

    kvtest::StoredWorkspacePath stored;
    kvtest::TempDir dir;
    // Declared after dir, because root is built from it and dir must be initialised first.
    std::string root = dir.file("Workspace");
};

TEST_F(ShippedComponents, ANewWorkspaceHoldsThemAndTheyRead)
{
    ASSERT_EQ(kv_workspace_create(root.c_str()), 1) << kv_error_get();
    // Each component folder holds exactly the one shipped file, byte for byte the same as the
    // install folder's copy.
    EXPECT_EQ(kvtest::folder_entries(root + "/codesets"), std::vector<std::string>{"condition.codeset"});
    EXPECT_EQ(kvtest::folder_entries(root + "/templates"), std::vector<std::string>{"general.template"});
    EXPECT_EQ(kvtest::folder_entries(root + "/layouts"), std::vector<std::string>{"standard.layout"});
    for (const char* name : {"codesets/condition.codeset", "templates/general.template", "layouts/standard.layout"})
        EXPECT_EQ(kvtest::read_file(root + "/" + name), kvtest::read_file(std::string(KV_TEST_BIN_DIR) + "/" + name));

    // The copy must also parse. Its name and its SCR remark are checked, and the tail's index of
    // 20 is its remark count.
    CodesetPtr codeset(kv_codeset_io_read_from_file((root + "/codesets/condition.codeset").c_str()));
    ASSERT_TRUE(codeset) << kv_error_get();
    EXPECT_EQ(kvtest::dump(codeset->name), "[en-uk:Condition terms,sv:Skadetermer]");
    const KvRemark* scratch = kv_remark_list_get_remark_for_code(codeset->remarks, "SCR");
    ASSERT_TRUE(scratch);
    EXPECT_EQ(kvtest::dump(scratch->description), "[en-uk:Scratch,sv:Repa]");
    EXPECT_EQ(kv_remark_get_index(codeset->remarks->tail), 20);

    SummaryPtr layout(kv_layout_summary_read_from_file((root + "/layouts/standard.layout").c_str()));
    ASSERT_TRUE(layout) << kv_error_get();
    // Only the layout summary is read here, and its logo fields must come from the shipped file.
    EXPECT_EQ(layout->type, KV_LAYOUT_TYPE_SIMPLE);
    EXPECT_EQ(kvtest::dump(layout->name), "[en-uk:Standard,sv:Standard]");
    EXPECT_EQ(kvtest::or_null(layout->logo_image_file_name), "logo.svg");
    EXPECT_EQ(layout->logo_placement, KV_LAYOUT_LOGO_PLACEMENT_FLOAT_RIGHT);
    EXPECT_EQ(kvtest::or_null(layout->logo_height), "0.8cm");
}

// The template names the shipped codeset, so applying it in a new
// workspace brings the condition terms, the basic data rows and the report
// type into the object file.
TEST_F(ShippedComponents, TheTemplateAppliesInANewWorkspace)
{
    ASSERT_EQ(kv_workspace_create(root.c_str()), 1) << kv_error_get();
    WorkspacePtr workspace(kv_workspace_open());
    ASSERT_TRUE(workspace) << kv_error_get();
    kvtest::Owner<KvTemplate, kv_template_destroy> templ(
        kv_template_io_read_from_file((root + "/templates/general.template").c_str()));
    ASSERT_TRUE(templ) << kv_error_get();
    EXPECT_EQ(kvtest::dump(templ->name), "[en-uk:General object,sv:Allm\xe4nt f\xf6rem\xe5l]");

    ObjectFilePtr object_file(kv_util_create_object_file("A 1", nullptr));
    // The report-type count is taken through the tail's index before applying the template, so the
    // check below can require exactly one more.
    const int report_types_before = kv_report_type_get_index(object_file->report_types_tail);
    ASSERT_EQ(kv_util_apply_template_to_object_file(object_file.get(), templ.get(), workspace.get()), 1)
        << kv_error_get();

    // The lists have head and tail nodes, so a non-null next->next means at least one codeset lies
    // between them; the first one must be the shipped codeset.
    ASSERT_TRUE(object_file->codesets_head->next->next);
    EXPECT_EQ(kvtest::dump(object_file->codesets_head->next->name), "[en-uk:Condition terms,sv:Skadetermer]");
    const KvTextSheetBlock* block = object_file->basic_data_segment->blocks_head->next;
    // The first basic-data block must likewise be a real block before its header and rows are
    // read.
    ASSERT_TRUE(block->next);
    EXPECT_EQ(kvtest::dump(block->header), "[en-uk:Object,sv:F\xf6rem\xe5l]");
    std::vector<std::string> rows;
    // Collects each row's en-uk header in list order.
    KV_DLIST_FOR(row, block->rows_head) rows.push_back(kv_langstr_get_string(row->header, "en-uk", 0));
    EXPECT_EQ(rows, (std::vector<std::string>{"Title", "Artist/maker", "Date", "Material and technique",
                                              "Dimensions", "Inventory number"}));
    EXPECT_EQ(kv_report_type_get_index(object_file->report_types_tail), report_types_before + 1);
    // The appended report type sits just before the tail.
    EXPECT_EQ(kvtest::dump(object_file->report_types_tail->prev->name),
              "[en-uk:Condition report,sv:Tillst\xe5ndsrapport]");
}

}  // namespace
