/*
 * Tests the kv_gui builder functions, which create GTK widgets with fixed settings and, in their
 * pack, attach and add variants, place them in a box, table, grid or other container. A fixture
 * gives every test a window holding a vbox. Most tests are table-driven: each case wraps one
 * builder in a std::function, runs it against the shared box or table, then reads the result back
 * from GTK, either through packing_of or through gtk_container_child_get. They check the type,
 * parent, visibility, expansion, spacing and special properties. Widgets built without a parent go
 * through the fixture's keep helper.
 */
#include "gui/gui.h"
#include "foundation/guards.h"
#include "support/gtk_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Fixture shared by every test. Each test packs into box, which sits inside window, so the
// default-button tests can reach the window from widgets they pack into the box.
class Builders : public kvtest::GtkTest {
protected:
    // Overrides the base fixture's GTK setup hook. The window has to exist before the box is added
    // to it.
    void SetUpGtk() override
    {
        window = new_window();
        // A spacing flag of 1 asks for the default spacing, which
        // BoxesHaveDefaultSpacingWhenAskedAndAreNotHomogeneous pins at 8.
        box = kv_gui_add_vbox(window, 1);
    }

    GtkWidget* window = nullptr;
    GtkWidget* box = nullptr;
};

// Holds what gtk_box_query_child_packing reports, with the gboolean flags turned into bool so
// EXPECT_EQ can compare them directly with the cases' bool expectations.
struct Packing {
    bool expand;
    bool fill;
    guint padding;
    GtkPackType pack_type;
};

// Precondition: box is a GtkBox and child is one of its direct children. The output variables
// start at values the tests never expect (FALSE, padding 99, GTK_PACK_END). If the query left them
// untouched, the checks for padding 0 and GTK_PACK_START would fail instead of passing by
// accident.
Packing packing_of(GtkWidget* box, GtkWidget* child)
{
    gboolean expand = FALSE, fill = FALSE;
    guint padding = 99;
    GtkPackType pack_type = GTK_PACK_END;
    gtk_box_query_child_packing(GTK_BOX(box), child, &expand, &fill, &padding, &pack_type);
    // A gboolean may be any nonzero value for true, so comparing against FALSE maps every true
    // value to true.
    return {expand != FALSE, fill != FALSE, padding, pack_type};
}

// One pack case. name labels failures through SCOPED_TRACE, pack builds the child inside the given
// box, and type is the exact GType expected. expands is expected for both the expand and the fill
// flag.
struct PackCase {
    const char* name;
    std::function<GtkWidget*(GtkWidget*)> pack;
    GType type;
    bool expands;
};

