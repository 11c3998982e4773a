// Packs the resource archive: reads a manifest, renders the SVG sources of
// PNG members with librsvg and cairo, and writes a zip archive whose bytes
// depend only on the inputs (fixed member order, fixed times).
//
//   kv_pack_resources MANIFEST ARCHIVE [DEPFILE]
//
// Manifest lines: member name, source path (relative to the manifest's
// folder) and, for a PNG member drawn from an SVG source, the pixel width
// and height. Blank lines and lines starting with '#' are skipped. Any
// fault fails the whole run; no listed member is ever left out.

#include "foundation/gfx_cairo.h"
#include "foundation/guards.h"
#include "foundation/zip.h"

#include <cairo.h>
#include <glib.h>
#include <librsvg/rsvg.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// 2001-01-01 00:00:00 UTC: every member carries this time.
constexpr time_t member_mtime = 978307200;

// One manifest entry. Width and height stay 0 unless the manifest gives a size, and data is filled
// later by load_member.
struct Member {
    std::string name;
    std::string source;  // as written in the manifest
    std::string path;    // resolved
    int width = 0;
    int height = 0;
    // The manifest line number, kept for messages after parsing.
    int line = 0;
    std::vector<unsigned char> data;
};

bool ends_with(const std::string& s, const char* suffix)
{
    std::string t(suffix);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

[[noreturn]] void fail(const std::string& where, const std::string& what)
{
    fprintf(stderr, "kv_pack_resources: %s: %s\n", where.c_str(), what.c_str());
    exit(1);
}

std::string where_of(const std::string& manifest, int line)
{
    return manifest + ":" + std::to_string(line);
}

// Accepts at most five digits, which keeps stoi within int, then a value from 1 to 4096. "0" and
// "5000" fail, and "0064" gives 64.
bool parse_size(const std::string& text, int& value)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoi(text);
    return value > 0 && value <= 4096;
}

std::vector<Member> read_manifest(const std::string& manifest)
{
    gchar* contents = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    if (!g_file_get_contents(manifest.c_str(), &contents, &length, &error)) {
        kv::GErrorPtr guard(error);
        fail(manifest, error->message);
    }
    kv::GStr text(contents);
    kv::GStr folder(g_path_get_dirname(manifest.c_str()));

    std::vector<Member> members;
    std::set<std::string> names;
    std::istringstream lines(std::string(contents, length));
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Line numbers count every line, skipped ones too.
        ++number;
        std::istringstream words(line);
        std::vector<std::string> fields;
        // Fields split on any whitespace, so names and paths cannot contain spaces. A first field
        // starting with # comments the line out even when it is indented.
        for (std::string word; words >> word;)
            fields.push_back(word);
        if (fields.empty() || fields[0][0] == '#')
            continue;
        const std::string where = where_of(manifest, number);
        if (fields.size() != 2 && fields.size() != 4)
            fail(where, "expected a member name, a source and optionally a width and height");

        Member m;
        m.name = fields[0];
        m.source = fields[1];
        m.line = number;
        // Names must be unique because each becomes one archive member.
        if (!names.insert(m.name).second)
            fail(where, "member \"" + m.name + "\" is listed twice");
        if (m.name.find('/') != std::string::npos || m.name.find('\\') != std::string::npos)
            fail(where, "member names hold no folders");
        if (g_path_is_absolute(m.source.c_str()))
            fail(where, "source paths are relative to the manifest");
        kv::GStr path(g_build_filename(folder.get(), m.source.c_str(), nullptr));
        m.path = path.get();

        // Only a .png member drawn from a .svg source is rendered. Such members need a size, and
        // no other member may have one.
        const bool rendered = ends_with(m.name, ".png") && ends_with(m.source, ".svg");
        if (fields.size() == 4) {
            if (!rendered)
                fail(where, "a size is given only for a PNG member drawn from an SVG source");
            if (!parse_size(fields[2], m.width) || !parse_size(fields[3], m.height))
                fail(where, "width and height must be whole numbers from 1 to 4096");
        } else if (rendered) {
            fail(where, "a PNG member drawn from an SVG source needs a width and height");
        }
        members.push_back(std::move(m));
    }
    // A manifest with no members is a fault rather than an empty archive.
    if (members.empty())
        fail(manifest, "lists no member");
    return members;
}

std::vector<unsigned char> read_source(const Member& m, const std::string& where)
{
    gchar* contents = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    if (!g_file_get_contents(m.path.c_str(), &contents, &length, &error)) {
        kv::GErrorPtr guard(error);
        fail(where, error->message);
    }
    kv::GStr guard(contents);
    return std::vector<unsigned char>(contents, contents + length);
}

kv::GObjectPtr<RsvgHandle> parse_svg(const std::vector<unsigned char>& svg, const Member& m,
                                     const std::string& where)
{
    GError* error = nullptr;
    kv::GObjectPtr<RsvgHandle> handle(rsvg_handle_new_from_data(svg.data(), svg.size(), &error));
    if (!handle) {
        kv::GErrorPtr guard(error);
        fail(where, m.source + ": " + (error ? error->message : "not an SVG image"));
    }
    return handle;
}

