/*
 * Checks how editor_command_line_mode turns the arguments after the program's own path into a mode
 * and a path. Each case builds a null-terminated argv behind a fixed program name, passes a count
 * that leaves out the terminator, and compares the mode, the path and that the path points into
 * argv itself. A second test calls it with a zero count and a null argv.
 */
#include "editor/editor_session.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(EditorCommandLine, ModeAndPathOfEachForm)
{
    struct Case {
        std::vector<std::string> arguments;  // after the program's own path
        int mode;
        const char* path;
    };
    // These cases show that only "-e", "-p" and "-n" given exactly are options; anything else
    // first, including a lone option or "-E", gives ASK with that first argument as the path, and
    // arguments past those used are ignored.
    const Case cases[] = {
        {{}, EDITOR_MODE_ASK, nullptr},
        {{"-e"}, EDITOR_MODE_ASK, "-e"},
        {{"-p"}, EDITOR_MODE_ASK, "-p"},
        {{"-e", "f"}, EDITOR_MODE_OPEN, "f"},
        {{"-p", "f"}, EDITOR_MODE_PEEK, "f"},
        {{"-n"}, EDITOR_MODE_NEW, nullptr},
        {{"-n", "x"}, EDITOR_MODE_NEW, nullptr},
        {{"a", "b"}, EDITOR_MODE_ASK, "a"},
        {{"a"}, EDITOR_MODE_ASK, "a"},
        {{"-e", "f", "g"}, EDITOR_MODE_OPEN, "f"},
        {{"-p", "-e", "f"}, EDITOR_MODE_PEEK, "-e"},
        {{"-E", "f"}, EDITOR_MODE_ASK, "-E"},
        {{"-en", "f"}, EDITOR_MODE_ASK, "-en"},
        {{"-x", "-e"}, EDITOR_MODE_ASK, "-x"},
    };
    for (const Case& c : cases) {
        // The program name only fills argv[0]; the function is not expected to read it as an
        // argument.
        std::vector<char*> argv = {const_cast<char*>("kavelstrom-editor")};
        // Builds a label such as "[ed,-e,f]" for failure messages, naming the case that failed.
        std::string shown = "[ed";
        for (const std::string& argument : c.arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
            shown += "," + argument;
        }
        shown += "]";
        // argv ends in a null pointer as a real one does, so the count passed below is the size
        // minus one.
        argv.push_back(nullptr);
        // The non-null start value shows whether the function really writes a null path for ASK
        // with no arguments and for NEW.
        const char* path = "unset";
        EXPECT_EQ(editor_command_line_mode(static_cast<int>(argv.size()) - 1, argv.data(), &path), c.mode) << shown;
        EXPECT_EQ(kvtest::or_null(path), kvtest::or_null(c.path)) << shown;
        // The path is the argument itself, not a copy.
        if (c.path) {
            // OPEN and PEEK take the path after the option at argv[2], ASK takes the first
            // argument at argv[1]; with {"-p", "-e", "f"} the path is argv[2], "-e".
            EXPECT_EQ(path, argv[c.mode == EDITOR_MODE_OPEN || c.mode == EDITOR_MODE_PEEK ? 2 : 1]) << shown;
        }
    }
}

TEST(EditorCommandLine, NoArgumentsAtAllAsksForAFile)
{
    const char* path = "unset";
    EXPECT_EQ(editor_command_line_mode(0, nullptr, &path), EDITOR_MODE_ASK);
    EXPECT_EQ(path, nullptr);
}

}  // namespace
