/*
 * Tests the list control panel that kv_gui_pack_list_control_panel places beside a tree view over
 * a three-row list store. The fixture reads the first two panel children as the Move up and Move
 * down buttons. Its helpers report the rows as one string such as "abc", the selected row, and the
 * sensitivity of every panel button as a string of + and -. The tests check that the buttons
 * follow the selection, that moved rows keep their selection, and that remove buttons ask an
 * optional confirmation callback first.
 */
#include "foundation/guards.h"
#include "gui/gui.h"
#include "gui/gui_shared_widgets.h"
#include "gui/list_control_panel.h"
#include "support/gtk_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A list of rows "a", "b", "c" in a tree view with the panel beside it.
class ListControlPanels : public kvtest::GtkTest {
protected:
    void SetUpGtk() override
    {
        store = gtk_list_store_new(1, G_TYPE_STRING);
        for (const char* text : {"a", "b", "c"})
            gtk_list_store_insert_with_values(store, nullptr, -1, 0, text, -1);
        box = keep(kv_gui_create_hbox(1));
        tree_view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
        gtk_box_pack_start(GTK_BOX(box), tree_view, TRUE, TRUE, 0);
        // The panel is created with its up and down buttons already packed, in that order.
        panel = kv_gui_pack_list_control_panel(box, store, GTK_TREE_VIEW(tree_view));
        std::vector<GtkWidget*> buttons = children();
        up = buttons.at(0);
        down = buttons.at(1);
    }
    // The fixture releases the reference that gtk_list_store_new gave it; the tree view holds a
    // reference of its own.
    void TearDownGtk() override { g_object_unref(store); }

    std::vector<GtkWidget*> children() const
    {
        std::vector<GtkWidget*> result;
        kv::GListPtr list(gtk_container_get_children(GTK_CONTAINER(panel)));
        for (GList* l = list.get(); l; l = l->next)
            result.push_back(static_cast<GtkWidget*>(l->data));
        return result;
    }

    std::string rows() const
    {
        std::string text;
        GtkTreeIter iter;
        for (bool ok = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(store), &iter); ok;
             ok = gtk_tree_model_iter_next(GTK_TREE_MODEL(store), &iter)) {
            kv::GStr row;
            gtk_tree_model_get(GTK_TREE_MODEL(store), &iter, 0, &row, -1);
            text += row.get();
        }
        return text;
    }

    void select(int index)
    {
        GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(tree_view));
        // A negative index clears the selection instead of selecting a row.
        if (index < 0) {
            gtk_tree_selection_unselect_all(selection);
            return;
        }
        GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
        gtk_tree_selection_select_path(selection, path);
        gtk_tree_path_free(path);
    }

    // The selected row's text, "" for none.
    std::string selected() const
    {
        GtkTreeIter iter;
        GtkTreeModel* model = nullptr;
        if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(tree_view)), &model, &iter))
            return "";
        kv::GStr row;
        gtk_tree_model_get(model, &iter, 0, &row, -1);
        return row.get();
    }

    // One character per panel child in packing order, so "+-" means up is sensitive and down is
    // not.
    std::string states() const
    {
        std::string text;
        for (GtkWidget* button : children())
            text += gtk_widget_get_sensitive(button) ? '+' : '-';
        return text;
    }

    GtkListStore* store = nullptr;
    GtkWidget* box = nullptr;
    GtkWidget* tree_view = nullptr;
    GtkWidget* panel = nullptr;
    GtkWidget* up = nullptr;
    GtkWidget* down = nullptr;
};

