#include "foundation/platform.h"
#include "foundation/guards.h"
#include "gui/kvinternal.h"
#include "gui/single_instance.h"
#include "support/gtk_test_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <string.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// How long a program may take for its next line before the test counts it as
// stuck: as long as the watchdog gives a whole GTK test, since a start-up
// under ASan on a busy machine can take half a minute.
int line_timeout_ms()
{
    return kvtest::watchdog_seconds() * 1000;
}

// A run of the start-up test program with pipes on its standard streams.
class Program {
public:
    struct Options {
        std::vector<std::string> arguments;
        std::vector<std::pair<std::string, std::string>> environment;
        std::string folder;  // working folder; "" keeps the test's
        std::string executable = KV_STARTUP_TEST_PROGRAM;
    };

    explicit Program(const Options& options)
    {
        std::vector<char*> argv = {const_cast<char*>(options.executable.c_str())};
        for (const std::string& argument : options.arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        char** envp = g_get_environ();
        for (const auto& [name, value] : options.environment)
            envp = g_environ_setenv(envp, name.c_str(), value.c_str(), TRUE);
        GError* error = nullptr;
        spawned_ = g_spawn_async_with_pipes(options.folder.empty() ? nullptr : options.folder.c_str(), argv.data(),
                                            envp, G_SPAWN_DO_NOT_REAP_CHILD, child_setup, nullptr, &pid_, &in_,
                                            &out_, &err_, &error);
        g_strfreev(envp);
        if (!spawned_) {
            ADD_FAILURE() << "cannot start the test program: " << error->message;
            g_error_free(error);
        }
    }

    ~Program()
    {
        if (spawned_ && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {in_, out_, err_})
            if (fd >= 0)
                close(fd);
    }

    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Waits for the next line that is `text` or starts with `text` and a
    // blank; returns it, or "" when the program ended or took too long.
    std::string wait_for(const std::string& text)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(line_timeout_ms());
        for (;;) {
            for (; searched_ < lines_.size(); searched_++) {
                const std::string& line = lines_[searched_];
                if (line == text || line.rfind(text + " ", 0) == 0)
                    return lines_[searched_++];
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                              std::chrono::steady_clock::now());
            if (left.count() <= 0 || !read_some(static_cast<int>(left.count()))) {
                ADD_FAILURE() << "no line \"" << text << "\" from the program; it wrote:\n"
                              << all_output() << "\nstandard error:\n" << error_;
                return "";
            }
        }
    }

