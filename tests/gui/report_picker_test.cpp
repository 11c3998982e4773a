/*
 * Tests the report picker, the report type picker, their list menus, and the builders that pack
 * pickers into containers. The fixture builds an object file with a "Condition" type holding three
 * reports and a "Loan & return" type holding none. Menus are driven by registering a callback for
 * when a menu is shown and then clicking the picker inside call_in_click. Each "picked" signal is
 * recorded into a small struct. The tests check that a pick emits the signal but leaves the label
 * and toggle state to the caller.
 */
#include "foundation/guards.h"
#include "foundation/langstr_test_helpers.h"
#include "gui/gui.h"
#include "gui/gui_shared_widgets.h"
#include "gui/report_list_menu.h"
#include "gui/report_picker.h"
#include "gui/report_type_picker.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"
#include "support/gtk_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The GListPtr frees only the list cells when it leaves scope; the widget pointers copied into the
// vector stay valid.
std::vector<GtkWidget*> children_of(GtkWidget* container)
{
    std::vector<GtkWidget*> children;
    kv::GListPtr list(gtk_container_get_children(GTK_CONTAINER(container)));
    for (GList* l = list.get(); l; l = l->next)
        children.push_back(static_cast<GtkWidget*>(l->data));
    return children;
}

// Returns the labels of a menu's items in their menu order.
std::vector<std::string> menu_labels(GtkWidget* menu)
{
    std::vector<std::string> labels;
    for (GtkWidget* item : children_of(menu))
        labels.push_back(gtk_menu_item_get_label(GTK_MENU_ITEM(item)));
    return labels;
}

// An object file with two report types: "Condition" with reports signed
// "Ann", "Bo" and "Cy" (the last one ongoing), and "Loan" with none yet.
class ReportPickers : public kvtest::GtkTest {
protected:
    void SetUpGtk() override
    {
        // Settings with English as the only preferred language, so the one-node English names
        // below resolve.
        settings = kvtest::settings_with({"en"});
        object_file = kv_object_file_new();
        condition = add_report_type("Condition");
        for (const char* signature : {"Ann", "Bo", "Cy"}) {
            KvReport* report = kv_report_new();
            kv_report_set_signature(report, signature);
            kv_report_type_add_report(condition, report);
            reports.push_back(report);
        }
        // The test table expects the open padlock only on "Cy", the last report added.
        condition->ongoing = 1;
        loan = add_report_type("Loan & return");
        // An embryonic type with no reports is expected to leave the picker insensitive with a "No
        // reports of this type exist yet" label.
        loan->embryonic = 1;
        loan->ongoing = 1;
    }
    // The object file is destroyed after each test; the types and reports were added to it.
    void TearDownGtk() override { kv_object_file_destroy(object_file); }

    KvReportType* add_report_type(const char* name)
    {
        // A language string with a single English entry becomes the type's name.
        kvtest::Langstr langstr(kvtest::Nodes{{"en", name}});
        KvReportType* report_type = kv_report_type_new(langstr.get());
        kv_object_file_add_report_type(object_file, report_type);
        return report_type;
    }

    // The widget in a shown window, as wide as a picker in a window is.
    GtkWidget* show(GtkWidget* widget)
    {
        GtkWidget* window = new_window();
        // A width of 300 with natural height (-1) gives the picker room to lay out its label.
        gtk_widget_set_size_request(widget, 300, -1);
        gtk_container_add(GTK_CONTAINER(window), widget);
        gtk_widget_show(widget);
        gtk_widget_show(window);
        // GTK reports a width of 1 before the first real allocation, so waiting for more than 1
        // means layout has happened.
        EXPECT_TRUE(kvtest::wait_until(
            [&] { return gtk_widget_get_mapped(widget) && gtk_widget_get_allocated_width(widget) > 1; }));
        return widget;
    }

    kv::SettingsPtr settings;
    KvObjectFile* object_file = nullptr;
    KvReportType* condition = nullptr;
    KvReportType* loan = nullptr;
    std::vector<KvReport*> reports;
};

// Collects each report picker "picked" emission as a (report type, report) pair; the user-data
// pointer is the struct itself.
struct ReportPick {
    std::vector<std::pair<gpointer, gpointer>> picks;
    static void on_picked(GtkWidget*, gpointer report_type, gpointer report, gpointer data)
    {
        static_cast<ReportPick*>(data)->picks.emplace_back(report_type, report);
    }
};

// The toggle button, label and the two padlocks of a report picker.
struct ReportPickerParts {
    GtkWidget* toggle;
    GtkWidget* label;
    GtkWidget* closed;
    GtkWidget* open;
};

