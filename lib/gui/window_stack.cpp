/*
 * Keeps the window stack as a doubly linked list of entries between head and tail sentinels.
 * Pushes add at the tail. Pops and busy ends remove the topmost entry, then redo transient/modal
 * links, sensitivity, busy-window visibility and cursors for the entries left. A focus-out on any
 * stacked window schedules an idle source that starts a delayed check; the check sets lost_focus
 * when none of the stack's windows has toplevel focus. The next focus-in reports the seconds away.
 * A counter of live stacks installs this module's Abort functions into the foundation's GUI hooks
 * while at least one stack exists.
 */
#include "gui/window_stack.h"

#include "foundation/dlist.h"
#include "foundation/guards.h"
#include "foundation/gui_hooks.h"
#include "foundation/main_loop.h"
#include "gui/gui.h"

namespace {

enum class Cursor { plain, wait };

// Larger GLib priority numbers run later, so focus checks wait until default-idle work is done.
constexpr int focus_check_priority = G_PRIORITY_DEFAULT_IDLE + 100;
// The delay leaves time for focus to arrive at another stacked window, so moving between the
// program's own windows does not count as lost focus.
constexpr guint focus_check_delay_ms = 500;

// Only the 0 to 1 and 1 to 0 transitions change the hooks.
int live_stacks = 0;

// Sets or clears the window stack's own hooks, leaving the others alone.
void set_window_stack_hooks(bool on)
{
    // Copies the whole hook table, so hooks set by other modules survive the update.
    KvGuiHooks hooks = *kv_gui_hooks_get();
    hooks.window_stack_show_abort_button = on ? kv_window_stack_show_abort_button : nullptr;
    hooks.window_stack_is_abort_requested = on ? kv_window_stack_is_abort_requested : nullptr;
    kv_gui_hooks_set(&hooks);
}

KvWindowStackNode* topmost(KvWindowStack* stack)
{
    // The tail sentinel's prev is the topmost entry, or the head itself when the list is empty.
    KvWindowStackNode* node = stack->entries_tail->prev;
    return node == stack->entries_head ? nullptr : node;
}

bool is_head(KvWindowStack* stack, KvWindowStackNode* node)
{
    return node == stack->entries_head;
}

// The window an entry shows: its busy window, else its window.
GtkWidget* shown_window_of(KvWindowStackNode* node)
{
    if (node->busy_record)
        return node->busy_record->busy_window;
    return node->window ? GTK_WIDGET(node->window) : nullptr;
}

// Weak-ref notify: clears the node's pointer as the window is finalized, so later code sees NULL
// instead of a dead object.
void on_window_finalized(gpointer data, GObject*)
{
    static_cast<KvWindowStackNode*>(data)->window = nullptr;
}

// Walks from the bottom entry up to the topmost one, stopping before it when `skip_top` is set.
// Every entry gets the named cursor ("wait" or "default"), except the topmost under `top_plain`,
// whose cursor is cleared so the window's own cursors show. Each entry's callback learns which
// case applied.
void set_cursor_for_all_windows(KvWindowStack* stack, Cursor kind, bool skip_top, bool top_plain)
{
    KvWindowStackNode* top = topmost(stack);
    if (!top)
        return;
    KvWindowStackNode* end = skip_top ? top : stack->entries_tail;
    const char* name = kind == Cursor::wait ? "wait" : "default";
    // One cursor per display, made when first needed.
    GdkDisplay* display = nullptr;
    kv::GObjectPtr<GdkCursor> cursor;
    // Entries whose shown window is not realized, or has been finalized, are skipped and their
    // callbacks are not told.
    for (KvWindowStackNode* node = stack->entries_head->next; node != end; node = node->next) {
        GtkWidget* widget = shown_window_of(node);
        GdkWindow* gdk_window = widget ? gtk_widget_get_window(widget) : nullptr;
        if (!gdk_window)
            continue;
        // Example: after a pop, top_plain is true. The new top gets a NULL cursor and its callback
        // is told 0, while each lower window gets "default" and is told 1.
        bool imposed = !(top_plain && node == top);
        if (imposed) {
            GdkDisplay* window_display = gdk_window_get_display(gdk_window);
            if (!cursor || display != window_display) {
                display = window_display;
                cursor.reset(gdk_cursor_new_from_name(display, name));
            }
            gdk_window_set_cursor(gdk_window, cursor.get());
        } else {
            gdk_window_set_cursor(gdk_window, nullptr);
        }
        if (node->mouse_cursor_callback)
            node->mouse_cursor_callback(imposed ? 1 : 0, node->cursor_data);
    }
}

// Hides the busy windows of the busy entries from `node` down; returns the
// window of the first entry below them, or NULL when that is the bottom or a
// native-dialog entry.
GtkWindow* hide_busy_windows_from(KvWindowStack* stack, KvWindowStackNode* node)
{
    // Only consecutive busy entries are hidden. The walk stops at a window entry, at a
    // native-dialog entry (window NULL), or at the head. A finalized window also yields NULL.
    for (; !is_head(stack, node) && node->busy_record; node = node->prev) {
        if (node->busy_record->busy_window)
            gtk_widget_hide(node->busy_record->busy_window);
    }
    return is_head(stack, node) ? nullptr : node->window;
}

void make_modal_over(GtkWindow* window, GtkWindow* parent)
{
    gtk_window_set_transient_for(window, parent);
    // Together these make the window a modal child that is destroyed with its parent and kept off
    // the taskbar. make_root undoes all four settings.
    gtk_window_set_destroy_with_parent(window, TRUE);
    gtk_window_set_modal(window, TRUE);
    gtk_window_set_skip_taskbar_hint(window, TRUE);
}

void make_root(GtkWindow* window)
{
    gtk_window_set_transient_for(window, nullptr);
    gtk_window_set_destroy_with_parent(window, FALSE);
    gtk_window_set_modal(window, FALSE);
    gtk_window_set_skip_taskbar_hint(window, FALSE);
}

// After the topmost entry went: bring back what the new topmost entry
// shows, its sensitivity and cursors.
void restore_after_removal(KvWindowStack* stack)
{
    KvWindowStackNode* top = topmost(stack);
    if (!top)
        return;
    // Going down from a busy top, only the nearest busy entry that has a window is shown again,
    // because the push above had hidden it. All windows then get the wait cursor.
    if (top->busy_record) {
        for (KvWindowStackNode* node = top; !is_head(stack, node) && node->busy_record; node = node->prev) {
            if (node->busy_record->busy_window) {
                gtk_widget_show(node->busy_record->busy_window);
                break;
            }
        }
        // Lets GTK draw the re-shown window before the long operation continues.
        kv_util_let_through_gtk_events();
        set_cursor_for_all_windows(stack, Cursor::wait, false, false);
        return;
    }
    // The window below was made insensitive by the push that covered it.
    if (top->window)
        gtk_widget_set_sensitive(GTK_WIDGET(top->window), TRUE);
    set_cursor_for_all_windows(stack, Cursor::plain, false, true);
}

// Declared early because destroy_entry disconnects it by function pointer.
void on_run_window_destroy(GtkWidget*, gpointer data);

// Focus tracking

void now(gint64* seconds, gint64* microseconds)
{
    // Splits monotonic microseconds into whole seconds and the remainder: 3,250,000 becomes 3 s
    // and 250,000 µs.
    gint64 time = g_get_monotonic_time();
    *seconds = time / G_USEC_PER_SEC;
    *microseconds = time % G_USEC_PER_SEC;
}

// The source's data. `id` is filled in after attaching, so the destroy notify can drop the id from
// the stack's list.
struct FocusCheck {
    KvWindowStack* stack;
    guint id;
};

gboolean run_focus_check(gpointer data)
{
    auto* check = static_cast<FocusCheck*>(data);
    KvWindowStack* stack = check->stack;
    // Any window or busy window of any entry holding toplevel focus means focus stayed within the
    // program. Each check runs once.
    KV_DLIST_FOR(node, stack->entries_head)
    {
        GtkWidget* windows[] = {node->window ? GTK_WIDGET(node->window) : nullptr,
                                node->busy_record ? node->busy_record->busy_window : nullptr};
        for (GtkWidget* window : windows) {
            if (window && gtk_window_has_toplevel_focus(GTK_WINDOW(window)))
                return G_SOURCE_REMOVE;
        }
    }
    stack->lost_focus = 1;
    return G_SOURCE_REMOVE;
}

// Every pending check is listed so that destroying the stack can remove it.
void forget_focus_check(gpointer data)
{
    // Runs as the source's destroy notify, both when it finishes and when kv_window_stack_destroy
    // removes it. Destroy detaches the list first, so here the removal works on an empty list
    // rather than the one being walked.
    auto* check = static_cast<FocusCheck*>(data);
    check->stack->focus_checks = g_slist_remove(check->stack->focus_checks, GUINT_TO_POINTER(check->id));
    delete check;
}

void add_focus_check_source(KvWindowStack* stack, GSource* source, GSourceFunc func)
{
    auto* check = new FocusCheck{stack, 0};
    g_source_set_priority(source, focus_check_priority);
    g_source_set_callback(source, func, check, forget_focus_check);
    // The context keeps the source after the unref below. The id is what g_source_remove needs
    // later.
    check->id = g_source_attach(source, nullptr);
    g_source_unref(source);
    stack->focus_checks = g_slist_prepend(stack->focus_checks, GUINT_TO_POINTER(check->id));
}

// The timeout is started from an idle source, so the 500 ms count begins only after pending work.
// The idle's FocusCheck and the timeout's FocusCheck are separate and freed separately.
gboolean start_focus_check_timeout(gpointer data)
{
    KvWindowStack* stack = static_cast<FocusCheck*>(data)->stack;
    add_focus_check_source(stack, g_timeout_source_new(focus_check_delay_ms), run_focus_check);
    return G_SOURCE_REMOVE;
}

gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data)
{
    auto* stack = static_cast<KvWindowStack*>(data);
    // A later focus-out overwrites the time, so seconds away are counted from the latest loss.
    // Returning FALSE lets other handlers run.
    now(&stack->lost_at_seconds, &stack->lost_at_microseconds);
    add_focus_check_source(stack, g_idle_source_new(), start_focus_check_timeout);
    return FALSE;
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data)
{
    auto* stack = static_cast<KvWindowStack*>(data);
    // Focus moving between stacked windows fires focus-in too. Only a loss confirmed by a check is
    // reported.
    if (!stack->lost_focus)
        return FALSE;
    stack->lost_focus = 0;
    if (stack->focus_callback) {
        gint64 seconds, microseconds;
        now(&seconds, &microseconds);
        stack->focus_callback(kv_window_stack_compute_seconds_away(stack->lost_at_seconds,
                                                                   stack->lost_at_microseconds, seconds,
                                                                   microseconds),
                              stack->focus_data);
    }
    return FALSE;
}

