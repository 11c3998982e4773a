/*
 * Runs command files. A file named "label:name" is copied from the labelled source into an
 * anonymous temporary file and parsed as XML, and each element child of its "pelmar" root is
 * dispatched by name as a command. Commands copy a file from a source to a destination, run
 * another command file, or apply an XSLT stylesheet read from a source and then store the result
 * or run it as commands. The session's depth counts the command files running and is raised around
 * each file's children. Each level that fails puts its own line in front of the shared error text.
 */
#include "pelmar/pelmar.h"

#include "foundation/guards.h"
#include "foundation/xml.h"
#include "foundation/xml_diagnostics.h"
#include "foundation/xslt.h"
#include "foundation/error.h"

#include <libxml/parser.h>
#include <libxslt/xsltutils.h>
#include <string.h>

#include <memory>
#include <string>

namespace {

// Command files run from command files; deeper nesting is a loop.
constexpr int max_depth = 32;

struct PelmarFileCloser {
    // Closes the temporary file, which removes it.
    void operator()(FILE* file) const { fclose(file); }
};
using TempFile = std::unique_ptr<FILE, PelmarFileCloser>;

struct PelmarFree {
    void operator()(char* text) const { g_free(text); }
};
using Text = std::unique_ptr<char, PelmarFree>;

struct FileName {
    std::string label;
    std::string name;
};

bool split_file_name(const char* file_name, FileName& out)
{
    // Splits at the first colon: "src:dir/a.xml" gives label "src" and name "dir/a.xml". An empty
    // label or name passes here and is left to the lookup and the endpoint.
    const char* colon = strchr(file_name, ':');
    if (!colon) {
        pelmar_set_error("Missing ':' in file name \"%s\".\n", file_name);
        return false;
    }
    out.label.assign(file_name, colon);
    out.name.assign(colon + 1);
    return true;
}

// The named file of a source, in a new temporary file positioned at its
// start.
TempFile read_source_file(PelmarSession* session, const char* file_name)
{
    FileName parts;
    if (!split_file_name(file_name, parts))
        return nullptr;
    // The lookup sets its own error when no source has the label.
    PelmarEndpoint* source = pelmar_session_find_source(session, parts.label.c_str());
    if (!source)
        return nullptr;
    TempFile file(pelmar_tmpfile());
    if (!file)
        return nullptr;
    if (!source->copy(source, parts.name.c_str(), file.get())) {
        pelmar_append_to_error("Couldn't read file \"%s\" from source \"%s\".\n", parts.name.c_str(),
                               parts.label.c_str());
        return nullptr;
    }
    // Flushing before the rewind makes the bytes the source wrote visible to later reads through
    // the same stream.
    if (fflush(file.get()) != 0 || !pelmar_fseek(file.get(), 0, SEEK_SET))
        return nullptr;
    return file;
}

bool write_destination_file(PelmarSession* session, const char* file_name, FILE* file)
{
    FileName parts;
    if (!split_file_name(file_name, parts))
        return false;
    PelmarEndpoint* destination = pelmar_session_find_destination(session, parts.label.c_str());
    if (!destination)
        return false;
    // The destination's copy expects the file at its start, and the flush makes any pending writes
    // reach the file first.
    if (fflush(file) != 0 || !pelmar_fseek(file, 0, SEEK_SET))
        return false;
    if (!destination->copy(destination, parts.name.c_str(), file)) {
        pelmar_append_to_error("Couldn't write to file \"%s\" in destination \"%s\".\n", parts.name.c_str(),
                               parts.label.c_str());
        return false;
    }
    return true;
}

// The rest of the file from its position; the position is restored.
bool read_rest(FILE* file, std::string& bytes)
{
    // Measures from the current position to the end. A file already at its end counts as an error,
    // so an empty file yields no bytes and fails.
    long start = pelmar_ftell(file);
    if (start < 0 || !pelmar_fseek(file, 0, SEEK_END))
        return false;
    long end = pelmar_ftell(file);
    if (end < 0)
        return false;
    if (end <= start) {
        pelmar_set_error("Internal error: Positioned after end of file?!\n");
        pelmar_fseek(file, start, SEEK_SET);
        return false;
    }
    bytes.resize(static_cast<size_t>(end - start));
    bool ok = pelmar_fseek(file, start, SEEK_SET) && fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (!ok)
        pelmar_set_error("Internal error: Couldn't read from XML file.");
    // The start position is restored on success and on failure alike.
    pelmar_fseek(file, start, SEEK_SET);
    return ok;
}

// The last line of the library's error chain, the parser's own message.
void set_error_from_chain(const char* prefix, const char* fallback)
{
    // Takes the text after the last newline of the foundation error chain: for "a\nb" the message
    // is "b". A chain ending in a newline leaves an empty message, so the fallback is used. The
    // chain is cleared afterwards, so its messages do not carry into the next parse.
    const char* chain = kv_error_get();
    const char* last = chain ? strrchr(chain, '\n') : nullptr;
    const char* message = last ? last + 1 : chain;
    if (!message || !*message)
        pelmar_set_error("%s", fallback);
    else
        pelmar_set_error("%s%s\n", prefix, message);
    kv_error_clear();
}

// Parsed without network access; external entities and DTDs are refused.
xmlDoc* parse_xml(FILE* file)
{
    std::string bytes;
    if (!read_rest(file, bytes))
        return nullptr;
    // xmlReadMemory takes an int length, so a larger buffer is reported as out of memory.
    if (bytes.size() > static_cast<size_t>(G_MAXINT)) {
        pelmar_set_out_of_memory_error();
        return nullptr;
    }
    xmlDoc* document;
    {
        // The diagnostics object is scoped to this parse alone, and fail is called only when no
        // document came back.
        kv::XmlDiagnostics diagnostics(kv::XmlDiagnostics::Library::xml);
        document = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                 XML_PARSE_NONET | XML_PARSE_NOENT);
        if (!document)
            diagnostics.fail("");
    }
    if (!document)
        set_error_from_chain("XML parse error: ", "Unspecified XML parse error.\n");
    return document;
}