// Every pack variant must add exactly one visible child of its kind at the start of the box, with
// zero padding and with fill equal to expand. Each case pins the expansion it expects. For
// example, kv_gui_pack_hbox with 1 expands and with 0 does not, while drawing areas, notebooks,
// stacks and scrolled windows expand and buttons and labels do not.
TEST_F(Builders, PackVariantsPackAtStartWithTheKindsExpansion)
{
    const PackCase cases[] = {
        {"hbox expand", [](GtkWidget* b) { return kv_gui_pack_hbox(b, 1, 0); }, GTK_TYPE_BOX, true},
        {"hbox no expand", [](GtkWidget* b) { return kv_gui_pack_hbox(b, 0, 0); }, GTK_TYPE_BOX, false},
        {"vbox expand", [](GtkWidget* b) { return kv_gui_pack_vbox(b, 1, 1); }, GTK_TYPE_BOX, true},
        {"alignment", [](GtkWidget* b) { return kv_gui_pack_alignment(b, 1, 0, 0, 1, 1); }, GTK_TYPE_ALIGNMENT,
         true},
        {"button", [](GtkWidget* b) { return kv_gui_pack_button(b, "OK", 0); }, GTK_TYPE_BUTTON, false},
        {"check button", [](GtkWidget* b) { return kv_gui_pack_check_button(b, "Check", 1); },
         GTK_TYPE_CHECK_BUTTON, false},
        {"combo box", [](GtkWidget* b) { return kv_gui_pack_combo_box(b); }, GTK_TYPE_COMBO_BOX, false},
        {"combo box text", [](GtkWidget* b) { return kv_gui_pack_combo_box_text(b, 1); },
         GTK_TYPE_COMBO_BOX_TEXT, true},
        {"drawing area", [](GtkWidget* b) { return kv_gui_pack_drawing_area(b); }, GTK_TYPE_DRAWING_AREA, true},
        {"entry", [](GtkWidget* b) { return kv_gui_pack_entry(b, 0, nullptr, 0); }, GTK_TYPE_ENTRY, false},
        {"expander", [](GtkWidget* b) { return kv_gui_pack_expander(b, "More"); }, GTK_TYPE_EXPANDER, false},
        {"frame", [](GtkWidget* b) { return kv_gui_pack_frame(b, 1, "Frame"); }, GTK_TYPE_FRAME, true},
        {"frame for input field",
         [](GtkWidget* b) { return kv_gui_pack_frame_with_input_field_label(b, 0, "Name", 1); }, GTK_TYPE_FRAME,
         false},
        {"vertical scroll bar", [](GtkWidget* b) { return kv_gui_pack_vscrollbar(b); }, GTK_TYPE_SCROLLBAR,
         false},
        {"image", [](GtkWidget* b) { return kv_gui_pack_image_from_icon_name(b, "edit-copy", GTK_ICON_SIZE_MENU); },
         GTK_TYPE_IMAGE, false},
        {"label", [](GtkWidget* b) { return kv_gui_pack_label(b, "Text", 0, 0.5f); }, GTK_TYPE_LABEL, false},
        {"label with markup", [](GtkWidget* b) { return kv_gui_pack_label_with_markup(b, "<b>B</b>", 0, 0); },
         GTK_TYPE_LABEL, false},
        {"label for input field",
         [](GtkWidget* b) { return kv_gui_pack_label_for_input_field(b, "Name", 0, 0, 0); }, GTK_TYPE_LABEL,
         false},
        {"notebook", [](GtkWidget* b) { return kv_gui_pack_notebook(b); }, GTK_TYPE_NOTEBOOK, true},
        {"radio button", [](GtkWidget* b) { return kv_gui_pack_radio_button(b, nullptr, "One", 1); },
         GTK_TYPE_RADIO_BUTTON, false},
        {"scrolled window",
         [](GtkWidget* b) {
             return kv_gui_pack_scrolled_window(b, -1, -1, GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC,
                                                GTK_SHADOW_NONE);
         },
         GTK_TYPE_SCROLLED_WINDOW, true},
        {"separator", [](GtkWidget* b) { return kv_gui_pack_separator(b, GTK_ORIENTATION_HORIZONTAL); },
         GTK_TYPE_SEPARATOR, false},
        {"space", [](GtkWidget* b) { return kv_gui_pack_space(b, 3, 4); }, GTK_TYPE_ALIGNMENT, false},
        {"stack", [](GtkWidget* b) { return kv_gui_pack_stack(b); }, GTK_TYPE_STACK, true},
        {"stack sidebar", [](GtkWidget* b) { return kv_gui_pack_stack_sidebar(b); }, GTK_TYPE_STACK_SIDEBAR,
         false},
        {"sunken frame", [](GtkWidget* b) { return kv_gui_pack_sunken_frame(b); }, GTK_TYPE_FRAME, true},
        {"switch", [](GtkWidget* b) { return kv_gui_pack_switch(b, 0); }, GTK_TYPE_SWITCH, false},
        {"table", [](GtkWidget* b) { return kv_gui_pack_table(b, 1, 2, 2, 0); }, GTK_TYPE_TABLE, true},
    };
    // All cases share the one box and no child is removed. The box therefore accumulates every
    // child, which the length check after the loop relies on.
    for (const PackCase& c : cases) {
        // Tags every failure inside this iteration with the case name, so a wrong type or packing
        // points to its builder.
        SCOPED_TRACE(c.name);
        GtkWidget* child = c.pack(box);
        // ASSERT_TRUE returns from the whole test body. A null child therefore stops every later
        // case too, rather than dereferencing null.
        ASSERT_TRUE(child);
        // G_OBJECT_TYPE gives the exact runtime type, so a subclass does not pass. Both the
        // alignment and the space cases must yield a plain GtkAlignment.
        EXPECT_EQ(G_OBJECT_TYPE(child), c.type);
        EXPECT_EQ(gtk_widget_get_parent(child), box);
        // gtk_widget_get_visible reads the widget's own visible flag. The window is never shown
        // here, so this passes only if the builder shows the child itself.
        EXPECT_TRUE(gtk_widget_get_visible(child));
        Packing p = packing_of(box, child);
        EXPECT_EQ(p.expand, c.expands);
        // Fill is expected to follow expand, so a builder that expands without filling fails here.
        EXPECT_EQ(p.fill, c.expands);
        EXPECT_EQ(p.padding, 0u);
        EXPECT_EQ(p.pack_type, GTK_PACK_START);
    }
    // Packed in call order.
    kv::GListPtr children(gtk_container_get_children(GTK_CONTAINER(box)));
    // The box holds only what the loop packed, so the 28 cases must leave exactly 28 children. A
    // builder that also packed a wrapper or spacer into the box would raise the count.
    EXPECT_EQ(g_list_length(children.get()), std::size(cases));
}

// One attach case: the builder to run against the table, plus the x and y attach options it is
// expected to set.
struct AttachCase {
    const char* name;
    std::function<GtkWidget*(GtkWidget*)> attach;
    GtkAttachOptions x_options;
    GtkAttachOptions y_options;
};

// In C++, OR-ing two enumerators yields an int, so the cast is needed to get a GtkAttachOptions
// value that EXPECT_EQ can compare with the value read back.
constexpr auto EF = static_cast<GtkAttachOptions>(GTK_EXPAND | GTK_FILL);
// GTK_SHRINK alone, i.e. neither expand nor fill, for an axis that keeps its natural size.
constexpr auto S = GTK_SHRINK;