// cairo's write callback: appends each chunk to the vector passed as closure and always reports
// success.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

std::vector<unsigned char> render_png(RsvgHandle* handle, const Member& m, const std::string& where)
{
    // The surface is exactly the requested pixel size, and the viewport stretches the document
    // over all of it.
    kv::CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m.width, m.height));
    kv::CairoPtr cr(cairo_create(surface.get()));
    const RsvgRectangle viewport{0, 0, double(m.width), double(m.height)};
    GError* error = nullptr;
    if (!rsvg_handle_render_document(handle, cr.get(), &viewport, &error)) {
        kv::GErrorPtr guard(error);
        fail(where, m.source + ": " + (error ? error->message : "cannot be drawn"));
    }
    // Flushed so all drawing has reached the surface before it is encoded.
    cairo_surface_flush(surface.get());
    std::vector<unsigned char> png;
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface.get(), append_bytes, &png);
    if (status != CAIRO_STATUS_SUCCESS)
        fail(where, std::string("PNG encoding failed: ") + cairo_status_to_string(status));
    return png;
}

void load_member(Member& m, const std::string& manifest)
{
    const std::string where = where_of(manifest, m.line);
    std::vector<unsigned char> source = read_source(m, where);
    if (!ends_with(m.source, ".svg")) {
        m.data = std::move(source);
        return;
    }
    // Every SVG source is checked, also those stored as they are.
    kv::GObjectPtr<RsvgHandle> handle = parse_svg(source, m, where);
    // width is set only for rendered members, so an SVG stored as it is keeps its source bytes
    // after parsing.
    m.data = m.width > 0 ? render_png(handle.get(), m, where) : std::move(source);
}

void write_archive(const std::vector<Member>& members, const std::string& archive_path)
{
    // Built under a temporary name and renamed at the end, so the archive path changes only once
    // the whole zip is closed. An old temporary file is removed first.
    const std::string temp_path = archive_path + ".tmp";
    remove(temp_path.c_str());
    int code = 0;
    kv::ZipPtr archive(zip_open(temp_path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        fail(temp_path, text);
    }
    // Members go in manifest order, which fixes their order in the archive.
    for (const Member& m : members) {
        // With flag 0, libzip does not free the buffer and reads it only at zip_close. Member data
        // must therefore outlive that call, which it does because the caller holds the vector.
        zip_source_t* source = zip_source_buffer(archive.get(), m.data.data(), m.data.size(), 0);
        zip_int64_t index = source ? zip_file_add(archive.get(), m.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // libzip does not take a source whose add failed, so it is freed here.
            zip_source_free(source);
            fail(m.name, zip_strerror(archive.get()));
        }
        // PNG data is compressed already.
        const zip_int32_t method = ends_with(m.name, ".png") ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        // Stored PNGs aside, members get level 9 deflate. The fixed mtime keeps the bytes
        // independent of when the tool runs.
        if (zip_set_file_compression(archive.get(), zip_uint64_t(index), method, 9) < 0 ||
            zip_file_set_mtime(archive.get(), zip_uint64_t(index), member_mtime, 0) < 0)
            fail(m.name, zip_strerror(archive.get()));
    }
    if (zip_close(archive.get()) < 0)
        fail(temp_path, zip_strerror(archive.get()));
    // zip_close frees the archive on success, so the guard must not free it again. On failure the
    // archive stays open for zip_strerror.
    archive.release();
    if (rename(temp_path.c_str(), archive_path.c_str()) != 0)
        fail(archive_path, g_strerror(errno));
}

// Make syntax: the archive depends on the manifest and every source.
void write_depfile(const std::vector<Member>& members, const std::string& manifest,
                   const std::string& archive_path, const std::string& depfile)
{
    auto escape = [](const std::string& path) {
        std::string out;
        for (char c : path) {
            if (c == ' ' || c == '#' || c == '\\')
                out += '\\';
            if (c == '$')
                out += '$';
            out += c;
        }
        return out;
    };
    // One rule: the archive, then the manifest and each resolved source on its own continued line.
    std::string text = escape(archive_path) + ":";
    text += " \\\n  " + escape(manifest);
    for (const Member& m : members)
        text += " \\\n  " + escape(m.path);
    text += "\n";
    GError* error = nullptr;
    if (!g_file_set_contents(depfile.c_str(), text.c_str(), gssize(text.size()), &error)) {
        kv::GErrorPtr guard(error);
        fail(depfile, error->message);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        fprintf(stderr, "usage: kv_pack_resources MANIFEST ARCHIVE [DEPFILE]\n");
        return 2;
    }
    // libzip turns member times into local DOS times.
    setenv("TZ", "UTC", 1);
    // tzset applies the new TZ before libzip converts any time.
    tzset();

    const std::string manifest = argv[1];
    const std::string archive_path = argv[2];
    // Every member is read and rendered before the archive is opened, so any fault stops the run
    // before output is touched.
    std::vector<Member> members = read_manifest(manifest);
    for (Member& m : members)
        load_member(m, manifest);
    write_archive(members, archive_path);
    // The depfile is written only after the archive is in place.
    if (argc == 4)
        write_depfile(members, manifest, archive_path, argv[3]);
    return 0;
}