// Declared ahead because commands can run command files, which run commands in turn.
bool run_command_file(PelmarSession* session, FILE* file);

// The transform of `from` by `transformer`, in a new temporary file
// positioned at its start.
TempFile transform(PelmarSession* session, const char* from, const char* transformer)
{
    // Starts an empty chain, so a failed transform's error begins with this transform's first
    // cause.
    pelmar_clear_error();
    TempFile from_file = read_source_file(session, from);
    if (!from_file) {
        pelmar_append_to_error("Couldn't read file \"%s\".\n", from);
        return nullptr;
    }
    TempFile transformer_file = read_source_file(session, transformer);
    if (!transformer_file) {
        pelmar_append_to_error("Couldn't read file \"%s\".\n", transformer);
        return nullptr;
    }
    kv::XmlDocPtr document(parse_xml(from_file.get()));
    if (!document) {
        pelmar_append_to_error("Couldn't parse from file.\n");
        return nullptr;
    }
    xmlDoc* stylesheet_document = parse_xml(transformer_file.get());
    if (!stylesheet_document) {
        pelmar_append_to_error("Couldn't parse transformer file.\n");
        return nullptr;
    }
    kv::XsltStylesheetPtr stylesheet(kv_xslt_parse_stylesheet_doc(stylesheet_document));
    if (!stylesheet) {
        // The fallback is empty: when the XSLT chain holds no message, only the line appended next
        // remains.
        set_error_from_chain("XSLT error: ", "");
        pelmar_append_to_error("Couldn't parse XSLT stylesheet.\n");
        return nullptr;
    }
    kv::XmlDocPtr result(kv_xslt_apply_stylesheet(stylesheet.get(), document.get()));
    if (!result) {
        set_error_from_chain("XSLT error: ", "");
        pelmar_append_to_error("Couldn't apply XSLT stylesheet in transformer file to from file.\n");
        return nullptr;
    }
    xmlChar* bytes = nullptr;
    int length = 0;
    // On failure, any partial buffer is freed before returning.
    if (xsltSaveResultToString(&bytes, &length, result.get(), stylesheet.get()) != 0) {
        xmlFree(bytes);
        pelmar_set_error("Internal error: Couldn't get XSLT result.\n");
        return nullptr;
    }
    // From here on, the result buffer is freed on every return path.
    std::unique_ptr<xmlChar, decltype(xmlFree)> owned(bytes, xmlFree);
    // An empty transform output counts as a failure.
    if (!bytes || length <= 0) {
        pelmar_set_error("Result of XSLT transformation was empty.\n");
        return nullptr;
    }
    TempFile out(pelmar_tmpfile());
    if (!out)
        return nullptr;
    // The output is written, flushed and rewound, so callers receive it positioned at its start,
    // as they do from read_source_file.
    if (fwrite(bytes, 1, static_cast<size_t>(length), out.get()) != static_cast<size_t>(length) ||
        fflush(out.get()) != 0 || !pelmar_fseek(out.get(), 0, SEEK_SET)) {
        pelmar_set_error("Couldn't store result in \"to\" file.\n");
        return nullptr;
    }
    return out;
}

// A required argument, converted to Latin-1.
Text argument(xmlNode* command, const char* name)
{
    // xmlGetProp returns a new copy, which is freed once converted. A failed conversion leaves
    // NULL with the conversion's error set.
    xmlChar* value = xmlGetProp(command, reinterpret_cast<const xmlChar*>(name));
    if (!value) {
        pelmar_set_error("Missing \"%s\" argument.\n", name);
        return nullptr;
    }
    Text latin1(pelmar_utf8_to_latin1(reinterpret_cast<const char*>(value)));
    xmlFree(value);
    return latin1;
}