// Each attach variant must place its widget in the requested cell with zero padding and with the
// attach options of its kind.
TEST_F(Builders, AttachVariantsUseTheKindsOptions)
{
    // With the same argument order as kv_gui_create_table(3, 2, 1), which yields 3 rows and 2
    // columns, this table has 3 rows and 4 columns. Every case attaches at columns 1–2 and rows
    // 2–3, which fit inside it.
    GtkWidget* table = kv_gui_pack_table(box, 1, 3, 4, 0);
    // For the box variants, the two flags after the cell coordinates choose the options per axis:
    // (1, 0) gives expand-and-fill on x and shrink on y, (0, 1) the reverse, (1, 1) both and (0,
    // 0) neither. Scroll bars expand only along their own direction.
    const AttachCase cases[] = {
        {"combo box text", [](GtkWidget* t) { return kv_gui_attach_combo_box_text(t, 1, 2, 2, 3); }, EF, S},
        {"entry", [](GtkWidget* t) { return kv_gui_attach_entry(t, 1, 2, 2, 3, "x", 1); }, EF, S},
        {"hbox x", [](GtkWidget* t) { return kv_gui_attach_hbox(t, 1, 2, 2, 3, 1, 0, 1); }, EF, S},
        {"hbox y", [](GtkWidget* t) { return kv_gui_attach_hbox(t, 1, 2, 2, 3, 0, 1, 1); }, S, EF},
        {"vbox both", [](GtkWidget* t) { return kv_gui_attach_vbox(t, 1, 2, 2, 3, 1, 1, 0); }, EF, EF},
        {"vbox neither", [](GtkWidget* t) { return kv_gui_attach_vbox(t, 1, 2, 2, 3, 0, 0, 0); }, S, S},
        {"horizontal scroll bar", [](GtkWidget* t) { return kv_gui_attach_hscrollbar(t, 1, 2, 2, 3); }, EF, S},
        {"vertical scroll bar", [](GtkWidget* t) { return kv_gui_attach_vscrollbar(t, 1, 2, 2, 3); }, S, EF},
        {"label", [](GtkWidget* t) { return kv_gui_attach_label(t, 1, 2, 2, 3, "L", 0, 0); }, EF, EF},
        {"sunken frame", [](GtkWidget* t) { return kv_gui_attach_sunken_frame(t, 1, 2, 2, 3); }, EF, EF},
        {"space", [](GtkWidget* t) { return kv_gui_attach_space(t, 1, 2, 2, 3, 5, 5); }, S, S},
    };
    // Every case attaches into the same cell, so each child is removed at the end of its iteration
    // before the next case runs.
    for (const AttachCase& c : cases) {
        SCOPED_TRACE(c.name);
        GtkWidget* child = c.attach(table);
        // ASSERT stops the test if the widget is not in the table, since reading child properties
        // of a non-child would be meaningless.
        ASSERT_EQ(gtk_widget_get_parent(child), table);
        EXPECT_TRUE(gtk_widget_get_visible(child));
        // The paddings start at 9 so that a read that never stored anything cannot pass the
        // zero-padding checks.
        guint left = 0, right = 0, top = 0, bottom = 0, x_padding = 9, y_padding = 9;
        GtkAttachOptions x_options{}, y_options{};
        // Reads GtkTable child properties as a name/pointer list that must end with nullptr. Each
        // pointer must match its property's type: guint for the attach edges and paddings,
        // GtkAttachOptions for the options.
        gtk_container_child_get(GTK_CONTAINER(table), child, "left-attach", &left, "right-attach", &right,
                                "top-attach", &top, "bottom-attach", &bottom, "x-options", &x_options,
                                "y-options", &y_options, "x-padding", &x_padding, "y-padding", &y_padding,
                                nullptr);
        EXPECT_EQ(left, 1u);
        EXPECT_EQ(right, 2u);
        EXPECT_EQ(top, 2u);
        EXPECT_EQ(bottom, 3u);
        EXPECT_EQ(x_options, c.x_options);
        EXPECT_EQ(y_options, c.y_options);
        EXPECT_EQ(x_padding, 0u);
        EXPECT_EQ(y_padding, 0u);
        // Removing the child takes it out of the table, so the next case finds the cell empty.
        gtk_container_remove(GTK_CONTAINER(table), child);
    }
}

// kv_gui_create_grid's flag chooses 8 or 0 for both row and column spacing. The grid attach
// helpers place children so that they cover the probed cells.
TEST_F(Builders, GridVariantsAttachAtTheGivenCells)
{
    GtkWidget* grid = kv_gui_create_grid(1);
    // Parenting the grid into the fixture box gives it an owner, so unlike the tight grid below it
    // does not go through keep.
    gtk_container_add(GTK_CONTAINER(box), grid);
    EXPECT_EQ(gtk_grid_get_row_spacing(GTK_GRID(grid)), 8u);
    EXPECT_EQ(gtk_grid_get_column_spacing(GTK_GRID(grid)), 8u);
    // gtk_grid_get_child_at takes column then row. If the four ints are read as left, top, width
    // and height, this vbox covers columns 0–1 and rows 1–3, and the probed cell (1, 3) is its
    // bottom-right cell. The same reading puts the space's 3, 4, 1, 2 over rows 4–5, so it covers
    // (3, 5).
    GtkWidget* vbox = kv_gui_attach_vbox_to_grid(grid, 0, 1, 2, 3, 1);
    GtkWidget* frame = kv_gui_attach_sunken_frame_to_grid(grid, 2, 0, 1, 1);
    // The last two arguments become the space's size request, 10 wide and 20 high, as the checks
    // below confirm.
    GtkWidget* space = kv_gui_attach_space_to_grid(grid, 3, 4, 1, 2, 10, 20);
    EXPECT_EQ(gtk_grid_get_child_at(GTK_GRID(grid), 1, 3), vbox);
    EXPECT_EQ(gtk_grid_get_child_at(GTK_GRID(grid), 2, 0), frame);
    EXPECT_EQ(gtk_grid_get_child_at(GTK_GRID(grid), 3, 5), space);
    int width = 0, height = 0;
    gtk_widget_get_size_request(space, &width, &height);
    EXPECT_EQ(width, 10);
    EXPECT_EQ(height, 20);
    // The trailing 1 passed to kv_gui_attach_vbox_to_grid gives the vbox the default spacing of 8.
    EXPECT_EQ(gtk_box_get_spacing(GTK_BOX(vbox)), 8);

    // A grid created with flag 0 has no row or column spacing at all.
    GtkWidget* tight = keep(kv_gui_create_grid(0));
    EXPECT_EQ(gtk_grid_get_row_spacing(GTK_GRID(tight)), 0u);
    EXPECT_EQ(gtk_grid_get_column_spacing(GTK_GRID(tight)), 0u);
}

// The spacing flag of both box builders picks 8 or 0, and boxes are never homogeneous. They come
// back already visible even though they have no parent.
TEST_F(Builders, BoxesHaveDefaultSpacingWhenAskedAndAreNotHomogeneous)
{
    // Both builders have the same function type, which is what lets the braced list deduce an
    // initializer_list of function pointers.
    for (auto create : {kv_gui_create_hbox, kv_gui_create_vbox}) {
        GtkWidget* spaced = keep(create(1));
        GtkWidget* tight = keep(create(0));
        EXPECT_EQ(gtk_box_get_spacing(GTK_BOX(spaced)), 8);
        EXPECT_EQ(gtk_box_get_spacing(GTK_BOX(tight)), 0);
        EXPECT_FALSE(gtk_box_get_homogeneous(GTK_BOX(spaced)));
        EXPECT_TRUE(gtk_widget_get_visible(spaced));
    }
    EXPECT_EQ(gtk_orientable_get_orientation(GTK_ORIENTABLE(keep(kv_gui_create_hbox(0)))),
              GTK_ORIENTATION_HORIZONTAL);
    EXPECT_EQ(gtk_orientable_get_orientation(GTK_ORIENTABLE(keep(kv_gui_create_vbox(0)))),
              GTK_ORIENTATION_VERTICAL);
    // Ties the literal 8 used throughout these tests to the library's default margin.
    EXPECT_EQ(kv_gui_get_default_margin(), 8);
}

