#pragma once

// The file-type table: every kind of file the suite reads or writes, with its
// display name, media type and file-name patterns. All texts are static.

#include <libxml/tree.h>

// A small integer naming a kind of file; keys that are not in the table read
// as "Unknown".
typedef int KvFileType;

enum {
    KV_FILE_TYPE_CODESET = 0,
    KV_FILE_TYPE_CSV = 1,
    KV_FILE_TYPE_OBJECT_FILE = 2,
    KV_FILE_TYPE_JPEG = 4,
    KV_FILE_TYPE_LAYOUT = 6,
    KV_FILE_TYPE_LOCK = 7,
    KV_FILE_TYPE_MSWORD = 8,
    KV_FILE_TYPE_OPENDOCUMENT_TEXT = 9,
    KV_FILE_TYPE_PDF = 10,
    KV_FILE_TYPE_PNG = 11,
    KV_FILE_TYPE_SVG = 12,
    KV_FILE_TYPE_TEMPLATE = 13,
    KV_FILE_TYPE_TIFF = 14,
    KV_FILE_TYPE_TRUETYPE = 15,
    KV_FILE_TYPE_XML = 16,
};

const char* kv_file_type_get_name(KvFileType type);
// NULL when the type has none.
const char* kv_file_type_get_media_type(KvFileType type);

// "*.csv", ".csv" and "csv"; the "unknown" forms for a type not in the table.
const char* kv_file_type_get_default_file_name_extension_wildcard_pattern(KvFileType type);
const char* kv_file_type_get_default_file_name_extension_with_period(KvFileType type);
const char* kv_file_type_get_default_file_name_extension(KvFileType type);

// "*.jpeg", ".jpeg" and "jpeg"; NULL when the type has no alternative or is
// not in the table.
const char* kv_file_type_get_alternative_file_name_extension_wildcard_pattern(KvFileType type);
const char* kv_file_type_get_alternative_file_name_extension_with_period(KvFileType type);
const char* kv_file_type_get_alternative_file_name_extension(KvFileType type);

// The first type whose media type equals `text` exactly; else 0 and
// "Unknown media type.".
int kv_file_type_parse_media_type(KvFileType* type, const char* text);
// The required attribute `name` of the element parsed as above; "Missing XML
// attribute: %s" when it is absent.
int kv_file_type_parse_media_type_from_required_attribute(KvFileType* type, xmlNode* element,
                                                          const char* name);