bool run_file_commands(PelmarSession* session, const char* from)
{
    TempFile file = read_source_file(session, from);
    if (!file) {
        pelmar_append_to_error("Couldn't read file \"%s\".\n", from);
        return false;
    }
    if (!run_command_file(session, file.get())) {
        pelmar_append_to_error("Couldn't run commands from file \"%s\".\n", from);
        return false;
    }
    return true;
}

bool run_command(PelmarSession* session, xmlNode* command, const char* name)
{
    if (strcmp(name, "copy-to-file") == 0) {
        Text from = argument(command, "from");
        // "to" is fetched only when "from" was found, so the error names the first missing
        // argument.
        Text to = from ? argument(command, "to") : nullptr;
        if (!to)
            return false;
        TempFile file = read_source_file(session, from.get());
        if (!file) {
            pelmar_append_to_error("Couldn't read file \"%s\".\n", from.get());
            return false;
        }
        if (!write_destination_file(session, to.get(), file.get())) {
            pelmar_append_to_error("Couldn't write to file \"%s\".\n", to.get());
            return false;
        }
        return true;
    }
    if (strcmp(name, "run-commands") == 0) {
        Text from = argument(command, "from");
        return from && run_file_commands(session, from.get());
    }
    if (strcmp(name, "transform-to-file") == 0 || strcmp(name, "transform-and-run-commands") == 0) {
        bool to_file = strcmp(name, "transform-to-file") == 0;
        Text from = argument(command, "from");
        // transform-and-run-commands takes no "to", so for it `to` stays NULL.
        Text to = from && to_file ? argument(command, "to") : nullptr;
        if (!from || (to_file && !to))
            return false;
        Text transformer = argument(command, "transformer");
        if (!transformer)
            return false;
        TempFile result = transform(session, from.get(), transformer.get());
        if (!result) {
            if (to_file)
                pelmar_append_to_error("Couldn't transform from file \"%s\" using transformer \"%s\".\n", from.get(),
                                       transformer.get());
            else
                pelmar_append_to_error("Couldn't run commands from the result of transforming \"%s\" using \"%s\".\n",
                                       from.get(), transformer.get());
            return false;
        }
        if (to_file) {
            if (!write_destination_file(session, to.get(), result.get())) {
                pelmar_append_to_error("Couldn't write to file \"%s\".\n", to.get());
                return false;
            }
            return true;
        }
        // The transform's output is run directly as a command file, one nesting level deeper,
        // without being stored at any destination.
        if (!run_command_file(session, result.get())) {
            pelmar_append_to_error("Couldn't run commands from the result of transforming \"%s\" using \"%s\".\n",
                                   from.get(), transformer.get());
            return false;
        }
        return true;
    }
    pelmar_set_error("Unknown command \"%s\".\n", name);
    return false;
}

// Runs the command file from the file's position.
bool run_command_file(PelmarSession* session, FILE* file)
{
    // Checked before parsing. With 32 files already running, a 33rd is refused, which stops a
    // command file that runs itself.
    if (session->depth >= max_depth) {
        pelmar_set_error("Command files nested more than %d deep.\n", max_depth);
        return false;
    }
    kv::XmlDocPtr document(parse_xml(file));
    if (!document) {
        pelmar_append_to_error("Couldn't parse command file.\n");
        return false;
    }
    xmlNode* root = xmlDocGetRootElement(document.get());
    if (!root) {
        pelmar_set_error("Couldn't find XML root element.\n");
        return false;
    }
    if (strcmp(reinterpret_cast<const char*>(root->name), "pelmar") != 0) {
        pelmar_set_error("XML root element name is not \"pelmar\".\n");
        return false;
    }
    // Raised only after the root checks pass and lowered after the loop, so a failing command
    // leaves depth as it was on entry.
    session->depth++;
    bool ok = true;
    // Stops at the first failing command; text, comments and other non-element children are
    // skipped.
    for (xmlNode* child = root->children; child && ok; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        const char* name = reinterpret_cast<const char*>(child->name);
        if (!run_command(session, child, name)) {
            pelmar_append_to_error("Command \"%s\" failed.\n", name);
            ok = false;
        }
    }
    session->depth--;
    return ok;
}

}  // namespace

int pelmar_run(PelmarSession* session, const char* file_name)
{
    // The outermost entry: the read and the run report their own causes, and this call puts the
    // file name in front of them.
    TempFile file = read_source_file(session, file_name);
    if (!file) {
        pelmar_append_to_error("Couldn't read command file \"%s\".\n", file_name);
        return 0;
    }
    if (!run_command_file(session, file.get())) {
        pelmar_append_to_error("Couldn't run commands from file \"%s\".\n", file_name);
        return 0;
    }
    return 1;
}