// Entries

KvWindowStackNode* append_entry(KvWindowStack* stack)
{
    // Zeroed, so the entry is a native-dialog entry until the caller sets a window or a busy
    // record.
    auto* node = g_new0(KvWindowStackNode, 1);
    kv::dlist::append(stack->entries_tail, node);
    return node;
}

void destroy_busy_record(KvBusyRecord* record)
{
    if (record->busy_window) {
        GtkWidget* window = record->busy_window;
        // The weak pointer is removed first, so the destroy does not write NULL into the record
        // that is about to be freed.
        g_object_remove_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&record->busy_window));
        gtk_widget_destroy(window);
    }
    g_free(record);
}

// Unlinks and frees an entry; its window is left alone but forgets the stack.
void destroy_entry(KvWindowStack* stack, KvWindowStackNode* node)
{
    // Handlers connected with this stack as data are disconnected, and the weak ref is dropped. A
    // window that outlives its entry therefore never calls into the freed node or the stack. The
    // window itself is not destroyed.
    kv::dlist::unlink(node);
    if (node->window) {
        GObject* window = G_OBJECT(node->window);
        g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(on_focus_in), stack);
        g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(on_focus_out), stack);
        g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(on_run_window_destroy), stack);
        g_object_weak_unref(window, on_window_finalized, node);
    }
    if (node->busy_record)
        destroy_busy_record(node->busy_record);
    g_free(node);
}

