/*
 * Tests the option pickers. The generic picker is a GtkBin holding a toggle button whose child box
 * starts with a label, and clicking the toggle pops up a menu of the options. Options and
 * separators share one index sequence, and a separator holds no option. The picker asks a text
 * callback for each label and calls a destroy callback on each option. Real-window tests show a
 * picker, open the menu through the toggle and act from inside kvtest::call_when_menu_shown. The
 * string, langstr and layout pickers build on it, and the LayoutPickers fixture writes layout
 * packages into a temporary folder.
 */
#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/langstr.h"
#include "foundation/langstr_test_helpers.h"
#include "foundation/settings.h"
#include "foundation/zip_test_helpers.h"
#include "gui/gui.h"
#include "gui/gui_shared_widgets.h"
#include "gui/langstr_picker.h"
#include "gui/layout_picker.h"
#include "gui/string_picker.h"
#include "model/layout.h"
#include "model/workspace.h"
#include "support/gtk_test_support.h"
#include "support/package_signing.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Pickers : public kvtest::GtkTest {};

GtkWidget* toggle_of(GtkWidget* picker)
{
    // The picker's single child is the toggle button the tests click.
    return gtk_bin_get_child(GTK_BIN(picker));
}

std::vector<GtkWidget*> children_of(GtkWidget* container)
{
    std::vector<GtkWidget*> children;
    kv::GListPtr list(gtk_container_get_children(GTK_CONTAINER(container)));
    for (GList* l = list.get(); l; l = l->next)
        children.push_back(static_cast<GtkWidget*>(l->data));
    return children;
}

std::string label_of(GtkWidget* picker)
{
    // The label is the first child of the toggle's box; at(0) throws if the box is empty.
    GtkWidget* box = gtk_bin_get_child(GTK_BIN(toggle_of(picker)));
    return gtk_label_get_text(GTK_LABEL(children_of(box).at(0)));
}

// The labels of a menu's items, "-" for a separator.
std::vector<std::string> menu_labels(GtkWidget* menu)
{
    std::vector<std::string> labels;
    for (GtkWidget* item : children_of(menu))
        labels.push_back(GTK_IS_SEPARATOR_MENU_ITEM(item) ? "-" : gtk_menu_item_get_label(GTK_MENU_ITEM(item)));
    return labels;
}

char* numbered_text(int index, gpointer option, gpointer data)
{
    // Option text callback that joins the prefix in data, the index and the option, e.g. "#", 2
    // and "b" give "#2:b".
    return g_strdup_printf("%s%d:%s", static_cast<const char*>(data), index, static_cast<const char*>(option));
}

// Filled by record_destroy in call order; the test that reads it clears it first.
std::vector<std::string> destroyed;

void record_destroy(gpointer option)
{
    destroyed.emplace_back(static_cast<const char*>(option));
}

void on_picked(KvGenericPicker*, int index, gpointer data)
{
    static_cast<std::vector<int>*>(data)->push_back(index);
}

// Distinct arrays, so options can be told apart by address even when their texts match.
char option_a[] = "a";
char option_b[] = "b";
char option_c[] = "c";

// A picker with options "a", a separator, "b" and "c", in a shown window.
GtkWidget* shown_picker(GtkWidget* window)
{
    // Resulting indices: a=0, separator=1, b=2, c=3.
    GtkWidget* picker = kv_generic_picker_new();
    auto* generic = KV_GENERIC_PICKER(picker);
    static char prefix[] = "#";
    kv_generic_picker_set_option_text_callback(generic, numbered_text, prefix);
    kv_generic_picker_add_option(generic, option_a);
    kv_generic_picker_add_separator(generic);
    kv_generic_picker_add_option(generic, option_b);
    kv_generic_picker_add_option(generic, option_c);
    // This width is checked later against the popup menu's width.
    gtk_widget_set_size_request(picker, 230, -1);
    gtk_container_add(GTK_CONTAINER(window), picker);
    gtk_widget_show_all(window);
    // Waits for the picker to be mapped and given a real width before the test uses it.
    kvtest::wait_until([&] { return gtk_widget_get_mapped(picker) && gtk_widget_get_allocated_width(picker) > 1; });
    return picker;
}

