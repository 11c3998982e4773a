/*
 * Wraps libxslt so stylesheets are parsed and applied under restricted security preferences, with
 * an extension function that upper-cases strings. set_up runs lazily from
 * kv_xslt_parse_stylesheet_doc: it builds the file-wide security_prefs and registers the EXSLT
 * function module and the extension module. kv_xslt_apply_stylesheet_with_params attaches those
 * same preferences to each transform context, and kv_xslt_clean_up resets them along with
 * `registered`. A stylesheet must therefore be parsed before any apply, or the apply fails for
 * lack of preferences.
 */
#include "foundation/xslt.h"

#include "foundation/guards.h"
#include "foundation/xml.h"
#include "foundation/xml_diagnostics.h"

#include <libexslt/exslt.h>
#include <libxml/uri.h>
#include <libxml/xpathInternals.h>
#include <libxslt/extensions.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltutils.h>

#include <string.h>

namespace {

const xmlChar* xml_text(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

bool is_stylesheet_location(const xmlDoc* stylesheet_document, const char* path)
{
    if (!stylesheet_document || !stylesheet_document->URL || !path)
        return false;
    const char* url = reinterpret_cast<const char*>(stylesheet_document->URL);
    if (strcmp(url, path) == 0)
        return true;
    // libxslt hands over the path of the URI, unescaped.
    xmlURI* uri = xmlParseURI(url);
    bool same = uri && uri->path && strcmp(uri->path, path) == 0;
    xmlFreeURI(uri);
    return same;
}

// Reading files is refused except for the stylesheet's own location, which
// document('') asks for; the stylesheet is then taken from memory, since the
// entity loader refuses to read the file again.
int check_read_file(xsltSecurityPrefsPtr, xsltTransformContextPtr context, const char* path)
{
    return context && context->style && is_stylesheet_location(context->style->doc, path);
}

// Created once and shared by every transform context; only kv_xslt_clean_up frees it.
xsltSecurityPrefs* security_prefs = nullptr;

xsltSecurityPrefs* new_security_prefs()
{
    xsltSecurityPrefs* prefs = xsltNewSecurityPrefs();
    if (!prefs)
        return nullptr;
    if (xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_FILE, check_read_file) != 0 ||
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid) != 0 ||
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid) != 0 ||
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid) != 0 ||
        xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid) != 0) {
        xsltFreeSecurityPrefs(prefs);
        return nullptr;
    }
    return prefs;
}

void extension_function_upper_case(xmlXPathParserContextPtr context, int nargs)
{
    // On wrong arity every argument is popped and freed, keeping the XPath stack balanced before
    // the error is reported.
    if (nargs != 1) {
        for (int i = 0; i < nargs; ++i)
            xmlXPathFreeObject(valuePop(context));
        xsltTransformError(xsltXPathGetTransformContext(context), nullptr, nullptr,
                           "Wrong number of arguments to upper-case().\n");
        context->error = XPATH_INVALID_ARITY;
        return;
    }
    // A non-string argument is first converted by XPath string(), so a node-set gives its first
    // node's string value. g_utf8_strup then upper-cases non-ASCII letters too.
    if (!context->value || context->value->type != XPATH_STRING)
        xmlXPathStringFunction(context, 1);
    xmlXPathObjectPtr argument = valuePop(context);
    if (!argument || argument->type != XPATH_STRING) {
        xmlXPathFreeObject(argument);
        context->error = XPATH_INVALID_TYPE;
        return;
    }
    const char* text = reinterpret_cast<const char*>(argument->stringval);
    kv::GStr upper(g_utf8_strup(text ? text : "", -1));
    valuePush(context, xmlXPathNewString(xml_text(upper.get())));
    xmlXPathFreeObject(argument);
}

void* extension_module_init(xsltTransformContextPtr context, const xmlChar* uri)
{
    // Runs for each transform context that uses the namespace. It returns no module data, so the
    // shutdown hook has nothing to free.
    xsltRegisterExtFunction(context, xml_text("upper-case"), uri, extension_function_upper_case);
    return nullptr;
}

void extension_module_shutdown(xsltTransformContextPtr, const xmlChar*, void*) {}

bool registered = false;

// Once per process; a failure is tried again on the next call.
bool set_up(kv::XmlDiagnostics& diagnostics)
{
    if (registered)
        return true;
    // Prefs that were built on an earlier attempt are kept when the later module registration
    // failed, so a retry does not rebuild them.
    if (!security_prefs)
        security_prefs = new_security_prefs();
    if (!security_prefs) {
        diagnostics.add("Error when setting up XSLT security preferences.");
        return false;
    }
    xsltSetDefaultSecurityPrefs(security_prefs);
    // Of EXSLT only the function module: the others include a file writer.
    exsltFuncRegister();
    if (xsltRegisterExtModule(xml_text(KV_XSLT_EXTENSION_NAMESPACE), extension_module_init,
                              extension_module_shutdown) != 0) {
        diagnostics.add("Error when registering XSLT extension module.");
        return false;
    }
    registered = true;
    return true;
}

}  // namespace

xsltStylesheet* kv_xslt_parse_stylesheet_doc(xmlDoc* document)
{
    kv::XmlDiagnostics diagnostics(kv::XmlDiagnostics::Library::xslt);
    xsltStylesheet* stylesheet = nullptr;
    if (set_up(diagnostics))
        stylesheet = xsltParseStylesheetDoc(document);
    // The document is freed whenever no stylesheet was made, including when set_up failed, so the
    // caller must never free it after this call.
    if (!stylesheet) {
        xmlFreeDoc(document);
        diagnostics.fail("Error when parsing XSLT stylesheet.");
    }
    return stylesheet;
}

void kv_xslt_free_stylesheet(xsltStylesheet* stylesheet)
{
    if (stylesheet)
        xsltFreeStylesheet(stylesheet);
}

xmlDoc* kv_xslt_apply_stylesheet_with_params(xsltStylesheet* stylesheet, xmlDoc* document,
                                             const char** parameters)
{
    constexpr char sentence[] = "Error when applying XSLT stylesheet.";
    kv::XmlDiagnostics diagnostics(kv::XmlDiagnostics::Library::xslt);
    kv::XsltTransformContextPtr context(xsltNewTransformContext(stylesheet, document));
    // Without security_prefs (no parse since start or since kv_xslt_clean_up) the transform is
    // refused instead of run.
    if (!context || !security_prefs || xsltSetCtxtSecurityPrefs(security_prefs, context.get()) != 0) {
        diagnostics.fail(sentence);
        return nullptr;
    }
    kv::XmlDocPtr result(
        xsltApplyStylesheetUser(stylesheet, document, parameters, nullptr, nullptr, context.get()));
    // A result can exist while the context reports an error or a stop, for example from
    // xsl:message terminate. Such output is freed by the XmlDocPtr.
    if (!result || context->state != XSLT_STATE_OK) {
        diagnostics.fail(sentence);
        return nullptr;
    }
    return result.release();
}

xmlDoc* kv_xslt_apply_stylesheet(xsltStylesheet* stylesheet, xmlDoc* document)
{
    return kv_xslt_apply_stylesheet_with_params(stylesheet, document, nullptr);
}

void kv_xslt_clean_up(void)
{
    xsltCleanupGlobals();
    // The default is cleared before the prefs are freed, so libxslt keeps no pointer to them.
    // Resetting `registered` makes the next parse run set_up again.
    xsltSetDefaultSecurityPrefs(nullptr);
    if (security_prefs)
        xsltFreeSecurityPrefs(security_prefs);
    security_prefs = nullptr;
    registered = false;
}