// Each add variant must put its widget into the container it is given and show it.
TEST_F(Builders, AddVariantsPutTheWidgetIntoTheContainer)
{
    // A frame is a GtkBin, which holds at most one child, so the loop below empties it after every
    // adder.
    GtkWidget* frame = kv_gui_pack_frame(box, 0, nullptr);
    const std::function<GtkWidget*(GtkWidget*)> adders[] = {
        [](GtkWidget* c) { return kv_gui_add_alignment(c, 0, 0, 0, 0); },
        [](GtkWidget* c) { return kv_gui_add_button(c, nullptr); },
        [](GtkWidget* c) { return kv_gui_add_check_button(c, nullptr, 0); },
        [](GtkWidget* c) { return kv_gui_add_combo_box_text(c); },
        [](GtkWidget* c) { return kv_gui_add_drawing_area(c); },
        [](GtkWidget* c) { return kv_gui_add_event_box(c); },
        [](GtkWidget* c) { return kv_gui_add_hbox(c, 0); },
        [](GtkWidget* c) { return kv_gui_add_image_from_icon_name(c, "edit-copy", GTK_ICON_SIZE_BUTTON); },
        [](GtkWidget* c) { return kv_gui_add_label(c, "x", 0, 0); },
        [](GtkWidget* c) { return kv_gui_add_overlay(c); },
        [](GtkWidget* c) {
            return kv_gui_add_scrolled_window(c, 1, 1, GTK_POLICY_NEVER, GTK_POLICY_NEVER, GTK_SHADOW_IN);
        },
        [](GtkWidget* c) { return kv_gui_add_table(c, 1, 1, 1); },
        [](GtkWidget* c) { return kv_gui_add_text_view(c, 1); },
        [](GtkWidget* c) { return kv_gui_add_toggle_button(c, "T"); },
        [](GtkWidget* c) { return kv_gui_add_tree_view(c, 1, 0, 0); },
        [](GtkWidget* c) { return kv_gui_add_vbox(c, 0); },
    };
    for (const auto& add : adders) {
        GtkWidget* child = add(frame);
        // These adders have no names, so the child's type name is streamed into any failure
        // message to tell them apart.
        EXPECT_EQ(gtk_widget_get_parent(child), frame) << G_OBJECT_TYPE_NAME(child);
        EXPECT_TRUE(gtk_widget_get_visible(child)) << G_OBJECT_TYPE_NAME(child);
        // Without this removal, the next adder would try to put a second child into the frame.
        gtk_container_remove(GTK_CONTAINER(frame), child);
    }
}

// Unlike the other builders, windows and dialogs are returned hidden. Windows get a border width
// of 8 and may be untitled, and dialogs are modal and destroyed with their parent.
TEST_F(Builders, WindowsAndDialogsStayHidden)
{
    GtkWidget* titled = keep(kv_gui_create_window("Title"));
    EXPECT_FALSE(gtk_widget_get_visible(titled));
    EXPECT_TRUE(gtk_widget_is_toplevel(titled));
    EXPECT_EQ(gtk_window_get_window_type(GTK_WINDOW(titled)), GTK_WINDOW_TOPLEVEL);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(titled)), "Title");
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(titled)), 8u);

    GtkWidget* untitled = keep(kv_gui_create_window(nullptr));
    EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(untitled)), nullptr);

    GtkWidget* dialog = keep(kv_gui_create_dialog("Question", KV_GUI_DIALOG_NO_BUTTONS));
    EXPECT_FALSE(gtk_widget_get_visible(dialog));
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
    EXPECT_TRUE(gtk_window_get_destroy_with_parent(GTK_WINDOW(dialog)));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Question");
}

// Label and response id of one action-area button, used to compare a dialog's buttons with a
// case's expectations.
struct DialogButton {
    std::string label;
    int response;
};

// Lists the buttons in the order the action area holds them. Precondition: every child of the
// action area is a button with a non-null label, because each label is copied into a std::string.
std::vector<DialogButton> dialog_buttons(GtkWidget* dialog)
{
    std::vector<DialogButton> buttons;
    GtkWidget* area = gtk_dialog_get_action_area(GTK_DIALOG(dialog));
    kv::GListPtr children(gtk_container_get_children(GTK_CONTAINER(area)));
    for (GList* l = children.get(); l; l = l->next) {
        auto* button = static_cast<GtkWidget*>(l->data);
        buttons.push_back({gtk_button_get_label(GTK_BUTTON(button)),
                           gtk_dialog_get_response_for_widget(GTK_DIALOG(dialog), button)});
    }
    return buttons;
}

