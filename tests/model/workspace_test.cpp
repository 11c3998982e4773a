/*
 * Exercises the workspace functions end to end against a temporary folder: the stored folder path,
 * opening and creating a workspace, upgrading shipped layouts by digest, object-file paths, the
 * codeset and layout readers, and refreshing the list of object files. The Workspace fixture
 * points the install folder at a temporary "install" folder and clears the stored path before and
 * after each test. Most tests save a path and then open, because opening reads the stored path.
 * WorkspaceRefresh opens a workspace in SetUp and routes its added, changed and removed callbacks
 * into a ListEvents recorder, so each refresh yields lines such as "added A" in the order they
 * were reported.
 */
#include "model/workspace.h"

#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/package_test_helpers.h"
#include "foundation/platform.h"
#include "foundation/settings.h"
#include "foundation/zip_test_helpers.h"
#include "model/codeset.h"
#include "model/codeset_io.h"
#include "model/layout.h"
#include "model_test_helpers.h"
#include "workspace_test_helpers.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using kvtest::errno_message;
using kvtest::file_exists;
using kvtest::folder_entries;
using kvtest::read_file;
using kvtest::take;
using kvtest::write_file;
using WorkspacePtr = kvtest::Owner<KvWorkspace, kv_workspace_close>;
using Names = std::vector<std::string>;

// Returns the 16-byte MD5 digest of the bytes using GLib's GChecksum. The layout tests put these
// digests in the shipped-layout table, so a file whose bytes match counts as an unchanged earlier
// version.
std::array<guint8, 16> md5_of(const std::string& bytes)
{
    std::array<guint8, 16> digest{};
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_MD5);
    g_checksum_update(checksum, reinterpret_cast<const guchar*>(bytes.data()), static_cast<gssize>(bytes.size()));
    // The length is in and out: it passes the buffer size and receives the number of bytes
    // written, which is 16 for MD5.
    gsize length = digest.size();
    g_checksum_get_digest(checksum, digest.data(), &length);
    g_checksum_free(checksum);
    return digest;
}

// A workspace folder, an install folder of shipped components that the
// workspace functions use, and no stored workspace path outside the test.
class Workspace : public testing::Test {
protected:
    // Members are built in declaration order, so the stored path is already cleared and the
    // temporary folder exists before the body uses install_.
    Workspace()
    {
        std::filesystem::create_directory(install_);
        kv_workspace_set_install_folder_path(install_.c_str());
    }
    // Resets the three pieces of process-wide state the tests change: the install folder, the
    // shipped layout digest table and the error text. Without this, a later test would see them.
    ~Workspace() override
    {
        kv_workspace_set_install_folder_path(nullptr);
        kv_workspace_set_shipped_layout_digests(nullptr, nullptr, 0);
        kv_error_clear();
    }

    // The shipped components: files in "codesets", "layouts" and
    // "templates", and things that are not files, which are not copied.
    void ship_components()
    {
        // "fonts" and "other" also get files so that the create test can show that only
        // "codesets", "layouts" and "templates" are copied.
        for (const char* folder : {"codesets", "layouts", "templates", "fonts", "other"})
            std::filesystem::create_directory(install_ + "/" + folder);
        write_file(install_ + "/codesets/damage.codeset", "codeset bytes");
        write_file(install_ + "/codesets/dating.codeset", "more codeset bytes");
        std::filesystem::create_directory(install_ + "/codesets/subfolder");
        // A subfolder and a dangling link sit beside the regular files; the create test expects
        // neither of them in the copy.
        ASSERT_EQ(symlink("nowhere", (install_ + "/codesets/dangling").c_str()), 0);
        write_file(install_ + "/layouts/bundled_modern.layout", "modern layout");
        write_file(install_ + "/templates/basic.template", "template bytes");
        write_file(install_ + "/fonts/font.ttf", "font");
        write_file(install_ + "/other/file", "other");
    }

    // Opens the workspace at `path` through the stored path.
    WorkspacePtr open_at(const std::string& path)
    {
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. A failure yields a null workspace, which the callers then assert on.
        EXPECT_EQ(kv_workspace_save_folder_path(path.c_str()), 1) << kv_error_get();
        WorkspacePtr workspace(kv_workspace_open());
        EXPECT_NE(workspace, nullptr) << kv_error_get();
        return workspace;
    }

