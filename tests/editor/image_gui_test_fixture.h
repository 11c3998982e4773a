#pragma once

// Driving the images and views manager and the image import under Xvfb:
// a session on a workspace whose preferred language has no dictionary,
// actions on the topmost window of the stack, and clicks and drags sent as
// the pointer does.

#include "canvas_event_helpers.h"
#include "editor_test_helpers.h"
#include "foundation/settings.h"
#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"

#include <gtk/gtk.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace kvtest {

class ImageGuiTest : public WorkspaceSessionTest {
protected:
    void SetUpGtk() override
    {
        WorkspaceSessionTest::SetUpGtk();
        KvSettings* settings = workspace_->settings;
        kv_settings_destroy_preferred_languages(settings);
        kv_settings_add_preferred_language(settings, kv_settings_language_new("fi"));
    }

    void TearDownGtk() override
    {
        // Polls for windows that never came.
        for (guint id : polls_)
            g_source_remove(id);
        polls_.clear();
        WorkspaceSessionTest::TearDownGtk();
    }

    // Calls `action` with the topmost window once it is titled `title` and
    // mapped. Polled on a timer: the busy window lets pending events through
    // until none is left, which an idle poll never allows.
    void when_window_on_top(const char* title, std::function<void(GtkWidget*)> action)
    {
        struct Poll {
            ImageGuiTest* test;
            std::string title;
            std::function<void(GtkWidget*)> action;
            guint id;
        };
        auto* poll = new Poll{this, title, std::move(action), 0};
        poll->id = g_timeout_add_full(
            G_PRIORITY_DEFAULT, 20,
            [](gpointer data) -> gboolean {
                auto* poll = static_cast<Poll*>(data);
                KvWindowStackNode* node = poll->test->top();
                if (!node || !node->window || g_strcmp0(poll->title.c_str(), gtk_window_get_title(node->window)) != 0 ||
                    !gtk_widget_get_mapped(GTK_WIDGET(node->window)))
                    return G_SOURCE_CONTINUE;
                poll->test->polls_.erase(poll->id);
                poll->action(GTK_WIDGET(node->window));
                return G_SOURCE_REMOVE;
            },
            poll, [](gpointer data) { delete static_cast<Poll*>(data); });
        polls_.insert(poll->id);
    }

    static void click(GtkWidget* root, const char* label)
    {
        GtkWidget* button = button_labelled(root, label);
        ASSERT_NE(button, nullptr) << label;
        gtk_button_clicked(GTK_BUTTON(button));
    }

    static void send_button(GtkWidget* widget, GdkEventType type, double x, double y)
    {
        send_pointer_event(widget, type, x, y);
    }

    static void drag(GtkWidget* widget, double from_x, double from_y, double to_x, double to_y)
    {
        send_drag(widget, from_x, from_y, to_x, to_y);
    }

    // The first widget of the type under `root`.
    static GtkWidget* find_first(GtkWidget* root, GType type)
    {
        std::vector<GtkWidget*> found =
            find_all(root, [type](GtkWidget* w) { return G_TYPE_CHECK_INSTANCE_TYPE(w, type); });
        return found.empty() ? nullptr : found.front();
    }

private:
    std::set<guint> polls_;
};

}  // namespace kvtest
