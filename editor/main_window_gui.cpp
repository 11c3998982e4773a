// The main window's widgets: built into the start-up window, wired to the
// handlers of the other main window and editing files, run until the
// object file is closed.

#include "editor/main_window_gui.h"

#include "editor/canvas_clicks.h"
#include "editor/closeup_editing.h"
#include "editor/drawing_panel.h"
#include "editor/editor_gui_builders.h"
#include "editor/editor_session.h"
#include "editor/history_buttons.h"
#include "editor/main_window_keys.h"
#include "editor/main_window_private.h"
#include "editor/mark_editing.h"
#include "editor/view_canvas.h"
#include "editor/view_scroller.h"
#include "foundation/dlist.h"
#include "foundation/settings.h"
#include "gfx/gfx_display_list.h"
#include "gui/gui.h"
#include "gui/gui_shared_widgets.h"
#include "gui/report_picker.h"
#include "gui/report_type_picker.h"
#include "gui/window_stack.h"
#include "model/object_file.h"
#include "model/report_type.h"
#include "model/workspace.h"

namespace {

// A half-transparent light grey, given to the shade box in build so it dims the whole window.
constexpr const char* shade_css = "box { background-color: rgba( 246, 246, 246, 0.5 ); }";

GtkWidget* pack_label(GtkWidget* box, const char* text)
{
    return kv_gui_pack_label(box, text, 0.0f, 0.5f);
}

void pack_margins(GtkWidget* box, int margins, int less = 0)
{
    // The gap is `margins` default margins minus `less`; for a default margin of 6,
    // pack_margins(row, 1, 5) leaves a gap of 1.
    int width = margins * kv_gui_get_default_margin() - less;
    kv_gui_pack_space(box, width, width);
}

GtkWidget* icon_button(const char* label, const char* icon, const char* tooltip)
{
    GtkWidget* button = kv_gui_create_icon_button(label, icon);
    gtk_widget_set_tooltip_text(button, tooltip);
    return button;
}

GtkWidget* pack_icon_button(GtkWidget* box, const char* label, const char* icon, const char* tooltip)
{
    GtkWidget* button = icon_button(label, icon, tooltip);
    gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
    return button;
}

void show_unless_kept_hidden(GtkWidget* widget, gpointer)
{
    // gtk_widget_show_all skips widgets marked no-show-all and their descendants, so the Learn
    // more button inside the info box stays hidden until layout_gui shows it.
    if (!gtk_widget_get_no_show_all(widget))
        gtk_widget_show_all(widget);
}

// Shows a row's widgets; layout_gui shows or hides the row itself.
void show_row_contents(GtkWidget* row)
{
    gtk_container_foreach(GTK_CONTAINER(row), show_unless_kept_hidden, nullptr);
}

// A row of the grid's lower part: a margin space, then the row's widgets.
GtkWidget* attach_row(GtkWidget* grid, int row)
{
    // The row spans all six grid columns, so it runs under the canvas and under the zoom column on
    // either side. No-show-all keeps the grid's show_all from showing the row.
    GtkWidget* box = kv_gui_create_hbox(kv_gui_get_default_margin());
    gtk_grid_attach(GTK_GRID(grid), box, 0, row, 6, 1);
    gtk_widget_set_no_show_all(box, TRUE);
    kv_gui_pack_default_margin_space(box);
    return box;
}

// The numbers passed to zoom_canvas are the zoom kinds: 0 in, 1 out, 2 fit.
void on_zoom_in(GtkButton*, MainWindowGui* gui) { zoom_canvas(gui, 0); }
void on_zoom_out(GtkButton*, MainWindowGui* gui) { zoom_canvas(gui, 1); }
void on_zoom_to_fit(GtkButton*, MainWindowGui* gui) { zoom_canvas(gui, 2); }
void on_teleport(GtkButton*, MainWindowGui* gui) { teleport(gui); }

void on_view_summary(GtkButton*, MainWindowGui* gui)
{
    view_canvas_toggle_view_summary_mode(VIEW_CANVAS(gui->canvas));
    // The layout is rerun because the teleport button's sensitivity depends on view summary mode.
    layout_gui(gui->session);
}

void build_zoom_column(MainWindowGui* gui)
{
    GtkWidget* column = gui->zoom_column = kv_gui_create_vbox(0);
    struct {
        GtkWidget** button;
        const char* icon;
        const char* tooltip;
        void (*handler)(GtkButton*, MainWindowGui*);
    } buttons[] = {
        {&gui->zoom_in_button, "zoom_in.png", "Zoom in", on_zoom_in},
        {&gui->zoom_out_button, "zoom_out.png", "Zoom out", on_zoom_out},
        {&gui->zoom_to_fit_button, "zoom_to_window.png", "Zoom to fit window", on_zoom_to_fit},
        {&gui->teleport_button, "teleport.png", "Teleport", on_teleport},
        {&gui->view_summary_button, "show_view_summary.png", "Toggle view summary mode", on_view_summary},
    };
    // A margin space goes between buttons but not before the first one.
    bool first = true;
    for (auto& b : buttons) {
        if (!first)
            kv_gui_pack_default_margin_space(column);
        first = false;
        *b.button = pack_icon_button(column, nullptr, b.icon, b.tooltip);
        // Each entry fills its gui field, which layout_gui later uses to set the button's
        // sensitivity.
        g_signal_connect(*b.button, "clicked", G_CALLBACK(b.handler), gui);
    }
    GtkWidget* options = gui_pack_menu_button(column, "Display options");
    g_signal_connect(options, "clicked", G_CALLBACK(on_display_options_clicked), gui);
    kv_gui_pack_alignment(column, TRUE, 0.5f, 0.5f, 0.0f, 0.0f);
    kv_gui_pack_default_margin_space(column);
    GtkWidget* snapshot = pack_icon_button(column, nullptr, "snapshot.png", "Save view snapshot as JPEG image");
    g_signal_connect(snapshot, "clicked", G_CALLBACK(on_snapshot_clicked), gui);
}

void on_canvas_mouse_down(GtkWidget*, double x, double y, double view_x, double view_y, gboolean in_corner,
                          MainWindowGui* gui)
{
    canvas_mouse_down(gui->session, x, y, view_x, view_y, in_corner);
}

void on_canvas_mouse_up(GtkWidget*, MainWindowGui* gui) { canvas_mouse_up(gui->session); }
void on_canvas_size_allocate(GtkWidget*, GdkRectangle*, MainWindowGui* gui) { layout_gui(gui->session); }
void on_add_mark(GtkButton*, MainWindowGui* gui) { add_mark(gui->session); }
void on_add_closeup(GtkButton*, MainWindowGui* gui) { add_closeup(gui->session); }
void on_finish_closeup(GtkButton*, MainWindowGui* gui) { finish_closeup_clicked(gui->session); }
void on_cancel_closeup(GtkButton*, MainWindowGui* gui) { cancel_closeup_clicked(gui->session); }
void on_finish_mark(GtkButton*, MainWindowGui* gui) { finish_mark_clicked(gui->session); }
void on_cancel_mark(GtkButton*, MainWindowGui* gui) { cancel_mark_clicked(gui->session); }
void on_undo(GtkButton*, MainWindowGui* gui) { undo_mark_step(gui->session); }
void on_redo(GtkButton*, MainWindowGui* gui) { redo_mark_step(gui->session); }
void on_tool_picked(GtkWidget*, int tool, MainWindowGui* gui) { tool_picked(gui->session, tool); }
void on_color_picked(GtkWidget*, int color, MainWindowGui* gui) { color_picked(gui->session, color); }
void on_symbol_picked(GtkWidget*, int symbol, MainWindowGui* gui) { symbol_picked(gui->session, symbol); }
void on_line_type_picked(GtkWidget*, int line_type, MainWindowGui* gui) { line_type_picked(gui->session, line_type); }
void on_pattern_picked(GtkWidget*, int value, MainWindowGui* gui) { pattern_picked(gui->session, value); }

void connect_drawing_panel(MainWindowGui* gui)
{
    const DrawingPanelChildren* c = drawing_panel_get_children(EDITOR_DRAWING_PANEL(gui->drawing_panel));
    g_signal_connect(c->color_picker, "picked", G_CALLBACK(on_color_picked), gui);
    g_signal_connect(c->tool_picker, "picked", G_CALLBACK(on_tool_picked), gui);
    g_signal_connect(c->symbol_bar, "picked", G_CALLBACK(on_symbol_picked), gui);
    g_signal_connect(c->line_type_bar, "picked", G_CALLBACK(on_line_type_picked), gui);
    g_signal_connect(c->pattern_picker, "picked", G_CALLBACK(on_pattern_picked), gui);
    g_signal_connect(c->undo_button, "clicked", G_CALLBACK(on_undo), gui);
    g_signal_connect(c->redo_button, "clicked", G_CALLBACK(on_redo), gui);
    g_signal_connect(c->finish_button, "clicked", G_CALLBACK(on_finish_mark), gui);
    g_signal_connect(c->cancel_button, "clicked", G_CALLBACK(on_cancel_mark), gui);
}

// The shared page contents: canvas, zoom column and the rows below.
void build_grid(MainWindowGui* gui, GtkWidget* settings_button)
{
    EditorSession* session = gui->session;
    // Sunk and held by gui, so the grid stays alive while it is unparented between notebook pages;
    // run_main_window_gui drops this reference at the end.
    GtkWidget* grid = gui->grid = GTK_WIDGET(g_object_ref_sink(gtk_grid_new()));
    gtk_widget_set_hexpand(grid, TRUE);
    gtk_widget_set_vexpand(grid, TRUE);
    // The canvas frame sits in column 2, between the two places apply_handedness can give the zoom
    // column.
    GtkWidget* frame = kv_gui_attach_sunken_frame_to_grid(grid, 2, 0, 1, 1);
    gtk_widget_set_hexpand(frame, TRUE);
    gtk_widget_set_vexpand(frame, TRUE);
    gui->canvas = view_canvas_new(session, 0, 1);
    gtk_container_add(GTK_CONTAINER(frame), view_scroller_new(VIEW_CANVAS(gui->canvas)));
    g_signal_connect(gui->canvas, "mouse-down", G_CALLBACK(on_canvas_mouse_down), gui);
    g_signal_connect(gui->canvas, "mouse-up", G_CALLBACK(on_canvas_mouse_up), gui);
    // Connected after the default handler, so layout_gui sees the canvas's new size.
    g_signal_connect_after(gui->canvas, "size-allocate", G_CALLBACK(on_canvas_size_allocate), gui);

    int margin = kv_gui_get_default_margin();
    gui->margin_space = kv_gui_create_space(margin, margin);
    // The margin space and zoom column start in columns 4 and 5, the right-handed places, and span
    // two rows.
    gtk_grid_attach(GTK_GRID(grid), gui->margin_space, 4, 0, 1, 2);
    build_zoom_column(gui);
    gtk_grid_attach(GTK_GRID(grid), gui->zoom_column, 5, 0, 1, 2);
    // Kept out of the grid's show_all so that only layout_gui shows or hides them, while
    // show_row_contents readies the buttons inside.
    gtk_widget_set_no_show_all(gui->margin_space, TRUE);
    gtk_widget_set_no_show_all(gui->zoom_column, TRUE);
    show_row_contents(gui->zoom_column);

    gui->info_row = attach_row(grid, 2);
    GtkWidget* info_box = kv_gui_pack_hbox(gui->info_row, FALSE, margin);
    gui->info_label = pack_label(info_box, "");
    // The vertical size group makes the info label as tall as the settings button; each widget in
    // a size group holds a reference to it, so the local one can be dropped.
    GtkSizeGroup* group = gtk_size_group_new(GTK_SIZE_GROUP_VERTICAL);
    gtk_size_group_add_widget(group, gui->info_label);
    gtk_size_group_add_widget(group, settings_button);
    g_object_unref(group);
    gui->learn_more_button = kv_gui_pack_button(info_box, "Learn more", FALSE);
    gtk_widget_set_no_show_all(gui->learn_more_button, TRUE);
    g_signal_connect(gui->learn_more_button, "clicked", G_CALLBACK(on_learn_more_clicked), gui);
    show_row_contents(gui->info_row);

    gui->view_contents_row = attach_row(grid, 3);
    pack_label(gui->view_contents_row, "View contents:");
    gui->add_mark_button = pack_icon_button(gui->view_contents_row, nullptr, "add_mark.png", "Add mark");
    gui->add_closeup_button = pack_icon_button(gui->view_contents_row, nullptr, "add_closeup.png", "Add close-up");
    g_signal_connect(gui->add_mark_button, "clicked", G_CALLBACK(on_add_mark), gui);
    g_signal_connect(gui->add_closeup_button, "clicked", G_CALLBACK(on_add_closeup), gui);
    show_row_contents(gui->view_contents_row);

    gui->drawing_panel_row = attach_row(grid, 4);
    // The drawing panel needs the canvas, so it is created after view_canvas_new.
    gui->drawing_panel = drawing_panel_new(session, GTK_WINDOW(gui->window), VIEW_CANVAS(gui->canvas));
    gtk_box_pack_start(GTK_BOX(gui->drawing_panel_row), gui->drawing_panel, TRUE, TRUE, 0);
    connect_drawing_panel(gui);
    show_row_contents(gui->drawing_panel_row);

    gui->closeup_row = attach_row(grid, 5);
    gui->finish_closeup_button =
        pack_icon_button(gui->closeup_row, "Finish close-up", "positive.png", "Finish close-up");
    GtkWidget* cancel = pack_icon_button(gui->closeup_row, "Cancel", nullptr, "Cancel");
    g_signal_connect(gui->finish_closeup_button, "clicked", G_CALLBACK(on_finish_closeup), gui);
    g_signal_connect(cancel, "clicked", G_CALLBACK(on_cancel_closeup), gui);
    show_row_contents(gui->closeup_row);
    // This shows the frame and canvas, while the rows, zoom column and margin space stay hidden
    // for layout_gui.
    gtk_widget_show_all(grid);
}

GtkWidget* build_top_row(MainWindowGui* gui)
{
    EditorSession* session = gui->session;
    GtkWidget* row = kv_gui_create_hbox(0);
    pack_label(row, "File:");
    gui->object_file_menu_button = gui_pack_menu_button(row, "Object file menu");
    g_signal_connect(gui->object_file_menu_button, "clicked", G_CALLBACK(on_object_file_menu_clicked), gui);
    pack_margins(row, 4);
    pack_label(row, "Report type:");
    pack_margins(row, 1);
    // The report type picker reads the workspace settings and the open object file.
    gui->report_type_picker = kv_report_type_picker_new(session->workspace->settings, session->object_file);
    gtk_box_pack_start(GTK_BOX(row), gui->report_type_picker, FALSE, FALSE, 0);
    g_signal_connect(gui->report_type_picker, "picked", G_CALLBACK(on_report_type_picked), gui);
    pack_margins(row, 2);
    pack_label(row, "Report:");
    gui->report_menu_button = gui_pack_menu_button(row, "Report menu");
    g_signal_connect(gui->report_menu_button, "clicked", G_CALLBACK(on_report_menu_clicked), gui);
    pack_margins(row, 1, 5);
    gui->report_picker = kv_report_picker_new(session->workspace->settings);
    // Only the report picker expands, taking the row's spare width.
    gtk_box_pack_start(GTK_BOX(row), gui->report_picker, TRUE, TRUE, 0);
    g_signal_connect(gui->report_picker, "picked", G_CALLBACK(on_report_picked), gui);
    pack_margins(row, 4);
    gui->settings_button = pack_icon_button(row, "Settings", "settings.png", "Settings");
    g_signal_connect(gui->settings_button, "clicked", G_CALLBACK(on_settings_clicked), gui);
    return row;
}

void build_notebook(MainWindowGui* gui)
{
    gui->notebook = gtk_notebook_new();
    gtk_box_pack_start(GTK_BOX(gui->main_box), gui->notebook, TRUE, TRUE, 0);
    GtkWidget* action = kv_gui_create_hbox(0);
    kv_gui_pack_default_margin_space(action);
    pack_label(action, "Report contents:");
    gui->report_contents_menu_button = gui_pack_menu_button(action, "Report contents menu");
    g_signal_connect(gui->report_contents_menu_button, "pressed", G_CALLBACK(on_report_contents_menu_pressed), gui);
    gtk_widget_show_all(action);
    // The action widget sits at the end of the tab row, beside the page tabs.
    gtk_notebook_set_action_widget(GTK_NOTEBOOK(gui->notebook), action, GTK_PACK_END);
    g_signal_connect(gui->notebook, "switch-page", G_CALLBACK(on_switch_page), gui);
}

void build(MainWindowGui* gui)
{
    gui->overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(gui->window), gui->overlay);
    gui->shade = kv_gui_create_vbox(0);
    GtkCssProvider* css = gtk_css_provider_new();
    // A length of -1 means the CSS string is NUL-terminated; parse errors are not reported,
    // because the error pointer is null.
    gtk_css_provider_load_from_data(css, shade_css, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(gui->shade), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The style context keeps its own reference to the provider.
    g_object_unref(css);
    // Shown only while the teleporter runs.
    gtk_widget_hide(gui->shade);
    gtk_widget_set_no_show_all(gui->shade, TRUE);
    gtk_overlay_add_overlay(GTK_OVERLAY(gui->overlay), gui->shade);
    // Pass-through lets pointer events reach the widgets under the shade.
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(gui->overlay), gui->shade, TRUE);
    gui->main_box = kv_gui_create_vbox(kv_gui_get_default_margin());
    gtk_container_add(GTK_CONTAINER(gui->overlay), gui->main_box);
    // The top row must come first because it creates settings_button, which build_grid adds to its
    // size group.
    gtk_box_pack_start(GTK_BOX(gui->main_box), build_top_row(gui), FALSE, FALSE, 0);
    // build_grid leaves the grid unparented, so it is not packed into main_box here.
    build_grid(gui, gui->settings_button);
    build_notebook(gui);
    // Widgets marked no-show-all, the shade among them, stay hidden.
    gtk_widget_show_all(gui->overlay);
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, MainWindowGui* gui)
{
    // Returning TRUE stops GTK's default handler from destroying the window, whether or not the
    // file was closed.
    try_to_close_object_file(gui->session);
    // The window outlives the file: start-up destroys it.
    return TRUE;
}