TEST_F(Pickers, InsensitiveWithoutOptionsAndShowsTheNoOptionsText)
{
    GtkWidget* picker = keep(kv_generic_picker_new());
    auto* generic = KV_GENERIC_PICKER(picker);
    EXPECT_TRUE(GTK_IS_TOGGLE_BUTTON(toggle_of(picker)));
    // With no options the toggle is insensitive and the label empty.
    EXPECT_FALSE(gtk_widget_get_sensitive(toggle_of(picker)));
    EXPECT_EQ(label_of(picker), "");
    kv_generic_picker_set_no_options_text(generic, "No codesets");
    EXPECT_EQ(label_of(picker), "No codesets");
    kv_generic_picker_add_separator(generic);
    // A separator alone does not count as an option.
    EXPECT_FALSE(gtk_widget_get_sensitive(toggle_of(picker)));

    EXPECT_EQ(label_of(picker), "No codesets");

    EXPECT_EQ(kv_generic_picker_add_option(generic, option_a), 1);
    EXPECT_TRUE(gtk_widget_get_sensitive(toggle_of(picker)));
    // Adding an option does not select it.
    EXPECT_EQ(kv_generic_picker_get_current_option_index(generic), -1);
    // Once there are options, the text no longer applies: nothing is chosen
    // yet, so the label is empty.
    EXPECT_EQ(label_of(picker), "");
    kv_generic_picker_set_no_options_text(generic, "Other");
    EXPECT_EQ(label_of(picker), "");
}

TEST_F(Pickers, RelabelsForOptionsOnly)
{
    GtkWidget* window = new_window();
    GtkWidget* picker = shown_picker(window);
    auto* generic = KV_GENERIC_PICKER(picker);

    const struct {
        int index;
        const char* label;
    } cases[] = {{2, "#2:b"}, {-1, ""}, {0, "#0:a"}, {1, ""}, {3, "#3:c"}, {4, ""}, {-7, ""}};
    for (const auto& c : cases) {
        kv_generic_picker_set_current_option_index(generic, c.index);
        EXPECT_EQ(kv_generic_picker_get_current_option_index(generic), c.index);
        EXPECT_EQ(label_of(picker), c.label) << c.index;
    }

    EXPECT_EQ(kv_generic_picker_get_option_at_index(generic, 0), option_a);
    // The separator, past-the-end and negative indices all give null.
    EXPECT_EQ(kv_generic_picker_get_option_at_index(generic, 1), nullptr);
    EXPECT_EQ(kv_generic_picker_get_option_at_index(generic, 3), option_c);
    EXPECT_EQ(kv_generic_picker_get_option_at_index(generic, 4), nullptr);
    EXPECT_EQ(kv_generic_picker_get_option_at_index(generic, -1), nullptr);

    // Matching is by address: option_c is found, selected at index 3, and 1 is returned.
    EXPECT_EQ(kv_generic_picker_set_current_option(generic, option_c), 1);
    EXPECT_EQ(kv_generic_picker_get_current_option_index(generic), 3);
    EXPECT_EQ(label_of(picker), "#3:c");
    char stranger[] = "c";
    // An array with the same text but a different address is not found. The call returns 0 and
    // leaves the current index at 3.
    EXPECT_EQ(kv_generic_picker_set_current_option(generic, stranger), 0);
    EXPECT_EQ(kv_generic_picker_get_current_option_index(generic), 3);
}

TEST_F(Pickers, DestroyFreesTheOptionsOnce)
{
    destroyed.clear();
    // The extra reference keeps the object alive across destroy, so destroying twice and unreffing
    // later can be observed.
    GtkWidget* picker = g_object_ref_sink(kv_generic_picker_new());
    auto* generic = KV_GENERIC_PICKER(picker);
    kv_generic_picker_set_option_destroy_callback(generic, record_destroy);
    kv_generic_picker_add_option(generic, option_a);
    kv_generic_picker_add_separator(generic);
    kv_generic_picker_add_option(generic, option_b);
    gtk_widget_destroy(picker);
    gtk_widget_destroy(picker);
    // The second destroy adds no calls. Each option is passed once, in order, and the separator
    // never is.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"a", "b"}));
    g_object_unref(picker);
    // Finalizing after the last unref calls the destroy callback no more times.
    EXPECT_EQ(destroyed.size(), 2u);
}

