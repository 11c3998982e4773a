/*
 * Tests the session's merge of the object file's codesets with the available ones, and the freeing
 * and loading of the available list. By the cases, merge_codesets drops an available codeset that
 * matches one in the file and otherwise may flag either side as outdated. free_available_codesets
 * empties the list but keeps its sentinels, and load_available_codesets reads the codesets
 * folder's files in name order.
 */
#include "editor/editor_session.h"
#include "editor_test_helpers.h"

#include "model/codeset_io.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::codeset_of;
using kvtest::SessionRecord;

// One outdated flag per codeset, in list order.
std::vector<int> outdated_flags(const KvCodeset* head)
{
    std::vector<int> flags;
    KV_DLIST_FOR(codeset, head)
        flags.push_back(codeset->outdated);
    return flags;
}

// One codeset in the file and one available, each case against the file's
// "Terms" by "Anna" with codes A and B.
TEST(MergeCodesets, ComparesRemarksNameAndAuthor)
{
    struct Case {
        const char* what;
        KvCodeset* (*available)();
        bool available_kept;
        int held_outdated;
        int available_outdated;
    };
    // An identical codeset leaves the available list; more remarks, another name or another author
    // flags the file's codeset; fewer or no remarks flags the available one; other codes in the
    // same number flag neither and keep it.
    const Case cases[] = {
        {"identical", [] { return codeset_of("Terms", "Anna", {"A", "B"}); }, false, 0, 0},
        {"more remarks", [] { return codeset_of("Terms", "Anna", {"A", "B", "C"}); }, true, 1, 0},
        {"fewer remarks", [] { return codeset_of("Terms", "Anna", {"A"}); }, true, 0, 1},
        {"other name", [] { return codeset_of("Words", "Anna", {"A", "B"}); }, true, 1, 0},
        {"other author", [] { return codeset_of("Terms", "Bo", {"A", "B"}); }, true, 1, 0},
        {"no author", [] { return codeset_of("Terms", nullptr, {"A", "B"}); }, true, 1, 0},
        {"other codes", [] { return codeset_of("Terms", "Anna", {"A", "C"}); }, true, 0, 0},
        {"empty", [] { return codeset_of("Terms", "Anna", {}); }, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh record for each case keeps the cases apart.
        SessionRecord record;
        kv_object_file_add_codeset(record.session.object_file, codeset_of("Terms", "Anna", {"A", "B"}));
        insert_available_codeset(&record.session, c.available());
        merge_codesets(&record.session);
        EXPECT_EQ(outdated_flags(record.session.object_file->codesets_head), std::vector<int>{c.held_outdated});
        EXPECT_EQ(outdated_flags(record.session.available_codesets_head),
                  c.available_kept ? std::vector<int>{c.available_outdated} : std::vector<int>{});
    }
}

TEST(MergeCodesets, ADescriptionInAnotherLanguageIsNotTheSameRemark)
{
    SessionRecord record;
    kv_object_file_add_codeset(record.session.object_file, codeset_of("Terms", "Anna", {"A"}));
    KvCodeset* available = codeset_of("Terms", "Anna", {});
    // Code A described only in Swedish does not match the file's A, so Terms stays available.
    kv_remark_list_add_remark_last(available->remarks, kvtest::remark_of("A", {{"sv", "A text"}}));
    insert_available_codeset(&record.session, available);
    merge_codesets(&record.session);
    EXPECT_EQ(record.available_names(), std::vector<std::string>{"Terms"});
}

TEST(MergeCodesets, EveryFileCodesetMeetsEveryAvailableOneInOrder)
{
    SessionRecord record;
    KvObjectFile* file = record.session.object_file;
    kv_object_file_add_codeset(file, codeset_of("One", "Anna", {"A"}));
    kv_object_file_add_codeset(file, codeset_of("Two", "Anna", {"X", "Y"}));
    insert_available_codeset(&record.session, codeset_of("Two", "Anna", {"X", "Y"}));
    insert_available_codeset(&record.session, codeset_of("Three", "Bo", {"Q"}));
    insert_available_codeset(&record.session, codeset_of("One", "Anna", {"A", "B"}));
    insert_available_codeset(&record.session, codeset_of("Part", "Bo", {"Y"}));
    merge_codesets(&record.session);
    // Two matches the file's Two and is dropped, One with an extra remark flags the file's One,
    // Part with only Y ends flagged itself, and Three matches nothing.
    EXPECT_EQ(record.available_names(), (std::vector<std::string>{"Three", "One", "Part"}));
    EXPECT_EQ(outdated_flags(file->codesets_head), (std::vector<int>{1, 0}));
    EXPECT_EQ(outdated_flags(record.session.available_codesets_head), (std::vector<int>{0, 0, 1}));
}

TEST(AvailableCodesets, FreeingLeavesTheEmptyListBetweenItsSentinels)
{
    SessionRecord record;
    insert_available_codeset(&record.session, codeset_of("One", "Anna", {"A"}));
    insert_available_codeset(&record.session, codeset_of("Two", "Anna", {"A"}));
    EXPECT_EQ(record.available_names(), (std::vector<std::string>{"One", "Two"}));
    free_available_codesets(&record.session);
    // After freeing, the two sentinels point at each other and the list takes inserts again.
    EXPECT_EQ(record.session.available_codesets_head->next, record.session.available_codesets_tail);
    EXPECT_EQ(record.session.available_codesets_tail->prev, record.session.available_codesets_head);
    insert_available_codeset(&record.session, codeset_of("Three", "Anna", {"A"}));
    EXPECT_EQ(record.available_names(), std::vector<std::string>{"Three"});
}

TEST(AvailableCodesets, LoadReadsTheCodesetFilesOfTheFolderInNameOrder)
{
    kvtest::TempDir dir;
    // Each codeset is destroyed once written, so only the loaded copies remain.
    auto write = [&](const char* name, KvCodeset* codeset) {
        EXPECT_EQ(kv_codeset_io_write_to_file(codeset, dir.file(name).c_str()), 1) << kv_error_get();
        kv_codeset_destroy(codeset);
    };
    write("b.codeset", codeset_of("Second", "Anna", {"A"}));
    // The suffix matches regardless of case and files are read in name order, so a.CODESET comes
    // first.
    write("a.CODESET", codeset_of("First", "Anna", {"A"}));
    // This file, the broken one, the one with another XML root and the folder are all left out of
    // the list.
    write("c.codeset.txt", codeset_of("Not a codeset name", "Anna", {"A"}));
    kvtest::write_file(dir.file("broken.codeset"), "<codeset");
    kvtest::write_file(dir.file("d.codeset"), "<?xml version=\"1.0\"?><other/>");
    std::filesystem::create_directory(dir.file("folder.codeset"));
    write("e.codeset", codeset_of("Third", "Anna", {"A"}));

    KvWorkspace workspace = {};
    workspace.codesets_folder_path = const_cast<char*>(dir.path().c_str());
    SessionRecord record;
    record.session.workspace = &workspace;
    // An error set beforehand must still be there after the load, so skipped files leave no error
    // behind.
    kv_error_set("earlier");
    load_available_codesets(&record.session);
    EXPECT_EQ(record.available_names(), (std::vector<std::string>{"First", "Second", "Third"}));
    EXPECT_STREQ(kv_error_get(), "earlier");
    kv_error_clear();
}

TEST(AvailableCodesets, LoadLeavesTheListEmptyWithoutTheFolder)
{
    kvtest::TempDir dir;
    std::string missing = dir.file("missing");
    KvWorkspace workspace = {};
    workspace.codesets_folder_path = missing.data();
    SessionRecord record;
    record.session.workspace = &workspace;
    // A missing folder gives an empty list; the error is cleared afterwards in case the load set
    // one.
    load_available_codesets(&record.session);
    EXPECT_TRUE(record.available_names().empty());
    kv_error_clear();
}

}  // namespace
