/*
 * Tests the file dialog layer three ways. Pure helpers build filter lists, match names against
 * patterns, make remembered-folder keys and propose names. Dialog flows run through FileDialogSeam
 * and MessageSeam, which record each dialog or question and hand back queued answers in order. The
 * real GtkFileChooser is inspected and answered from an idle callback while it runs its own loop.
 * Remembered folders are global state kept per set of file types, so the fixture forgets them
 * after every test.
 */
#include "foundation/dlist.h"
#include "foundation/fs_utils.h"
#include "foundation/glist.h"
#include "foundation/guards.h"
#include "gui/dialog_test_seam.h"
#include "gui/file_dialog.h"
#include "gui/gui.h"
#include "gui/message.h"
#include "gui/window_stack.h"
#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"
#include "support/window_stack_fixture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Filters = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Turns the C filter array into name/pattern pairs for comparison; each filter's patterns end with
// NULL, and the array is freed with the count its creator reported. A given name labels the
// combined first entry.
Filters filters_of(const KvFileType* types, int count, const char* name = nullptr)
{
    int n = 0;
    KvFileDialogFilter* filters = kv_file_dialog_create_filters(name, types, count, &n);
    Filters result;
    for (int i = 0; i < n; i++) {
        std::vector<std::string> patterns;
        for (char** p = filters[i].patterns; *p; p++)
            patterns.emplace_back(*p);
        result.emplace_back(filters[i].name, patterns);
    }
    kv_file_dialog_free_filters(filters, n);
    return result;
}

// Shared type set whose key and remembered folder several tests rely on.
const KvFileType jpeg_and_png[] = {KV_FILE_TYPE_JPEG, KV_FILE_TYPE_PNG};

// With two or more types the list opens with a combined entry of all their patterns, then one per
// type in order, then All files.
TEST(FileDialogFilters, SeveralTypesGetACombinedEntryTheirOwnAndAllFiles)
{
    EXPECT_EQ(filters_of(jpeg_and_png, 2), (Filters{
                                               {"Matching files", {"*.jpg", "*.jpeg", "*.png"}},
                                               {"JPEG files (.jpg;.jpeg)", {"*.jpg", "*.jpeg"}},
                                               {"PNG files (.png)", {"*.png"}},
                                               {"All files (*)", {"*"}},
                                           }));
    // A given name replaces only the label of the combined entry.
    EXPECT_EQ(filters_of(jpeg_and_png, 2, "Images")[0].first, "Images");
}

TEST(FileDialogFilters, OneTypeHasNoCombinedEntry)
{
    const KvFileType pdf[] = {KV_FILE_TYPE_PDF};
    EXPECT_EQ(filters_of(pdf, 1), (Filters{{"PDF files (.pdf)", {"*.pdf"}}, {"All files (*)", {"*"}}}));
    // With no types only All files is left.
    EXPECT_EQ(filters_of(nullptr, 0), (Filters{{"All files (*)", {"*"}}}));
}

