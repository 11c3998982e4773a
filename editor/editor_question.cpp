#include "editor/editor_question.h"

#include "gui/message.h"

int ask_editor_question(KvWindowStack* stack, const char* title, const char* text,
                        std::initializer_list<EditorQuestionButton> buttons)
{
    GtkWidget* dialog = kv_message_create_question_dialog(title, text);
    for (const auto& [label, response] : buttons) {
        gtk_dialog_add_button(GTK_DIALOG(dialog), label, response);
    }
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL);
    return kv_message_run_and_destroy_dialog(stack, dialog);
}
