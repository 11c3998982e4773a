/*
 * Checks command-line quoting and splitting, and the running of child programs. The helpers take,
 * split and quote wrap the platform calls so results come back as std::string with the returned
 * memory freed; quote followed by split must give back the original text. The Processes fixture
 * installs GUI hooks that count how often Abort is shown and how often it is polled, and a
 * predicate set by each test decides when Abort is requested. Children are /bin/sh scripts that
 * report back through files in a temporary directory.
 */
#include "foundation/error.h"
#include "foundation/gui_hooks.h"
#include "foundation/platform.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Frees the returned string after copying it; null becomes "<NULL>" so that a failed call still
// shows up in comparisons.
std::string take(char* s)
{
    std::string r = s ? s : "<NULL>";
    g_free(s);
    return r;
}

std::vector<std::string> split(const char* line)
{
    // Copies the null-terminated argument array into a vector and frees it with g_strfreev.
    char** argv = kv_platform_split_command_line(line);
    std::vector<std::string> result(argv, argv + g_strv_length(argv));
    g_strfreev(argv);
    return result;
}

std::string quote(const std::string& text)
{
    return take(kv_platform_escape_string_for_command_line(text.c_str()));
}

// Polls for a condition that a child process brings about.
template <class F>
bool eventually(F condition)
{
    // Checks up to 1000 times, 10 ms apart, which is about ten seconds. It then checks once more,
    // so a condition met during the last sleep still counts.
    for (int i = 0; i < 1000; i++) {
        if (condition())
            return true;
        g_usleep(10000);
    }
    return condition();
}

// Gone, or dead and waiting for a parent that is not us to reap it.
bool process_is_dead(pid_t pid)
{
    // If there is no stat file, the process is gone. The state letter sits two characters after
    // the last ')'. It is searched from the end because the command name inside the parentheses
    // may itself contain ')'.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat)
        return true;
    std::string line;
    std::getline(stat, line);
    size_t paren = line.rfind(')');
    return paren != std::string::npos && paren + 2 < line.size() &&
           (line[paren + 2] == 'Z' || line[paren + 2] == 'X');
}

// Quoting wraps the text in double quotes and puts a backslash before each quote; other
// backslashes stay as they are inside the quotes.
TEST(CommandLine, EscapeWrapsInQuotes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a\"b", "\"a\\\"b\""},
        {"", "\"\""},
        {"/opt/kavelstrom/kavelstrom-editor", "\"/opt/kavelstrom/kavelstrom-editor\""},
        {"a\\b", "\"a\\b\""},
        {"\"", "\"\\\"\""},
        // Trailing backslashes follow the closing quote, where they cannot escape it.
        {"dir\\", "\"dir\"\\"},
        {"\\\\", "\"\"\\\\"},
    };
    for (auto [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(quote(text), expected);
    }
}