// The kind chooses the buttons and their order. For example, yes/no yields No then Yes, with
// responses GTK_RESPONSE_NO and GTK_RESPONSE_YES. Every kind also gets an expanding button box and
// zero borders.
TEST_F(Builders, DialogKindsChooseTheButtons)
{
    struct Case {
        int kind;
        std::vector<DialogButton> buttons;
    };
    // Besides KV_GUI_DIALOG_NO_BUTTONS, the case with kind 3 also expects a dialog without
    // buttons.
    const Case cases[] = {
        {KV_GUI_DIALOG_OK, {{"OK", GTK_RESPONSE_OK}}},
        {KV_GUI_DIALOG_CLOSE, {{"Close", GTK_RESPONSE_CLOSE}}},
        {KV_GUI_DIALOG_YES_NO, {{"No", GTK_RESPONSE_NO}, {"Yes", GTK_RESPONSE_YES}}},
        {KV_GUI_DIALOG_NO_BUTTONS, {}},
        {3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        GtkWidget* dialog = keep(kv_gui_create_dialog(nullptr, c.kind));
        std::vector<DialogButton> buttons = dialog_buttons(dialog);
        // ASSERT on the count keeps the loop below from indexing past the shorter of the two
        // vectors.
        ASSERT_EQ(buttons.size(), c.buttons.size());
        for (size_t i = 0; i < buttons.size(); i++) {
            EXPECT_EQ(buttons[i].label, c.buttons[i].label);
            EXPECT_EQ(buttons[i].response, c.buttons[i].response);
        }
        GtkWidget* area = gtk_dialog_get_action_area(GTK_DIALOG(dialog));
        // GTK_BUTTONBOX_EXPAND makes the buttons share the full width of the action area.
        EXPECT_EQ(gtk_button_box_get_layout(GTK_BUTTON_BOX(area)), GTK_BUTTONBOX_EXPAND);
        // The own style leaves no border around the content and action areas.
        int content_border = -1, action_border = -1;
        // Style properties are read through gtk_widget_style_get. The -1 start values make sure a
        // read that stores nothing cannot pass as 0.
        gtk_widget_style_get(dialog, "content-area-border", &content_border, "action-area-border",
                             &action_border, nullptr);
        EXPECT_EQ(content_border, 0);
        EXPECT_EQ(action_border, 0);
    }
}

// A pack_button call with 1 as its last argument makes the button the window's default, and
// activating an entry that activates the default then presses that button.
TEST_F(Builders, DefaultButtonIsPressedByEnterInAnEntry)
{
    GtkWidget* entry = kv_gui_pack_entry(box, 1, "text", 1);
    GtkWidget* other = kv_gui_pack_button(box, "Other", 0);
    GtkWidget* ok = kv_gui_pack_button(box, "OK", 1);
    // The button packed with 0 must not even be able to become the default.
    EXPECT_FALSE(gtk_widget_get_can_default(other));
    EXPECT_TRUE(gtk_widget_get_can_default(ok));
    EXPECT_TRUE(gtk_widget_has_default(ok));
    // The default is set on the window that contains the box, which is why the button has to be
    // packed into a box inside a toplevel.
    EXPECT_EQ(gtk_window_get_default_widget(GTK_WINDOW(window)), ok);

    // Enter activates the default button at once; GTK reports the click
    // after the button has been shown pressed for a moment.
    int activations = 0, clicks = 0;
    // The unary + turns each captureless lambda into a plain function pointer for G_CALLBACK. The
    // swapped connection passes the counter's address as the handler's first argument.
    g_signal_connect_swapped(ok, "activate", G_CALLBACK(+[](int* n) { ++*n; }), &activations);
    g_signal_connect_swapped(ok, "clicked", G_CALLBACK(+[](int* n) { ++*n; }), &clicks);
    gtk_widget_show(window);
    gtk_widget_activate(entry);
    EXPECT_EQ(activations, 1);
    // The click comes later, so the test polls for it instead of reading clicks at once.
    EXPECT_TRUE(kvtest::wait_until([&] { return clicks == 1; }));

    // An entry that does not activate the default leaves the button alone.
    GtkWidget* plain = kv_gui_pack_entry(box, 0, nullptr, 0);
    // This entry was packed with 0 in both flag positions, so activating it must not raise the
    // activation count above 1.
    gtk_widget_activate(plain);
    EXPECT_EQ(activations, 1);
}

// The first int is the alignment's expand flag, the four floats are xalign, yalign, xscale and
// yscale in that order, and the trailing 1 makes the button the window's default. The call returns
// the button, not the alignment.
TEST_F(Builders, DefaultButtonInAlignment)
{
    GtkWidget* button = kv_gui_pack_button_in_alignment(box, 1, 1.0f, 0.5f, 0.0f, 1.0f, "Save", 1);
    GtkWidget* alignment = gtk_widget_get_parent(button);
    ASSERT_TRUE(GTK_IS_ALIGNMENT(alignment));
    EXPECT_EQ(gtk_widget_get_parent(alignment), box);
    EXPECT_TRUE(packing_of(box, alignment).expand);
    float x_align = 0, y_align = 0, x_scale = 0, y_scale = 0;
    g_object_get(alignment, "xalign", &x_align, "yalign", &y_align, "xscale", &x_scale, "yscale", &y_scale,
                 nullptr);
    EXPECT_FLOAT_EQ(x_align, 1.0f);
    EXPECT_FLOAT_EQ(y_align, 0.5f);
    EXPECT_FLOAT_EQ(x_scale, 0.0f);
    EXPECT_FLOAT_EQ(y_scale, 1.0f);
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(button)), "Save");
    EXPECT_EQ(gtk_window_get_default_widget(GTK_WINDOW(window)), button);
}

// The _in_alignment variants pack an alignment into the box and return the widget inside it. A
// leading 0 leaves the alignment unexpanded.
TEST_F(Builders, AlignmentVariantsReturnTheInnerWidget)
{
    const std::function<GtkWidget*(GtkWidget*)> packers[] = {
        [](GtkWidget* b) { return kv_gui_pack_check_button_in_alignment(b, 0, 0, 0, 0, 0, "C", 1); },
        [](GtkWidget* b) { return kv_gui_pack_combo_box_text_in_alignment(b, 0, 0, 0, 0, 0); },
        [](GtkWidget* b) { return kv_gui_pack_hbox_in_alignment(b, 0, 0, 0, 0, 0, 1); },
        [](GtkWidget* b) { return kv_gui_pack_vbox_in_alignment(b, 0, 0, 0, 0, 0, 0); },
        [](GtkWidget* b) {
            return kv_gui_pack_image_from_icon_name_in_alignment(b, 0, 0, 0, 0, 0, "edit-copy",
                                                                 GTK_ICON_SIZE_MENU);
        },
        [](GtkWidget* b) { return kv_gui_pack_toggle_button_in_alignment(b, 0, 0, 0, 0, 0, "T"); },
    };
    for (const auto& pack : packers) {
        GtkWidget* inner = pack(box);
        GtkWidget* alignment = gtk_widget_get_parent(inner);
        EXPECT_TRUE(GTK_IS_ALIGNMENT(alignment)) << G_OBJECT_TYPE_NAME(inner);
        EXPECT_EQ(gtk_widget_get_parent(alignment), box);
        EXPECT_FALSE(packing_of(box, alignment).expand);
        EXPECT_TRUE(gtk_widget_get_visible(inner));
    }
    // kv_gui_create_alignment_for_widget wraps an existing widget and returns a visible alignment
    // whose only child is that widget.
    GtkWidget* label = kv_gui_create_label("inside", 0, 0);
    GtkWidget* alignment = keep(kv_gui_create_alignment_for_widget(label, 0.5f, 0.5f, 0, 0));
    EXPECT_EQ(gtk_bin_get_child(GTK_BIN(alignment)), label);
    EXPECT_TRUE(gtk_widget_get_visible(alignment));
}

