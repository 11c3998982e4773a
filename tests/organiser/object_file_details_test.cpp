/*
 * Checks the label and value lines that object_file_details_lines builds from an object file
 * summary, turning each line into "label|value" so it can be compared. The ID passed in is
 * compared with the summary's own ID to choose between one line and two. Each inventory ID gets a
 * line of its own.
 */
#include "organiser/object_file_details_gui.h"

#include "foundation/settings.h"
#include "model/object_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> lines_of(const char* id, const KvObjectFileSummary* summary)
{
    // Called with nullptr as the first argument; each entry is read as a line with a label and a
    // value string.
    GPtrArray* lines = object_file_details_lines(nullptr, id, summary);
    std::vector<std::string> out;
    for (guint i = 0; i < lines->len; i++) {
        auto* line = static_cast<ObjectFileDetailsLine*>(lines->pdata[i]);
        out.push_back(std::string(line->label) + "|" + line->value);
    }
    g_ptr_array_unref(lines);
    return out;
}

TEST(ObjectFileDetails, SameIdsOneLineElseBoth)
{
    KvObjectFileSummary* summary = kv_object_file_summary_new();
    // The new summary already holds an ID, which is freed before it is replaced.
    g_free(summary->id);
    summary->id = g_strdup("Sk\xe5p 7");
    // IDs go in as Latin-1 and come out as UTF-8, so the one non-ASCII byte becomes two bytes in
    // the value.
    EXPECT_EQ(lines_of("Sk\xe5p 7", summary), std::vector<std::string>{"Object ID:|Sk\xc3\xa5p 7"});
    // Compared byte for byte: letter case counts.
    EXPECT_EQ(lines_of("SK\xe5P 7", summary),
              (std::vector<std::string>{"ID in file name:|SK\xc3\xa5P 7", "ID in object file contents:|Sk\xc3\xa5p 7"}));
    kv_object_file_summary_destroy(summary);
}

TEST(ObjectFileDetails, InventoryIdsOneLabelEach)
{
    KvObjectFileSummary* summary = kv_object_file_summary_new();
    g_free(summary->id);
    summary->id = g_strdup("A");
    g_ptr_array_add(summary->inventory_ids, g_strdup("Inv 1"));
    g_ptr_array_add(summary->inventory_ids, g_strdup("Inv \xe9"));
    // Only the first inventory line carries the label; the next line has an empty one.
    EXPECT_EQ(lines_of("A", summary),
              (std::vector<std::string>{"Object ID:|A", "Inventory IDs:|Inv 1", "|Inv \xc3\xa9"}));
    kv_object_file_summary_destroy(summary);
}

}  // namespace