void on_run_window_destroy(GtkWidget*, gpointer data)
{
    // Pops the topmost entry and leaves the nested loop that kv_window_stack_run_window started.
    kv_window_stack_pop_window(static_cast<KvWindowStack*>(data));
    gtk_main_quit();
}

void on_abort_clicked(GtkButton* button, gpointer data)
{
    // The flag is polled through kv_window_stack_is_abort_requested. The button turns insensitive
    // so the click registers once, and events are let through so this shows during the operation.
    static_cast<KvBusyRecord*>(data)->abort_flag = 1;
    gtk_widget_set_sensitive(GTK_WIDGET(button), FALSE);
    kv_util_let_through_gtk_events();
}

// The busy record of the topmost entry when it is a busy entry whose
// window is shown.
KvBusyRecord* shown_busy_record(KvWindowStack* stack)
{
    KvWindowStackNode* top = topmost(stack);
    if (!top || !top->busy_record || !top->busy_record->busy_window)
        return nullptr;
    return top->busy_record;
}

}  // namespace

int kv_window_stack_compute_seconds_away(gint64 lost_seconds, gint64 lost_microseconds, gint64 now_seconds,
                                         gint64 now_microseconds)
{
    // Borrows a second when the microseconds went backwards. Example: lost at 10 s 900,000 µs, now
    // 12 s 100,000 µs, gives 2 - 1 = 1. Negative results clamp to 0.
    gint64 seconds = now_seconds - lost_seconds;
    if (now_microseconds < lost_microseconds)
        seconds--;
    return static_cast<int>(CLAMP(seconds, 0, G_MAXINT));
}