    // Declared first, so it clears any stored path before the temporary folder is made and clears
    // it again after that folder is gone.
    kvtest::StoredWorkspacePath stored_path_;
    kvtest::TempDir dir_;
    // Both paths are initialised from dir_ and must stay declared after it. The space in root_
    // covers paths with spaces.
    std::string install_ = dir_.file("install");
    std::string root_ = dir_.file("Kavelstrom Workspace");
};

// Stored and default paths

TEST_F(Workspace, StoredPathIsReadWithoutTrailingSeparatorsAndDeletedWithNull)
{
    // With nothing stored, the helper yields the text "<NULL>".
    EXPECT_EQ(kvtest::stored_workspace_path(), "<NULL>");
    ASSERT_EQ(kv_workspace_save_folder_path("/data/My Workspace//"), 1) << kv_error_get();
    EXPECT_EQ(kvtest::stored_workspace_path(), "/data/My Workspace");
    char* raw = nullptr;
    // The raw stored value still has both trailing slashes, so the trimming happens when the path
    // is read, not when it is saved.
    ASSERT_EQ(kv_platform_read_string_from_registry(&raw, "Software\\Kavelstrom", "WorkspaceFolderPath"), 1);
    EXPECT_EQ(take(raw), "/data/My Workspace//");
    // Saving null deletes the stored value rather than storing an empty one.
    ASSERT_EQ(kv_workspace_save_folder_path(nullptr), 1) << kv_error_get();
    EXPECT_EQ(kvtest::stored_workspace_path(), "<NULL>");
}

TEST_F(Workspace, DefaultPathIsInTheDocumentsFolder)
{
    std::string documents = take(kv_platform_get_documents_folder_path());
    // The default is the platform documents folder plus the fixed name "Kavelstrom Workspace".
    EXPECT_EQ(take(kv_workspace_get_default_folder_path()), documents + "/Kavelstrom Workspace");
}

// Opening

TEST_F(Workspace, OpenUsesTheStoredPathAndMakesTheMissingComponentFolders)
{
    std::filesystem::create_directory(root_);
    std::filesystem::create_directory(root_ + "/layouts");
    write_file(root_ + "/layouts/mine.layout", "kept");
    // The trailing slash is stored but trimmed on reading, so folder_path equals root_ exactly.
    ASSERT_EQ(kv_workspace_save_folder_path((root_ + "/").c_str()), 1);
    WorkspacePtr workspace(kv_workspace_open());
    ASSERT_NE(workspace, nullptr) << kv_error_get();

    EXPECT_EQ(std::string(workspace->folder_path), root_);
    EXPECT_EQ(std::string(workspace->codesets_folder_path), root_ + "/codesets");
    EXPECT_EQ(std::string(workspace->fonts_folder_path), root_ + "/fonts");
    EXPECT_EQ(std::string(workspace->layouts_folder_path), root_ + "/layouts");
    EXPECT_EQ(std::string(workspace->documents_folder_path), root_ + "/documents");
    EXPECT_EQ(std::string(workspace->templates_folder_path), root_ + "/templates");
    ASSERT_NE(workspace->settings, nullptr);
    EXPECT_EQ(std::string(workspace->settings->settings_file_path), root_ + "/settings.xml");
    // A freshly opened workspace lists no object files; the list fills only on refresh.
    EXPECT_EQ(kv::dlist::count(workspace->object_files_head), 0);

    // "fonts" is only a path; the others are made.
    EXPECT_EQ(folder_entries(root_), (Names{"codesets", "documents", "layouts", "templates"}));
    // Opening keeps existing folders and their files and adds only the missing ones.
    EXPECT_EQ(read_file(root_ + "/layouts/mine.layout"), "kept");
}

TEST_F(Workspace, OpenWithoutAStoredPathTakesTheDefaultFolderOnlyWhenItExists)
{
    std::string folder = take(kv_workspace_get_default_folder_path());
    // The test works on the real default folder, so it stops unless that folder is absent and no
    // user workspace can be touched.
    ASSERT_FALSE(file_exists(folder));
    // With no stored path and no default folder, opening fails with ENOENT instead of creating the
    // folder.
    EXPECT_EQ(kv_workspace_open(), nullptr);
    EXPECT_EQ(kv_error_get(), errno_message("Cannot open folder.", ENOENT));

    std::filesystem::create_directory(folder);
    WorkspacePtr workspace(kv_workspace_open());
    // The result is captured as the folder path or the error text. This lets the workspace be
    // closed and the folder removed before the check, so a failure still leaves the documents
    // folder clean.
    const std::string opened = workspace ? workspace->folder_path : kv_error_get();
    workspace.reset();
    std::filesystem::remove_all(folder);
    EXPECT_EQ(opened, folder);
}