gboolean on_key_event(GtkWidget*, GdkEventKey* event, MainWindowGui* gui)
{
    // The array is ordered by zoom kind (+, -, 0, 1), which differs from the order of the struct's
    // fields.
    ZoomKeysHeld keys = {{&gui->key_plus_held, &gui->key_minus_held, &gui->key_zero_held, &gui->key_one_held}};
    int zoom = -1;
    // gdk_keyval_to_unicode gives 0 for keys with no character, so these and every other non-zoom
    // key return FALSE, leaving them to other handlers.
    if (!zoom_key_event(&keys, gdk_keyval_to_unicode(event->keyval), event->type == GDK_KEY_PRESS, &zoom))
        return FALSE;
    // A repeat while held or a release is consumed without zooming.
    if (zoom >= 0)
        zoom_canvas(gui, zoom);
    return TRUE;
}

void on_mouse_cursor(int cursor_imposed, gpointer data)
{
    auto* gui = static_cast<MainWindowGui*>(data);
    // While a cursor is imposed through the window stack, the canvas stops showing the active
    // tool's cursor.
    view_canvas_set_tool_mouse_cursor_disabled(VIEW_CANVAS(gui->canvas), cursor_imposed);
}

}  // namespace

// These accessors go through session->main_window, which is set only while run_main_window_gui
// runs.
ViewCanvas* main_window_canvas(EditorSession* session) { return VIEW_CANVAS(session->main_window->canvas); }

