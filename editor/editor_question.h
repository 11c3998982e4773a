#pragma once

// The Editor's questions with buttons of their own: the caller's buttons in
// order, then Cancel.

#include "gui/window_stack.h"

#include <initializer_list>
#include <utility>

// A button's label and the response it gives.
using EditorQuestionButton = std::pair<const char*, int>;

// The response of the chosen button: GTK_RESPONSE_CANCEL for Cancel,
// GTK_RESPONSE_DELETE_EVENT when the question was closed. The button of
// `default_response`, when given, has the focus and answers Return.
int ask_editor_question(KvWindowStack* stack, const char* title, const char* text,
                        std::initializer_list<EditorQuestionButton> buttons,
                        int default_response = GTK_RESPONSE_NONE);
