#pragma once

// Scope guards for GLib, C library streams and descriptors, used inside
// function bodies. They never cross the kv_ interface: callers there get
// plain pointers. The guards of other libraries and of our own types sit
// beside the module that wraps them.

#include <glib-object.h>
#include <glib.h>
#include <stdio.h>
#include <unistd.h>

#include <memory>

namespace kv {

struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};
struct GStrvDeleter {
    void operator()(char** p) const { g_strfreev(p); }
};
struct GStringDeleter {
    void operator()(GString* p) const { g_string_free(p, TRUE); }
};
struct GErrorDeleter {
    void operator()(GError* p) const { g_error_free(p); }
};
struct GKeyFileDeleter {
    void operator()(GKeyFile* p) const { g_key_file_unref(p); }
};
// The list cells only; the elements stay (both list kinds).
struct GListDeleter {
    void operator()(GList* p) const { g_list_free(p); }
};
struct GSListDeleter {
    void operator()(GSList* p) const { g_slist_free(p); }
};
struct GObjectDeleter {
    void operator()(void* p) const { g_object_unref(p); }
};
struct FileDeleter {
    void operator()(FILE* p) const { fclose(p); }
};

template <class T>
using GPtr = std::unique_ptr<T, GFreeDeleter>;
using GStr = std::unique_ptr<char, GFreeDeleter>;
using GStrv = std::unique_ptr<char*, GStrvDeleter>;
using GStringPtr = std::unique_ptr<GString, GStringDeleter>;
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;
using GKeyFilePtr = std::unique_ptr<GKeyFile, GKeyFileDeleter>;
using GListPtr = std::unique_ptr<GList, GListDeleter>;
using GSListPtr = std::unique_ptr<GSList, GSListDeleter>;
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter>;
using FilePtr = std::unique_ptr<FILE, FileDeleter>;

// An open descriptor, closed at the end of the scope; -1 holds none.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release()
    {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

}  // namespace kv
