#pragma once

// Recorders over the message and file-dialog test seams (gui/dialog_test_seam.h)
// for tests that link kv_gui. Each installs its hook for its lifetime:
//
//     kvtest::MessageSeam messages;
//     messages.answer(GTK_RESPONSE_NO);           // the next question's answer
//     kvtest::FileDialogSeam files;
//     files.answer("/tmp/a.pdf");                // the next dialog's choice
//     files.cancel();                            // the one after is cancelled
//     ... code under test ...
//     EXPECT_EQ(messages.messages[0].text, "...");
//
// Plain messages (information, warning, error) need no answer: unscripted
// they answer with their one button. A question or a file dialog without a
// scripted answer fails the test and is closed (a yes/no question then gives
// its default; a file dialog is cancelled).

#include "foundation/guards.h"
#include "gui/changed_file_question.h"
#include "gui/dialog_test_seam.h"
#include "gui/file_dialog.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace kvtest {

struct RecordedMessage {
    int kind = 0;  // KvMessageKind
    KvWindowStack* stack = nullptr;
    std::string title;
    std::string icon_name;  // "" without icon
    std::string text;
    std::vector<std::pair<std::string, int>> buttons;  // label, response
    int default_answer = 0;
};

class MessageSeam {
public:
    MessageSeam() { kv_message_set_test_hook(hook, this); }
    ~MessageSeam() { kv_message_set_test_hook(nullptr, nullptr); }
    MessageSeam(const MessageSeam&) = delete;
    MessageSeam& operator=(const MessageSeam&) = delete;

    // Queues the response of the next message or question.
    void answer(int response) { answers_.push_back(response); }
    size_t unused_answers() const { return answers_.size(); }

    std::vector<RecordedMessage> messages;

private:
    static int hook(const KvMessageTestRequest* request, gpointer data)
    {
        auto* self = static_cast<MessageSeam*>(data);
        RecordedMessage& m = self->messages.emplace_back();
        m.kind = request->kind;
        m.stack = request->stack;
        m.title = request->title ? request->title : "";
        m.icon_name = request->icon_name ? request->icon_name : "";
        m.text = request->text ? request->text : "";
        for (int i = 0; i < request->button_count; i++)
            m.buttons.emplace_back(request->buttons[i].label ? request->buttons[i].label : "",
                                   request->buttons[i].response);
        m.default_answer = request->default_answer;
        if (!self->answers_.empty()) {
            int response = self->answers_.front();
            self->answers_.pop_front();
            return response;
        }
        bool plain = request->kind == KV_MESSAGE_KIND_INFO || request->kind == KV_MESSAGE_KIND_WARNING ||
                     request->kind == KV_MESSAGE_KIND_ERROR;
        if (plain && request->button_count == 1)
            return request->buttons[0].response;
        ADD_FAILURE() << "unscripted question: " << m.text;
        return GTK_RESPONSE_DELETE_EVENT;
    }

    std::deque<int> answers_;
};

struct RecordedFileDialog {
    int kind = 0;  // KvFileDialogKind
    KvWindowStack* stack = nullptr;
    std::string title;
    std::vector<std::pair<std::string, std::vector<std::string>>> filters;  // name, patterns
    std::string folder;  // "" when none is proposed
    std::string name;    // "" when none is proposed
};

class FileDialogSeam {
public:
    FileDialogSeam() { kv_file_dialog_set_test_hook(hook, this); }
    ~FileDialogSeam() { kv_file_dialog_set_test_hook(nullptr, nullptr); }
    FileDialogSeam(const FileDialogSeam&) = delete;
    FileDialogSeam& operator=(const FileDialogSeam&) = delete;

    // Queues the next dialog's choice: one path, several paths, or Cancel.
    void answer(const std::string& path) { answers_.push_back({path}); }
    void answer(const std::vector<std::string>& paths) { answers_.push_back(paths); }
    void cancel() { answers_.push_back({}); }
    size_t unused_answers() const { return answers_.size(); }

    std::vector<RecordedFileDialog> dialogs;

private:
    static char** hook(const KvFileDialogTestRequest* request, gpointer data)
    {
        auto* self = static_cast<FileDialogSeam*>(data);
        RecordedFileDialog& d = self->dialogs.emplace_back();
        d.kind = request->kind;
        d.stack = request->stack;
        d.title = request->title ? request->title : "";
        for (int i = 0; i < request->filter_count; i++) {
            std::vector<std::string> patterns;
            for (char** p = request->filters[i].patterns; p && *p; p++)
                patterns.emplace_back(*p);
            d.filters.emplace_back(request->filters[i].name, patterns);
        }
        d.folder = request->folder ? request->folder : "";
        d.name = request->name ? request->name : "";
        if (self->answers_.empty()) {
            ADD_FAILURE() << "unscripted file dialog: " << d.title;
            return nullptr;
        }
        std::vector<std::string> paths = self->answers_.front();
        self->answers_.pop_front();
        if (paths.empty())
            return nullptr;
        char** result = g_new0(char*, paths.size() + 1);
        for (size_t i = 0; i < paths.size(); i++)
            result[i] = g_strdup(paths[i].c_str());
        return result;
    }

    std::deque<std::vector<std::string>> answers_;
};

// Checks that the seam's message at `index` is the question before a save
// replaces the file at `path`, changed (or, with `appeared`, made) since by
// another program or another `program`, with no more buttons than its own.
inline void expect_changed_file_question(const MessageSeam& seam, size_t index, const std::string& path,
                                         bool appeared, const char* program)
{
    ASSERT_LT(index, seam.messages.size());
    const RecordedMessage& m = seam.messages[index];
    EXPECT_EQ(m.kind, KV_MESSAGE_KIND_QUESTION);
    EXPECT_EQ(m.title, "File changed on disk");
    kv::GStr text(kv_changed_file_question_text(path.c_str(), appeared, program));
    EXPECT_EQ(m.text, text.get());
    const std::vector<std::pair<std::string, int>> buttons = {
        {appeared ? "Overwrite Their File" : "Overwrite Their Changes", KV_CHANGED_FILE_OVERWRITE},
        {"_Cancel", GTK_RESPONSE_CANCEL}};
    EXPECT_EQ(m.buttons, buttons);
}

}  // namespace kvtest