TEST_F(Workspace, OpenFailsWhereAFileStandsForAFolder)
{
    // A regular file at the workspace path makes opening fail with ENOTDIR.
    write_file(root_, "a file");
    ASSERT_EQ(kv_workspace_save_folder_path(root_.c_str()), 1);
    EXPECT_EQ(kv_workspace_open(), nullptr);
    EXPECT_EQ(kv_error_get(), errno_message("Cannot open folder.", ENOTDIR));
    std::filesystem::remove(root_);

    std::filesystem::create_directory(root_);
    write_file(root_ + "/documents", "not a folder");
    EXPECT_EQ(kv_workspace_open(), nullptr);
    EXPECT_EQ(kv_error_get(), errno_message("Cannot open folder.", ENOTDIR));
    EXPECT_EQ(read_file(root_ + "/documents"), "not a folder");

    // "fonts" is never looked at.
    std::filesystem::remove(root_ + "/documents");
    // A file named "fonts" does not stop opening, because the fonts path is only built and never
    // made or checked.
    write_file(root_ + "/fonts", "not a folder either");
    EXPECT_NE(WorkspacePtr(kv_workspace_open()), nullptr) << kv_error_get();
}

// Creating

TEST_F(Workspace, CreateCopiesTheShippedComponentsAndStoresThePath)
{
    ship_components();
    // The two trailing slashes are trimmed before the path is stored.
    ASSERT_EQ(kv_workspace_create((root_ + "//").c_str()), 1) << kv_error_get();
    EXPECT_EQ(kvtest::stored_workspace_path(), root_);

    // Only the regular files of the three components; the rest is left to
    // the first open.
    EXPECT_EQ(folder_entries(root_), (Names{"codesets", "layouts", "templates"}));
    // The subfolder and the dangling link are not copied; only the two regular codeset files are.
    EXPECT_EQ(folder_entries(root_ + "/codesets"), (Names{"damage.codeset", "dating.codeset"}));
    EXPECT_EQ(read_file(root_ + "/codesets/dating.codeset"), "more codeset bytes");
    EXPECT_EQ(read_file(root_ + "/layouts/bundled_modern.layout"), "modern layout");
    EXPECT_EQ(read_file(root_ + "/templates/basic.template"), "template bytes");

    // The first open adds "documents", which create did not make.
    WorkspacePtr workspace(kv_workspace_open());
    ASSERT_NE(workspace, nullptr) << kv_error_get();
    EXPECT_EQ(folder_entries(root_), (Names{"codesets", "documents", "layouts", "templates"}));
}

TEST_F(Workspace, CreateWithoutShippedComponentsMakesAnEmptyWorkspace)
{
    // The install folder lacks "layouts" and "templates".
    std::filesystem::create_directory(install_ + "/codesets");
    // Missing shipped components are skipped rather than failing; the empty "codesets" folder
    // still yields an empty copy.
    ASSERT_EQ(kv_workspace_create(root_.c_str()), 1) << kv_error_get();
    EXPECT_EQ(folder_entries(root_), (Names{"codesets"}));
}

TEST_F(Workspace, CreateOnAnExistingFolderFailsWithoutTouchingIt)
{
    ship_components();
    std::filesystem::create_directory(root_);
    write_file(root_ + "/mine", "mine");
    // The preset text shows that refusing an existing folder sets no new error text. It also
    // leaves the folder and the stored path untouched.
    kv_error_set("earlier text");
    EXPECT_EQ(kv_workspace_create(root_.c_str()), 0);
    EXPECT_STREQ(kv_error_get(), "earlier text");
    EXPECT_EQ(folder_entries(root_), (Names{"mine"}));
    EXPECT_EQ(kvtest::stored_workspace_path(), "<NULL>");

    // A file in the way fails at making the folder.
    std::string file = dir_.file("file");
    write_file(file, "x");
    // An existing file at the path fails at making the folder, with EEXIST.
    EXPECT_EQ(kv_workspace_create(file.c_str()), 0);
    EXPECT_EQ(kv_error_get(), errno_message("Cannot create folder.", EEXIST));
    EXPECT_EQ(read_file(file), "x");
}

