/*
 * Builds every message and question dialog through create_dialog, which lays out an optional icon
 * beside a wrapping label and attaches a MessageInfo describing the dialog. Each dialog then runs
 * through kv_message_run_and_destroy_dialog. That function shows the dialog on the window stack,
 * or, while the process-wide test hook is set, describes the dialog to the hook instead and
 * returns the hook's answer. The printf variants format their text with KV_FORMAT_AND and pass it
 * to their plain counterparts.
 */
#include "gui/message.h"

#include "foundation/guards.h"
#include "gui/dialog_test_seam.h"
#include "gui/gui.h"
#include "gui/gui_guards.h"

#include <string>
#include <vector>

const char kv_error_message_unknown[] = "An unknown program error has occured.";

namespace {

// The fixed title, icon, button set and message kind of each plain dialog kind.
struct MessageKindRecord {
    const char* title;
    const char* icon_name;
    int buttons;  // kv_gui_create_dialog kind
    int kind;     // KvMessageKind
};

// Has no icon, so its dialog gets the wider 25-pixel spacing and left margin.
constexpr MessageKindRecord info_message = {"Message", nullptr, KV_GUI_DIALOG_OK, KV_MESSAGE_KIND_INFO};
constexpr MessageKindRecord warning_message = {"Warning", "dialog-warning", KV_GUI_DIALOG_CLOSE,
                                               KV_MESSAGE_KIND_WARNING};
constexpr MessageKindRecord error_message = {"Error", "dialog-error", KV_GUI_DIALOG_CLOSE, KV_MESSAGE_KIND_ERROR};
// Has no buttons; the question functions add their own.
constexpr MessageKindRecord question_message = {"Question", "dialog-question", KV_GUI_DIALOG_NO_BUTTONS,
                                                KV_MESSAGE_KIND_QUESTION};

// What a message dialog was made from, kept on it for the test hook.
struct MessageInfo {
    int kind;
    const char* icon_name;  // static
    // A copy of the text. The printf variant that creates a question dialog frees its formatted
    // text before the dialog is run, and the hook still reads this copy.
    std::string text;
    int default_answer;
};

constexpr char message_info_key[] = "kavelstrom-message-info";

// The most lines a message's text takes before it scrolls: the dialog stays
// on screens 768 pixels high.
constexpr int max_text_lines = 30;

// Process-wide. While it is non-NULL, no dialog is shown, and every run goes to the hook together
// with test_hook_data.
KvMessageTestHook test_hook = nullptr;
gpointer test_hook_data = nullptr;

GtkWidget* create_dialog(const char* title, const char* icon_name, const char* text, int buttons, int kind,
                         int default_answer = 0)
{
    GtkWidget* dialog = kv_gui_create_dialog(title, buttons);
    // An icon at the left tightens the spacing and the left margin.
    int spacing = icon_name ? 20 : 25;
    GtkWidget* hbox = kv_gui_pack_hbox(gtk_dialog_get_content_area(GTK_DIALOG(dialog)), 1, 0);
    kv_gui_set_box_spacing(hbox, spacing);
    kv_gui_set_margins(hbox, 20, 25, 20, spacing);
    if (icon_name)
        kv_gui_pack_image_from_icon_name(kv_gui_pack_vbox(hbox, 0, 0), icon_name, GTK_ICON_SIZE_DIALOG);
    kv_gui_pack_wrapping_label(hbox, text, 0.0f, 0.0f, max_text_lines);
    // The destroy function deletes the MessageInfo when the dialog is finalized.
    g_object_set_data_full(G_OBJECT(dialog), message_info_key,
                           new MessageInfo{kind, icon_name, text, default_answer},
                           [](gpointer info) { delete static_cast<MessageInfo*>(info); });
    return dialog;
}

int show_message_dialog(KvWindowStack* stack, const MessageKindRecord& record, const char* text)
{
    return kv_message_run_and_destroy_dialog(
        stack, create_dialog(record.title, record.icon_name, text, record.buttons, record.kind));
}

// Describes the dialog to the hook. The request holds the action-area buttons in container order,
// with label and response, plus the MessageInfo fields; a dialog made elsewhere gets kind OTHER
// and NULL icon and text. The request's pointers point into the dialog and the local vector, so
// they hold only during the hook call.
int ask_through_test_hook(KvWindowStack* stack, GtkWidget* dialog)
{
    auto* info = static_cast<MessageInfo*>(g_object_get_data(G_OBJECT(dialog), message_info_key));
    std::vector<KvMessageButton> buttons;
    kv::GListPtr children(
        gtk_container_get_children(GTK_CONTAINER(gtk_dialog_get_action_area(GTK_DIALOG(dialog)))));
    for (GList* child = children.get(); child; child = child->next) {
        auto* widget = static_cast<GtkWidget*>(child->data);
        if (GTK_IS_BUTTON(widget))
            buttons.push_back({gtk_button_get_label(GTK_BUTTON(widget)),
                               gtk_dialog_get_response_for_widget(GTK_DIALOG(dialog), widget)});
    }
    KvMessageTestRequest request = {};
    request.kind = info ? info->kind : KV_MESSAGE_KIND_OTHER;
    request.stack = stack;
    request.title = gtk_window_get_title(GTK_WINDOW(dialog));
    request.icon_name = info ? info->icon_name : nullptr;
    request.text = info ? info->text.c_str() : nullptr;
    request.buttons = buttons.data();
    request.button_count = static_cast<int>(buttons.size());
    request.default_answer = info ? info->default_answer : 0;
    return test_hook(&request, test_hook_data);
}

// Returns the formatted text in a kv::GStr, which frees it when it goes out of scope.
kv::GStr vformat(const char* format, va_list args)
{
    return kv::GStr(g_strdup_vprintf(format, args));
}

}  // namespace

