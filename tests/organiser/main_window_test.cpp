// The main window over a workspace and an archive on disk: the lists follow
// the files, and the buttons follow the selection.

#include "organiser/organiser_main_window.h"

#include "model/archive.h"
#include "organiser/organiser_window_test.h"
#include "support/gtk_test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using kvtest::find_all;
using kvtest::wait_until;

// Adds helpers to the main-window fixture for reading the two list views and for clicking the
// refresh buttons.
class MainWindow : public kvtest::MainWindowTest {
protected:
    // The rows of the view as "ID" or "ID red" (workspace) or "ID icon"
    // (archive).
    static std::vector<std::string> rows(GtkWidget* view)
    {
        std::vector<std::string> out;
        GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
        GtkTreeViewColumn* first = gtk_tree_view_get_column(GTK_TREE_VIEW(view), 0);
        GtkTreeIter iter;
        for (bool ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
            char* id = nullptr;
            // Column 0 of the model holds the ID; a null ID becomes an empty row text.
            gtk_tree_model_get(model, &iter, 0, &id, -1);
            std::string row = id ? id : "";
            g_free(id);
            // Applies the column's cell data for this row, so that the renderer properties read
            // below describe this row and not the last one drawn.
            gtk_tree_view_column_cell_set_cell_data(first, model, &iter, FALSE, FALSE);
            // Only the column's first renderer is read; the list is freed, but the renderers stay
            // owned by the column.
            GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(first));
            GObject* cell = G_OBJECT(cells->data);
            g_list_free(cells);
            // A text renderer shows a wrong ID by setting a foreground colour, which rows() writes
            // as " red" whatever the colour is; any other renderer is read for its icon name.
            if (GTK_IS_CELL_RENDERER_TEXT(cell)) {
                gboolean foreground_set = FALSE;
                g_object_get(cell, "foreground-set", &foreground_set, nullptr);
                if (foreground_set)
                    row += " red";
            } else {
                char* icon = nullptr;
                // g_object_get hands back a copy of the string, hence the g_free below; a null
                // name adds nothing to the row.
                g_object_get(cell, "icon-name", &icon, nullptr);
                if (icon)
                    row += std::string(" ") + icon;
                g_free(icon);
            }
            out.push_back(row);
        }
        return out;
    }

    static void refresh(GtkWidget* window, int page)
    {
        // Each page has its own Refresh list button, first the workspace page and then the archive
        // page, so page picks one of the two.
        std::vector<GtkWidget*> found = buttons_labelled(window, "Refresh list");
        ASSERT_EQ(found.size(), 2u);
        gtk_button_clicked(GTK_BUTTON(found[page]));
    }

    // Sets the file's modification time a while back, so that a rewrite
    // shows as a change.
    static void age(const std::string& path)
    {
        // Sets both the access time and the modification time to 1000000 seconds after the epoch,
        // far from the time of any write the test makes next.
        struct timeval times[2] = {{1000000, 0}, {1000000, 0}};
        ASSERT_EQ(utimes(path.c_str(), times), 0);
    }
};

using Rows = std::vector<std::string>;

TEST_F(MainWindow, WorkspaceListFollowsTheDocumentsFolder)
{
    // The three IDs are written out of order to check the list's own sorting.
    kvtest::write_object_file(document("A10"), "A10");
    kvtest::write_object_file(document("a2"), "a2");
    kvtest::write_object_file(document("A1"), "A1");
    // Aged so that its rewrite below gets a different time, even if it falls within the same
    // second.
    age(document("A1"));
    run([&](GtkWidget* window) {
        GtkWidget* view = views(window).at(0);
        // The list fills after the window shows, hence the wait; the row count goes into the
        // failure message.
        ASSERT_TRUE(wait_until([&] { return rows(view).size() == 3; })) << rows(view).size();
        // A1 comes before a2, which comes before A10: letter case is ignored and numbers compare
        // by value, whereas a character-by-character compare would put A10 before a2.
        EXPECT_EQ(rows(view), (Rows{"A1", "a2", "A10"}));

        kvtest::write_object_file(document("B5"), "B5");
        ASSERT_EQ(remove(document("a2").c_str()), 0);
        // A1's file now holds another ID: listed in red.
        kvtest::write_object_file(document("A1"), "Other");
        // The refresh rereads the folder: B5 appears, a2 goes, and A1 is read again because its
        // time changed.
        refresh(window, 0);
        EXPECT_EQ(rows(view), (Rows{"A1 red", "A10", "B5"}));

        // Rewritten as junk and then aged, so its time differs from the one seen at the last
        // refresh and the unreadable file shows in red.
        kvtest::write_file(document("B5"), "not an object file");
        age(document("B5"));
        refresh(window, 0);
        EXPECT_EQ(rows(view), (Rows{"A1 red", "A10", "B5 red"}));
    });
}

