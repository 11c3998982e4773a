#pragma once

// Editor sessions for tests: a session record as start-up makes it, with
// the object file and, for the flows that ask questions, an opened
// workspace and the fixture's window stack.

#include "editor/editor_session.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "model/codeset.h"
#include "model/model_test_helpers.h"
#include "model/object_file.h"
#include "model/workspace.h"
#include "model/workspace_test_helpers.h"
#include "support/dialog_seams.h"
#include "support/test_support.h"
#include "support/window_stack_fixture.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace kvtest {

// A session with the available-codesets sentinels and a new object file of
// the ID; no window stack and no workspace.
class SessionRecord {
public:
    explicit SessionRecord(const char* id = "OBJ-1")
    {
        kv::dlist::init(session.available_codesets_head, session.available_codesets_tail);
        session.object_file = kv_util_create_object_file(id, nullptr);
    }
    ~SessionRecord()
    {
        free_available_codesets(&session);
        g_free(session.available_codesets_head);
        g_free(session.available_codesets_tail);
        kv_object_file_destroy(session.object_file);
        g_free(session.file_path);
        kv_file_stamp_clear(&session.file_stamp);
    }
    SessionRecord(const SessionRecord&) = delete;
    SessionRecord& operator=(const SessionRecord&) = delete;

    // The session's file, known as it is on disk now, as when the session
    // has opened it.
    void set_path(const std::string& path)
    {
        g_free(session.file_path);
        session.file_path = g_strdup(path.c_str());
        kv::ErrorChainKeeper keeper;
        kv_file_stamp_take(&session.file_stamp, path.c_str());
    }

    // The codes of the available codesets' names ("en" texts), in order.
    std::vector<std::string> available_names() const
    {
        std::vector<std::string> names;
        KV_DLIST_FOR(codeset, session.available_codesets_head)
            names.emplace_back(or_null(kv_langstr_get_string(codeset->name, "en", 0)));
        return names;
    }

    EditorSession session = {};
};

// Checks that the seam's message at `index` is a question on the stack
// with that title, text and buttons (label, response).
inline void expect_question(const MessageSeam& seam, KvWindowStack* stack, size_t index, const std::string& title,
                            const std::string& text, const std::vector<std::pair<std::string, int>>& buttons)
{
    ASSERT_LT(index, seam.messages.size());
    const RecordedMessage& m = seam.messages[index];
    EXPECT_EQ(m.kind, KV_MESSAGE_KIND_QUESTION);
    EXPECT_EQ(m.stack, stack);
    EXPECT_EQ(m.title, title);
    EXPECT_EQ(m.text, text);
    EXPECT_EQ(m.buttons, buttons);
}

// A codeset named and authored in English with remarks of the codes (each
// described as "<code> text").
inline KvCodeset* codeset_of(const char* name, const char* author, std::initializer_list<const char*> codes)
{
    KvCodeset* codeset = kv_codeset_new();
    kv_langstr_set_translation(&codeset->name, "en", name);
    if (author)
        kv_langstr_set_translation(&codeset->author, "en", author);
    for (const char* code : codes) {
        std::string text = std::string(code) + " text";
        kv_remark_list_add_remark_last(codeset->remarks, remark_of(code, {{"en", text.c_str()}}));
    }
    return codeset;
}

// A session on an opened workspace of its own (made from an empty install
// folder) and the fixture's window stack.
class WorkspaceSessionTest : public WindowStackTest {
protected:
    void SetUpGtk() override
    {
        WindowStackTest::SetUpGtk();
        std::filesystem::create_directory(install_);
        kv_workspace_set_install_folder_path(install_.c_str());
        ASSERT_EQ(kv_workspace_create(dir_.file("ws").c_str()), 1) << kv_error_get();
        workspace_ = kv_workspace_open();
        ASSERT_NE(workspace_, nullptr) << kv_error_get();
        record_.session.workspace = workspace_;
        record_.session.window_stack = stack;
    }
    void TearDownGtk() override
    {
        kv_workspace_close(workspace_);
        kv_workspace_set_install_folder_path(nullptr);
        kv_error_clear();
        WindowStackTest::TearDownGtk();
    }

    EditorSession* session() { return &record_.session; }
    std::string workspace_path(const char* id)
    {
        return take(kv_workspace_create_object_file_path(workspace_, id));
    }

    StoredWorkspacePath stored_path_;
    TempDir dir_;
    std::string install_ = dir_.file("install");
    KvWorkspace* workspace_ = nullptr;
    SessionRecord record_;
};

}  // namespace kvtest
