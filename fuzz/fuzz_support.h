#pragma once

// What every fuzz target and the seed writer share: a private folder for
// the files a reader takes by path, quiet libraries and small memory caps,
// and builders for zip archives and layout packages.

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvfuzz {

// Once per process, from LLVMFuzzerInitialize: the private folder (removed
// at exit), GLib criticals fatal, the pixel-buffer and memory-copy caps
// lowered to what a fuzzing process may hold, and the layout public key.
void init();

// The private folder, and a path in it.
std::string folder();
std::string path(std::string_view name);
// Replaces the file; a failure aborts (the harness, not the input, broke).
void write_file(const std::string& path, const void* data, size_t size);
void write_file(const std::string& path, std::string_view bytes);
// The whole file; a failure aborts.
std::string read_file(const std::string& path);

// A promise of the code under test broken by the input: prints `what` with
// the error chain and aborts, so that libFuzzer keeps the input.
[[noreturn]] void fault(const char* what);

// One input's run: the error chain is cleared before and after, so that
// nothing of one input is seen by the next or counted as a leak.
class Run {
public:
    Run();
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
};

struct ZipMember {
    std::string name;
    std::string bytes;
    bool stored = false;  // uncompressed, so that mutations reach the bytes
};

// The bytes of a zip archive holding the members in order.
std::string make_zip(const std::vector<ZipMember>& members);

// Layout packages of a zip archive scrambled with `key`; the signed form is
// signed with the fuzzing key pair, whose public half init() installs.
std::string unsigned_package(const std::string& zip, guint64 key);
std::string signed_package(const std::string& zip, guint64 key);

// The input split at its first byte: the byte picks a mode, the rest is the
// payload.
struct Moded {
    unsigned mode;
    std::string_view payload;
};
Moded split_mode(const uint8_t* data, size_t size, unsigned modes);

}  // namespace kvfuzz