TEST_F(MainWindow, ArchiveListFollowsTheArchiveFolderWhenShown)
{
    kvtest::write_object_file(archived("X2"), "X2");
    kvtest::write_object_file(archived("X1"), "X1");
    // A second handle on the same archive takes the lock on X2, which the window then shows with
    // the changes-prevent-symbolic icon.
    KvArchive* other = kv_archive_open(archive_folder.c_str());
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(kv_archive_lock_object_file(other, "X2"), 1) << kv_error_get();
    run([&](GtkWidget* window) {
        GtkWidget* view = views(window).at(1);
        GtkWidget* notebook = find_all(window, [](GtkWidget* w) { return GTK_IS_NOTEBOOK(w); }).at(0);
        // Filled only once its page shows.
        EXPECT_EQ(rows(view), Rows{});
        gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook), 1);
        EXPECT_EQ(rows(view), (Rows{"X1", "X2 changes-prevent-symbolic"}));

        // Moving the lock and adding X3 changes three rows at once; one refresh of the archive
        // page picks them all up.
        ASSERT_EQ(kv_archive_unlock_object_file(other, "X2"), 1) << kv_error_get();
        ASSERT_EQ(kv_archive_lock_object_file(other, "X1"), 1) << kv_error_get();
        kvtest::write_object_file(archived("X3"), "X3");
        refresh(window, 1);
        EXPECT_EQ(rows(view), (Rows{"X1 changes-prevent-symbolic", "X2", "X3"}));

        // A removed file leaves the list at the next refresh, even though the other handle still
        // holds its lock.
        ASSERT_EQ(remove(archived("X1").c_str()), 0);
        refresh(window, 1);
        EXPECT_EQ(rows(view), (Rows{"X2", "X3"}));

        GtkWidget* search = find_all(window, [](GtkWidget* w) { return GTK_IS_ENTRY(w); }).at(0);
        // The search text "x3" matches X3 regardless of case and hides the other rows; Clear
        // brings every row back.
        gtk_entry_set_text(GTK_ENTRY(search), "x3");
        EXPECT_EQ(rows(view), (Rows{"X3"}));
        gtk_button_clicked(GTK_BUTTON(kvtest::button_labelled(window, "Clear")));
        EXPECT_EQ(rows(view), (Rows{"X2", "X3"}));
    });
    // The second handle is closed only after the window has run.
    kv_archive_close(other);
}

// Only regular files are object files; reading a named pipe without a
// writer would wait for ever.
TEST_F(MainWindow, NamedPipesAreNotListed)
{
    // One regular file on each page shows that listing still works alongside the pipes.
    kvtest::write_object_file(document("A1"), "A1");
    kvtest::write_object_file(archived("X1"), "X1");
    ASSERT_EQ(mkfifo(document("P1").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(archived("P2").c_str(), 0600), 0);
    run([&](GtkWidget* window) {
        GtkWidget* view = views(window).at(0);
        ASSERT_TRUE(wait_until([&] { return !rows(view).empty(); }));
        EXPECT_EQ(rows(view), Rows{"A1"});
        GtkWidget* notebook = find_all(window, [](GtkWidget* w) { return GTK_IS_NOTEBOOK(w); }).at(0);
        // The archive page fills only once it is shown, so the test switches to it before reading
        // it.
        gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook), 1);
        EXPECT_EQ(rows(views(window).at(1)), Rows{"X1"});
    });
}

TEST_F(MainWindow, NoArchiveHidesItsPageAndCheckIn)
{
    // An empty archive path counts as no archive.
    kv_settings_set_archive_path(workspace->settings, "");
    kvtest::write_object_file(document("A1"), "A1");
    run([&](GtkWidget* window) {
        GtkWidget* view = views(window).at(0);
        GtkWidget* notebook = find_all(window, [](GtkWidget* w) { return GTK_IS_NOTEBOOK(w); }).at(0);
        EXPECT_TRUE(gtk_widget_get_visible(gtk_notebook_get_nth_page(GTK_NOTEBOOK(notebook), 0)));
        EXPECT_FALSE(gtk_widget_get_visible(gtk_notebook_get_nth_page(GTK_NOTEBOOK(notebook), 1)));
        ASSERT_TRUE(wait_until([&] { return rows(view).size() == 1; }));
        // Check in stays off even with a row selected, while Open shows that the selection itself
        // does enable buttons.
        gtk_tree_selection_select_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)));
        EXPECT_TRUE(gtk_widget_get_sensitive(kvtest::button_labelled(window, "Open")));
        EXPECT_FALSE(gtk_widget_get_sensitive(kvtest::button_labelled(window, "Check in")));
    });
}