TEST_F(Workspace, CreateRemovesEverythingWhenCopyingTheTemplatesFails)
{
    ship_components();
    // The template is larger than what the process may write.
    write_file(install_ + "/templates/large.template", std::string(4096, 't'));
    {
        // The limit holds only within the braces, so writing the 4096-byte template past the
        // 1024-byte limit fails with EFBIG during create and nowhere else.
        kvtest::FileSizeLimit limit(1024);
        EXPECT_EQ(kv_workspace_create(root_.c_str()), 0);
    }
    // The error text is matched by substring because it wraps the system message in more text.
    EXPECT_NE(std::string(kv_error_get()).find(g_strerror(EFBIG)), std::string::npos) << kv_error_get();
    EXPECT_FALSE(file_exists(root_));
    // Only "install" is left, so the partly built workspace folder was removed.
    EXPECT_EQ(folder_entries(dir_.path()), (Names{"install"}));
    EXPECT_EQ(kvtest::stored_workspace_path(), "<NULL>");
}

TEST_F(Workspace, CreateRemovesEverythingWhenThePathCannotBeStored)
{
    ship_components();
    // A folder where the registry file belongs makes storing fail.
    std::string registry = std::string(g_get_user_config_dir()) + "/kavelstrom/registry.ini";
    std::string saved = registry + ".saved";
    std::filesystem::create_directories(std::string(g_get_user_config_dir()) + "/kavelstrom");
    const bool had_registry = file_exists(registry);
    // Any existing file is moved aside and restored afterwards so the real stored settings survive
    // the test.
    if (had_registry)
        std::filesystem::rename(registry, saved);
    // A directory at the file's path makes writing the stored path fail after the components have
    // been copied.
    std::filesystem::create_directory(registry);

    EXPECT_EQ(kv_workspace_create(root_.c_str()), 0);
    // The message is copied before the cleanup so that the checks run only after the file has been
    // put back.
    std::string message = kv_error_get();

    std::filesystem::remove(registry);
    if (had_registry)
        std::filesystem::rename(saved, registry);
    // The message names the Windows registry even though the store here is a file.
    EXPECT_NE(message.find("Windows registry."), std::string::npos) << message;
    EXPECT_FALSE(file_exists(root_));
}

// Upgrading shipped layouts

TEST_F(Workspace, OpenReplacesUnchangedEarlierShippedLayoutsOnly)
{
    ship_components();
    write_file(install_ + "/layouts/bundled_simple.layout", "simple layout, current");
    write_file(install_ + "/layouts/bundled_grey_blocks.layout", "grey blocks, current");
    const std::string earlier_modern = "modern layout, earlier";
    const std::string earlier_simple = "simple layout, earlier";
    const std::string earlier_standard = "standard layout, earlier";
    // Each entry pairs a shipped layout file name with the MD5 of its earlier shipped bytes. A
    // workspace file whose bytes match is replaced by the current shipped copy.
    KvWorkspaceShippedLayoutDigest digests[] = {
        {"bundled_modern.layout", {}}, {"bundled_simple.layout", {}}, {"bundled_white_blocks.layout", {}}};
    auto set_digest = [](KvWorkspaceShippedLayoutDigest& entry, const std::string& bytes) {
        auto digest = md5_of(bytes);
        std::copy(digest.begin(), digest.end(), entry.md5);
    };
    set_digest(digests[0], earlier_modern);
    set_digest(digests[1], earlier_simple);
    set_digest(digests[2], "white blocks, earlier");
    auto standard_digest = md5_of(earlier_standard);
    // The first argument is the earlier digest of "standard.layout", kept apart from the table;
    // the count is 3.
    kv_workspace_set_shipped_layout_digests(standard_digest.data(), digests, std::size(digests));

    std::filesystem::create_directories(root_ + "/layouts");
    // This matches the modern entry's digest, so opening replaces it with "modern layout".
    write_file(root_ + "/layouts/bundled_modern.layout", earlier_modern);
    // This differs from the simple entry's digest, so the user's edit is kept.
    write_file(root_ + "/layouts/bundled_simple.layout", "simple layout, edited by the user");
    // Listed, but not shipped any more: the failed copy changes nothing.
    write_file(root_ + "/layouts/bundled_white_blocks.layout", "white blocks, earlier");
    // This matches the standard digest, so it is removed and the shipped layouts missing from the
    // folder are copied in, which brings in grey blocks.
    write_file(root_ + "/layouts/standard.layout", earlier_standard);

    WorkspacePtr workspace = open_at(root_);
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(read_file(root_ + "/layouts/bundled_modern.layout"), "modern layout");
    EXPECT_EQ(read_file(root_ + "/layouts/bundled_simple.layout"), "simple layout, edited by the user");
    EXPECT_EQ(read_file(root_ + "/layouts/bundled_white_blocks.layout"), "white blocks, earlier");
    // The earlier standard layout gives way to the shipped layouts.
    EXPECT_EQ(folder_entries(root_ + "/layouts"), (Names{"bundled_grey_blocks.layout", "bundled_modern.layout",
                                                       "bundled_simple.layout", "bundled_white_blocks.layout"}));
    EXPECT_EQ(read_file(root_ + "/layouts/bundled_grey_blocks.layout"), "grey blocks, current");
}

