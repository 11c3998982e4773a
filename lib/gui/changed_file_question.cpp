/*
 * Builds and asks the question put before a save that would replace a file changed, or newly made,
 * on disk by something else since it was read or saved here. The text and the overwrite button's
 * label both depend on `appeared`. allows_save asks only when the file stamp reports a later
 * write, so a save over an untouched file needs no dialog.
 */
#include "gui/changed_file_question.h"

#include "foundation/file_stamp.h"
#include "foundation/guards.h"

namespace {

constexpr char changed_title[] = "File changed on disk";

}  // namespace

char* kv_changed_file_question_text(const char* path, int appeared, const char* program)
{
    if (appeared)
        return g_strdup_printf("A file \"%s\" has been made since this window was opened, by another program or "
                               "another %s.\n\nOverwriting it loses that file.",
                               path, program);
    return g_strdup_printf("The file \"%s\" has been changed since it was opened or saved here, by another program "
                           "or another %s.\n\nOverwriting it loses those changes.",
                           path, program);
}

int kv_changed_file_question_ask(KvWindowStack* stack, const char* path, int appeared, const char* program,
                                 std::initializer_list<KvQuestionButton> others)
{
    kv::GStr text(kv_changed_file_question_text(path, appeared, program));
    GtkWidget* dialog = kv_message_create_question_dialog(changed_title, text.get());
    GtkWidget* overwrite = gtk_dialog_add_button(
        GTK_DIALOG(dialog), appeared ? "Overwrite Their File" : "Overwrite Their Changes", KV_CHANGED_FILE_OVERWRITE);
    // The destructive style marks this as the button that discards someone else's work, so it does
    // not pass for a routine confirmation.
    gtk_style_context_add_class(gtk_widget_get_style_context(overwrite), GTK_STYLE_CLASS_DESTRUCTIVE_ACTION);
    kv_message_add_question_buttons(dialog, others, GTK_RESPONSE_CANCEL);
    return kv_message_run_and_destroy_dialog(stack, dialog);
}

int kv_changed_file_question_allows_save(KvWindowStack* stack, KvFileStamp* stamp, const char* program)
{
    if (!kv_file_stamp_was_written_since(stamp))
        return 1;
    // stamp->absent makes the text speak of a file that was made rather than changed. Any answer
    // but overwrite, including Cancel or closing the dialog, refuses the save.
    return kv_changed_file_question_ask(stack, stamp->path, stamp->absent, program) == KV_CHANGED_FILE_OVERWRITE;
}