DrawingPanel* main_window_panel(EditorSession* session)
{
    return EDITOR_DRAWING_PANEL(session->main_window->drawing_panel);
}

Tool* main_window_active_tool(EditorSession* session)
{
    int tool = drawing_panel_get_active_tool(main_window_panel(session));
    // An index outside 0 to 13, such as -1, gives null, as does a tools slot left null.
    return tool >= 0 && tool < MAIN_WINDOW_TOOL_COUNT ? session->main_window->tools[tool] : nullptr;
}

void apply_handedness(MainWindowGui* gui)
{
    int left = gui->session->workspace->settings->left_handed;
    int column = 0;
    gtk_container_child_get(GTK_CONTAINER(gui->grid), gui->zoom_column, "left-attach", &column, nullptr);
    // Left-handed puts the zoom column in column 0 and the margin in column 1; right-handed puts
    // them in columns 5 and 4. The canvas stays in column 2.
    int wanted = left ? 0 : 5;
    if (column == wanted)
        return;
    gtk_container_child_set(GTK_CONTAINER(gui->grid), gui->zoom_column, "left-attach", wanted, nullptr);
    gtk_container_child_set(GTK_CONTAINER(gui->grid), gui->margin_space, "left-attach", left ? 1 : 4, nullptr);
}

void run_main_window_gui(EditorSession* session, GtkWindow* window)
{
    // The record is zeroed so pointers, flags and tools start null or 0, and it lives in this
    // stack frame. Every signal and callback given &gui is therefore withdrawn before return.
    MainWindowGui gui = {};
    gui.session = session;
    gui.window = GTK_WIDGET(window);
    gui.loop = g_main_loop_new(nullptr, FALSE);
    // Set before build so that code reaching the window through the session, such as
    // main_window_canvas, finds it during start-up.
    session->main_window = &gui;

    build(&gui);
    apply_handedness(&gui);
    gulong delete_handler = g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), &gui);
    gulong press_handler = g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_event), &gui);
    gulong release_handler = g_signal_connect(window, "key-release-event", G_CALLBACK(on_key_event), &gui);
    update_main_window_title(session, window);
    kv_window_stack_set_mouse_cursor_callback(session->window_stack, on_mouse_cursor, &gui);

    // Index 0 picks the first report type; if there is none, both the type and the report passed
    // on are null.
    KvReportType* type = kv_object_file_get_report_type(session->object_file, 0);
    update_notebook_pages_and_layout_gui(session, type, type ? kv_report_type_get_latest_report(type) : nullptr);
    create_tools(&gui);
    drawing_panel_set_active_color(EDITOR_DRAWING_PANEL(gui.drawing_panel), 0xFF0000);

    // Blocks here, with the window's events handled inside this loop until it is quit.
    g_main_loop_run(gui.loop);

    // The cursor callback and window signals hold &gui, so they are detached before the record
    // goes away.
    kv_window_stack_set_mouse_cursor_callback(session->window_stack, nullptr, nullptr);
    g_signal_handler_disconnect(window, delete_handler);
    g_signal_handler_disconnect(window, press_handler);
    g_signal_handler_disconnect(window, release_handler);
    // Destroying the overlay removes the page widgets, but the grid survives on gui's own
    // reference until the unref that follows.
    gtk_widget_destroy(gui.overlay);
    g_object_unref(gui.grid);
    destroy_tools(&gui);
    kv_view_display_list_destroy(gui.view_display_list);
    g_main_loop_unref(gui.loop);
    // Cleared so that nothing reaches the record after this frame ends.
    session->main_window = nullptr;
}