TEST_F(Workspace, OpenKeepsAStandardLayoutTheUserChanged)
{
    ship_components();
    auto standard_digest = md5_of("standard layout, earlier");
    // A one-element array gives a valid pointer for the zero-length table.
    KvWorkspaceShippedLayoutDigest none[1] = {};
    kv_workspace_set_shipped_layout_digests(standard_digest.data(), none, 0);
    std::filesystem::create_directories(root_ + "/layouts");
    write_file(root_ + "/layouts/standard.layout", "standard layout, edited");
    WorkspacePtr workspace = open_at(root_);
    // An edited standard layout stays, and no shipped layouts are added in its place.
    EXPECT_EQ(folder_entries(root_ + "/layouts"), (Names{"standard.layout"}));
    EXPECT_EQ(read_file(root_ + "/layouts/standard.layout"), "standard layout, edited");
}

// Object-file paths

TEST_F(Workspace, ObjectFilePathsStatusAndMembership)
{
    std::filesystem::create_directory(root_);
    WorkspacePtr workspace = open_at(root_);
    ASSERT_NE(workspace, nullptr);
    const std::string documents = root_ + "/documents";

    // The "/" in the ID becomes "`2f", a backtick and the byte in hex, and ".kavelstrom" is
    // appended to form a file name in the documents folder.
    EXPECT_EQ(take(kv_workspace_create_object_file_path(workspace.get(), "Inv 12/3")),
              documents + "/Inv 12`2f3.kavelstrom");
    // Status 0 means no file at that path; after the write it is KV_WORKSPACE_OBJECT_FILE_PRESENT.
    EXPECT_EQ(kv_workspace_get_object_file_status(workspace.get(), "Inv 12/3"), 0);
    kvtest::write_object_file(documents + "/Inv 12`2f3.kavelstrom", "Inv 12/3");
    EXPECT_EQ(kv_workspace_get_object_file_status(workspace.get(), "Inv 12/3"), KV_WORKSPACE_OBJECT_FILE_PRESENT);

    // Membership goes by identity: another spelling of the folder counts, a
    // file further down or elsewhere does not.
    std::string link = dir_.file("link");
    // The link is a second spelling of the documents folder, used to show that membership compares
    // folders rather than strings.
    ASSERT_EQ(symlink(documents.c_str(), link.c_str()), 0);
    EXPECT_EQ(kv_workspace_has_object_file_path(workspace.get(), (documents + "/x.kavelstrom").c_str()), 1);
    EXPECT_EQ(kv_workspace_has_object_file_path(workspace.get(), (link + "/x.kavelstrom").c_str()), 1);
    // The ".." path resolves into the documents folder. The file x exists nowhere and has no
    // extension, yet it still counts.
    EXPECT_EQ(kv_workspace_has_object_file_path(workspace.get(), (documents + "/../documents/x").c_str()), 1);
    std::filesystem::create_directory(documents + "/sub");
    // A file in a subfolder of documents is not a member, even though its path starts with the
    // documents path.
    EXPECT_EQ(kv_workspace_has_object_file_path(workspace.get(), (documents + "/sub/x.kavelstrom").c_str()), 0);
    EXPECT_EQ(kv_workspace_has_object_file_path(workspace.get(), (root_ + "/x.kavelstrom").c_str()), 0);
}

// Component readers