// The _in_frame variants return the inner container. Its frame is packed into the box and follows
// the expand flag, and the inner container always gets a border of 8, even when its spacing flag
// is 0.
TEST_F(Builders, FrameVariantsBorderTheInnerWidget)
{
    GtkWidget* vbox = kv_gui_pack_vbox_in_frame(box, 1, "Title", 1);
    GtkWidget* frame = gtk_widget_get_parent(vbox);
    ASSERT_TRUE(GTK_IS_FRAME(frame));
    EXPECT_STREQ(gtk_frame_get_label(GTK_FRAME(frame)), "Title");
    EXPECT_TRUE(packing_of(box, frame).expand);
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(vbox)), 8u);
    EXPECT_EQ(gtk_box_get_spacing(GTK_BOX(vbox)), 8);

    GtkWidget* hbox = kv_gui_pack_hbox_in_frame(box, 0, nullptr, 0);
    EXPECT_FALSE(packing_of(box, gtk_widget_get_parent(hbox)).expand);
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(hbox)), 8u);
    EXPECT_EQ(gtk_frame_get_label(GTK_FRAME(gtk_widget_get_parent(hbox))), nullptr);

    // A table's frame never expands.
    GtkWidget* table = kv_gui_pack_table_in_frame(box, "Table", 2, 3, 1);
    EXPECT_FALSE(packing_of(box, gtk_widget_get_parent(table)).expand);
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(table)), 8u);

    GtkWidget* overlay = kv_gui_pack_overlay_in_frame(box, 1, "Overlay");
    EXPECT_TRUE(GTK_IS_OVERLAY(overlay));
    EXPECT_TRUE(packing_of(box, gtk_widget_get_parent(overlay)).expand);
}

// Input-field labels get ": " appended and their text escaped for markup. When the required flag
// is set, an italic, half-transparent "(Required)" span is added. Without the flag only a colon is
// added, with no trailing space, as in "Title:" and "ID:".
TEST_F(Builders, InputFieldFramesCarryTheLabelMarkup)
{
    GtkWidget* vbox = kv_gui_pack_vbox_in_frame_with_input_field_label(box, 1, "Remarks & notes", 1, 1);
    GtkWidget* frame = gtk_widget_get_parent(vbox);
    EXPECT_TRUE(packing_of(box, frame).expand);
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(vbox)), 8u);
    GtkWidget* label = gtk_frame_get_label_widget(GTK_FRAME(frame));
    ASSERT_TRUE(GTK_IS_LABEL(label));
    // The raw label keeps the markup, with & turned into &amp;. gtk_label_get_text, checked next,
    // shows the same label with the tags stripped and the entity decoded.
    EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(label)),
                 "Remarks &amp; notes: <span style=\"italic\" alpha=\"50%\">(Required)</span>");
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "Remarks & notes: (Required)");

    GtkWidget* hbox = kv_gui_pack_hbox_in_frame_with_input_field_label(box, 0, "Title", 0, 0);
    GtkWidget* optional = gtk_frame_get_label_widget(GTK_FRAME(gtk_widget_get_parent(hbox)));
    EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(optional)), "Title:");

    GtkWidget* plain = keep(kv_gui_create_frame_with_input_field_label("ID", 0));
    EXPECT_STREQ(gtk_frame_get_label(GTK_FRAME(plain)), "ID:");
    GtkWidget* marked = keep(kv_gui_create_frame_with_markup_label("<b>Bold</b>"));
    // gtk_frame_get_label returns the label widget's visible text, so the <b> tags do not appear.
    EXPECT_STREQ(gtk_frame_get_label(GTK_FRAME(marked)), "Bold");

    // The last two floats become the label's x and y alignment, 1.0 and 0.5 here, as read back
    // through gtk_misc_get_alignment.
    GtkWidget* field = kv_gui_pack_label_for_input_field(box, "Object ID", 1, 1.0f, 0.5f);
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(field)), "Object ID: (Required)");
    float x_align = 0, y_align = 0;
    gtk_misc_get_alignment(GTK_MISC(field), &x_align, &y_align);
    EXPECT_FLOAT_EQ(x_align, 1.0f);
    EXPECT_FLOAT_EQ(y_align, 0.5f);
}

// The hbox in an expander gets only a top margin of 8. It gets no side or bottom margin and no
// border, so it keeps its distance from the expander's title alone.
TEST_F(Builders, ExpanderHoldsABoxWithATopMargin)
{
    GtkWidget* hbox = kv_gui_pack_hbox_in_expander(box, "Details", 1);
    GtkWidget* expander = gtk_widget_get_parent(hbox);
    ASSERT_TRUE(GTK_IS_EXPANDER(expander));
    EXPECT_STREQ(gtk_expander_get_label(GTK_EXPANDER(expander)), "Details");
    EXPECT_FALSE(packing_of(box, expander).expand);
    EXPECT_EQ(gtk_orientable_get_orientation(GTK_ORIENTABLE(hbox)), GTK_ORIENTATION_HORIZONTAL);
    EXPECT_EQ(gtk_box_get_spacing(GTK_BOX(hbox)), 8);
    EXPECT_EQ(gtk_widget_get_margin_top(hbox), 8);
    EXPECT_EQ(gtk_widget_get_margin_bottom(hbox), 0);
    EXPECT_EQ(gtk_widget_get_margin_start(hbox), 0);
    EXPECT_EQ(gtk_widget_get_margin_end(hbox), 0);
    EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(hbox)), 0u);
}