KvWindowStack* kv_window_stack_new(void)
{
    auto* stack = g_new0(KvWindowStack, 1);
    kv::dlist::init(stack->entries_head, stack->entries_tail);
    if (live_stacks++ == 0)
        set_window_stack_hooks(true);
    return stack;
}

void kv_window_stack_destroy(KvWindowStack* stack)
{
    if (!stack)
        return;
    // Detached before the sources are removed, because each removal triggers forget_focus_check on
    // the list.
    GSList* checks = stack->focus_checks;
    stack->focus_checks = nullptr;
    for (GSList* item = checks; item; item = item->next)
        g_source_remove(GPOINTER_TO_UINT(item->data));
    g_slist_free(checks);
    // Each remaining entry is unlinked and freed through destroy_entry, which also frees busy
    // records and their busy windows.
    kv::dlist::free_list(stack->entries_head, stack->entries_tail,
                         [stack](KvWindowStackNode* node) { destroy_entry(stack, node); });
    g_free(stack);
    if (--live_stacks == 0)
        set_window_stack_hooks(false);
}

void kv_window_stack_push_window(KvWindowStack* stack, GtkWindow* window)
{
    // The weak ref nulls node->window if the window is finalized while stacked. The focus handlers
    // use the stack as their data.
    KvWindowStackNode* node = append_entry(stack);
    node->window = window;
    g_object_weak_ref(G_OBJECT(window), on_window_finalized, node);
    g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), stack);
    g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_out), stack);

    // Busy windows between the new entry and the window below are hidden. The new window is not
    // touched by the cursor pass, but every window below gets "default" imposed.
    GtkWindow* below = hide_busy_windows_from(stack, node->prev);
    if (!below) {
        make_root(window);
        return;
    }
    make_modal_over(window, below);
    gtk_widget_set_sensitive(GTK_WIDGET(below), FALSE);
    set_cursor_for_all_windows(stack, Cursor::plain, true, false);
}

// No window is recorded. The caller gets the owner for its native dialog, and that owner is
// disabled just like for a GTK window.
GtkWindow* kv_window_stack_push_native_window(KvWindowStack* stack)
{
    KvWindowStackNode* node = append_entry(stack);
    GtkWindow* below = hide_busy_windows_from(stack, node->prev);
    if (!below)
        return nullptr;
    gtk_widget_set_sensitive(GTK_WIDGET(below), FALSE);
    set_cursor_for_all_windows(stack, Cursor::plain, true, false);
    return below;
}

void kv_window_stack_pop_window(KvWindowStack* stack)
{
    KvWindowStackNode* top = topmost(stack);
    // Busy entries are ignored here; they must be removed with kv_window_stack_busy_end.
    if (!top || top->busy_record)
        return;
    destroy_entry(stack, top);
    restore_after_removal(stack);
}

