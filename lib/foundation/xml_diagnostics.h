#pragma once

// The guarded window around one libxml2 or libxslt call: their diagnostics
// go into a buffer of the call's own, every external entity or DTD load is
// refused, and the previous handlers come back when the window ends.

#include <glib.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

namespace kv {

class XmlDiagnostics {
public:
    // The XSLT window collects libxslt's messages and libxml2's (XPath,
    // documents loaded by the stylesheet) into the same buffer.
    enum class Library { xml, xslt };

    explicit XmlDiagnostics(Library library);
    ~XmlDiagnostics();
    XmlDiagnostics(const XmlDiagnostics&) = delete;
    XmlDiagnostics& operator=(const XmlDiagnostics&) = delete;

    // Adds a message of our own to the buffer.
    void add(const char* text);
    // Makes the collected text (trimmed, valid UTF-8, at most 15 lines) the
    // error chain, "Unknown XML error." or "Unknown XSLT error." when there is
    // none, and puts `sentence` in front.
    void fail(const char* sentence);

private:
    Library library_;
    GString* buffer_;
    xmlGenericErrorFunc old_xml_handler_;
    void* old_xml_context_;
    xmlStructuredErrorFunc old_structured_handler_;
    void* old_structured_context_;
    xmlGenericErrorFunc old_xslt_handler_;
    void* old_xslt_context_;
    xmlExternalEntityLoader old_entity_loader_;
};

}  // namespace kv