// Entry and text view builders set GTK_INPUT_HINT_NO_EMOJI and clear GTK_INPUT_HINT_EMOJI. Entries
// also hide the emoji icon. The disable helpers do the same on existing widgets.
TEST_F(Builders, EntriesAndTextViewsRefuseEmoji)
{
    GtkWidget* entry = keep(kv_gui_create_entry("start", 1));
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "start");
    EXPECT_TRUE(gtk_entry_get_activates_default(GTK_ENTRY(entry)));
    GtkInputHints hints = gtk_entry_get_input_hints(GTK_ENTRY(entry));
    EXPECT_TRUE(hints & GTK_INPUT_HINT_NO_EMOJI);
    EXPECT_FALSE(hints & GTK_INPUT_HINT_EMOJI);
    gboolean emoji_icon = TRUE;
    g_object_get(entry, "show-emoji-icon", &emoji_icon, nullptr);
    EXPECT_FALSE(emoji_icon);
    // A null initial text gives an empty entry.
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(keep(kv_gui_create_entry(nullptr, 0)))), "");

    // Other hints survive; an emoji hint set earlier is cleared.
    GtkWidget* other = keep(gtk_entry_new());
    gtk_entry_set_input_hints(GTK_ENTRY(other),
                              static_cast<GtkInputHints>(GTK_INPUT_HINT_EMOJI | GTK_INPUT_HINT_SPELLCHECK));
    g_object_set(other, "show-emoji-icon", TRUE, nullptr);
    kv_gui_disable_emojis_in_entry(other);
    EXPECT_EQ(gtk_entry_get_input_hints(GTK_ENTRY(other)),
              static_cast<GtkInputHints>(GTK_INPUT_HINT_SPELLCHECK | GTK_INPUT_HINT_NO_EMOJI));
    g_object_get(other, "show-emoji-icon", &emoji_icon, nullptr);
    EXPECT_FALSE(emoji_icon);

    // The editable flag controls both editability and cursor visibility. Word wrapping and the
    // no-emoji hint hold either way.
    for (int editable : {0, 1}) {
        GtkWidget* view = keep(kv_gui_create_text_view(editable));
        EXPECT_EQ(gtk_text_view_get_editable(GTK_TEXT_VIEW(view)), editable != 0);
        EXPECT_EQ(gtk_text_view_get_cursor_visible(GTK_TEXT_VIEW(view)), editable != 0);
        EXPECT_EQ(gtk_text_view_get_wrap_mode(GTK_TEXT_VIEW(view)), GTK_WRAP_WORD);
        EXPECT_TRUE(gtk_text_view_get_input_hints(GTK_TEXT_VIEW(view)) & GTK_INPUT_HINT_NO_EMOJI);
    }
    GtkWidget* view = keep(gtk_text_view_new());
    gtk_text_view_set_input_hints(GTK_TEXT_VIEW(view), GTK_INPUT_HINT_EMOJI);
    kv_gui_disable_emojis_in_text_view(view);
    EXPECT_EQ(gtk_text_view_get_input_hints(GTK_TEXT_VIEW(view)), GTK_INPUT_HINT_NO_EMOJI);
}

