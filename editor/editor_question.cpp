/*
 * Builds a question dialog with the caller's buttons in order and a Cancel button after them, runs
 * it modally over the window stack and returns the response of the button chosen.
 */
#include "editor/editor_question.h"

#include "gui/message.h"

int ask_editor_question(KvWindowStack* stack, const char* title, const char* text,
                        std::initializer_list<EditorQuestionButton> buttons, int default_response)
{
    GtkWidget* dialog = kv_message_create_question_dialog(title, text);
    for (const auto& [label, response] : buttons) {
        gtk_dialog_add_button(GTK_DIALOG(dialog), label, response);
    }
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL);
    // A default_response that no button carries, such as the GTK_RESPONSE_NONE default, is
    // skipped, and the dialog keeps GTK's own default and focus.
    if (GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), default_response)) {
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), default_response);
        gtk_widget_grab_focus(button);
    }
    return kv_message_run_and_destroy_dialog(stack, dialog);
}
