/*
 * Runs a layout session that produces the OpenDocument result. The session gets two sources, an
 * in-process "contents" endpoint that serves printout.xml and view images from the params and the
 * layout archive, plus a zip destination at the result path. The layout's start command file
 * drives the run and pulls contents by name through copy_contents. SessionGuard ends the session
 * on every return and discards the destination unless it was detached for finishing, while fail
 * copies the session library's error text into the error chain.
 */
#include "printout/legacy_printout_generator.h"

#include "foundation/convert.h"
#include "foundation/error.h"
#include "foundation/guards.h"
#include "model/layout.h"
#include "pelmar/pelmar.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

namespace {

// The "contents" source: "printout.xml" and the view images.
int copy_contents(PelmarEndpoint* endpoint, const char* name, FILE* file)
{
    // The endpoint's handle carries the params given to the run, and the const cast made when the
    // endpoint was built is undone here.
    const auto* params = static_cast<const KvLegacyPrintoutGeneratorParams*>(endpoint->handle);
    if (strcmp(name, "printout.xml") == 0) {
        const std::string contents = kv_legacy_printout_contents(params);
        if (fwrite(contents.data(), 1, contents.size(), file) != contents.size()) {
            pelmar_set_error("Internal error: Couldn't write to temp file.\n");
            return 0;
        }
        return 1;
    }
    // Any other name must be a view image name, and the requested image is rendered straight into
    // the file.
    KvLegacyViewImageRequest request;
    if (!kv_legacy_printout_parse_view_image_name(name, &request)) {
        pelmar_set_error("There is no file \"%s\" in the printout contents.\n", name);
        return 0;
    }
    if (!kv_legacy_printout_write_view_image(params, &request, file)) {
        // The chain's UTF-8 text is converted to Latin-1 for the session library, and the chain is
        // then cleared.
        kv::GStr latin1(kv_convert_utf8_to_latin1(kv_error_get()));
        pelmar_set_error("%s\n", latin1 ? latin1.get() : "");
        kv_error_clear();
        return 0;
    }
    return 1;
}

// Sets the chain to the sentence and the library's text, as UTF-8.
int fail(const char* sentence)
{
    // sentence must hold one %s, which receives the session library's error text converted from
    // Latin-1.
    kv::GStr cause(kv_convert_latin1_to_utf8(pelmar_get_error()));
    kv_error_set_utf8_printf(sentence, cause ? cause.get() : "");
    return 0;
}

// Ends the session; a result still held here belongs to a failed run and is
// dropped unwritten, so no partial document is left at the result path.
struct SessionGuard {
    PelmarSession* session = nullptr;
    PelmarEndpoint* layout = nullptr;
    PelmarEndpoint* result = nullptr;
    // Members are set as each resource is created; on success result is set back to null before
    // finishing, so only a failed run discards it.
    ~SessionGuard()
    {
        pelmar_zip_destination_discard(result);
        if (layout)
            pelmar_source_finish(layout);
        pelmar_session_finish(session);
    }
};

}  // namespace

int kv_legacy_printout_generator_run(const char* result_path, const KvLegacyPrintoutGeneratorParams* params)
{
    // Clears any earlier session error so fail reports only this run's cause.
    pelmar_clear_error();
    SessionGuard g;
    g.session = pelmar_session_init();
    if (!g.session)
        return fail("Couldn't start output session.\n%s");
    PelmarEndpoint contents{copy_contents, nullptr, const_cast<KvLegacyPrintoutGeneratorParams*>(params)};
    if (!pelmar_session_add_source(g.session, &contents, "contents"))
        return fail("Couldn't add internal session source.\n%s");
    g.layout = pelmar_zip_source_create(params->legacy_layout->path);
    if (!g.layout)
        return fail("Couldn't open layout file.\n%s");
    if (!pelmar_session_add_source(g.session, g.layout, "layout"))
        return fail("Couldn't add layout source.\n%s");

    // An old result is removed first. A missing file is accepted, and a denied removal gets a
    // readable message instead of the errno text.
    if (unlink(result_path) != 0 && errno != ENOENT) {
        if (errno == EACCES || errno == EPERM)
            kv_error_set("Access to the file was denied. Perhaps it is in use by some other application?");
        else
            kv_error_set_from_errno();
        return 0;
    }
    g.result = pelmar_zip_destination_create(result_path);
    if (!g.result)
        return fail("Couldn't open destination file.\n%s");
    if (!pelmar_session_add_destination(g.session, g.result, "result"))
        return fail("Couldn't add destination.\n%s");
    // The layout names its start file in the archive, with or without the
    // source label of command files.
    const char* start = params->legacy_layout->start_commands_file;
    // Example: "start.xml" becomes "layout:start.xml", while a name already holding a colon is
    // used as given.
    kv::GStr start_name(strchr(start, ':') ? g_strdup(start) : g_strconcat("layout:", start, nullptr));
    if (!pelmar_run(g.session, start_name.get()))
        return fail("Layout failure.\n%s");
    // The destination is detached from the guard before finishing, so the destructor does not
    // discard a result being written; the session still ends afterwards.
    PelmarEndpoint* result = g.result;
    g.result = nullptr;
    if (!pelmar_destination_finish(result))
        return fail("Couldn't write the printout.\n%s");
    return 1;
}