// Checks the fixed settings each create_ builder applies.
TEST_F(Builders, KindSettings)
{
    GtkWidget* scrolled =
        keep(kv_gui_create_scrolled_window(300, 200, GTK_POLICY_NEVER, GTK_POLICY_ALWAYS, GTK_SHADOW_IN));
    int width = 0, height = 0;
    gtk_widget_get_size_request(scrolled, &width, &height);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 200);
    GtkPolicyType h_policy{}, v_policy{};
    gtk_scrolled_window_get_policy(GTK_SCROLLED_WINDOW(scrolled), &h_policy, &v_policy);
    EXPECT_EQ(h_policy, GTK_POLICY_NEVER);
    EXPECT_EQ(v_policy, GTK_POLICY_ALWAYS);
    EXPECT_EQ(gtk_scrolled_window_get_shadow_type(GTK_SCROLLED_WINDOW(scrolled)), GTK_SHADOW_IN);
    // The scrolled window builder turns off overlay scrolling, so its scroll bars take up their
    // own space.
    EXPECT_FALSE(gtk_scrolled_window_get_overlay_scrolling(GTK_SCROLLED_WINDOW(scrolled)));

    // The arguments are rows, columns and a flag that makes the table homogeneous. Default row and
    // column spacing are 8 either way.
    GtkWidget* table = keep(kv_gui_create_table(3, 2, 1));
    guint rows = 0, columns = 0;
    gtk_table_get_size(GTK_TABLE(table), &rows, &columns);
    EXPECT_EQ(rows, 3u);
    EXPECT_EQ(columns, 2u);
    EXPECT_TRUE(gtk_table_get_homogeneous(GTK_TABLE(table)));
    EXPECT_EQ(gtk_table_get_default_row_spacing(GTK_TABLE(table)), 8u);
    EXPECT_EQ(gtk_table_get_default_col_spacing(GTK_TABLE(table)), 8u);
    EXPECT_FALSE(gtk_table_get_homogeneous(GTK_TABLE(keep(kv_gui_create_table(1, 1, 0)))));

    GtkWidget* notebook = keep(kv_gui_create_notebook());
    EXPECT_TRUE(gtk_notebook_get_scrollable(GTK_NOTEBOOK(notebook)));
    gboolean popup = FALSE;
    g_object_get(notebook, "enable-popup", &popup, nullptr);
    EXPECT_TRUE(popup);

    // The three flags read as header visibility, fixed-height mode and multiple selection: (0, 1,
    // 1) hides the headers, fixes the row height and allows multiple selection, and (1, 0, 0) is
    // the reverse with single selection.
    GtkWidget* tree = keep(kv_gui_create_tree_view(0, 1, 1));
    EXPECT_FALSE(gtk_tree_view_get_headers_visible(GTK_TREE_VIEW(tree)));
    EXPECT_TRUE(gtk_tree_view_get_fixed_height_mode(GTK_TREE_VIEW(tree)));
    EXPECT_EQ(gtk_tree_selection_get_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(tree))),
              GTK_SELECTION_MULTIPLE);
    GtkWidget* single = keep(kv_gui_create_tree_view(1, 0, 0));
    EXPECT_TRUE(gtk_tree_view_get_headers_visible(GTK_TREE_VIEW(single)));
    EXPECT_FALSE(gtk_tree_view_get_fixed_height_mode(GTK_TREE_VIEW(single)));
    EXPECT_EQ(gtk_tree_selection_get_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(single))),
              GTK_SELECTION_SINGLE);

    GtkWidget* sunken = keep(kv_gui_create_sunken_frame());
    EXPECT_EQ(gtk_frame_get_shadow_type(GTK_FRAME(sunken)), GTK_SHADOW_IN);
    EXPECT_EQ(gtk_frame_get_label(GTK_FRAME(sunken)), nullptr);

    // The default-margin space is a childless alignment with an 8 by 8 size request and all four
    // alignment values at 0.
    GtkWidget* space = kv_gui_pack_default_margin_space(box);
    gtk_widget_get_size_request(space, &width, &height);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 8);
    // The values start at 1 so that only a read that stores 0 in each can pass.
    float values[4] = {1, 1, 1, 1};
    g_object_get(space, "xalign", &values[0], "yalign", &values[1], "xscale", &values[2], "yscale", &values[3],
                 nullptr);
    for (float v : values)
        EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(gtk_bin_get_child(GTK_BIN(space)), nullptr);

    GtkWidget* label = keep(kv_gui_create_label("Text", 0.25f, 0.75f));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "Text");
    float x_align = 0, y_align = 0;
    gtk_misc_get_alignment(GTK_MISC(label), &x_align, &y_align);
    EXPECT_FLOAT_EQ(x_align, 0.25f);
    EXPECT_FLOAT_EQ(y_align, 0.75f);
    // Markup labels parse their text, so the <i> tags disappear and &amp; becomes "&".
    GtkWidget* markup = keep(kv_gui_create_label_with_markup("<i>a</i> &amp; b", 0, 0));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(markup)), "a & b");

    // The int argument sets the initial active state of check buttons and switches.
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(keep(kv_gui_create_check_button("c", 1)))));
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(keep(kv_gui_create_check_button(nullptr, 0)))));
    EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(keep(kv_gui_create_switch(1)))));
    EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(keep(kv_gui_create_switch(0)))));
    GtkWidget* toggle = keep(kv_gui_create_toggle_button("Toggle"));
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(toggle)), "Toggle");
    EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(keep(kv_gui_create_button(nullptr)))), nullptr);

    EXPECT_EQ(gtk_orientable_get_orientation(GTK_ORIENTABLE(keep(kv_gui_create_hscrollbar()))),
              GTK_ORIENTATION_HORIZONTAL);
    EXPECT_EQ(gtk_orientable_get_orientation(GTK_ORIENTABLE(keep(kv_gui_create_vscrollbar()))),
              GTK_ORIENTATION_VERTICAL);
    EXPECT_EQ(gtk_orientable_get_orientation(GTK_ORIENTABLE(keep(kv_gui_create_separator(GTK_ORIENTATION_VERTICAL)))),
              GTK_ORIENTATION_VERTICAL);

    // gtk_image_get_icon_name reports both the icon name and the size the image was built with.
    GtkWidget* image = keep(kv_gui_create_image_from_icon_name("dialog-error", GTK_ICON_SIZE_DIALOG));
    const char* icon_name = nullptr;
    GtkIconSize icon_size = GTK_ICON_SIZE_INVALID;
    gtk_image_get_icon_name(GTK_IMAGE(image), &icon_name, &icon_size);
    EXPECT_STREQ(icon_name, "dialog-error");
    EXPECT_EQ(icon_size, GTK_ICON_SIZE_DIALOG);
}

// Radio buttons built from a group or from a sibling widget all share one group list. A null group
// or null widget starts a new group of one.
TEST_F(Builders, RadioButtonsJoinTheirGroup)
{
    GtkWidget* first = kv_gui_pack_radio_button(box, nullptr, "First", 1);
    // The group pointer is fetched from the first button just before the call, because adding a
    // member changes the list head.
    GtkWidget* second = kv_gui_pack_radio_button(box, gtk_radio_button_get_group(GTK_RADIO_BUTTON(first)),
                                                 "Second", 0);
    // Building from second puts third into the group shared by first and second. Its active flag
    // of 1 then turns off the first button, because a group allows only one active member.
    GtkWidget* third = kv_gui_pack_radio_button_from_widget(box, second, "Third", 1);
    GtkWidget* alone = kv_gui_pack_radio_button_from_widget(box, nullptr, nullptr, 0);
    EXPECT_EQ(g_slist_length(gtk_radio_button_get_group(GTK_RADIO_BUTTON(first))), 3u);
    // Group members share the same list, so pointer equality proves that first and third belong to
    // one group.
    EXPECT_EQ(gtk_radio_button_get_group(GTK_RADIO_BUTTON(third)),
              gtk_radio_button_get_group(GTK_RADIO_BUTTON(first)));
    EXPECT_EQ(g_slist_length(gtk_radio_button_get_group(GTK_RADIO_BUTTON(alone))), 1u);
    // Activating the third one took the state from the first.
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(first)));
    EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(second)));
    EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(third)));
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(third)), "Third");
    // Radio buttons are packed without expanding.
    EXPECT_FALSE(packing_of(box, third).expand);
}

}  // namespace