// Splitting breaks on blanks and tabs and joins quoted and unquoted parts of one word.
// Backslash-quote becomes a quote, other backslashes are kept, and an unclosed quote runs to the
// end of the line. Dollar signs, single quotes and semicolons pass through unchanged.
TEST(CommandLine, SplitTable)
{
    struct Case {
        const char* line;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"a", {"a"}},
        {"  a   b\tc  ", {"a", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"\"\"", {""}},
        {"\"\" \"\"", {"", ""}},
        {"a\"b c\"d", {"ab cd"}},
        {"\\\"", {"\""}},
        {"a\\b \\", {"a\\b", "\\"}},
        {"\"x\\\"y\"", {"x\"y"}},
        {"\"unclosed quote", {"unclosed quote"}},
        {"$HOME '*' ;", {"$HOME", "'*'", ";"}},
        {"\"/path/kavelstrom-editor\" -e \"/w/a b.kavelstrom\"", {"/path/kavelstrom-editor", "-e", "/w/a b.kavelstrom"}},
        // The program line with no arguments ends in a blank.
        {"\"/path/kavelstrom-organiser\" ", {"/path/kavelstrom-organiser"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(split(c.line), c.expected);
    }
}

TEST(CommandLine, SplitUndoesEscape)
{
    const std::vector<std::string> table = {
        "", " ", "a b", "\"", "\"\"", "\\", "\\\\", "\\\"", "a\\", "\\a", "x\"\\", "\\\"\\",
        "caf\xc3\xa9 \xe2\x9c\x93", "$HOME `id` $(id)", "tab\there", "new\nline", "'single'",
    };
    std::string line;
    for (const std::string& text : table) {
        SCOPED_TRACE(text);
        EXPECT_EQ(split(quote(text).c_str()), std::vector<std::string>{text});
        line += quote(text) + " ";
    }
    // All the quoted texts joined with blanks, ending in one, must split back into the whole table
    // in order.
    EXPECT_EQ(split(line.c_str()), table);

    // Every short text over the characters that matter.
    const char alphabet[] = {'a', '"', '\\', ' ', '\t', '$'};
    // A fixed seed makes every run check the same 3000 lines of one to three arguments, each up to
    // six characters long. The ASSERT stops at the first line that fails.
    std::mt19937 random(12345);
    for (int round = 0; round < 3000; round++) {
        std::vector<std::string> arguments;
        std::string joined;
        int count = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < count; i++) {
            std::string text;
            int length = static_cast<int>(random() % 7);
            for (int j = 0; j < length; j++)
                text += alphabet[random() % sizeof alphabet];
            arguments.push_back(text);
            joined += (i ? " " : "") + quote(text);
        }
        ASSERT_EQ(split(joined.c_str()), arguments) << joined;
    }
}

// Program names are lower-cased and their blanks turned into hyphens.
TEST(CommandLine, ProgramFileNames)
{
    EXPECT_EQ(take(kv_platform_get_program_file_name("Kavelstrom Editor")), "kavelstrom-editor");
    EXPECT_EQ(take(kv_platform_get_program_file_name("Kavelstrom Remark Codesets Manager")),
              "kavelstrom-remark-codesets-manager");
    EXPECT_EQ(take(kv_platform_get_program_file_name("Kavelstrom Workspace Tool")), "kavelstrom-workspace-tool");
}

// Running programs

struct HookState {
    // Counts calls to the hook that shows the Abort button.
    int shown = 0;
    // Decides whether Abort is requested at each poll; null means never.
    bool (*abort_when)(HookState*) = nullptr;
    std::string pid_file;
    // Counts calls to the hook that asks whether Abort is requested.
    int polls = 0;
};
// The hooks are captureless lambdas converted to function pointers, so they reach the fixture's
// state only through this global.
HookState* hook_state = nullptr;

class Processes : public testing::Test {
protected:
    // The global is set before the hooks are installed, so no hook can run with a null state.
    void SetUp() override
    {
        kv_error_clear();
        hook_state = &state;
        KvGuiHooks hooks = {};
        hooks.window_stack_show_abort_button = [](KvWindowStack*) { hook_state->shown++; };
        hooks.window_stack_is_abort_requested = [](KvWindowStack*) -> int {
            hook_state->polls++;
            return hook_state->abort_when && hook_state->abort_when(hook_state);
        };
        kv_gui_hooks_set(&hooks);
    }
    void TearDown() override
    {
        // Hooks are removed before the global is cleared, for the same reason.
        kv_gui_hooks_set(nullptr);
        hook_state = nullptr;
        kv_error_clear();
    }

    // Any non-NULL pointer stands for a window stack here.
    KvWindowStack* stack() { return reinterpret_cast<KvWindowStack*>(&state); }

    // Quotes each argument and follows it with a blank, giving the trailing blank that the split
    // table shows a program line ends in.
    std::string command(std::initializer_list<std::string> arguments)
    {
        std::string line;
        for (const std::string& argument : arguments)
            line += quote(argument) + " ";
        return line;
    }

    HookState state;
    kvtest::TempDir dir;
};

TEST_F(Processes, ArgumentsReachTheChildByteForByte)
{
    const std::vector<std::string> arguments = {
        "plain", "with blank", "quote\"inside", "\"", "$HOME", "$(id)", "`id`", "back\\slash", "trailing\\",
        "\\\"", "caf\xc3\xa9 \xe2\x9c\x93", "", "tab\tin", "new\nline", "'single'", "*", "; rm -rf x", "-e",
    };
    std::string out = dir.file("out");
    // The script takes the output path as $1, shifts it off and writes each remaining argument
    // followed by a NUL byte. Empty arguments, blanks, quotes and newlines can therefore all be
    // compared exactly; "sh" fills $0.
    std::string line = command({"/bin/sh", "-c", "out=$1; shift; for a do printf '%s\\0' \"$a\"; done > \"$out\"",
                                "sh", out});
    for (const std::string& argument : arguments)
        line += quote(argument) + " ";

    // With a time of -1 and no stack, the call waits until the program ends; 1 means it ran.
    ASSERT_EQ(kv_platform_run_command_line_and_wait(line.c_str(), -1, nullptr), 1) << kv_error_get();
    std::string expected;
    for (const std::string& argument : arguments)
        expected += argument + '\0';
    EXPECT_EQ(kvtest::read_file(out), expected);
}

TEST_F(Processes, RunWithoutWaitingStartsTheProgram)
{
    std::string out = dir.file("started");
    // Writing to a temporary name and then renaming means the file appears only when complete, so
    // the poll never reads half of it.
    std::string line = command({"/bin/sh", "-c", "printf '%s' \"$1\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\"", "sh",
                                "caf\xc3\xa9 \"x\"", out});
    ASSERT_EQ(kv_platform_run_command_line(line.c_str()), 1) << kv_error_get();
    ASSERT_TRUE(eventually([&] { return kvtest::file_exists(out); }));
    EXPECT_EQ(kvtest::read_file(out), "caf\xc3\xa9 \"x\"");
}

TEST_F(Processes, ChildInheritsNoDescriptors)
{
    FILE* open_file = fopen(dir.file("held").c_str(), "w");
    ASSERT_NE(open_file, nullptr);
    int fd = fileno(open_file);
    std::string out = dir.file("fds");
    std::string line = command({"/bin/sh", "-c", "ls /proc/self/fd > \"$1\"", "sh", out});
    // The held file stays open while the child runs and is closed only afterwards.
    ASSERT_EQ(kv_platform_run_command_line_and_wait(line.c_str(), -1, nullptr), 1);
    fclose(open_file);
    std::string listing = kvtest::read_file(out);
    // ls itself has its listing descriptor open; the test's file is not there.
    EXPECT_EQ(listing.find("\n" + std::to_string(fd) + "\n"), std::string::npos) << listing;
    // Standard input, output and error are still passed on, so the listing begins with 0, 1 and 2.
    EXPECT_EQ(listing.rfind("0\n1\n2\n", 0), 0u) << listing;
}

// A program that cannot be spawned fails with GLib's error text. With a stack and time 0, Abort is
// still not shown, since nothing ever ran. A blank line names no program, and an empty argument
// array also fails.
TEST_F(Processes, ProgramsThatCannotStartFail)
{
    EXPECT_EQ(kv_platform_run_command_line(quote(dir.file("no-such-program")).c_str()), 0);
    EXPECT_EQ(std::string(kv_error_get()).rfind("GError ", 0), 0u) << kv_error_get();
    EXPECT_EQ(kv_platform_run_command_line_and_wait("\"/no/such/program\" ", 0, stack()), 0);
    EXPECT_EQ(state.shown, 0);
    for (const char* line : {"", "   "}) {
        kv_error_clear();
        EXPECT_EQ(kv_platform_run_command_line(line), 0);
        EXPECT_STREQ(kv_error_get(), "The command line names no program.");
    }
    const char* const empty[] = {nullptr};
    EXPECT_EQ(kv_platform_run_argv_and_wait(empty, -1, nullptr), 0);
}

TEST_F(Processes, WaitReturnsOneWhenTheProgramEndsByItself)
{
    // The exit status is not examined.
    const char* const failing[] = {"/bin/sh", "-c", "exit 3", nullptr};
    EXPECT_EQ(kv_platform_run_argv_and_wait(failing, -1, nullptr), 1);
    EXPECT_EQ(kv_platform_run_argv_and_wait(failing, 5, nullptr), 1);

    // With a stack events pass while waiting, and a negative time never offers Abort.
    int ticks = 0;
    // Counts main-loop ticks every 20 ms during the wait, showing that events are dispatched while
    // a stack is given.
    guint source = g_timeout_add(
        20,
        [](gpointer data) -> gboolean {
            ++*static_cast<int*>(data);
            return G_SOURCE_CONTINUE;
        },
        &ticks);
    const char* const sleeper[] = {"/bin/sh", "-c", "sleep 0.7", nullptr};
    EXPECT_EQ(kv_platform_run_argv_and_wait(sleeper, -1, stack()), 1);
    g_source_remove(source);
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(state.shown, 0);
    // With time -1 the abort hook is not even polled.
    EXPECT_EQ(state.polls, 0);
}

TEST_F(Processes, WithoutHooksAbortIsNeverOfferedNorRequested)
{
    // With the hooks removed, a stack and time 0 only wait for the program to end.
    kv_gui_hooks_set(nullptr);
    const char* const sleeper[] = {"/bin/sh", "-c", "sleep 0.5", nullptr};
    EXPECT_EQ(kv_platform_run_argv_and_wait(sleeper, 0, stack()), 1);
    EXPECT_EQ(state.shown, 0);
}

TEST_F(Processes, WithoutAStackTheProgramIsKilledWhenTheTimeRunsOut)
{
    std::string pid_file = dir.file("pid");
    // exec makes sleep take over the shell's pid, so the pid written is the process that has to be
    // killed.
    std::string line = command({"/bin/sh", "-c", "echo $$ > \"$1\"; exec sleep 30", "sh", pid_file});
    // With no stack and one second allowed, the program is killed and 0 is returned. Liveness is
    // checked at once, because a process that is either gone or a zombie counts as dead.
    EXPECT_EQ(kv_platform_run_command_line_and_wait(line.c_str(), 1, nullptr), 0);
    pid_t pid = static_cast<pid_t>(std::stol(kvtest::read_file(pid_file)));
    EXPECT_TRUE(process_is_dead(pid));
    EXPECT_EQ(state.shown, 0);
}

TEST_F(Processes, AbortKillsTheProgramAndItsChildren)
{
    // The shell starts a grandchild and writes its pid; Abort is requested once it runs.
    state.pid_file = dir.file("grandchild");
    state.abort_when = [](HookState* s) {
        // Abort is requested only once the grandchild's pid file exists with content. The file is
        // written under a temporary name and renamed, so the check never sees part of it.
        return kvtest::file_exists(s->pid_file) && !kvtest::read_file(s->pid_file).empty();
    };
    std::string line = command({"/bin/sh", "-c", "sleep 30 & echo $! > \"$1.tmp\"; mv \"$1.tmp\" \"$1\"; wait",
                                "sh", state.pid_file});
    // Time 0 offers Abort at once. The call returns 0 when aborted, and the button is shown
    // exactly once however many polls follow.
    EXPECT_EQ(kv_platform_run_command_line_and_wait(line.c_str(), 0, stack()), 0);
    EXPECT_EQ(state.shown, 1);
    EXPECT_GT(state.polls, 0);

    pid_t grandchild = static_cast<pid_t>(std::stol(kvtest::read_file(state.pid_file)));
    ASSERT_GT(grandchild, 1);
    EXPECT_TRUE(eventually([&] { return process_is_dead(grandchild); }))
        << "the grandchild " << grandchild << " survived Abort";
    // Kills a surviving grandchild so it does not outlive the test.
    if (!process_is_dead(grandchild))
        kill(grandchild, SIGKILL);
}

TEST_F(Processes, AbortIsOfferedOnlyAfterTheTime)
{
    // The predicate always requests Abort, so the counters show directly whether Abort was
    // offered.
    state.abort_when = [](HookState*) { return true; };
    // Ends by itself long before the time passes.
    const char* const short_sleeper[] = {"/bin/sh", "-c", "sleep 1", nullptr};
    EXPECT_EQ(kv_platform_run_argv_and_wait(short_sleeper, 60, stack()), 1);
    EXPECT_EQ(state.shown, 0);
    EXPECT_EQ(state.polls, 0);
    // Abort as soon as offered.
    const char* const long_sleeper[] = {"/bin/sh", "-c", "sleep 60", nullptr};
    // After one second Abort is offered and requested at the first poll, and the wait returns 0
    // without lasting sixty seconds.
    EXPECT_EQ(kv_platform_run_argv_and_wait(long_sleeper, 1, stack()), 0);
    EXPECT_EQ(state.shown, 1);
}

}  // namespace