TEST_F(Workspace, CodesetsAndLayoutsAreReadFromTheirFolders)
{
    std::filesystem::create_directory(root_);
    WorkspacePtr workspace = open_at(root_);
    ASSERT_NE(workspace, nullptr);

    write_file(root_ + "/codesets/damage.codeset",
               "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<codeset><name lang=\"en\">Damage</name>"
               "<remark><code>C1</code><description lang=\"en\">Crack</description></remark></codeset>\n");
    kvtest::Owner<KvCodeset, kv_codeset_destroy> codeset(
        kv_codeset_io_read_from_file_in_workspace("damage.codeset", workspace.get()));
    ASSERT_NE(codeset, nullptr) << kv_error_get();
    EXPECT_EQ(kvtest::dump(codeset->name), "[en:Damage]");
    EXPECT_EQ(kv_codeset_io_read_from_file_in_workspace("missing.codeset", workspace.get()), nullptr);
    // rfind at position 0 checks that the error text starts with this prefix.
    EXPECT_EQ(std::string(kv_error_get()).rfind("Error loading codeset file.", 0), 0u) << kv_error_get();

    // The layout is an unsigned package around a zip holding layout.xml; notes.txt beside it is
    // not listed.
    write_file(root_ + "/layouts/simple.layout",
               kvtest::unsigned_package(
                   kvtest::make_zip({{"layout.xml", "<?xml version=\"1.0\"?>\n<layout type=\"simple\" generation=\"1\">"
                                                    "<name lang=\"en\">Plain</name></layout>\n"}}),
                   0x0102030405060708ull));
    write_file(root_ + "/layouts/notes.txt", "not a layout");
    kvtest::Owner<KvLayoutSummaryList, kv_layout_summary_list_destroy> layouts(
        kv_layout_summary_list_read_from_workspace(workspace.get()));
    ASSERT_NE(layouts, nullptr) << kv_error_get();
    ASSERT_EQ(kv::dlist::count(layouts->head), 1);
    // The first entry is reached through head->next.
    EXPECT_EQ(std::string(layouts->head->next->path), root_ + "/layouts/simple.layout");
    EXPECT_EQ(kvtest::dump(layouts->head->next->name), "[en:Plain]");

    std::filesystem::remove_all(root_ + "/layouts");
    // Without a layouts folder, reading the summaries fails and returns null.
    EXPECT_EQ(kv_layout_summary_list_read_from_workspace(workspace.get()), nullptr);
}

// Refreshing the documents folder

class WorkspaceRefresh : public Workspace {
protected:
    // The workspace is opened per test, and each callback gets events_ as user data so ListEvents
    // can record into it.
    void SetUp() override
    {
        std::filesystem::create_directory(root_);
        workspace_ = open_at(root_);
        ASSERT_NE(workspace_, nullptr);
        workspace_->added_callback = Events::added;
        workspace_->added_user_data = &events_;
        workspace_->changed_callback = Events::changed;
        workspace_->changed_user_data = &events_;
        workspace_->removed_callback = Events::removed;
        workspace_->removed_user_data = &events_;
    }

    using Events = kvtest::ListEvents<KvWorkspaceObjectFile>;
    // Events are described by the entry's ID, which comes from the file name, not from the
    // summary.
    static std::string describe(const KvWorkspaceObjectFile* object_file) { return object_file->id; }

    // The events of one refresh.
    Names refresh()
    {
        // Discards earlier lines, expects the refresh to return 1 and returns only the lines this
        // refresh produced.
        return events_.of_refresh(kv_workspace_refresh, workspace_.get());
    }

    // The list: file name, ID-matches flag, and the summary's ID or "-".
    Names listed() const
    {
        Names names;
        KV_DLIST_FOR(object_file, workspace_->object_files_head) {
            // Each entry's path must equal the documents folder plus its file name.
            EXPECT_EQ(std::string(object_file->path), documents_ + "/" + object_file->file_name);
            names.push_back(std::string(object_file->file_name) + " " + std::to_string(object_file->id_matches) +
                            " " + (object_file->summary ? object_file->summary->id : "-"));
        }
        return names;
    }

    KvWorkspaceObjectFile* find(const std::string& id) const
    {
        KV_DLIST_FOR(object_file, workspace_->object_files_head) {
            if (id == object_file->id)
                return object_file;
        }
        return nullptr;
    }

    // Sets the modification time to the nanosecond; false when the file
    // system keeps less.
    bool set_time(const std::string& path, time_t seconds, long nanoseconds)
    {
        const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        struct stat st;
        // Sets both the access and the modification time, then reads the time back. It returns
        // true only when the nanoseconds survived, so tests can skip on file systems with coarser
        // times.
        return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 && stat(path.c_str(), &st) == 0 &&
               st.st_mtim.tv_nsec == nanoseconds;
    }