// Relies on the box order label, closed padlock, open padlock; at() throws if the box has fewer
// than three children.
ReportPickerParts parts_of(GtkWidget* picker)
{
    GtkWidget* toggle = gtk_bin_get_child(GTK_BIN(picker));
    std::vector<GtkWidget*> box = children_of(gtk_bin_get_child(GTK_BIN(toggle)));
    return {toggle, box.at(0), box.at(1), box.at(2)};
}

TEST_F(ReportPickers, ReportPickerShowsTheReportAndItsPadlock)
{
    GtkWidget* picker = keep(kv_gui_create_report_picker(settings.get()));
    auto* reports_picker = KV_REPORT_PICKER(picker);
    ReportPickerParts parts = parts_of(picker);
    // Before any set_current call the toggle is insensitive and both padlocks are hidden.
    EXPECT_FALSE(gtk_widget_get_sensitive(parts.toggle));
    EXPECT_FALSE(gtk_widget_get_visible(parts.closed));
    EXPECT_FALSE(gtk_widget_get_visible(parts.open));

    // The cases run in turn on one picker, so each row also checks that the previous row's padlock
    // and sensitivity are undone.
    const struct {
        const char* what;
        KvReportType* report_type;
        KvReport* report;
        bool sensitive;
        const char* label;
        bool closed, open;
    } cases[] = {
        {"ongoing report", condition, reports[2], true, "(Cy)", false, true},
        {"earlier report", condition, reports[0], true, "(Ann)", true, false},
        {"no report", condition, nullptr, true, "", false, false},
        {"nothing saved yet", loan, nullptr, false, "No reports of this type exist yet", false, false},
        {"no report type", nullptr, nullptr, false, "", false, false},
    };
    for (const auto& c : cases) {
        kv_report_picker_set_current(reports_picker, c.report_type, c.report);
        EXPECT_EQ(gtk_widget_get_sensitive(parts.toggle), c.sensitive) << c.what;
        EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(parts.label)), c.label) << c.what;
        EXPECT_EQ(gtk_widget_get_visible(parts.closed), c.closed) << c.what;
        EXPECT_EQ(gtk_widget_get_visible(parts.open), c.open) << c.what;
    }
}

TEST_F(ReportPickers, ReportPickerMenuPicksWithoutRelabelling)
{
    GtkWidget* picker = show(kv_report_picker_new(settings.get()));
    kv_report_picker_set_current(KV_REPORT_PICKER(picker), condition, reports[2]);
    ReportPick record;
    g_signal_connect(picker, "picked", G_CALLBACK(ReportPick::on_picked), &record);
    ReportPickerParts parts = parts_of(picker);

    std::vector<std::string> labels;
    // The callback is registered before the click so it runs once the menu pops up. It records the
    // labels and activates the second item, "(Bo)".
    kvtest::call_when_menu_shown([&](GtkWidget* menu) {
        labels = menu_labels(menu);
        gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), children_of(menu).at(1), TRUE);
    });
    kvtest::call_in_click(parts.toggle, [&] { gtk_button_clicked(GTK_BUTTON(parts.toggle)); });

    EXPECT_EQ(labels, (std::vector<std::string>{"(Ann)", "(Bo)", "(Cy)"}));
    // ASSERT stops here if the pick did not arrive, so picks[0] below is only read when it exists.
    ASSERT_EQ(record.picks.size(), 1u);
    EXPECT_EQ(record.picks[0].first, condition);
    EXPECT_EQ(record.picks[0].second, reports[1]);
    // The caller decides what the picker shows.
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(parts.label)), "(Cy)");
    // The toggle must be inactive again once the menu has closed.
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(parts.toggle)));

    bool shown = false;
    kvtest::call_when_menu_shown([&](GtkWidget* menu) {
        shown = true;
        // Escape dismisses the menu without a pick, so the record stays at one entry.
        kvtest::press_key(menu, GDK_KEY_Escape);
    });
    kvtest::call_in_click(parts.toggle, [&] { gtk_button_clicked(GTK_BUTTON(parts.toggle)); });
    EXPECT_TRUE(shown);
    EXPECT_EQ(record.picks.size(), 1u);
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(parts.toggle)));
}

struct TypePick {
    std::vector<gpointer> picks;
    static void on_picked(GtkWidget*, gpointer report_type, gpointer data)
    {
        static_cast<TypePick*>(data)->picks.push_back(report_type);
    }
};

