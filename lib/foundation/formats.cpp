/*
 * Maps file-type keys to display names, media types and file-name patterns through one constant
 * table, searched linearly. Each lookup by key goes through find_row. A key without a row yields
 * "Unknown", a null media type and the "*.unknown" pattern. The extension forms are not stored
 * separately; they are pointers into the pattern text, so every returned string is static and is
 * not freed. Parsing goes the other way, from a media-type text to the first row that carries it.
 */
#include "foundation/formats.h"

#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/xml.h"

#include <string.h>

namespace {

// media_type and alternative_pattern may be null; name and default_pattern are set in every row.
struct FormatRow {
    KvFileType key;
    const char* name;
    const char* media_type;
    // Patterns are "*." and the extension, so the other forms are suffixes.
    const char* default_pattern;
    const char* alternative_pattern;
};

// Row order matters only to parsing, where the first matching media type wins; keys without a row,
// such as 3 and 5, read as unknown.
constexpr FormatRow formats[] = {
    {KV_FILE_TYPE_CODESET, "Remark codeset", nullptr, "*.codeset", nullptr},
    {KV_FILE_TYPE_CSV, "CSV", "text/csv", "*.csv", nullptr},
    {KV_FILE_TYPE_OBJECT_FILE, "Kavelstrom object", nullptr, "*.kavelstrom", nullptr},
    {KV_FILE_TYPE_JPEG, "JPEG", "image/jpeg", "*.jpg", "*.jpeg"},
    {KV_FILE_TYPE_LAYOUT, "Layout", nullptr, "*.layout", nullptr},
    {KV_FILE_TYPE_LOCK, "Lock", nullptr, "*.lock", nullptr},
    {KV_FILE_TYPE_MSWORD, "MS Word", "application/msword", "*.doc", nullptr},
    {KV_FILE_TYPE_OPENDOCUMENT_TEXT, "OpenDocument text", "application/vnd.oasis.opendocument.text",
     "*.odt", nullptr},
    {KV_FILE_TYPE_PDF, "PDF", "application/pdf", "*.pdf", nullptr},
    {KV_FILE_TYPE_PNG, "PNG", "image/png", "*.png", nullptr},
    {KV_FILE_TYPE_SVG, "SVG", "image/svg+xml", "*.svg", nullptr},
    {KV_FILE_TYPE_TEMPLATE, "Template", nullptr, "*.template", nullptr},
    {KV_FILE_TYPE_TIFF, "TIFF", "image/tiff", "*.tif", "*.tiff"},
    {KV_FILE_TYPE_TRUETYPE, "TrueType", "application/x-font-ttf", "*.ttf", nullptr},
    {KV_FILE_TYPE_XML, "XML", "text/xml", "*.xml", nullptr},
};

// The pattern used for keys without a row; its suffixes give ".unknown" and "unknown".
constexpr const char unknown_pattern[] = "*.unknown";

const FormatRow* find_row(KvFileType type)
{
    for (const FormatRow& row : formats) {
        if (row.key == type)
            return &row;
    }
    return nullptr;
}

const char* default_pattern(KvFileType type)
{
    const FormatRow* row = find_row(type);
    return row ? row->default_pattern : unknown_pattern;
}

const char* alternative_pattern(KvFileType type)
{
    const FormatRow* row = find_row(type);
    return row ? row->alternative_pattern : nullptr;
}

// `skip` characters into a pattern: 1 gives ".ext", 2 gives "ext".
const char* pattern_suffix(const char* pattern, int skip)
{
    // A null pattern passes through, so a type without an alternative yields null in all three
    // forms.
    return pattern ? pattern + skip : nullptr;
}

}  // namespace

const char* kv_file_type_get_name(KvFileType type)
{
    const FormatRow* row = find_row(type);
    return row ? row->name : "Unknown";
}

const char* kv_file_type_get_media_type(KvFileType type)
{
    const FormatRow* row = find_row(type);
    return row ? row->media_type : nullptr;
}

const char* kv_file_type_get_default_file_name_extension_wildcard_pattern(KvFileType type)
{
    return default_pattern(type);
}

const char* kv_file_type_get_default_file_name_extension_with_period(KvFileType type)
{
    // Skipping the "*" leaves the period: "*.csv" becomes ".csv".
    return pattern_suffix(default_pattern(type), 1);
}

const char* kv_file_type_get_default_file_name_extension(KvFileType type)
{
    return pattern_suffix(default_pattern(type), 2);
}

const char* kv_file_type_get_alternative_file_name_extension_wildcard_pattern(KvFileType type)
{
    return alternative_pattern(type);
}

const char* kv_file_type_get_alternative_file_name_extension_with_period(KvFileType type)
{
    return pattern_suffix(alternative_pattern(type), 1);
}

const char* kv_file_type_get_alternative_file_name_extension(KvFileType type)
{
    // For TIFF the alternative "*.tiff" gives "tiff"; for CSV, which has no alternative, the
    // result is null.
    return pattern_suffix(alternative_pattern(type), 2);
}

int kv_file_type_parse_media_type(KvFileType* type, const char* text)
{
    // A null text skips the search and takes the failure path.
    if (text) {
        for (const FormatRow& row : formats) {
            // Rows without a media type are skipped, so a type such as the lock file cannot be
            // reached from text.
            if (row.media_type && strcmp(row.media_type, text) == 0) {
                *type = row.key;
                return 1;
            }
        }
    }
    *type = 0;
    // On failure the output is 0, which is also the codeset key, so callers have to go by the
    // return value.
    kv_error_set("Unknown media type.");
    return 0;
}

int kv_file_type_parse_media_type_from_required_attribute(KvFileType* type, xmlNode* element,
                                                          const char* name)
{
    kv::GStr text(kv_xml_get_required_attribute_value_as_utf8(element, name));
    // The attribute helper returns null when the attribute is absent; its message stays on the
    // chain, and the output is still zeroed.
    if (!text) {
        *type = 0;
        return 0;
    }
    return kv_file_type_parse_media_type(type, text.get());
}