    WorkspacePtr workspace_;
    // Built from root_, so it must be declared after the base class members, which it is.
    std::string documents_ = root_ + "/documents";
    Events events_{describe};
};

TEST_F(WorkspaceRefresh, ListsTheObjectFilesAndNothingElse)
{
    kvtest::write_object_file(documents_ + "/B 2.kavelstrom", "B 2");
    kvtest::write_object_file(documents_ + "/A`2f1.kavelstrom", "A/1");
    // The file name and the ID inside disagree.
    kvtest::write_object_file(documents_ + "/C.kavelstrom", "not C");
    write_file(documents_ + "/D.kavelstrom", "not an object file");
    // Not listed: other extensions, the extension in other case, names
    // that are no FAT-safe form.
    write_file(documents_ + "/notes.txt", "notes");
    kvtest::write_object_file(documents_ + "/x.KAVELSTROM", "x");
    kvtest::write_object_file(documents_ + "/bad^name.kavelstrom", "bad^name");
    kvtest::write_object_file(documents_ + "/odd`zz.kavelstrom", "odd");

    // Entries are reported in name order. D is unreadable but still added, with an ID taken from
    // its file name.
    EXPECT_EQ(refresh(), (Names{"added A/1", "added B 2", "added C", "added D"}));
    // C's ID comes from its file name while its summary carries "not C", so the ID-matches flag is
    // 0. D has no summary.
    EXPECT_EQ(listed(), (Names{"A`2f1.kavelstrom 1 A/1", "B 2.kavelstrom 1 B 2", "C.kavelstrom 0 not C",
                               "D.kavelstrom 0 -"}));
    // The first refresh sets the generation to 1.
    EXPECT_EQ(workspace_->generation, 1u);

    // Nothing changed: nothing reported.
    EXPECT_EQ(refresh(), Names{});
    EXPECT_EQ(listed().size(), 4u);
}

// Only regular files are object files: a named pipe would keep the summary
// reader waiting for a writer.
TEST_F(WorkspaceRefresh, PipesAndFoldersAreNotListed)
{
    kvtest::write_object_file(documents_ + "/A.kavelstrom", "A");
    // A link to a regular file counts and is listed as B. A pipe, a link to a pipe and a folder
    // are all skipped.
    ASSERT_EQ(symlink("A.kavelstrom", (documents_ + "/B.kavelstrom").c_str()), 0);
    ASSERT_EQ(mkfifo((documents_ + "/C.kavelstrom").c_str(), 0600), 0);
    ASSERT_EQ(symlink("C.kavelstrom", (documents_ + "/D.kavelstrom").c_str()), 0);
    ASSERT_EQ(mkdir((documents_ + "/E.kavelstrom").c_str(), 0700), 0);
    // Runs in a child process with a limit of 5, so if refresh waited on the pipe the child is
    // stopped rather than the test hanging.
    const kvtest::ChildRun run = kvtest::run_in_child([&] {
        std::string lines;
        for (const std::string& line : refresh())
            lines += line + "|";
        for (const std::string& line : listed())
            lines += line + "|";
        return lines;
    }, 5);
    // B reads A's file through the link, so its ID "B" does not match the summary's "A".
    EXPECT_EQ(run.result, "added A|added B|A.kavelstrom 1 A|B.kavelstrom 0 A|");
}

