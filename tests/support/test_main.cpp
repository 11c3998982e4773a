// Test entry point: every test program runs with its own fresh home, config,
// cache, runtime and temp folders, so no test touches the user's files and
// parallel test processes never share state.
#include <glib.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

int main(int argc, char** argv)
{
    // GLib caches these folders on first use, so nothing may ask GLib for
    // them before the environment below is in place.
    const char* tmp = getenv("TMPDIR");
    std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvtest-env-XXXXXX";
    if (!g_mkdtemp_full(base.data(), 0700)) {
        perror("kvtest: cannot make the test environment folder");
        return 2;
    }
    for (const char* sub : {"home", "config", "cache", "data", "runtime", "tmp"}) {
        std::string dir = base + "/" + sub;
        mkdir(dir.c_str(), 0700);
    }
    setenv("HOME", (base + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (base + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (base + "/runtime").c_str(), 1);
    setenv("TMPDIR", (base + "/tmp").c_str(), 1);
    // GSlice would hide leaked GLib and Pango records from LeakSanitizer.
    setenv("G_SLICE", "always-malloc", 1);
    setlocale(LC_ALL, "C.UTF-8");

    testing::InitGoogleTest(&argc, argv);
    int status = RUN_ALL_TESTS();

    std::error_code ec;
    std::filesystem::remove_all(base, ec);
    return status;
}
