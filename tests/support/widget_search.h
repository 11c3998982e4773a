#pragma once

// Finding widgets of a window under test by what the user sees.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace kvtest {

// Every widget under `widget` (itself included) that passes `test`, in
// depth-first order.
inline void collect_widgets(GtkWidget* widget, const std::function<bool(GtkWidget*)>& test,
                            std::vector<GtkWidget*>* found)
{
    if (test(widget))
        found->push_back(widget);
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child; child = child->next)
            collect_widgets(GTK_WIDGET(child->data), test, found);
        g_list_free(children);
    }
}

inline std::vector<GtkWidget*> find_all(GtkWidget* root, const std::function<bool(GtkWidget*)>& test)
{
    std::vector<GtkWidget*> found;
    collect_widgets(root, test, &found);
    return found;
}

// The one button (check and radio buttons included) with that label; a
// test failure when there is none or more than one.
inline GtkWidget* button_labelled(GtkWidget* root, const char* label)
{
    auto found = find_all(root, [&](GtkWidget* w) {
        return GTK_IS_BUTTON(w) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(w)), label) == 0;
    });
    EXPECT_EQ(found.size(), 1u) << label;
    return found.empty() ? nullptr : found[0];
}

// The texts of the labels that are not a button's own, in depth-first order.
inline std::vector<std::string> label_texts(GtkWidget* root)
{
    std::vector<std::string> texts;
    for (GtkWidget* label : find_all(root, [](GtkWidget* w) { return GTK_IS_LABEL(w); })) {
        if (!GTK_IS_BUTTON(gtk_widget_get_parent(label)))
            texts.emplace_back(gtk_label_get_label(GTK_LABEL(label)));
    }
    return texts;
}

}  // namespace kvtest
