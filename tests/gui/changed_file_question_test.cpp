// The question before a save replaces a file that changed on disk: what it
// says, that its keyboard answers keep the other program's work, and when
// it is asked at all.

#include "foundation/error.h"
#include "foundation/file_stamp.h"
#include "gui/changed_file_question.h"
#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"
#include "support/test_support.h"
#include "support/window_stack_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Buttons = std::vector<std::pair<std::string, int>>;

// Response id of the caller's extra "Save elsewhere" button; the seam is told to answer with it,
// and the question must hand it back unchanged.
constexpr int elsewhere = 7;

// Fixture with a temporary folder whose file each case creates, deletes or rewrites, and a stamp
// that records the state of that file.
class ChangedFileQuestionTest : public kvtest::WindowStackTest {
protected:
    void TearDownGtk() override
    {
        // Clears the stamp filled during the test before the base class tears down its window
        // stack.
        kv_file_stamp_clear(&stamp);
        WindowStackTest::TearDownGtk();
    }

    kvtest::TempDir dir;
    std::string path = dir.file("condition.codeset");
    KvFileStamp stamp = {};
};

// Nothing in it looks like the routine "Overwrite?" with its "Overwrite".
TEST_F(ChangedFileQuestionTest, SaysWhatAnOverwriteDiscards)
{
    // appeared picks the wording: 0 for a file that was there and changed, 1 for one that did not
    // exist when stamped and now does.
    struct Case {
        int appeared;
        const char* text;
        const char* overwrite;
    };
    const Case cases[] = {
        {0,
         "The file \"/w/condition.codeset\" has been changed since it was opened or saved here, by another program or "
         "another Kavelstrom Remark Codesets Manager.\n\nOverwriting it loses those changes.",
         "Overwrite Their Changes"},
        {1,
         "A file \"/w/condition.codeset\" has been made since this window was opened, by another program or another "
         "Kavelstrom Remark Codesets Manager.\n\nOverwriting it loses that file.",
         "Overwrite Their File"},
    };
    // Each case answers through the message seam, so no dialog is shown; the seam only records
    // what would have been.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appeared);
        kvtest::MessageSeam seam;
        seam.answer(elsewhere);
        EXPECT_EQ(kv_changed_file_question_ask(stack, "/w/condition.codeset", c.appeared,
                                               "Kavelstrom Remark Codesets Manager", {{"Save elsewhere", elsewhere}}),
                  elsewhere);
        ASSERT_EQ(seam.messages.size(), 1u);
        const kvtest::RecordedMessage& m = seam.messages[0];
        EXPECT_EQ(m.kind, KV_MESSAGE_KIND_QUESTION);
        EXPECT_EQ(m.title, "File changed on disk");
        EXPECT_EQ(m.text, c.text);
        // Buttons passed in by the caller sit between the overwrite button and Cancel, in that
        // order.
        EXPECT_EQ(m.buttons, (Buttons{{c.overwrite, KV_CHANGED_FILE_OVERWRITE},
                                      {"Save elsewhere", elsewhere},
                                      {"_Cancel", GTK_RESPONSE_CANCEL}}));
    }
}

// On the real dialog: the keys a user presses out of habit answer Cancel.
TEST_F(ChangedFileQuestionTest, ReturnEnterAndEscapeKeepTheirChanges)
{
    // A bottom window gives the real dialog a parent on the stack; KeyOnEveryDialog then presses
    // the key on each dialog that appears.
    push_bottom_window();
    // Escape closes it.
    const std::pair<guint, int> cases[] = {{GDK_KEY_Return, GTK_RESPONSE_CANCEL},
                                           {GDK_KEY_KP_Enter, GTK_RESPONSE_CANCEL},
                                           {GDK_KEY_space, GTK_RESPONSE_CANCEL},
                                           {GDK_KEY_Escape, GTK_RESPONSE_DELETE_EVENT}};
    // Return, keypad Enter and space must all come back as Cancel, so none reaches the overwrite
    // button; Escape closes the dialog, which GTK reports as delete-event.
    for (const auto& [key, response] : cases) {
        SCOPED_TRACE(gdk_keyval_name(key));
        kvtest::KeyOnEveryDialog keyboard(key);
        EXPECT_EQ(kv_changed_file_question_ask(stack, path.c_str(), 0, "Kavelstrom Templates Manager",
                                               {{"Save elsewhere", elsewhere}}),
                  response);
        ASSERT_EQ(keyboard.seen.size(), 1u);
        // seen holds one string per dialog that got the key, starting with its title and a bar;
        // rfind at position 0 is a starts-with test.
        EXPECT_EQ(keyboard.seen[0].rfind("File changed on disk|", 0), 0u) << keyboard.seen[0];
    }
}

// Stamps the file, lets another writer replace it in some cases, then checks whether saving is
// allowed and whether the question came up.
TEST_F(ChangedFileQuestionTest, AsksOnlyWhenSomethingElseWroteTheFile)
{
    struct Case {
        const char* what;
        bool existed;  // a file was there when stamped
        bool written;  // another program writes it then
        int answer;    // to the question, when it is asked
        // The expected result of kv_changed_file_question_allows_save: 1 lets the save go ahead, 0
        // stops it.
        int allowed;
    };
    const Case cases[] = {
        {"unchanged", true, false, 0, 1},
        {"still none", false, false, 0, 1},
        {"changed, cancelled", true, true, GTK_RESPONSE_CANCEL, 0},
        {"changed, closed", true, true, GTK_RESPONSE_DELETE_EVENT, 0},
        {"changed, overwritten", true, true, KV_CHANGED_FILE_OVERWRITE, 1},
        {"appeared, cancelled", false, true, GTK_RESPONSE_CANCEL, 0},
        {"appeared, overwritten", false, true, KV_CHANGED_FILE_OVERWRITE, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without a file so earlier cases leave nothing behind; the result is
        // ignored because the file is often already gone.
        unlink(path.c_str());
        if (c.existed)
            kvtest::write_file(path, "as read");
        // Stamping a missing file succeeds too and records its absence, which is what later tells
        // "appeared" apart from "changed".
        ASSERT_EQ(kv_file_stamp_take_allowing_absence(&stamp, path.c_str()), 1) << kv_error_get();
        if (c.written)
            kvtest::write_file(path, "as another program saved it");
        kvtest::MessageSeam seam;
        // The seam gets an answer only where a question is expected; unchanged cases must not ask,
        // as the message count checks.
        if (c.written)
            seam.answer(c.answer);
        EXPECT_EQ(kv_changed_file_question_allows_save(stack, &stamp, "Kavelstrom Layouts Manager"), c.allowed);
        ASSERT_EQ(seam.messages.size(), c.written ? 1u : 0u);
        // The first button shows which wording was chosen: a file that changed or one that
        // appeared.
        if (c.written) {
            EXPECT_EQ(seam.messages[0].buttons[0].first,
                      c.existed ? "Overwrite Their Changes" : "Overwrite Their File");
        }
    }
}

}  // namespace
