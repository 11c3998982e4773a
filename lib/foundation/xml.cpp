// Parsing and writing whole XML documents, with the parser's safe options.

#include "foundation/xml.h"

#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/xml_diagnostics.h"
#include "foundation/xml_internal.h"
#include "foundation/zip.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <errno.h>
#include <string.h>

using kv::xml_internal::xml_text;

namespace {

// No network, no external DTD; internal entities are substituted, external
// ones are refused by the diagnostics window's entity loader.
constexpr int parse_options = XML_PARSE_NONET | XML_PARSE_NOENT;

// Read callback for xmlReadIO. It returns the byte count, 0 at end of file, and -1 only when
// nothing was read and the stream's error flag is set, so a short read still passes its data on.
int read_stdio_callback(void* context, char* buffer, int length)
{
    FILE* file = static_cast<FILE*>(context);
    size_t count = fread(buffer, 1, static_cast<size_t>(length), file);
    if (count == 0 && ferror(file))
        return -1;
    return static_cast<int>(count);
}

// Runs `parse` inside the diagnostics window; `sentence` goes in front of the
// parser's messages when it fails.
template <typename Parse>
xmlDoc* parse_with_diagnostics(Parse parse, const char* sentence)
{
    // The window lasts until return, so fail() takes the collected messages before the previous
    // handlers come back.
    kv::XmlDiagnostics diagnostics(kv::XmlDiagnostics::Library::xml);
    xmlDoc* document = parse();
    if (!document)
        diagnostics.fail(sentence);
    return document;
}

struct StreamWriter {
    FILE* file;
    // Only the first errno is kept; later failures do not overwrite it.
    int error;  // errno of the first failed write, 0 when none failed
};

int write_stdio_callback(void* context, const char* buffer, int length)
{
    auto* writer = static_cast<StreamWriter*>(context);
    // A zero length writes nothing and counts as success. EIO stands in when fwrite fails without
    // setting errno.
    if (length > 0 && fwrite(buffer, 1, static_cast<size_t>(length), writer->file) != static_cast<size_t>(length)) {
        if (!writer->error)
            writer->error = errno ? errno : EIO;
        return -1;
    }
    return length;
}

}  // namespace

// Documents.

xmlDoc* kv_xml_parse_file(const char* path)
{
    // When the open fails, NULL is returned without the parse sentence.
    FILE* file = kv_fs_utils_open_file(path, "rb");
    if (!file)
        return nullptr;
    xmlDoc* document = parse_with_diagnostics(
        [&] { return xmlReadIO(read_stdio_callback, nullptr, file, path, nullptr, parse_options); },
        "Could not parse XML data.");
    // The close callback given to xmlReadIO is null, so the stream is closed here, after a
    // successful or failed parse.
    fclose(file);
    return document;
}

// The member is read whole, within the limit, before libxml2 sees any of it.
xmlDoc* kv_xml_parse_zip_file(zip_t* archive, const char* name)
{
    kv::ZipFilePtr member(kv_zip_open_file(archive, name));
    if (!member)
        return nullptr;
    zip_stat_t stat;
    guint8* data = nullptr;
    gsize length = 0;
    // The stat gives the size that the read checks against the limit.
    if (!kv_zip_stat_file(archive, name, &stat) ||
        !kv_zip_read_file_to_memory(member.get(), &stat, KV_XML_ZIP_MEMBER_LIMIT, &data, &length)) {
        kv_error_append("Could not parse compressed XML data.");
        return nullptr;
    }
    // The archive member is closed before parsing; only the bytes in memory are still needed.
    member.reset();
    // The buffer is freed on return, after xmlReadMemory has built the tree from it.
    kv::GPtr<guint8> bytes(data);
    return parse_with_diagnostics(
        [&] {
            // The length fits in an int because the read fails for members over the 4 MiB limit.
            return xmlReadMemory(reinterpret_cast<const char*>(data), static_cast<int>(length), name, nullptr,
                                 parse_options);
        },
        "Could not parse compressed XML data.");
}

int kv_xml_parse_file_if_exists(xmlDoc** document, const char* path)
{
    *document = nullptr;
    KvFileInfo info;
    // A failed lookup is an error (0). A missing file is success with NULL. A file that is present
    // but does not parse returns 0.
    if (!kv_fs_utils_get_info(path, &info))
        return 0;
    if (!info.exists)
        return 1;
    *document = kv_xml_parse_file(path);
    return *document != nullptr;
}

xmlDoc* kv_xml_new_doc(void)
{
    xmlDoc* document = xmlNewDoc(xml_text("1.0"));
    if (!document)
        kv_error_set("Error when creating new empty XML tree.");
    return document;
}

void kv_xml_free_doc(xmlDoc* document)
{
    if (document)
        xmlFreeDoc(document);
}

int kv_xml_write_to_stream(xmlDoc* document, FILE* file, const char* encoding)
{
    // Keeps libxml2's own complaints (an unknown encoding) off stderr.
    kv::XmlDiagnostics diagnostics(kv::XmlDiagnostics::Library::xml);
    StreamWriter writer{file, 0};
    // XML_SAVE_FORMAT indents the output. The writer is the callback's context, and the close
    // callback is null, so the stream stays open for the caller.
    xmlSaveCtxt* save = xmlSaveToIO(write_stdio_callback, nullptr, &writer, encoding, XML_SAVE_FORMAT);
    if (!save) {
        kv_error_set("Could not create XML saving context for file.");
        return 0;
    }
    long saved = xmlSaveDoc(save, document);
    // Closing flushes buffered output through the callback. It must run even after a failed save,
    // and its result counts as a failure too.
    int closed = xmlSaveClose(save);
    // A failure can come from the save, the close, a write callback or the stream's own error
    // flag.
    if (saved < 0 || closed < 0 || writer.error || ferror(file)) {
        if (writer.error) {
            // Restores the errno of the first failed write, so the report names that cause and not
            // whatever later calls left in errno.
            errno = writer.error;
            kv_error_set_from_errno();
            kv_error_append("Could not write XML data.");
        } else {
            kv_error_set("Could not write XML data.");
        }
        return 0;
    }
    return 1;
}

int kv_xml_write_to_file(xmlDoc* document, const char* path, const char* encoding)
{
    // On any write failure the atomic file is discarded, so an existing file at `path` is left as
    // it was.
    KvAtomicFile* file = kv_fs_utils_atomic_file_open(path, 0666);
    if (!file)
        return 0;
    if (!kv_xml_write_to_stream(document, file->file, encoding)) {
        kv_fs_utils_atomic_file_discard(file);
        return 0;
    }
    return kv_fs_utils_atomic_file_commit(file);
}

char* kv_xml_write_to_string(xmlDoc* document, int* length)
{
    kv::XmlDiagnostics diagnostics(kv::XmlDiagnostics::Library::xml);
    xmlChar* memory = nullptr;
    int size = 0;
    // The last argument 1 asks for indented output.
    xmlDocDumpFormatMemory(document, &memory, &size, 1);
    if (!memory || size <= 0) {
        xmlFree(memory);
        kv_error_set("Could not write XML data to memory buffer.");
        return nullptr;
    }
    // The text is copied into GLib memory with a NUL after `size` bytes, so the caller gets a new
    // text like the other ones, and libxml2's buffer is released with xmlFree.
    char* text = static_cast<char*>(g_malloc(static_cast<gsize>(size) + 1));
    memcpy(text, memory, static_cast<size_t>(size));
    text[size] = '\0';
    xmlFree(memory);
    if (length)
        *length = size;
    return text;
}

void kv_xml_clean_up(void)
{
    xmlCleanupParser();
}