TEST_F(WorkspaceRefresh, ReportsChangesToTheNanosecondAndRemovals)
{
    const std::string a = documents_ + "/A.kavelstrom";
    const std::string b = documents_ + "/B.kavelstrom";
    kvtest::write_object_file(a, "A");
    kvtest::write_object_file(b, "B");
    // Both files get the same time up to the nanosecond, so only the later change tells them
    // apart.
    if (!set_time(a, 1700000000, 100) || !set_time(b, 1700000000, 100))
        GTEST_SKIP() << "the file system keeps no nanoseconds";
    EXPECT_EQ(refresh(), (Names{"added A", "added B"}));
    KvWorkspaceObjectFile* entry_a = find("A");
    ASSERT_NE(entry_a, nullptr);
    EXPECT_EQ(entry_a->modification_time, 1700000000);
    EXPECT_EQ(entry_a->modification_time_nanoseconds, 100);

    // A new summary within the same second.
    kvtest::write_object_file(a, "A", {"INV-7"});
    ASSERT_TRUE(set_time(a, 1700000000, 200));
    // Only the nanoseconds differ, 100 against 200, and that alone reports a change.
    EXPECT_EQ(refresh(), (Names{"changed A"}));
    // A changed file keeps its entry object; only its fields are updated.
    EXPECT_EQ(find("A"), entry_a);
    EXPECT_EQ(entry_a->modification_time_nanoseconds, 200);
    ASSERT_NE(entry_a->summary, nullptr);
    ASSERT_EQ(entry_a->summary->inventory_ids->len, 1u);
    EXPECT_STREQ(static_cast<const char*>(g_ptr_array_index(entry_a->summary->inventory_ids, 0)), "INV-7");

    // A file that turns unreadable is still listed, without a summary.
    write_file(a, "broken");
    ASSERT_TRUE(set_time(a, 1700000001, 0));
    // An unreadable file stays listed without a summary and with the flag at 0, and is reported as
    // changed.
    EXPECT_EQ(refresh(), (Names{"changed A"}));
    EXPECT_EQ(listed(), (Names{"A.kavelstrom 0 -", "B.kavelstrom 1 B"}));

    std::filesystem::remove(a);
    EXPECT_EQ(refresh(), (Names{"removed A"}));
    EXPECT_EQ(listed(), (Names{"B.kavelstrom 1 B"}));
}

TEST_F(WorkspaceRefresh, TheListFollowsTheFolderOrder)
{
    kvtest::write_object_file(documents_ + "/M.kavelstrom", "M");
    kvtest::write_object_file(documents_ + "/Z.kavelstrom", "Z");
    EXPECT_EQ(refresh(), (Names{"added M", "added Z"}));

    // A rename is one removal and one addition; the new names fall into place.
    std::filesystem::rename(documents_ + "/Z.kavelstrom", documents_ + "/A.kavelstrom");
    kvtest::write_object_file(documents_ + "/N.kavelstrom", "N");
    // The rename shows up as A added and Z removed. Here the additions come before the removal,
    // each in name order.
    EXPECT_EQ(refresh(), (Names{"added A", "added N", "removed Z"}));
    // A's ID follows its new file name, while its summary still holds "Z".
    EXPECT_EQ(listed(), (Names{"A.kavelstrom 0 Z", "M.kavelstrom 1 M", "N.kavelstrom 1 N"}));
}

TEST_F(WorkspaceRefresh, AnUnlistableFolderLeavesTheListAsItWas)
{
    kvtest::write_object_file(documents_ + "/A.kavelstrom", "A");
    EXPECT_EQ(refresh(), (Names{"added A"}));
    // Moving documents away makes the folder unlistable.
    std::filesystem::rename(documents_, root_ + "/elsewhere");
    // The refresh fails with ENOENT, reports nothing and keeps the earlier list untouched.
    EXPECT_EQ(kv_workspace_refresh(workspace_.get()), 0);
    EXPECT_EQ(kv_error_get(), errno_message("Cannot open folder.", ENOENT));
    EXPECT_EQ(events_.take(), Names{});
    EXPECT_EQ(listed(), (Names{"A.kavelstrom 1 A"}));
}

TEST_F(WorkspaceRefresh, WithoutCallbacksTheListIsStillKept)
{
    // With all three callbacks null, refresh still adds and removes entries.
    workspace_->added_callback = nullptr;
    workspace_->changed_callback = nullptr;
    workspace_->removed_callback = nullptr;
    kvtest::write_object_file(documents_ + "/A.kavelstrom", "A");
    ASSERT_EQ(kv_workspace_refresh(workspace_.get()), 1);
    EXPECT_EQ(listed(), (Names{"A.kavelstrom 1 A"}));
    std::filesystem::remove(documents_ + "/A.kavelstrom");
    ASSERT_EQ(kv_workspace_refresh(workspace_.get()), 1);
    EXPECT_EQ(listed(), Names{});

    // An entry unlinks itself when destroyed.
    kvtest::write_object_file(documents_ + "/B.kavelstrom", "B");
    ASSERT_EQ(kv_workspace_refresh(workspace_.get()), 1);
    // Destroying an entry takes it out of the workspace list as well.
    kv_workspace_object_file_destroy(workspace_->object_files_head->next);
    EXPECT_EQ(listed(), Names{});
    // Destroying null is accepted and does nothing.
    kv_workspace_object_file_destroy(nullptr);
}

}  // namespace
