#pragma once

// Scope guards for C handles used inside function bodies. They never cross
// the kv_ interface: callers there get plain pointers.

#include "foundation/gfx_image.h"
#include "foundation/image.h"
#include "foundation/remark_list.h"
#include "foundation/settings.h"
#include "foundation/stream.h"

#include <cairo.h>
#include <glib-object.h>
#include <glib.h>
#include <libxml/tree.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <stdio.h>
#include <unistd.h>
#include <zip.h>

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
struct CairoDeleter {
    void operator()(cairo_t* p) const { cairo_destroy(p); }
};
struct CairoSurfaceDeleter {
    void operator()(cairo_surface_t* p) const { cairo_surface_destroy(p); }
};
struct CairoPatternDeleter {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
struct CairoPathDeleter {
    void operator()(cairo_path_t* p) const { cairo_path_destroy(p); }
};
struct XmlDocDeleter {
    void operator()(xmlDoc* p) const { xmlFreeDoc(p); }
};
struct XmlFreeDeleter {
    void operator()(void* p) const { xmlFree(p); }
};
struct XsltStylesheetDeleter {
    void operator()(xsltStylesheet* p) const { xsltFreeStylesheet(p); }
};
struct XsltTransformContextDeleter {
    void operator()(xsltTransformContext* p) const { xsltFreeTransformContext(p); }
};
struct ZipDiscardDeleter {
    void operator()(zip_t* p) const { zip_discard(p); }
};
struct RemarkListDeleter {
    void operator()(KvRemarkList* p) const { kv_remark_list_destroy(p); }
};
struct SettingsDeleter {
    void operator()(KvSettings* p) const { kv_settings_destroy(p); }
};
struct ZipFileDeleter {
    void operator()(zip_file_t* p) const { zip_fclose(p); }
};
struct InputStreamDeleter {
    void operator()(KvInputStream* p) const { kv_input_stream_destroy(p); }
};
struct ImageDeleter {
    void operator()(KvImage* p) const { kv_image_destroy(p); }
};
struct ImageDecompressedDeleter {
    void operator()(KvImageDecompressed* p) const { kv_image_decompressed_unref(p); }
};
struct GfxImageDeleter {
    void operator()(KvGfxImage* p) const { kv_gfx_image_destroy(p); }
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
using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;
using CairoPatternPtr = std::unique_ptr<cairo_pattern_t, CairoPatternDeleter>;
using CairoPathPtr = std::unique_ptr<cairo_path_t, CairoPathDeleter>;
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocDeleter>;
using XmlCharPtr = std::unique_ptr<xmlChar, XmlFreeDeleter>;
using XsltStylesheetPtr = std::unique_ptr<xsltStylesheet, XsltStylesheetDeleter>;
using XsltTransformContextPtr = std::unique_ptr<xsltTransformContext, XsltTransformContextDeleter>;
using ZipPtr = std::unique_ptr<zip_t, ZipDiscardDeleter>;
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileDeleter>;
using RemarkListPtr = std::unique_ptr<KvRemarkList, RemarkListDeleter>;
using SettingsPtr = std::unique_ptr<KvSettings, SettingsDeleter>;
using InputStreamPtr = std::unique_ptr<KvInputStream, InputStreamDeleter>;
using ImagePtr = std::unique_ptr<KvImage, ImageDeleter>;
// A counted reference to an image's decoded copy.
using ImageDecompressedRef = std::unique_ptr<KvImageDecompressed, ImageDecompressedDeleter>;
using GfxImagePtr = std::unique_ptr<KvGfxImage, GfxImageDeleter>;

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
