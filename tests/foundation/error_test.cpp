/*
 * Checks the per-thread error chain. set replaces the chain, append places its text in front with
 * a blank line between, and get returns the joined text, or "" when the chain is empty. An
 * out-of-memory mark survives append but is cleared by set. Other tests cover the fixed messages,
 * the texts built from errno, cairo status, GError and libzip codes, and limiting the chain to a
 * number of lines. The fixture clears the chain before and after each test so that nothing carries
 * over between tests.
 */
#include "foundation/error.h"
#include "foundation/gfx_cairo.h"
#include "foundation/zip.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <string>

namespace {

class ErrorChain : public testing::Test {
protected:
    void SetUp() override { kv_error_clear(); }
    void TearDown() override { kv_error_clear(); }
};

TEST_F(ErrorChain, EmptyChainReadsAsEmptyText)
{
    EXPECT_STREQ(kv_error_get(), "");
    kv_error_set("x");
    kv_error_clear();
    EXPECT_STREQ(kv_error_get(), "");
    EXPECT_EQ(kv_error_did_run_out_of_memory(), 0);
}

TEST_F(ErrorChain, AppendPutsOuterContextFirst)
{
    // Appending to an empty chain gives just that text.
    kv_error_append("B");
    EXPECT_STREQ(kv_error_get(), "B");
    kv_error_set("A");
    kv_error_append("B");
    kv_error_append_utf8_printf("%c", 'C');
    // The newest text comes first, and "A", the oldest, comes last.
    EXPECT_STREQ(kv_error_get(), "C\n\nB\n\nA");
}

TEST_F(ErrorChain, PrintfSetMayFormatTheChainItself)
{
    kv_error_set("inner");
    // The argument points at the current chain text, and it must still format correctly while that
    // chain is being replaced.
    kv_error_set_utf8_printf("Outer: %s", kv_error_get());
    EXPECT_STREQ(kv_error_get(), "Outer: inner");
    kv_error_append_utf8_printf("Top %d: %s", 1, kv_error_get());
    EXPECT_STREQ(kv_error_get(), "Top 1: Outer: inner\n\nOuter: inner");
}

const char informative_out_of_memory[] =
    "The program has run out of memory.\n\n"
    "Suggestion: Consider increasing memory by adding more RAM to the computer or by\n"
    "manually increasing the size of the system's swap space.\n\n"
    "Alternatively, it could be that you have too many things open/running on your\n"
    "computer simultaneously.";

TEST_F(ErrorChain, InformativeOutOfMemorySetsTheMark)
{
    kv_error_set("earlier");
    // The informative message replaces "earlier" completely and sets the mark.
    kv_error_set_informative_out_of_memory();
    EXPECT_STREQ(kv_error_get(), informative_out_of_memory);
    EXPECT_EQ(kv_error_did_run_out_of_memory(), 1);
}

TEST_F(ErrorChain, OutOfMemoryMarkSurvivesAppendOnly)
{
    kv_error_set_out_of_memory();
    EXPECT_STREQ(kv_error_get(), "The program has run out of memory.");
    EXPECT_EQ(kv_error_did_run_out_of_memory(), 1);
    // Append keeps the mark. Making the message more informative then replaces the whole chain,
    // "x" included, and returns 1.
    kv_error_append("x");
    EXPECT_EQ(kv_error_did_run_out_of_memory(), 1);
    EXPECT_EQ(kv_error_make_more_informative_if_out_of_memory(), 1);
    EXPECT_STREQ(kv_error_get(), informative_out_of_memory);
    EXPECT_EQ(kv_error_did_run_out_of_memory(), 1);
    // set clears the mark, so the upgrade returns 0 and leaves "y" alone. printf-set clears the
    // mark as well.
    kv_error_set("y");
    EXPECT_EQ(kv_error_did_run_out_of_memory(), 0);
    EXPECT_EQ(kv_error_make_more_informative_if_out_of_memory(), 0);
    EXPECT_STREQ(kv_error_get(), "y");
    kv_error_set_utf8_printf("%s", "z");
    EXPECT_EQ(kv_error_did_run_out_of_memory(), 0);
}

TEST_F(ErrorChain, FixedMessages)
{
    struct Case {
        void (*set)();
        const char* text;
    } cases[] = {
        {kv_error_set_file_io_reading, "File I/O error when reading file."},
        {kv_error_set_file_io_reading_broken_file, "File I/O error when reading file: The file is broken."},
        {kv_error_set_file_io_writing, "File I/O error when writing to file."},
        {kv_error_set_not_enough_diskspace, "There is not enough disk space on this computer."},
        {kv_error_set_unknown, "An unknown program error has occured."},
    };
    for (const auto& c : cases) {
        c.set();
        EXPECT_STREQ(kv_error_get(), c.text);
    }
}

TEST_F(ErrorChain, WriteFailureWithTheSystemsReason)
{
    kv_error_set("earlier");
    kv_error_set_file_io_writing_errno(ENOSPC);
    // A non-zero errno adds "Error N: " and the system text as an inner entry below the fixed
    // message. "earlier" is dropped.
    EXPECT_EQ(std::string(kv_error_get()), std::string("File I/O error when writing to file.\n\nError ") +
                                               std::to_string(ENOSPC) + ": " + g_strerror(ENOSPC));
    // With errno 0, only the fixed message is left.
    kv_error_set_file_io_writing_errno(0);
    EXPECT_STREQ(kv_error_get(), "File I/O error when writing to file.");
}

TEST_F(ErrorChain, CairoStatusTexts)
{
    struct Case {
        int status;
        const char* text;
        int oom;
    } cases[] = {
        {1, "The program has run out of memory.", 1},
        {2, "An internal error in the graphics subsystem occurred.", 0},
        {10, "Error reading data.", 0},
        {11, "Error writing data.", 0},
        {18, "File not found error.", 0},
        {39, "PNG error.", 0},
        {40, "An internal error in the graphics subsystem occurred.", 0},
    };
    for (const auto& c : cases) {
        kv_error_set_from_cairo_status(static_cast<cairo_status_t>(c.status));
        EXPECT_STREQ(kv_error_get(), c.text) << c.status;
        EXPECT_EQ(kv_error_did_run_out_of_memory(), c.oom) << c.status;
    }
}

TEST_F(ErrorChain, SystemErrorTexts)
{
    errno = ENOENT;
    kv_error_set_from_errno();
    EXPECT_EQ(std::string(kv_error_get()), std::string("Error 2: ") + g_strerror(ENOENT));

    kv_error_set_from_gerror_and_free(g_error_new_literal(G_FILE_ERROR, 7, "broken pipe"));
    EXPECT_STREQ(kv_error_get(), "GError 7: broken pipe");

    kv_error_set_from_zip_error_code(ZIP_ER_NOZIP);
    EXPECT_STREQ(kv_error_get(), "Not a zip archive");

    zip_error_t zip_error;
    zip_error_init_with_code(&zip_error, ZIP_ER_CRC);
    kv_error_set_from_zip_error(&zip_error);
    zip_error_fini(&zip_error);
    EXPECT_STREQ(kv_error_get(), "CRC error");
}

TEST_F(ErrorChain, LimitLineCount)
{
    std::string twenty;
    for (int i = 1; i <= 20; ++i)
        twenty += "line " + std::to_string(i) + "\n";
    kv_error_set(twenty.c_str());
    kv_error_limit_line_count(15);
    std::string expected;
    for (int i = 1; i <= 15; ++i)
        expected += "line " + std::to_string(i) + (i < 15 ? "\n" : "");
    EXPECT_EQ(kv_error_get(), expected + "\n\n(Error message truncated.)");

    // Blank lines just before the cut go too.
    kv_error_set("a\n\n\nb");
    kv_error_limit_line_count(2);
    // With a limit of 2, "a" is kept and the blank lines up to the cut are dropped before the
    // note.
    EXPECT_STREQ(kv_error_get(), "a\n\n(Error message truncated.)");

    std::string fifteen;
    for (int i = 1; i <= 15; ++i)
        fifteen += "l" + std::to_string(i) + (i < 15 ? "\n" : "");
    kv_error_set(fifteen.c_str());
    kv_error_limit_line_count(15);
    // Exactly fifteen lines with no trailing line feed stay unchanged.
    EXPECT_EQ(kv_error_get(), fifteen);

    // Exactly `count` lines ending with a line feed are marked as well.
    kv_error_set("a\nb\n");
    kv_error_limit_line_count(2);
    EXPECT_STREQ(kv_error_get(), "a\nb\n\n(Error message truncated.)");

    kv_error_clear();
    kv_error_limit_line_count(1);
    // An empty chain stays empty, with no note added.
    EXPECT_STREQ(kv_error_get(), "");
}

}  // namespace

// The worker thread starts with an empty chain, and its chain and out-of-memory mark do not reach
// the main thread, which still reads "main" with no mark.
TEST(ErrorChainThreads, EachThreadHasItsOwnChain)
{
    kv_error_set("main");
    struct Seen {
        std::string before;
        std::string after;
        int out_of_memory;
    } seen;
    GThread* thread = g_thread_new(
        "error", [](gpointer data) -> gpointer {
            auto* s = static_cast<Seen*>(data);
            s->before = kv_error_get();
            kv_error_set_out_of_memory();
            kv_error_append("worker");
            s->after = kv_error_get();
            s->out_of_memory = kv_error_did_run_out_of_memory();
            // The worker clears its own chain before the thread ends.
            kv_error_clear();
            return nullptr;
        },
        &seen);
    g_thread_join(thread);
    EXPECT_EQ(seen.before, "");
    EXPECT_EQ(seen.after, "worker\n\nThe program has run out of memory.");
    EXPECT_EQ(seen.out_of_memory, 1);
    EXPECT_STREQ(kv_error_get(), "main");
    EXPECT_EQ(kv_error_did_run_out_of_memory(), 0);
    kv_error_clear();
}
