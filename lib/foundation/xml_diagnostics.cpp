/*
 * Opens a scoped window for libxml2 and libxslt calls. The constructor saves the library-wide
 * error handlers and entity loader, turns off the structured handler, sends generic messages into
 * a GString of its own and installs a loader that refuses every external load. The destructor puts
 * the saved handlers and loader back in reverse order. Because these are process-wide globals,
 * windows must end in the reverse order they began, or the wrong handlers come back. fail() turns
 * the collected text into the error chain.
 */
#include "foundation/xml_diagnostics.h"

#include "foundation/error.h"
#include "foundation/guards.h"

#include <libxml/globals.h>
#include <libxslt/xsltutils.h>

#include <stdarg.h>

namespace {

constexpr int max_message_lines = 15;

void error_func(void* context, const char* format, ...)
{
    auto* buffer = static_cast<GString*>(context);
    va_list args;
    va_start(args, format);
    // Messages may arrive in several pieces; each piece is appended to the buffer as it comes.
    g_string_append_vprintf(buffer, format, args);
    va_end(args);
}

// Documents come from other people: nothing outside the document is read.
xmlParserInputPtr refuse_external_entity(const char* url, const char* id, xmlParserCtxtPtr)
{
    const char* name = url ? url : id;
    // The refusal becomes a message in the current window's buffer. Returning NULL gives the
    // parser no input, so the load fails.
    xmlGenericError(xmlGenericErrorContext, "Refused to load external entity \"%s\"\n",
                    name ? name : "");
    return nullptr;
}

}  // namespace

namespace kv {

XmlDiagnostics::XmlDiagnostics(Library library)
    : library_(library),
      buffer_(g_string_new(nullptr)),
      old_xml_handler_(xmlGenericError),
      old_xml_context_(xmlGenericErrorContext),
      old_structured_handler_(xmlStructuredError),
      old_structured_context_(xmlStructuredErrorContext),
      old_xslt_handler_(xsltGenericError),
      old_xslt_context_(xsltGenericErrorContext),
      old_entity_loader_(xmlGetExternalEntityLoader())
{
    // A structured handler would take the messages before the generic one.
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlSetGenericErrorFunc(buffer_, error_func);
    // The XSLT handler is replaced only in an XSLT window, and is restored only in one.
    if (library_ == Library::xslt)
        xsltSetGenericErrorFunc(buffer_, error_func);
    xmlSetExternalEntityLoader(refuse_external_entity);
}

XmlDiagnostics::~XmlDiagnostics()
{
    // Restored in the reverse order of installation.
    xmlSetExternalEntityLoader(old_entity_loader_);
    if (library_ == Library::xslt)
        xsltSetGenericErrorFunc(old_xslt_context_, old_xslt_handler_);
    xmlSetGenericErrorFunc(old_xml_context_, old_xml_handler_);
    xmlSetStructuredErrorFunc(old_structured_context_, old_structured_handler_);
    g_string_free(buffer_, TRUE);
}

void XmlDiagnostics::add(const char* text)
{
    g_string_append(buffer_, text);
    g_string_append_c(buffer_, '\n');
}

void XmlDiagnostics::fail(const char* sentence)
{
    // Messages quote the input and may cut a character in two.
    GStr valid(g_utf8_make_valid(buffer_->str, static_cast<gssize>(buffer_->len)));
    g_strstrip(valid.get());
    // A buffer holding only white space counts as empty and gets the generic message.
    if (*valid)
        kv_error_set(valid.get());
    else
        kv_error_set(library_ == Library::xml ? "Unknown XML error." : "Unknown XSLT error.");
    // The limit is applied before the sentence is appended, so the sentence is not among the 15
    // lines.
    kv_error_limit_line_count(max_message_lines);
    kv_error_append(sentence);
}

}  // namespace kv