TEST_F(ReportPickers, ReportTypePickerMenuPicksWithoutRelabelling)
{
    GtkWidget* picker = show(kv_report_type_picker_new(settings.get(), object_file));
    // The type picker is itself the toggle button, and its child box holds the label first.
    GtkWidget* label = children_of(gtk_bin_get_child(GTK_BIN(picker))).at(0);
    // With no type set, the label is empty.
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "");
    kv_report_type_picker_set_current(KV_REPORT_TYPE_PICKER(picker), loan);
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "Loan & return");
    TypePick record;
    g_signal_connect(picker, "picked", G_CALLBACK(TypePick::on_picked), &record);

    std::vector<std::string> labels;
    kvtest::call_when_menu_shown([&](GtkWidget* menu) {
        labels = menu_labels(menu);
        // Activates "Condition", the first item, although "Loan & return" is the current type.
        gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), children_of(menu).at(0), TRUE);
    });
    kvtest::call_in_click(picker, [&] { gtk_button_clicked(GTK_BUTTON(picker)); });
    EXPECT_EQ(labels, (std::vector<std::string>{"Condition", "Loan & return"}));
    EXPECT_EQ(record.picks, std::vector<gpointer>{condition});
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "Loan & return");
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(picker)));

    kvtest::call_when_menu_shown([&](GtkWidget* menu) { kvtest::press_key(menu, GDK_KEY_Escape); });
    kvtest::call_in_click(picker, [&] { gtk_button_clicked(GTK_BUTTON(picker)); });
    EXPECT_EQ(record.picks.size(), 1u);
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(picker)));
    // A null type clears the label again.
    kv_report_type_picker_set_current(KV_REPORT_TYPE_PICKER(picker), nullptr);
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "");
}

TEST_F(ReportPickers, ListMenusReturnTheChosenRecordOrNone)
{
    // A plain button serves as the widget the list menus are run from.
    GtkWidget* button = show(kv_gui_create_button("Under"));

    kvtest::call_when_menu_shown([&](GtkWidget* menu) {
        // Picks the third report although the first one was passed as current, so the return value
        // must come from the menu choice.
        gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), children_of(menu).at(2), TRUE);
    });
    KvReport* report = nullptr;
    kvtest::call_in_click(button, [&] {
        report = kv_report_list_menu_run(settings.get(), condition, reports[0], button);
    });
    EXPECT_EQ(report, reports[2]);

    // Cancelling the menu must return nullptr; report_type is preset to a non-null value so the
    // assignment is visible.
    kvtest::call_when_menu_shown([&](GtkWidget* menu) { gtk_menu_shell_cancel(GTK_MENU_SHELL(menu)); });
    KvReportType* report_type = condition;
    kvtest::call_in_click(button, [&] {
        report_type = kv_report_type_list_menu_run(settings.get(), object_file, condition, button);
    });
    EXPECT_EQ(report_type, nullptr);
}

TEST_F(ReportPickers, BuildersPlaceThePickers)
{
    // The builders are expected to pack each picker into a visible GtkAlignment placed directly in
    // the box.
    GtkWidget* box = keep(kv_gui_create_hbox(0));
    GtkWidget* report_picker =
        kv_gui_pack_report_picker_in_alignment(box, 1, 0.0f, 0.5f, 1.0f, 0.0f, settings.get());
    GtkWidget* type_picker =
        kv_gui_pack_report_type_picker_in_alignment(box, 0, 0.0f, 0.5f, 1.0f, 0.0f, settings.get(), object_file);
    EXPECT_TRUE(KV_IS_REPORT_PICKER(report_picker));
    EXPECT_TRUE(KV_IS_REPORT_TYPE_PICKER(type_picker));
    for (GtkWidget* picker : {report_picker, type_picker}) {
        EXPECT_TRUE(gtk_widget_get_visible(picker));
        EXPECT_TRUE(GTK_IS_ALIGNMENT(gtk_widget_get_parent(picker)));
        EXPECT_EQ(gtk_widget_get_parent(gtk_widget_get_parent(picker)), box);
    }
    GtkWidget* frame = keep(kv_gui_create_frame(nullptr));
    // The add functions return the picker itself, placed directly in the frame.
    EXPECT_EQ(gtk_widget_get_parent(kv_gui_add_report_picker(frame, settings.get())), frame);
    GtkWidget* frame2 = keep(kv_gui_create_frame(nullptr));
    EXPECT_EQ(gtk_widget_get_parent(kv_gui_add_report_type_picker(frame2, settings.get(), object_file)), frame2);
}

}  // namespace