TEST(FileDialogFilters, SuffixesMatchInAnyLetterCase)
{
    const char* const jpeg[] = {"*.jpg", "*.jpeg", nullptr};
    const char* const all[] = {"*", nullptr};
    struct Case {
        const char* name;
        const char* const* patterns;
        int expected;
    };
    // Only the suffix of the last path component counts: a dot in a folder name or text after the
    // suffix stops a match, and bare "jpg" lacks the dot; "*" matches any name, also one starting
    // with a dot.
    const Case cases[] = {
        {"PHOTO.JPG", jpeg, 1},      {"photo.jpg", jpeg, 1},   {"Photo.JpEg", jpeg, 1},
        {"/pics/a.b/x.jpeg", jpeg, 1}, {"photo.png", jpeg, 0}, {"jpg", jpeg, 0},
        {"photo.jpg.txt", jpeg, 0},  {"/x.jpg/readme", jpeg, 0}, {"README", all, 1},
        {".hidden", all, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kv_file_dialog_does_file_name_match_patterns(c.name, c.patterns), c.expected) << c.name;
}

TEST(FileDialogNames, RememberedFolderKeyJoinsTheTypeNames)
{
    // The key joins short type names with '#', so each set of types gets a folder of its own.
    EXPECT_EQ(kvtest::take(kv_file_dialog_create_remembered_folder_key(jpeg_and_png, 2)), "JPEG#PNG");
    const KvFileType one[] = {KV_FILE_TYPE_OBJECT_FILE};
    EXPECT_EQ(kvtest::take(kv_file_dialog_create_remembered_folder_key(one, 1)), "Kavelstrom object");
}

TEST(FileDialogNames, ProposedNameAndDefaultExtension)
{
    // Without a proposed name the default is "untitled" plus the type's extension; a given name is
    // kept as is, even with another extension.
    EXPECT_EQ(kvtest::take(kv_file_dialog_create_proposed_file_name(nullptr, KV_FILE_TYPE_PDF)), "untitled.pdf");
    EXPECT_EQ(kvtest::take(kv_file_dialog_create_proposed_file_name("Vase.doc", KV_FILE_TYPE_PDF)), "Vase.doc");

    struct Case {
        const char* path;
        const char* expected;
    };
    // An extension is added only when the last component has none; a dot in a folder name doesn't
    // count, and any existing one, ".v2" or ".PDF", is kept.
    const Case cases[] = {
        {"/a/report", "/a/report.pdf"},
        {"/a/report.v2", "/a/report.v2"},
        {"/a.b/report", "/a.b/report.pdf"},
        {"/a/report.PDF", "/a/report.PDF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvtest::take(kv_file_dialog_add_default_extension(c.path, KV_FILE_TYPE_PDF)), c.expected);
}

// Dialogs through the seams.
class FileDialogTest : public kvtest::WindowStackTest {
protected:
    // The base teardown runs first, then the remembered folders are forgotten, so no test sees
    // another's folders.
    void TearDownGtk() override
    {
        kvtest::WindowStackTest::TearDownGtk();
        kv_file_dialog_clean_up();
    }
};

TEST_F(FileDialogTest, OpenDialogRemembersTheFolderForItsTypes)
{
    // Answers are used in the order queued: two paths, a cancel, then one more path.
    kvtest::FileDialogSeam files;
    files.answer("/data/pics/PHOTO.JPG");
    files.answer("/data/pics/next.png");
    files.cancel();
    files.answer("/data/logos/logo.png");

    EXPECT_EQ(kvtest::take(kv_file_dialog_get_file_path_for_reading(stack, "Select an image", nullptr,
                                                                     KV_FILE_TYPE_JPEG, KV_FILE_TYPE_PNG)),
              "/data/pics/PHOTO.JPG");
    EXPECT_EQ(kvtest::or_null(kv_file_dialog_get_remembered_folder_path(jpeg_and_png, 2)), "/data/pics");
    // The form ending in an underscore takes the types as an array and count rather than as
    // separate arguments, and shares the remembered folder with the other form.
    EXPECT_EQ(kvtest::take(kv_file_dialog_get_file_path_for_reading_(stack, "Select an image", nullptr,
                                                                     jpeg_and_png, 2)),
              "/data/pics/next.png");
    // A cancelled dialog gives nothing and remembers nothing.
    EXPECT_EQ(kv_file_dialog_get_file_path_for_reading(stack, nullptr, nullptr, KV_FILE_TYPE_PNG), nullptr);
    EXPECT_EQ(kvtest::take(kv_file_dialog_get_file_path_for_reading(stack, nullptr, "Logos", KV_FILE_TYPE_PNG)),
              "/data/logos/logo.png");

    ASSERT_EQ(files.dialogs.size(), 4u);
    const kvtest::RecordedFileDialog& first = files.dialogs[0];
    EXPECT_EQ(first.kind, KV_FILE_DIALOG_KIND_OPEN);
    EXPECT_EQ(first.stack, stack);
    EXPECT_EQ(first.title, "Select an image");
    EXPECT_EQ(first.filters, filters_of(jpeg_and_png, 2));
    EXPECT_EQ(first.folder, "");  // the first dialog opens where the platform likes
    EXPECT_EQ(files.dialogs[1].folder, "/data/pics");
    // Another set of types has a folder of its own.
    EXPECT_EQ(files.dialogs[2].folder, "");
    EXPECT_EQ(files.dialogs[2].title, "Open");
    // The PNG-only set still has no folder because the cancelled dialog before it stored nothing.
    EXPECT_EQ(files.dialogs[3].folder, "");
    EXPECT_EQ(files.dialogs[3].filters[0].first, "PNG files (.png)");

    kv_file_dialog_clean_up();
    EXPECT_EQ(kv_file_dialog_get_remembered_folder_path(jpeg_and_png, 2), nullptr);
}

TEST_F(FileDialogTest, OpenDialogWithoutTypesOffersAllFiles)
{
    kvtest::FileDialogSeam files;
    files.answer("/any/notes");
    // A NULL stack is recorded as NULL; with no types the folder is kept under the empty set,
    // which the query reaches with NULL and 0.
    EXPECT_EQ(kvtest::take(kv_file_dialog_get_file_path_for_reading(nullptr, "Any file", nullptr)), "/any/notes");
    ASSERT_EQ(files.dialogs.size(), 1u);
    EXPECT_EQ(files.dialogs[0].filters, (Filters{{"All files (*)", {"*"}}}));
    EXPECT_EQ(files.dialogs[0].stack, nullptr);
    EXPECT_EQ(kvtest::or_null(kv_file_dialog_get_remembered_folder_path(nullptr, 0)), "/any");
}

TEST_F(FileDialogTest, MultipleOpenReturnsThePathsInOrder)
{
    kvtest::FileDialogSeam files;
    // A vector answer stands for a multiple selection; the paths come back in the order given, not
    // sorted.
    files.answer(std::vector<std::string>{"/p/c.jpg", "/p/a.jpg", "/p/b.png"});
    files.answer("/q/one.jpg");
    files.cancel();

    // Copies the list into strings, then frees the list and its strings.
    auto take_list = [](GList* list) {
        std::vector<std::string> paths;
        for (GList* item = list; item; item = item->next)
            paths.emplace_back(static_cast<char*>(item->data));
        kv_util_free_glist_with_data(list);
        return paths;
    };
    EXPECT_EQ(take_list(kv_file_dialog_get_multiple_file_paths_for_reading(stack, "Import images", nullptr,
                                                                          KV_FILE_TYPE_JPEG, KV_FILE_TYPE_PNG)),
              (std::vector<std::string>{"/p/c.jpg", "/p/a.jpg", "/p/b.png"}));
    EXPECT_EQ(take_list(kv_file_dialog_get_multiple_file_paths_for_reading_(stack, "Import images", nullptr,
                                                                           jpeg_and_png, 2)),
              std::vector<std::string>{"/q/one.jpg"});
    // A cancel gives NULL, not an empty list.
    EXPECT_EQ(kv_file_dialog_get_multiple_file_paths_for_reading_(stack, "Import images", nullptr, jpeg_and_png, 2),
              nullptr);
    ASSERT_EQ(files.dialogs.size(), 3u);
    EXPECT_EQ(files.dialogs[0].kind, KV_FILE_DIALOG_KIND_OPEN_MULTIPLE);
    // Multiple selections remember their folder too: /p from the first batch, /q from the single
    // pick.
    EXPECT_EQ(files.dialogs[1].folder, "/p");
    EXPECT_EQ(files.dialogs[2].folder, "/q");
}

TEST_F(FileDialogTest, SaveDialogProposesUntitledInTheRememberedFolder)
{
    kvtest::TempDir dir;
    kvtest::FileDialogSeam files;
    files.answer(dir.file("first.pdf"));
    // The returned path gets ".pdf" added, and the second dialog opens in the folder of the first
    // save.
    files.answer(dir.file("second"));  // typed without extension

    EXPECT_EQ(kvtest::take(kv_file_dialog_get_file_path_for_writing(stack, "first.pdf", KV_FILE_TYPE_PDF)),
              dir.file("first.pdf"));
    EXPECT_EQ(kvtest::take(kv_file_dialog_get_file_path_for_writing(stack, nullptr, KV_FILE_TYPE_PDF)),
              dir.file("second.pdf"));

    ASSERT_EQ(files.dialogs.size(), 2u);
    const kvtest::RecordedFileDialog& first = files.dialogs[0];
    EXPECT_EQ(first.kind, KV_FILE_DIALOG_KIND_SAVE);
    EXPECT_EQ(first.title, "Save As");
    EXPECT_EQ(first.filters, (Filters{{"PDF files (.pdf)", {"*.pdf"}}, {"All files (*)", {"*"}}}));
    EXPECT_EQ(first.folder, "");
    EXPECT_EQ(first.name, "first.pdf");
    EXPECT_EQ(files.dialogs[1].folder, dir.path());
    // Without a proposed name the save dialog offers untitled.pdf.
    EXPECT_EQ(files.dialogs[1].name, "untitled.pdf");
}

TEST_F(FileDialogTest, SaveDialogOpensInTheFolderOfAProposedPath)
{
    kvtest::FileDialogSeam files;
    files.cancel();
    // A full proposed path is split into the folder to open in and the name to offer.
    EXPECT_EQ(kv_file_dialog_get_file_path_for_writing(stack, "/work/out/Vase.kavelstrom", KV_FILE_TYPE_OBJECT_FILE),
              nullptr);
    ASSERT_EQ(files.dialogs.size(), 1u);
    EXPECT_EQ(files.dialogs[0].folder, "/work/out");
    EXPECT_EQ(files.dialogs[0].name, "Vase.kavelstrom");
}

TEST_F(FileDialogTest, OverwriteQuestionNoOpensTheDialogAgainOnTheSamePath)
{
    kvtest::TempDir dir;
    std::string existing = dir.file("report.pdf");
    kvtest::write_file(existing, "old");
    kvtest::FileDialogSeam files;
    kvtest::MessageSeam messages;
    // The same existing file is chosen twice: No to the first question opens the dialog again on
    // that path, Yes to the second returns it; the file's content is left alone.
    files.answer(existing);
    files.answer(existing);
    messages.answer(GTK_RESPONSE_NO);
    messages.answer(GTK_RESPONSE_YES);

    EXPECT_EQ(kvtest::take(kv_file_dialog_get_file_path_for_writing(stack, nullptr, KV_FILE_TYPE_PDF)), existing);
    ASSERT_EQ(files.dialogs.size(), 2u);
    EXPECT_EQ(files.dialogs[1].folder, dir.path());
    EXPECT_EQ(files.dialogs[1].name, "report.pdf");
    ASSERT_EQ(messages.messages.size(), 2u);
    for (const kvtest::RecordedMessage& m : messages.messages) {
        EXPECT_EQ(m.kind, KV_MESSAGE_KIND_YES_NO);
        EXPECT_EQ(m.stack, stack);
        EXPECT_EQ(m.icon_name, "dialog-warning");
        EXPECT_EQ(m.default_answer, 0);
        // default_answer 0 makes No the default of the overwrite question.
        EXPECT_EQ(m.text, "A file with that name already exists. Really overwrite?\n\n" + existing);
    }
    EXPECT_EQ(kvtest::read_file(existing), "old");

    // Closing the question counts as its default, No.
    files.answer(existing);
    files.cancel();
    messages.answer(GTK_RESPONSE_DELETE_EVENT);
    EXPECT_EQ(kv_file_dialog_get_file_path_for_writing(stack, nullptr, KV_FILE_TYPE_PDF), nullptr);
    EXPECT_EQ(files.dialogs.size(), 4u);
}

TEST_F(FileDialogTest, ChosenFolderIsRefusedAndTheDialogOpensAgain)
{
    kvtest::TempDir dir;
    std::string folder = dir.file("reports");
    ASSERT_TRUE(kv_fs_utils_create_folder(folder.c_str()));
    kvtest::FileDialogSeam files;
    kvtest::MessageSeam messages;
    // Choosing a directory gives an error instead of a question, and the dialog reopens in its
    // parent folder offering the directory's name.
    files.answer(folder);
    files.answer(dir.file("reports.pdf"));

    EXPECT_EQ(kvtest::take(kv_file_dialog_get_file_path_for_writing(stack, nullptr, KV_FILE_TYPE_PDF)),
              dir.file("reports.pdf"));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].kind, KV_MESSAGE_KIND_ERROR);
    EXPECT_EQ(messages.messages[0].text,
              "The file name represents an existing directory. Cannot overwrite that.\n\n" + folder);
    ASSERT_EQ(files.dialogs.size(), 2u);
    EXPECT_EQ(files.dialogs[1].folder, dir.path());
    EXPECT_EQ(files.dialogs[1].name, "reports");
}

TEST_F(FileDialogTest, PrintoutPathProposesTheSafeObjectIdName)
{
    kvtest::FileDialogSeam files;
    files.cancel();
    // Slash and double quote become hyphens, spaces stay, and the type's extension is added.
    EXPECT_EQ(kv_file_dialog_get_printout_file_path(stack, "Vase 1/2 \"blue\"", KV_FILE_TYPE_PDF), nullptr);
    ASSERT_EQ(files.dialogs.size(), 1u);
    EXPECT_EQ(files.dialogs[0].name, "Vase 1-2 -blue-.pdf");
    EXPECT_EQ(files.dialogs[0].filters[0].first, "PDF files (.pdf)");
}

TEST_F(FileDialogTest, FolderDialogStripsTheTrailingSeparatorAndRemembersNothing)
{
    kvtest::FileDialogSeam files;
    // Trailing separators are stripped, but the root "/" stays whole; folder dialogs carry no
    // filters and remember nothing, as the empty folder of the third dialog shows.
    files.answer("/srv/archive//");
    files.answer("/");
    files.cancel();
    EXPECT_EQ(kvtest::take(kv_file_dialog_get_folder_path(stack, "Select the archive folder")), "/srv/archive");
    EXPECT_EQ(kvtest::take(kv_file_dialog_get_folder_path(nullptr, nullptr)), "/");
    EXPECT_EQ(kv_file_dialog_get_folder_path(stack, nullptr), nullptr);
    ASSERT_EQ(files.dialogs.size(), 3u);
    EXPECT_EQ(files.dialogs[0].kind, KV_FILE_DIALOG_KIND_FOLDER);
    EXPECT_EQ(files.dialogs[0].title, "Select the archive folder");
    EXPECT_TRUE(files.dialogs[0].filters.empty());
    EXPECT_EQ(files.dialogs[1].title, "Select Folder");
    EXPECT_EQ(files.dialogs[2].folder, "");
}

// The real chooser, driven from inside its loop.

GtkFileChooser* topmost_chooser(KvWindowStack* stack)
{
    // The stack is a list between sentinel head and tail nodes: the node before the tail is the
    // topmost window, and the list is empty when that node is the head.
    KvWindowStackNode* top = stack->entries_tail->prev;
    if (top == stack->entries_head || !top->window || !GTK_IS_FILE_CHOOSER(top->window))
        return nullptr;
    return GTK_FILE_CHOOSER(top->window);
}

bool filter_matches(GtkFileFilter* filter, const char* name)
{
    // Only the display name is filled in, so the filter is tested on names alone.
    GtkFileFilterInfo info = {};
    info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
    info.display_name = name;
    return gtk_file_filter_filter(filter, &info);
}

TEST_F(FileDialogTest, RealOpenDialogRunsOnTheStackWithCaseInsensitiveFilters)
{
    // The bottom window gives the real chooser a parent and shows that the stack makes it
    // insensitive while the dialog runs.
    GtkWidget* bottom = push_bottom_window();
    kvtest::TempDir dir;
    std::string photo = dir.file("PHOTO.JPG");
    kvtest::write_file(photo, "jpeg");
    bool checked = false;
    // The callback runs once the dialog's loop is idle, so the chooser is on the stack by then;
    // checked proves the callback ran at all.
    kvtest::call_when_idle([&] {
        GtkFileChooser* chooser = topmost_chooser(stack);
        ASSERT_NE(chooser, nullptr);
        checked = true;
        EXPECT_FALSE(gtk_widget_get_sensitive(bottom));
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(chooser)), GTK_WINDOW(bottom));
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(chooser)), "Select an image");
        EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_OPEN);
        EXPECT_FALSE(gtk_file_chooser_get_select_multiple(chooser));
        kv::GSListPtr filters(gtk_file_chooser_list_filters(chooser));
        std::vector<std::string> names;
        for (GSList* item = filters.get(); item; item = item->next)
            names.emplace_back(gtk_file_filter_get_name(GTK_FILE_FILTER(item->data)));
        EXPECT_EQ(names, (std::vector<std::string>{"Matching files", "JPEG files (.jpg;.jpeg)", "PNG files (.png)",
                                                   "All files (*)"}));
        auto* jpeg = GTK_FILE_FILTER(g_slist_nth_data(filters.get(), 1));
        EXPECT_TRUE(filter_matches(jpeg, "PHOTO.JPG"));
        EXPECT_TRUE(filter_matches(jpeg, "photo.jpeg"));
        EXPECT_FALSE(filter_matches(jpeg, "photo.png"));
        EXPECT_TRUE(filter_matches(GTK_FILE_FILTER(g_slist_nth_data(filters.get(), 3)), "notes"));
        // The combined entry is the filter selected at the start.
        EXPECT_EQ(gtk_file_chooser_get_filter(chooser), filters.get()->data);

        gtk_file_chooser_select_filename(chooser, photo.c_str());
        // The selection may not show at once, so the filename is polled before the dialog is
        // accepted.
        EXPECT_TRUE(kvtest::wait_until([&] {
            kv::GStr chosen(gtk_file_chooser_get_filename(chooser));
            return chosen && photo == chosen.get();
        }));
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    });
    EXPECT_EQ(kvtest::take(kv_file_dialog_get_file_path_for_reading(stack, "Select an image", nullptr,
                                                                     KV_FILE_TYPE_JPEG, KV_FILE_TYPE_PNG)),
              photo);
    EXPECT_TRUE(checked);
    // Afterwards only the bottom window is left on the stack, sensitive again.
    EXPECT_TRUE(gtk_widget_get_sensitive(bottom));
    EXPECT_EQ(depth(), 1);
    // The real dialog remembers the folder just as the seamed one does.
    EXPECT_EQ(kvtest::or_null(kv_file_dialog_get_remembered_folder_path(jpeg_and_png, 2)), dir.path());
}