void kv_message_set_test_hook(KvMessageTestHook hook, gpointer data)
{
    test_hook = hook;
    test_hook_data = data;
}

int kv_message_run_and_destroy_dialog(KvWindowStack* stack, GtkWidget* dialog)
{
    // The hook path skips the window stack entirely and destroys the dialog itself once the hook
    // has answered.
    if (test_hook) {
        int response = ask_through_test_hook(stack, dialog);
        gtk_widget_destroy(dialog);
        return response;
    }
    // Held, so that a dialog destroyed while it runs (with its parent) is
    // still ours to destroy.
    kv::HeldWidget held = kv::hold_widget(dialog);
    return kv_window_stack_run_dialog(stack, held.get());
}

int kv_message_show(KvWindowStack* stack, const char* text)
{
    return show_message_dialog(stack, info_message, text);
}

int kv_message_show_warning(KvWindowStack* stack, const char* text)
{
    return show_message_dialog(stack, warning_message, text);
}

int kv_message_show_error(KvWindowStack* stack, const char* text)
{
    return show_message_dialog(stack, error_message, text);
}

int kv_message_show_unknown_error(KvWindowStack* stack)
{
    return kv_message_show_error(stack, kv_error_message_unknown);
}

// Formats the variadic arguments into `text` and returns `call`. It must form the whole function
// body, because it declares `args` and ends in a return; `text` lives until that call has
// returned.
#define KV_FORMAT_AND(call)                    \
    va_list args;                              \
    va_start(args, format);                    \
    kv::GStr text = vformat(format, args);     \
    va_end(args);                              \
    return call

int kv_message_show_utf8_printf(KvWindowStack* stack, const char* format, ...)
{
    KV_FORMAT_AND(kv_message_show(stack, text.get()));
}

int kv_message_show_warning_utf8_printf(KvWindowStack* stack, const char* format, ...)
{
    KV_FORMAT_AND(kv_message_show_warning(stack, text.get()));
}

int kv_message_show_error_utf8_printf(KvWindowStack* stack, const char* format, ...)
{
    KV_FORMAT_AND(kv_message_show_error(stack, text.get()));
}

int kv_message_ask_yes_no_question(KvWindowStack* stack, int default_answer, int warning, const char* text)
{
    GtkWidget* dialog = create_dialog(question_message.title, warning ? "dialog-warning" : "dialog-question",
                                      text, KV_GUI_DIALOG_YES_NO, KV_MESSAGE_KIND_YES_NO, default_answer);
    // Any response other than Yes or No, such as GTK_RESPONSE_DELETE_EVENT or any other hook
    // answer, gives default_answer; closing a question whose default is 1 yields 1.
    switch (kv_message_run_and_destroy_dialog(stack, dialog)) {
    case GTK_RESPONSE_YES:
        return 1;
    case GTK_RESPONSE_NO:
        return 0;
    default:
        return default_answer;
    }
}

int kv_message_ask_yes_no_question_utf8_printf(KvWindowStack* stack, int default_answer, int warning,
                                               const char* format, ...)
{
    KV_FORMAT_AND(kv_message_ask_yes_no_question(stack, default_answer, warning, text.get()));
}

GtkWidget* kv_message_create_question_dialog(const char* title, const char* text)
{
    // A NULL title falls back to "Question". The icon, the empty button set and the kind always
    // come from the question record.
    return create_dialog(title ? title : question_message.title, question_message.icon_name, text,
                         question_message.buttons, question_message.kind);
}

GtkWidget* kv_message_create_question_dialog_utf8_printf(const char* title, const char* format, ...)
{
    KV_FORMAT_AND(kv_message_create_question_dialog(title, text.get()));
}

#undef KV_FORMAT_AND

void kv_message_add_question_buttons(GtkWidget* dialog, std::initializer_list<KvQuestionButton> buttons,
                                     int default_response)
{
    for (const auto& [label, response] : buttons)
        gtk_dialog_add_button(GTK_DIALOG(dialog), label, response);
    // Cancel always comes last, after the caller's buttons.
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL);
    // The default is set only when some button gives that response, so GTK_RESPONSE_NONE leaves no
    // default unless the caller added such a button. Passing GTK_RESPONSE_CANCEL makes Cancel the
    // default.
    if (GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), default_response)) {
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), default_response);
        gtk_widget_grab_focus(button);
    }
}

int kv_message_ask_question(KvWindowStack* stack, const char* title, const char* text,
                            std::initializer_list<KvQuestionButton> buttons, int default_response)
{
    GtkWidget* dialog = kv_message_create_question_dialog(title, text);
    kv_message_add_question_buttons(dialog, buttons, default_response);
    return kv_message_run_and_destroy_dialog(stack, dialog);
}
