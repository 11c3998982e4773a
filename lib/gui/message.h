#pragma once

// Messages to the user: information, warnings, errors and questions in
// small modal dialogs run on the caller's window stack. The stack may be
// NULL: the dialog then has no parent and is still modal. Texts are plain
// UTF-8, not markup.

#include "gui/window_stack.h"

#include <gtk/gtk.h>

#include <initializer_list>
#include <utility>

// "An unknown program error has occured."
extern const char kv_error_message_unknown[];

// Each returns the dialog's response.
int kv_message_show(KvWindowStack* stack, const char* text);
int kv_message_show_utf8_printf(KvWindowStack* stack, const char* format, ...) G_GNUC_PRINTF(2, 3);
int kv_message_show_warning(KvWindowStack* stack, const char* text);
int kv_message_show_warning_utf8_printf(KvWindowStack* stack, const char* format, ...) G_GNUC_PRINTF(2, 3);
int kv_message_show_error(KvWindowStack* stack, const char* text);
int kv_message_show_error_utf8_printf(KvWindowStack* stack, const char* format, ...) G_GNUC_PRINTF(2, 3);
int kv_message_show_unknown_error(KvWindowStack* stack);

// "No" and "Yes" with a question icon, or a warning icon when `warning` is
// set: 1 for Yes, 0 for No, `default_answer` when the dialog is closed any
// other way.
int kv_message_ask_yes_no_question(KvWindowStack* stack, int default_answer, int warning, const char* text);
int kv_message_ask_yes_no_question_utf8_printf(KvWindowStack* stack, int default_answer, int warning,
                                               const char* format, ...) G_GNUC_PRINTF(4, 5);

// A question dialog titled `title` (NULL: "Question") without buttons; the
// caller adds its own (gtk_dialog_add_button) and runs it with
// kv_message_run_and_destroy_dialog.
GtkWidget* kv_message_create_question_dialog(const char* title, const char* text);
GtkWidget* kv_message_create_question_dialog_utf8_printf(const char* title, const char* format, ...)
    G_GNUC_PRINTF(2, 3);
// Runs the dialog modally over the stack's topmost window, destroys it and
// returns its response (GTK_RESPONSE_DELETE_EVENT when it was closed).
int kv_message_run_and_destroy_dialog(KvWindowStack* stack, GtkWidget* dialog);

// A question button's label and the response it gives.
using KvQuestionButton = std::pair<const char*, int>;

// Adds the caller's buttons in order, then Cancel, to a question dialog.
// The button of `default_response`, when given, has the focus and answers
// Return.
void kv_message_add_question_buttons(GtkWidget* dialog, std::initializer_list<KvQuestionButton> buttons,
                                     int default_response = GTK_RESPONSE_NONE);
// A question with those buttons: the response of the chosen button,
// GTK_RESPONSE_CANCEL for Cancel, GTK_RESPONSE_DELETE_EVENT when it was
// closed.
int kv_message_ask_question(KvWindowStack* stack, const char* title, const char* text,
                            std::initializer_list<KvQuestionButton> buttons, int default_response = GTK_RESPONSE_NONE);