TEST_F(Pickers, ChoosingFromTheMenuRelabelsAndEmitsPickedOnce)
{
    GtkWidget* window = new_window();
    GtkWidget* picker = shown_picker(window);
    auto* generic = KV_GENERIC_PICKER(picker);
    kv_generic_picker_set_current_option_index(generic, 0);
    std::vector<int> picks;
    g_signal_connect(picker, "picked", G_CALLBACK(on_picked), &picks);

    std::vector<std::string> labels;
    int width = 0;
    // Runs once the popup is shown and activates child 3, option c, from inside the menu.
    kvtest::call_when_menu_shown([&](GtkWidget* menu) {
        labels = menu_labels(menu);
        width = gtk_widget_get_allocated_width(menu);
        gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), children_of(menu).at(3), TRUE);
    });
    GtkWidget* toggle = toggle_of(picker);
    // Clicking the toggle opens the menu, and the callback above chooses while it is open.
    kvtest::call_in_click(toggle, [&] { gtk_button_clicked(GTK_BUTTON(toggle)); });

    EXPECT_EQ(labels, (std::vector<std::string>{"#0:a", "-", "#2:b", "#3:c"}));
    // The menu takes the 230 width set on the picker.
    EXPECT_EQ(width, 230);  // as wide as the button
    // Choosing emits "picked" once, with the chosen index.
    EXPECT_EQ(picks, std::vector<int>{3});
    EXPECT_EQ(kv_generic_picker_get_current_option_index(generic), 3);
    EXPECT_EQ(label_of(picker), "#3:c");
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(toggle)));
    // The toggle is released and no nested main loop is still running.
    EXPECT_EQ(gtk_main_level(), 0u);
}

TEST_F(Pickers, EscapeClosesTheMenuWithoutAPick)
{
    GtkWidget* window = new_window();
    GtkWidget* picker = shown_picker(window);
    auto* generic = KV_GENERIC_PICKER(picker);
    kv_generic_picker_set_current_option_index(generic, 2);
    std::vector<int> picks;
    g_signal_connect(picker, "picked", G_CALLBACK(on_picked), &picks);

    bool shown = false;
    kvtest::call_when_menu_shown([&](GtkWidget* menu) {
        shown = true;
        // Escape closes the menu, so no "picked" signal is emitted and selection and label stay as
        // they were.
        kvtest::press_key(menu, GDK_KEY_Escape);
    });
    GtkWidget* toggle = toggle_of(picker);
    kvtest::call_in_click(toggle, [&] { gtk_button_clicked(GTK_BUTTON(toggle)); });

    EXPECT_TRUE(shown);
    EXPECT_TRUE(picks.empty());
    EXPECT_EQ(kv_generic_picker_get_current_option_index(generic), 2);
    EXPECT_EQ(label_of(picker), "#2:b");
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(toggle)));
}

TEST_F(Pickers, StringPickerHandsOutCopies)
{
    GtkWidget* box = keep(kv_gui_create_hbox(0));
    // Packs a new string picker into the box and shows it.
    GtkWidget* picker = kv_gui_pack_string_picker(box);
    ASSERT_TRUE(KV_IS_STRING_PICKER(picker));
    EXPECT_TRUE(gtk_widget_get_visible(picker));
    auto* strings = KV_STRING_PICKER(picker);
    char text[] = "First";
    EXPECT_EQ(kv_string_picker_add_option(strings, text), 0);
    // Changing the caller's buffer after the add must not change the stored option.
    text[0] = 'X';  // the picker keeps its own copy
    EXPECT_EQ(kv_string_picker_add_option(strings, "Second"), 1);
    kv_string_picker_set_current_option_index(strings, 0);
    EXPECT_EQ(kv_string_picker_get_current_option_index(strings), 0);
    EXPECT_EQ(label_of(picker), "First");
    EXPECT_EQ(kvtest::take(kv_string_picker_get_option_at_index(strings, 1)), "Second");
    // Index 2 is past both options and yields the text "<NULL>".
    EXPECT_EQ(kvtest::take(kv_string_picker_get_option_at_index(strings, 2)), "<NULL>");
}

TEST_F(Pickers, LangstrPickerShowsThePreferredLanguage)
{
    // Swedish is preferred, English second.
    auto settings = kvtest::settings_with({"sv", "en"});
    GtkWidget* picker = keep(kv_gui_create_langstr_picker(settings.get()));
    auto* langstrs = KV_LANGSTR_PICKER(picker);
    kvtest::Langstr first({{"en", "Paper"}, {"sv", "Papper"}});
    kvtest::Langstr second(kvtest::Nodes{{"en", "Canvas"}});
    EXPECT_EQ(kv_langstr_picker_add_option(langstrs, first.get()), 0);
    EXPECT_EQ(kv_langstr_picker_add_option(langstrs, second.get()), 1);
    EXPECT_EQ(kv_langstr_picker_get_current_option(langstrs), nullptr);
    kv_langstr_picker_set_current_option_index(langstrs, 1);
    // The second option has only English, so its English text is shown.
    EXPECT_EQ(label_of(picker), "Canvas");
    kv_langstr_picker_set_current_option_index(langstrs, 0);
    // The first option has Swedish, so the preferred language wins.
    EXPECT_EQ(label_of(picker), "Papper");
    kvtest::Langstr current;
    *current.out() = kv_langstr_picker_get_current_option(langstrs);
    EXPECT_EQ(current.nodes(), first.nodes());
    // The returned langstr has the same nodes as the option but is a separate object.
    EXPECT_NE(current.get(), first.get());
}