TEST_F(MainWindow, ButtonsFollowTheSelection)
{
    kvtest::write_object_file(document("A1"), "A1");
    kvtest::write_object_file(archived("X1"), "X1");
    run([&](GtkWidget* window) {
        std::vector<GtkWidget*> v = views(window);
        ASSERT_TRUE(wait_until([&] { return rows(v[0]).size() == 1; }));
        // Where both pages have a button with the label, one button comes per page and page picks
        // it; labels found only once use index 0.
        auto sensitive = [&](const char* label, int page) {
            return gtk_widget_get_sensitive(buttons_labelled(window, label).at(page)) != 0;
        };
        for (const char* label : {"Open", "Check in", "Delete", "Copy to elsewhere"})
            EXPECT_FALSE(sensitive(label, 0)) << label;
        EXPECT_FALSE(sensitive("Show details", 0));
        EXPECT_FALSE(sensitive("Print", 0));
        // New object file and Import CSV file need no selection.
        EXPECT_TRUE(sensitive("New object file", 0));
        EXPECT_TRUE(sensitive("Import CSV file", 0));
        gtk_tree_selection_select_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(v[0])));
        for (const char* label : {"Open", "Check in", "Delete", "Copy to elsewhere"})
            EXPECT_TRUE(sensitive(label, 0)) << label;
        EXPECT_TRUE(sensitive("Show details", 0));
        EXPECT_TRUE(sensitive("Print", 0));

        GtkWidget* notebook = find_all(window, [](GtkWidget* w) { return GTK_IS_NOTEBOOK(w); }).at(0);
        gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook), 1);
        // The archive-only buttons stay off until an archive row is selected.
        for (const char* label : {"Check out", "Peek", "Unlock", "Lock"})
            EXPECT_FALSE(sensitive(label, 0)) << label;
        gtk_tree_selection_select_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(v[1])));
        for (const char* label : {"Check out", "Peek", "Unlock", "Lock"})
            EXPECT_TRUE(sensitive(label, 0)) << label;
        EXPECT_TRUE(sensitive("Show details", 1));
        EXPECT_TRUE(sensitive("Print", 1));
    });
}

// An archive row whose ID Latin-1 cannot hold is left out of the selection;
// its status icon name is freed like the others' (the leak check would say).
TEST_F(MainWindow, SelectedArchiveRowsLeaveOutIdsLatinOneCannotHold)
{
    OrganiserMainWindow w{};
    // Only the archive store, filter and view are set; column 0 holds the ID and column 1 the
    // status icon name.
    w.archive_store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_STRING);
    w.archive_filter = gtk_tree_model_filter_new(GTK_TREE_MODEL(w.archive_store), nullptr);
    w.archive_view = g_object_ref_sink(gtk_tree_view_new_with_model(w.archive_filter));
    // The IDs are given in UTF-8: the second cannot be held in Latin-1 and the third can, so the
    // third comes back as the single Latin-1 byte in the expected list.
    for (const char* id : {"X1", "\xe2\x82\xac 5", "\xc3\xa5 2"})
        gtk_list_store_insert_with_values(w.archive_store, nullptr, -1, 0, id, 1, "locked-icon", -1);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(w.archive_view));
    gtk_tree_selection_set_mode(selection, GTK_SELECTION_MULTIPLE);
    gtk_tree_selection_select_all(selection);
    // The count takes every selected row, including the one left out of the list below.
    ASSERT_EQ(organiser_count_selected_rows(&w, 1), 3);

    GPtrArray* rows = organiser_get_selected_rows(&w, 1);
    std::vector<std::string> ids;
    for (guint i = 0; i < rows->len; i++) {
        auto* row = static_cast<OrganiserSelectedRow*>(rows->pdata[i]);
        ids.push_back(row->id_latin1);
        // Archive rows carry no entry.
        EXPECT_EQ(row->entry, nullptr);
    }
    organiser_selected_rows_free(rows);
    EXPECT_EQ(ids, (std::vector<std::string>{"X1", "\xe5 2"}));

    // The view was sunk and referenced above, so it is destroyed and then unreferenced, before the
    // filter and store it used.
    gtk_widget_destroy(w.archive_view);
    g_object_unref(w.archive_view);
    g_object_unref(w.archive_filter);
    g_object_unref(w.archive_store);
}

}  // namespace