void kv_window_stack_run_window(KvWindowStack* stack, GtkWindow* window, int maximize, GtkWidget* focus,
                                KvWindowStackMouseCursorCallback mouse_cursor_callback, gpointer cursor_data)
{
    // A weak pointer tells, after the loop, whether the window still exists.
    GtkWindow* alive = window;
    g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&alive));
    kv_window_stack_push_window(stack, window);
    if (mouse_cursor_callback)
        kv_window_stack_set_mouse_cursor_callback(stack, mouse_cursor_callback, cursor_data);
    g_signal_connect(window, "destroy", G_CALLBACK(on_run_window_destroy), stack);
    if (maximize)
        gtk_window_maximize(window);
    gtk_widget_show(GTK_WIDGET(window));
    if (focus)
        gtk_widget_grab_focus(focus);
    gtk_main();
    // The window still alive means something else quit the loop. Its destroy handler is
    // disconnected first, so destroying it does not pop a second time or quit an outer loop. It is
    // popped only if it is still topmost.
    if (alive) {
        // The loop was left without the window's end: close it here, without
        // quitting the loop below.
        g_object_remove_weak_pointer(G_OBJECT(alive), reinterpret_cast<gpointer*>(&alive));
        g_signal_handlers_disconnect_by_func(alive, reinterpret_cast<gpointer>(on_run_window_destroy), stack);
        KvWindowStackNode* top = topmost(stack);
        if (top && top->window == alive)
            kv_window_stack_pop_window(stack);
        gtk_widget_destroy(GTK_WIDGET(alive));
    }
}

int kv_window_stack_run_dialog(KvWindowStack* stack, GtkWidget* dialog)
{
    // With a NULL stack the dialog runs without modal links or sensitivity changes.
    if (stack)
        kv_window_stack_push_window(stack, GTK_WINDOW(dialog));
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    if (stack)
        kv_window_stack_pop_window(stack);
    return response;
}

void kv_window_stack_set_mouse_cursor_callback(KvWindowStack* stack, KvWindowStackMouseCursorCallback callback,
                                               gpointer data)
{
    KvWindowStackNode* top = topmost(stack);
    if (!top)
        return;
    // The callback belongs to the topmost entry, not to a given window, and is called by every
    // cursor pass that reaches that entry.
    top->mouse_cursor_callback = callback;
    top->cursor_data = data;
}

void kv_window_stack_set_focus_callback(KvWindowStack* stack, KvWindowStackFocusCallback callback, gpointer data)
{
    stack->focus_callback = callback;
    stack->focus_data = data;
}

void kv_window_stack_busy_begin(KvWindowStack* stack, int show_window)
{
    // Without a busy window the other windows keep their sensitivity and only get the wait cursor.
    KvWindowStackNode* node = append_entry(stack);
    node->busy_record = g_new0(KvBusyRecord, 1);
    if (show_window)
        kv_window_stack_show_busy_window(stack);
    else
        set_cursor_for_all_windows(stack, Cursor::wait, false, false);
}

void kv_window_stack_show_busy_window(KvWindowStack* stack)
{
    KvWindowStackNode* top = topmost(stack);
    // Works only for a topmost busy entry that has no window yet, so repeated calls do nothing.
    if (!top || !top->busy_record || top->busy_record->busy_window)
        return;
    KvBusyRecord* record = top->busy_record;

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    record->busy_window = window;
    // Clears busy_window if the window is destroyed elsewhere. This is what shown_busy_record and
    // the hide-and-show code test.
    g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&record->busy_window));
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER_ALWAYS);
    // The window's background shows only in this 1-pixel border around the event box.
    gtk_container_set_border_width(GTK_CONTAINER(window), 1);
    kv_gui_set_widget_bg(window, 0x000000);

    GtkWidget* event_box = kv_gui_add_event_box(window);
    kv_gui_set_widget_bg(event_box, 0xFFFFFF);
    GtkWidget* hbox = kv_gui_add_hbox(event_box, 0);
    kv_gui_pack_space(hbox, 20, 0);
    GtkWidget* vbox = kv_gui_pack_vbox(hbox, 1, 0);
    kv_gui_pack_space(hbox, 20, 0);
    kv_gui_pack_space(vbox, 0, 20);
    record->inner_vbox = kv_gui_pack_vbox(vbox, 1, 0);
    kv_gui_set_box_spacing(record->inner_vbox, 15);
    kv_gui_pack_space(vbox, 280, 20);
    record->message_label = kv_gui_create_label(nullptr, 0.5f, 0.5f);
    // A message may name an object by its ID, of any length.
    kv_gui_set_label_ellipsizing(record->message_label);
    gtk_box_pack_start(GTK_BOX(record->inner_vbox), record->message_label, TRUE, TRUE, 0);
    // Sets the default "Please wait" text and title. This works because this entry is topmost and
    // now has a window.
    kv_window_stack_set_busy_window_message(stack, nullptr);

    // With no window entry below, the busy window stands alone, neither modal nor transient.
    if (GtkWindow* below = hide_busy_windows_from(stack, top->prev)) {
        make_modal_over(GTK_WINDOW(window), below);
        gtk_widget_set_sensitive(GTK_WIDGET(below), FALSE);
    }
    gtk_widget_show_all(window);
    // Lets GTK map and draw the window before control goes back to the long operation.
    kv_util_let_through_gtk_events();
    set_cursor_for_all_windows(stack, Cursor::wait, false, false);
}