class LayoutPickers : public Pickers {
protected:
    // Points the workspace's layouts folder at the temporary folder and gives it English-only
    // settings.
    void SetUpGtk() override
    {
        settings = kvtest::settings_with({"en"});
        workspace.layouts_folder_path = g_strdup(dir.path().c_str());
        workspace.settings = settings.get();
    }
    // Frees the folder path the setup or a test put into the workspace.
    void TearDownGtk() override { g_free(workspace.layouts_folder_path); }

    void write_layout(const std::string& file_name, const char* name)
    {
        // A layout.xml whose only content is an English name, zipped and wrapped as an unsigned
        // package.
        std::string xml = std::string("<?xml version=\"1.0\"?>\n<layout type=\"simple\" generation=\"1\">") +
                          "<name lang=\"en\">" + name + "</name></layout>\n";
        kvtest::write_file(dir.file(file_name),
                           kvtest::unsigned_package(kvtest::make_zip({{"layout.xml", xml}}), 0x0102030405060708ull));
    }

    kvtest::TempDir dir;
    kv::SettingsPtr settings;
    KvWorkspace workspace{};
};

TEST_F(LayoutPickers, StartsWithTheBuiltInLayout)
{
    GtkWidget* picker = keep(kv_gui_create_layout_picker(&workspace));
    auto* layouts = KV_LAYOUT_PICKER(picker);
    // The built-in layout sits at index 0 and has no summary, so the current summary is null.
    EXPECT_EQ(kv_generic_picker_get_current_option_index(KV_GENERIC_PICKER(picker)), 0);
    EXPECT_EQ(label_of(picker), "Kavelstrom default layout");
    EXPECT_EQ(kv_layout_picker_get_current(layouts), nullptr);
    EXPECT_TRUE(gtk_widget_get_sensitive(toggle_of(picker)));
}

TEST_F(LayoutPickers, PopulatingSelectsTheDefaultLayout)
{
    write_layout("a.layout", "A");
    write_layout("b.layout", "B");
    const struct {
        const char* default_file_name;
        int index;
        const char* label;
    } cases[] = {{"b.layout", 3, "B"}, {nullptr, 0, "Kavelstrom default layout"}, {"gone.layout", 0,
                                                                                   "Kavelstrom default layout"}};
    for (const auto& c : cases) {
        g_free(settings->printout_layout_file_name);
        settings->printout_layout_file_name = g_strdup(c.default_file_name);
        GtkWidget* picker = keep(kv_layout_picker_new(&workspace));
        auto* layouts = KV_LAYOUT_PICKER(picker);
        // Populate returns 1 on success; on failure the error text is printed.
        ASSERT_EQ(kv_layout_picker_populate(layouts), 1) << kv_error_get();
        EXPECT_EQ(kv_generic_picker_get_current_option_index(KV_GENERIC_PICKER(picker)), c.index);
        EXPECT_EQ(label_of(picker), c.label);
        KvLayoutSummary* current = kv_layout_picker_get_current(layouts);
        // Only the b.layout case has a summary, with b.layout's path.
        EXPECT_EQ(current ? std::string(current->path) : "", c.index == 3 ? dir.file("b.layout") : "");
        auto* generic = KV_GENERIC_PICKER(picker);
        EXPECT_EQ(kv_generic_picker_get_option_at_index(generic, 1), nullptr);  // the separator
        auto* a = static_cast<KvLayoutSummary*>(kv_generic_picker_get_option_at_index(generic, 2));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(std::string(a->path), dir.file("a.layout"));
    }
}

TEST_F(LayoutPickers, AnUnreadableFolderFailsToPopulate)
{
    g_free(workspace.layouts_folder_path);
    workspace.layouts_folder_path = g_strdup(dir.file("missing").c_str());
    GtkWidget* picker = keep(kv_layout_picker_new(&workspace));
    kv_error_clear();
    // A missing folder makes populate return 0 and set an error.
    EXPECT_EQ(kv_layout_picker_populate(KV_LAYOUT_PICKER(picker)), 0);
    EXPECT_STRNE(kv_error_get(), "");
    EXPECT_EQ(label_of(picker), "Kavelstrom default layout");
    // The picker still shows the built-in layout, and index 1 holds no option, so no separator was
    // added.
    EXPECT_EQ(kv_generic_picker_get_option_at_index(KV_GENERIC_PICKER(picker), 1), nullptr);
}

}  // namespace