TEST_F(FileDialogTest, RealSaveDialogStartsWithTheProposedNameAndCancels)
{
    kvtest::TempDir dir;
    {
        // Remember the folder for PDF files.
        kvtest::FileDialogSeam files;
        files.answer(dir.file("earlier.pdf"));
        // A seamed save first stores the temporary folder for PDF files; GStr frees the returned
        // path at once.
        kv::GStr path(kv_file_dialog_get_file_path_for_writing(stack, nullptr, KV_FILE_TYPE_PDF));
    }
    bool checked = false;
    kvtest::call_when_idle([&] {
        GtkFileChooser* chooser = topmost_chooser(stack);
        ASSERT_NE(chooser, nullptr);
        checked = true;
        EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_SAVE);
        // No bottom window this time, so the chooser has no transient parent.
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(chooser)), nullptr);
        kv::GStr name(gtk_file_chooser_get_current_name(chooser));
        EXPECT_STREQ(name.get(), "untitled.pdf");
        kv::GStr folder(gtk_file_chooser_get_current_folder(chooser));
        EXPECT_EQ(kvtest::or_null(folder.get()), dir.path());
        // Closing the window counts as a cancel: the call gives NULL and the stack ends empty.
        gtk_window_close(GTK_WINDOW(chooser));
    });
    EXPECT_EQ(kv_file_dialog_get_file_path_for_writing(stack, nullptr, KV_FILE_TYPE_PDF), nullptr);
    EXPECT_TRUE(checked);
    EXPECT_EQ(depth(), 0);
}

}  // namespace
