#pragma once

// A GTK test fixture with a window stack, for tests that link kv_gui:
//
//     class PickerTest : public kvtest::WindowStackTest { ... };
//
// A fixture that overrides SetUpGtk or TearDownGtk calls the base's too.

#include "foundation/dlist.h"
#include "gui/gui.h"
#include "gui/window_stack.h"
#include "support/gtk_test_support.h"

namespace kvtest {

class WindowStackTest : public GtkTest {
protected:
    void SetUpGtk() override { stack = kv_window_stack_new(); }
    void TearDownGtk() override
    {
        kv_window_stack_destroy(stack);
        stack = nullptr;
    }

    // A window pushed as the bottom of the stack, shown and mapped.
    GtkWidget* push_bottom_window()
    {
        GtkWidget* window = keep(kv_gui_create_window("Bottom"));
        kv_window_stack_push_window(stack, GTK_WINDOW(window));
        gtk_widget_show(window);
        wait_until([&] { return gtk_widget_get_mapped(window); });
        return window;
    }

    // The topmost entry, or NULL.
    KvWindowStackNode* top() const
    {
        KvWindowStackNode* node = stack->entries_tail->prev;
        return node == stack->entries_head ? nullptr : node;
    }

    int depth() const { return kv::dlist::count(stack->entries_head); }

    KvWindowStack* stack = nullptr;
};

}  // namespace kvtest
