#pragma once

// Layout stylesheets through libxslt, with the EXSLT function module
// (func:function, func:result) and the suite's extension function
// "upper-case" in KV_XSLT_EXTENSION_NAMESPACE.
//
// Stylesheets come from other people: they may neither read nor write files,
// create folders nor use the network. document('') (the stylesheet itself)
// still works.

#include <libxml/tree.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>

#include <memory>

// The namespace of the suite's extension functions; a stylesheet binds a
// prefix to it and lists that prefix in extension-element-prefixes.
inline constexpr char KV_XSLT_EXTENSION_NAMESPACE[] = "http://kavelstrom.org/xslt/extensions";

// The stylesheet made from `document`, which it owns from then on; the
// document is freed when the parse fails. "Error when parsing XSLT
// stylesheet." in front of libxslt's messages (at most 15 lines).
xsltStylesheet* kv_xslt_parse_stylesheet_doc(xmlDoc* document);
// NULL is allowed.
void kv_xslt_free_stylesheet(xsltStylesheet* stylesheet);

// The result document, owned by the caller. `parameters` is libxslt's
// NULL-terminated list of name and XPath-expression pairs (a string value is
// quoted inside its expression); NULL passes none. "Error when applying XSLT
// stylesheet." in front of libxslt's messages.
xmlDoc* kv_xslt_apply_stylesheet_with_params(xsltStylesheet* stylesheet, xmlDoc* document,
                                             const char** parameters);
xmlDoc* kv_xslt_apply_stylesheet(xsltStylesheet* stylesheet, xmlDoc* document);

// Frees libxslt's global state (extension modules, security preferences) at
// program shutdown. A later stylesheet sets them up again.
void kv_xslt_clean_up(void);

// Scope guards for use inside function bodies.
namespace kv {

struct XsltStylesheetDeleter {
    void operator()(xsltStylesheet* p) const { xsltFreeStylesheet(p); }
};
struct XsltTransformContextDeleter {
    void operator()(xsltTransformContext* p) const { xsltFreeTransformContext(p); }
};

using XsltStylesheetPtr = std::unique_ptr<xsltStylesheet, XsltStylesheetDeleter>;
using XsltTransformContextPtr = std::unique_ptr<xsltTransformContext, XsltTransformContextDeleter>;

}  // namespace kv