TEST_F(ListControlPanels, ButtonsFollowTheSelection)
{
    EXPECT_TRUE(KV_IS_LIST_CONTROL_PANEL(panel));
    EXPECT_EQ(gtk_orientable_get_orientation(GTK_ORIENTABLE(panel)), GTK_ORIENTATION_VERTICAL);
    EXPECT_EQ(gtk_box_get_spacing(GTK_BOX(panel)), 8);
    EXPECT_TRUE(gtk_widget_get_visible(panel));
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(up)), "Move up");
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(down)), "Move down");
    EXPECT_EQ(states(), "--");

    kv_list_control_panel_pack_remove_button(KV_LIST_CONTROL_PANEL(panel), "Remove", nullptr, nullptr);
    // A second remove button is ignored: the panel keeps three children, and the third still
    // carries the first label.
    kv_list_control_panel_pack_remove_button(KV_LIST_CONTROL_PANEL(panel), "Again", nullptr, nullptr);
    ASSERT_EQ(children().size(), 3u);
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(children()[2])), "Remove");

    const struct {
        int index;
        const char* states;
    } cases[] = {{0, "-++"}, {1, "+++"}, {2, "+-+"}, {-1, "---"}};
    for (const auto& c : cases) {
        select(c.index);
        EXPECT_EQ(states(), c.states) << c.index;
    }
}

TEST_F(ListControlPanels, MovesTheSelectedRowWithItsSelection)
{
    select(0);
    gtk_button_clicked(GTK_BUTTON(down));
    EXPECT_EQ(rows(), "bac");
    // The selection moves with the row, so a second click moves "a" again.
    EXPECT_EQ(selected(), "a");
    EXPECT_EQ(states(), "++");
    gtk_button_clicked(GTK_BUTTON(down));
    EXPECT_EQ(rows(), "bca");
    EXPECT_EQ(states(), "+-");
    gtk_button_clicked(GTK_BUTTON(down));  // insensitive: nothing happens
    EXPECT_EQ(rows(), "bca");
    gtk_button_clicked(GTK_BUTTON(up));
    gtk_button_clicked(GTK_BUTTON(up));
    EXPECT_EQ(rows(), "abc");
    EXPECT_EQ(selected(), "a");
    EXPECT_EQ(states(), "-+");
}

// Records the text of each row it is asked about and returns answer; 0 keeps the row.
struct Confirmations {
    std::vector<std::string> asked;
    int answer = 0;
    // The data pointer passed at packing time is this struct, which is how the static callback
    // reaches the store.
    static int confirm(KvListControlPanel*, GtkTreeIter* iter, gpointer data)
    {
        auto* self = static_cast<Confirmations*>(data);
        kv::GStr row;
        gtk_tree_model_get(GTK_TREE_MODEL(self->store), iter, 0, &row, -1);
        self->asked.emplace_back(row.get());
        return self->answer;
    }
    GtkListStore* store = nullptr;
};

TEST_F(ListControlPanels, RemoveAsksTheConfirmation)
{
    Confirmations confirmations;
    confirmations.store = store;
    kv_list_control_panel_pack_remove_button(KV_LIST_CONTROL_PANEL(panel), "Delete", Confirmations::confirm,
                                              &confirmations);
    GtkWidget* remove = children().at(2);
    EXPECT_FALSE(gtk_widget_get_sensitive(remove));
    select(1);
    gtk_button_clicked(GTK_BUTTON(remove));
    // With answer 0 the row stays, although the question was still asked.
    EXPECT_EQ(rows(), "abc");
    confirmations.answer = 1;
    gtk_button_clicked(GTK_BUTTON(remove));
    EXPECT_EQ(rows(), "ac");
    EXPECT_EQ(confirmations.asked, (std::vector<std::string>{"b", "b"}));
    // After the selected row is removed, nothing is selected, so all three buttons turn
    // insensitive.
    EXPECT_EQ(states(), "---");
}

TEST_F(ListControlPanels, RemoveWithoutConfirmation)
{
    kv_list_control_panel_pack_remove_button(KV_LIST_CONTROL_PANEL(panel), "Remove", nullptr, nullptr);
    select(2);
    // Without a callback, the selected last row is removed at once.
    gtk_button_clicked(GTK_BUTTON(children().at(2)));
    EXPECT_EQ(rows(), "ab");
}

}  // namespace