void kv_window_stack_busy_end(KvWindowStack* stack)
{
    KvWindowStackNode* top = topmost(stack);
    // Only a topmost busy entry is ended, together with its busy window.
    if (!top || !top->busy_record)
        return;
    destroy_entry(stack, top);
    restore_after_removal(stack);
}

void kv_window_stack_set_busy_window_message(KvWindowStack* stack, const char* text)
{
    // Nothing happens unless the topmost entry is busy and shows its window.
    KvBusyRecord* record = shown_busy_record(stack);
    if (!record)
        return;
    if (!text)
        text = "Please wait";
    gtk_window_set_title(GTK_WINDOW(record->busy_window), text);
    // Escaping makes markup characters in the text show literally.
    kv::GStr markup(g_markup_printf_escaped("<b>%s</b>", text));
    kv_gui_set_label_markup(record->message_label, markup.get());
    // Asking for 1×1 shrinks the window to the size the new text needs.
    gtk_window_resize(GTK_WINDOW(record->busy_window), 1, 1);
    kv_util_let_through_gtk_events();
}

void kv_window_stack_set_busy_window_message_utf8_printf(KvWindowStack* stack, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    kv::GStr text(g_strdup_vprintf(format, args));
    va_end(args);
    kv_window_stack_set_busy_window_message(stack, text.get());
}

void kv_window_stack_show_abort_button(KvWindowStack* stack)
{
    KvBusyRecord* record = shown_busy_record(stack);
    if (!record)
        return;
    // The button is made once per busy record and shown again later through its alignment.
    if (record->abort_button) {
        gtk_widget_show(record->abort_alignment);
    } else {
        record->abort_alignment = kv_gui_pack_alignment(record->inner_vbox, 0, 0.5f, 0.0f, 0.0f, 0.0f);
        record->abort_button = kv_gui_add_button(record->abort_alignment, "Abort");
        // The record is the click data. It lives as long as its entry, and the button dies with
        // the busy window before the record is freed.
        g_signal_connect(record->abort_button, "clicked", G_CALLBACK(on_abort_clicked), record);
    }
    kv_util_let_through_gtk_events();
}

void kv_window_stack_hide_abort_button(KvWindowStack* stack)
{
    KvBusyRecord* record = shown_busy_record(stack);
    if (!record || !record->abort_button)
        return;
    gtk_widget_hide(record->abort_alignment);
    // Shrinks the window to close the gap left by the hidden button.
    gtk_window_resize(GTK_WINDOW(record->busy_window), 1, 1);
    kv_util_let_through_gtk_events();
}

int kv_window_stack_is_abort_requested(KvWindowStack* stack)
{
    KvWindowStackNode* top = topmost(stack);
    // Only the topmost entry's flag counts, and it disappears with its entry at busy_end.
    return top && top->busy_record && top->busy_record->abort_flag ? 1 : 0;
}

void kv_window_stack_present(KvWindowStack* stack)
{
    if (!stack)
        return;
    // Searches from the top down. A busy window is preferred over its entry's window, and
    // native-dialog entries are skipped, so the owner below them is presented.
    for (KvWindowStackNode* node = stack->entries_tail->prev; !is_head(stack, node); node = node->prev) {
        if (GtkWidget* window = shown_window_of(node)) {
            gtk_window_present(GTK_WINDOW(window));
            return;
        }
    }
}