    void send(const std::string& line)
    {
        std::string text = line + "\n";
        ASSERT_EQ(write(in_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // Ends the input (which closes the program's window), reads the rest of
    // the output and returns the exit status, or 128 and the signal.
    int wait_for_exit()
    {
        if (!spawned_)
            return -1;
        if (in_ >= 0) {
            close(in_);
            in_ = -1;
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(line_timeout_ms());
        while (out_ >= 0 || err_ >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                              std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                ADD_FAILURE() << "the program did not end; it wrote:\n" << all_output();
                kill(pid_, SIGKILL);
                break;
            }
            read_some(static_cast<int>(left.count()));
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    bool has_line(const std::string& text) const { return count_lines(text) > 0; }
    // How many lines are `text` or start with `text` and a blank.
    int count_lines(const std::string& text) const
    {
        int count = 0;
        for (const std::string& line : lines_)
            count += line == text || line.rfind(text + " ", 0) == 0;
        return count;
    }
    const std::vector<std::string>& lines() const { return lines_; }
    const std::string& error_output() const { return error_; }
    std::string all_output() const
    {
        std::string text;
        for (const std::string& line : lines_)
            text += line + "\n";
        return text + partial_;
    }

private:
    static void child_setup(gpointer)
    {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A low soft limit, which the start-up is to raise.
        rlimit limit;
        if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_max > 256) {
            limit.rlim_cur = 256;
            setrlimit(RLIMIT_NOFILE, &limit);
        }
    }

    // Reads what is there within the time; false when nothing more can come.
    bool read_some(int timeout_ms)
    {
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (out_ < 0 && err_ < 0)
            return false;
        int count = poll(fds, 2, timeout_ms);
        if (count <= 0)
            return count == 0;
        char buffer[4096];
        for (int i = 0; i < 2; i++) {
            if (!fds[i].revents)
                continue;
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                (i == 0 ? out_ : err_) = -1;
            } else if (i == 0) {
                partial_.append(buffer, static_cast<size_t>(n));
                size_t end;
                while ((end = partial_.find('\n')) != std::string::npos) {
                    lines_.push_back(partial_.substr(0, end));
                    partial_.erase(0, end + 1);
                }
            } else {
                error_.append(buffer, static_cast<size_t>(n));
            }
        }
        return out_ >= 0;
    }

    bool spawned_ = false;
    bool exited_ = false;
    GPid pid_ = 0;
    int in_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::vector<std::string> lines_;
    size_t searched_ = 0;
    std::string partial_;
    std::string error_;
};

sockaddr_un socket_address(const std::string& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

// Connects to the socket, writes `bytes` in one write and returns all that
// comes back until the server closes; nothing when no server is there.
std::optional<std::string> ask_server(const std::string& socket_path, const std::string& bytes)
{
    sockaddr_un address = socket_address(socket_path);
    kv::Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return std::nullopt;
    EXPECT_EQ(write(fd.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    std::string answer;
    char buffer[512];
    pollfd pfd = {fd.get(), POLLIN, 0};
    while (poll(&pfd, 1, line_timeout_ms()) > 0) {
        ssize_t n = read(fd.get(), buffer, sizeof buffer);
        if (n <= 0)
            break;
        answer.append(buffer, static_cast<size_t>(n));
    }
    return answer;
}

std::string error_message(const std::string& chain)
{
    return "message 2 " + chain;
}

const char* const fonts_failure =
    "Startup failed.\\n\\nCouldn't load required fonts. The program installation is broken.";

class StartupTest : public kvtest::GtkTest {
protected:
    void SetUpGtk() override
    {
        // Each test starts several programs, which takes its time on a busy
        // machine.
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        kvtest::watchdog_arm(std::string(test->test_suite_name()) + "." + test->name(),
                             3 * kvtest::watchdog_seconds());
        kv::GStr folder(kv_platform_get_temp_files_folder_path());
        ASSERT_TRUE(folder);
        private_folder = folder.get();
        // Tests that share a process share the private folder; each has its
        // own application.
        application_id = std::string("org.kavelstrom.StartupTest.") + test->name();
        kv::GStr name(kv_single_instance_get_pipe_name(private_folder.c_str(), application_id.c_str()));
        ASSERT_TRUE(name);
        socket_path = name.get();
    }

    // Options for a program of this test, run in the install folder of the
    // build, where it finds its fonts.
    Program::Options options(bool single_instance, std::vector<std::string> arguments = {})
    {
        Program::Options result;
        result.arguments = std::move(arguments);
        result.environment = {{"KVTEST_STARTUP_APPLICATION_ID", application_id},
                              {"KVTEST_STARTUP_SINGLE_INSTANCE", single_instance ? "1" : "0"}};
        result.folder = KV_TEST_BIN_DIR;
        return result;
    }

    std::string private_path(const std::string& name) const { return private_folder + "/" + name; }

    std::string private_folder;
    std::string application_id;
    std::string socket_path;
};

// ---- Arguments ----

TEST(StartupArgumentsTest, ArgumentThatIsNotTextStopsTheProgramBeforeAnythingStarts)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    } const cases[] = {
        {{"one", "two", "bad \xff\xfe"}, "Cannot parse command line argument 3."},
        {{"\xc3\x28", "fine"}, "Cannot parse command line argument 1."},
    };
    for (const Case& c : cases) {
        Program::Options options;
        options.arguments = c.arguments;
        options.environment = {{"LC_ALL", "C.UTF-8"}};
        Program program(options);
        EXPECT_EQ(program.wait_for_exit(), 1) << c.message;
        EXPECT_EQ(program.error_output(), c.message);
        // Not even the configuration was asked for.
        EXPECT_TRUE(program.lines().empty()) << program.all_output();
    }
}

TEST_F(StartupTest, ProgramRunsOnceWithItsArgumentsInUtf8AndTheSharedResources)
{
    // Under the C locale a UTF-8 argument still arrives, as a file name.
    for (const char* locale : {"C.UTF-8", "C"}) {
        Program::Options o = options(false, {"-e", "/tmp/V\xc3\xa4s \xc3\xb6.kvf"});
        o.environment.push_back({"LC_ALL", locale});
        o.environment.push_back({"GTK_THEME", "HighContrast"});
        Program program(o);
        EXPECT_EQ(program.wait_for("run"), "run 3") << locale;
        EXPECT_EQ(program.wait_for("arg 0"), std::string("arg 0 ") + KV_STARTUP_TEST_PROGRAM);
        EXPECT_EQ(program.wait_for("arg 1"), "arg 1 -e");
        EXPECT_EQ(program.wait_for("arg 2"), "arg 2 /tmp/V\xc3\xa4s \xc3\xb6.kvf");
        EXPECT_EQ(program.wait_for("prgname"), "prgname startup_test_program");
        EXPECT_EQ(program.wait_for("theme"), "theme Adwaita");
        std::string nofile = program.wait_for("nofile");
        unsigned long long soft = 0;
        unsigned long long hard = 0;
        ASSERT_EQ(sscanf(nofile.c_str(), "nofile %llu %llu", &soft, &hard), 2) << nofile;
        EXPECT_EQ(soft, hard);
        EXPECT_GT(soft, 256u);
        EXPECT_EQ(program.wait_for("font"), "font Liberation Sans Bold");
        EXPECT_EQ(program.wait_for("font-hook"), "font-hook 1");
        EXPECT_EQ(program.wait_for("app-font"),
                  std::string("app-font ") + KV_TEST_BIN_DIR + "/fonts/LiberationSans-Bold.ttf");
        EXPECT_EQ(program.wait_for("icons"), "icons 14x14 14x14 16x16 distinct 1");
        EXPECT_EQ(program.wait_for("ready"), "ready");
        program.send("quit");
        EXPECT_EQ(program.wait_for("run returns"), "run returns");
        EXPECT_EQ(program.wait_for_exit(), 0);
        EXPECT_FALSE(program.has_line("message")) << program.all_output();
    }
}

// ---- Single instance ----

TEST_F(StartupTest, SecondStartOfSingleInstanceProgramPresentsTheFirstAndEnds)
{
    Program first(options(true));
    ASSERT_EQ(first.wait_for("ready"), "ready");

    Program second(options(true, {"ignored"}));
    EXPECT_EQ(second.wait_for_exit(), 0);
    EXPECT_EQ(second.lines(), std::vector<std::string>{"configure"}) << "the second copy started";
    EXPECT_EQ(first.wait_for("present"), "present stack");

    first.send("quit");
    EXPECT_EQ(first.wait_for_exit(), 0);
    // The name is gone with its server: the next start is a first copy.
    EXPECT_FALSE(kvtest::file_exists(socket_path));
    Program third(options(true));
    EXPECT_EQ(third.wait_for("ready"), "ready");
    EXPECT_EQ(third.wait_for_exit(), 0);
}

TEST_F(StartupTest, MultiInstanceProgramRunsInEveryCopy)
{
    Program first(options(false));
    Program second(options(false));
    EXPECT_EQ(first.wait_for("ready"), "ready");
    EXPECT_EQ(second.wait_for("ready"), "ready");
    // Neither serves a socket.
    EXPECT_FALSE(kvtest::file_exists(socket_path));
    EXPECT_EQ(first.wait_for_exit(), 0);
    EXPECT_EQ(second.wait_for_exit(), 0);
    EXPECT_FALSE(first.has_line("present"));
}

TEST_F(StartupTest, ServerEchoesSingleBytesAndStopsOnX)
{
    Program program(options(true));
    ASSERT_EQ(program.wait_for("ready"), "ready");

    EXPECT_EQ(ask_server(socket_path, "p"), "p");
    EXPECT_EQ(program.wait_for("present"), "present stack");
    // Two bytes in one write get no echo; the server goes on with the next
    // client, and other single bytes are only echoed.
    EXPECT_EQ(ask_server(socket_path, "pp"), "");
    EXPECT_EQ(ask_server(socket_path, "q"), "q");
    EXPECT_EQ(ask_server(socket_path, "x"), "x");
    // Stopped: the name is gone and a new start runs as a first copy.
    EXPECT_EQ(ask_server(socket_path, "p"), std::nullopt);
    Program other(options(true));
    EXPECT_EQ(other.wait_for("ready"), "ready");
    EXPECT_EQ(other.wait_for_exit(), 0);

    EXPECT_EQ(program.wait_for_exit(), 0);
    // "pp" and "q" presented nothing.
    EXPECT_EQ(program.count_lines("present"), 1);
}

TEST_F(StartupTest, ClientOfAnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    passwd* nobody = getpwnam("nobody");
    uid_t uid = nobody ? nobody->pw_uid : 65534;
    gid_t gid = nobody ? nobody->pw_gid : 65534;

    Program program(options(true));
    ASSERT_EQ(program.wait_for("ready"), "ready");
    // Open the way to the socket for the other user; the server alone must
    // refuse it.
    std::vector<std::pair<std::string, mode_t>> opened;
    for (std::filesystem::path p = private_folder; p != p.root_path(); p = p.parent_path()) {
        struct stat st;
        ASSERT_EQ(stat(p.c_str(), &st), 0);
        opened.push_back({p.string(), st.st_mode & 07777});
        chmod(p.c_str(), (st.st_mode & 07777) | 0011);
    }
    chmod(socket_path.c_str(), 0777);
    sockaddr_un address = socket_address(socket_path);

    pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
            _exit(10);
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            _exit(11);
        // The server hangs up without an answer, before or after the byte.
        char byte = 'p';
        if (send(fd, &byte, 1, MSG_NOSIGNAL) != 1)
            _exit(errno == EPIPE || errno == ECONNRESET ? 0 : 12);
        ssize_t n = read(fd, &byte, 1);
        _exit(n == 0 || (n < 0 && errno == ECONNRESET) ? 0 : 13);
    }
    int status = 0;
    waitpid(child, &status, 0);
    for (const auto& [path, mode] : opened)
        chmod(path.c_str(), mode);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The user's own client is still served; the refused one presented nothing.
    EXPECT_EQ(ask_server(socket_path, "p"), "p");
    EXPECT_EQ(program.wait_for("present"), "present stack");
    EXPECT_EQ(program.wait_for_exit(), 0);
    EXPECT_EQ(program.count_lines("present"), 1);
}

TEST_F(StartupTest, SocketLeftByACopyThatIsGoneIsTakenOver)
{
    {
        sockaddr_un address = socket_address(socket_path);
        kv::Fd stale(socket(AF_UNIX, SOCK_STREAM, 0));
        ASSERT_EQ(bind(stale.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    ASSERT_TRUE(kvtest::file_exists(socket_path));

    Program program(options(true));
    ASSERT_EQ(program.wait_for("ready"), "ready");
    EXPECT_EQ(ask_server(socket_path, "p"), "p");
    EXPECT_EQ(program.wait_for("present"), "present stack");
    EXPECT_EQ(program.wait_for_exit(), 0);
}

TEST_F(StartupTest, ShutdownStopsOnlyItsOwnServer)
{
    // Another copy owns the name: this one starts without a server of its own.
    kv::Fd owner_lock(open((socket_path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_EQ(flock(owner_lock.get(), LOCK_EX | LOCK_NB), 0);
    Program program(options(true));
    ASSERT_EQ(program.wait_for("ready"), "ready");

    // That other copy's server, from now on.
    sockaddr_un address = socket_address(socket_path);
    kv::Fd server(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    ASSERT_EQ(bind(server.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(server.get(), 16), 0);

    EXPECT_EQ(program.wait_for_exit(), 0);
    // No "x" reached the other server.
    EXPECT_LT(accept(server.get(), nullptr, nullptr), 0);
    EXPECT_EQ(errno, EAGAIN);
    unlink(socket_path.c_str());
}

TEST_F(StartupTest, PresentBeforeTheWindowStackAndAfterItDoesNothing)
{
    Program::Options o = options(true);
    o.environment.push_back({"KVTEST_STARTUP_WAIT_FOR_STACK", "1"});
    o.environment.push_back({"KVTEST_STARTUP_WAIT_AFTER_STACK", "1"});
    Program program(o);
    // Another start hands over to the program and ends.
    auto start_again = [&] {
        Program copy(options(true));
        EXPECT_EQ(copy.wait_for_exit(), 0);
        EXPECT_FALSE(copy.has_line("run"));
    };
    ASSERT_EQ(program.wait_for("waiting for stack"), "waiting for stack");
    start_again();
    EXPECT_EQ(program.wait_for("present"), "present none");

    program.send("stack");
    ASSERT_EQ(program.wait_for("ready"), "ready");
    EXPECT_EQ(ask_server(socket_path, "p"), "p");
    EXPECT_EQ(program.wait_for("present"), "present stack");
    program.send("quit");
    ASSERT_EQ(program.wait_for("stack destroyed"), "stack destroyed");
    start_again();
    EXPECT_EQ(program.wait_for("present"), "present none");
    program.send("end");
    EXPECT_EQ(program.wait_for("run returns"), "run returns");
    EXPECT_EQ(program.wait_for_exit(), 0);
}

TEST_F(StartupTest, PresentThatArrivesAsRunReturnsDoesNothing)
{
    // The server echoes "p" and leaves the present to the main thread, which
    // gets to it only after `run` returned, when the program's windows and
    // their stack are gone.
    Program::Options o = options(true);
    o.environment.push_back({"KVTEST_STARTUP_PRESENT_AT_RETURN", "1"});
    Program program(o);
    ASSERT_EQ(program.wait_for("ready"), "ready");
    program.send("quit");
    EXPECT_EQ(program.wait_for("asked"), "asked p");
    EXPECT_EQ(program.wait_for("run returns"), "run returns");
    EXPECT_EQ(program.wait_for_exit(), 0);
    EXPECT_FALSE(program.has_line("present")) << program.all_output();
}

// ---- Start-up failures ----

TEST_F(StartupTest, ViewFontComesFromTheInstallFolderElseTheCurrentFolder)
{
    const std::string font = std::string(KV_TEST_BIN_DIR) + "/fonts/LiberationSans-Bold.ttf";
    const std::string font_bytes = kvtest::read_file(font);
    kvtest::TempDir install;
    kvtest::TempDir current;
    // A copy of the program whose install folder the test lays out.
    const std::string copy = install.file("startup_test_program");
    kvtest::write_file(copy, kvtest::read_file(KV_STARTUP_TEST_PROGRAM));
    ASSERT_EQ(chmod(copy.c_str(), 0755), 0);
    mkdir(install.file("fonts").c_str(), 0755);
    mkdir(current.file("fonts").c_str(), 0755);
    const std::string installed = install.file("fonts/LiberationSans-Bold.ttf");
    const std::string local = current.file("fonts/LiberationSans-Bold.ttf");

    struct Case {
        const char* name;
        const char* installed;  // nullptr: no file
        const char* local;
        const char* loaded;     // "install", "current" or nullptr: start-up fails
    } const cases[] = {
        {"installed font", "font", nullptr, "install"},
        {"installed font before a broken local one", "font", "broken", "install"},
        {"local font", nullptr, "font", "current"},
        {"no font", nullptr, nullptr, nullptr},
        {"broken installed font", "broken", "font", nullptr},
        {"broken local font", nullptr, "broken", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [path, content] : {std::pair(installed, c.installed), std::pair(local, c.local)}) {
            unlink(path.c_str());
            if (content)
                kvtest::write_file(path, g_str_equal(content, "font") ? font_bytes : "not a font at all");
        }
        Program::Options o = options(false);
        o.executable = copy;
        o.folder = current.path();
        Program program(o);
        if (c.loaded) {
            EXPECT_EQ(program.wait_for("font"), "font Liberation Sans Bold");
            EXPECT_EQ(program.wait_for("app-font"),
                      "app-font " + (g_str_equal(c.loaded, "install") ? installed : local));
            EXPECT_EQ(program.wait_for_exit(), 0);
            EXPECT_FALSE(program.has_line("message"));
        } else {
            EXPECT_EQ(program.wait_for("message"), error_message(fonts_failure));
            EXPECT_EQ(program.wait_for_exit(), 0);
            EXPECT_FALSE(program.has_line("run")) << program.all_output();
        }
    }
}

TEST_F(StartupTest, LockThatCannotBeMadeFailsTheStartUp)
{
    // A folder where the lock file belongs.
    const std::string lock = private_path(KV_INTERNAL_SUITE_LOCK_FILE_NAME);
    unlink(lock.c_str());
    ASSERT_EQ(mkdir(lock.c_str(), 0700), 0);
    Program program(options(false));
    EXPECT_EQ(program.wait_for("message"),
              error_message("Startup failed.\\n\\nCouldn't clean up temp files.\\n\\nCouldn't create mutex."));
    EXPECT_EQ(program.wait_for_exit(), 0);
    EXPECT_FALSE(program.has_line("run")) << program.all_output();
    rmdir(lock.c_str());
}

// ---- Stale temporary files ----

TEST_F(StartupTest, StaleTempFilesAreRemovedOnlyByTheFirstProgramOfTheSuite)
{
    struct Entry {
        const char* name;
        bool stale;
    } const entries[] = {
        {"temp0000abcd.odt", true},   {"temp12345678.ott", true},  {"tempFFFFFFFF.oxt", true},
        {"tempzzzzzzzz.o_t", true},   {"temp1234567.odt", false},  {"temp123456789.odt", false},
        {"Temp12345678.odt", false},  {"temp12345678.pdf", false}, {"temp12345678.odt~", false},
        {"xtemp12345678.odt", false}, {"temp12345678.od", false},
    };
    auto lay_out = [&] {
        for (const Entry& e : entries)
            kvtest::write_file(private_path(e.name), "old");
    };
    auto expect_removed = [&](bool removed) {
        for (const Entry& e : entries)
            EXPECT_EQ(kvtest::file_exists(private_path(e.name)), !(removed && e.stale)) << e.name;
    };
    // A folder with such a name stays and is no failure.
    const std::string folder = private_path("temp00000000.odt");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);

    lay_out();
    Program first(options(false));
    ASSERT_EQ(first.wait_for("ready"), "ready");
    expect_removed(true);
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    // While a program of the suite runs, nothing is removed.
    lay_out();
    Program second(options(true));
    ASSERT_EQ(second.wait_for("ready"), "ready");
    expect_removed(false);
    EXPECT_EQ(second.wait_for_exit(), 0);
    EXPECT_EQ(first.wait_for_exit(), 0);

    // All gone: the next one is first again.
    Program third(options(false));
    ASSERT_EQ(third.wait_for("ready"), "ready");
    expect_removed(true);
    EXPECT_EQ(third.wait_for_exit(), 0);
    rmdir(folder.c_str());
    for (const Entry& e : entries)
        unlink(private_path(e.name).c_str());
}

// ---- Pure parts ----

TEST(StartupDisplayScaleTest, RuleForThePrimaryMonitor)
{
    struct Case {
        int have_rectangle;
        int width;
        int height;
        int have_dpi;
        int dpi;
        const char* scale;  // nullptr: left to GTK
    } const cases[] = {
        {1, 1920, 1299, 1, 96, "1"},      // smaller side 1299: "1" whatever the DPI
        {1, 1299, 2560, 1, 192, "1"},
        {1, -1299, 2000, 1, 144, "1"},    // sides taken absolute
        {1, 1920, 1300, 1, 144, "2"},
        {1, 1920, 1300, 1, 191, "2"},
        {1, 1920, 1300, 1, 192, nullptr},
        {1, 1920, 1300, 1, 143, nullptr},
        {1, 1920, 1300, 1, 120, nullptr},
        {1, 1920, 1300, 0, 144, nullptr}, // DPI unknown
        {0, 800, 600, 1, 144, "2"},       // rectangle unknown: the DPI decides
        {0, 800, 600, 1, 96, nullptr},
        {0, 0, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(kv_internal_get_display_scale(c.have_rectangle, c.width, c.height, c.have_dpi, c.dpi),
                     c.scale)
            << c.width << "x" << c.height << " at " << c.dpi;
}

}  // namespace
