#pragma once

// The supported content languages, the Windows language identifiers
// (LANGID) that map onto them, and the spell-check dictionaries.
// Tags are ASCII ("en-uk", "sv"); names are English, UTF-8. Returned texts
// are borrowed unless said otherwise.

int kv_supported_languages_get_count(void);
// NULL for an index outside the table.
const char* kv_supported_languages_get_tag(int index);
const char* kv_supported_languages_get_name(int index);
// NULL when the language has no default dialect.
const char* kv_supported_languages_get_default_dialect_tag(int index);
// Exact, case-sensitive match; -1 when the tag is not in the table.
int kv_supported_languages_get_index_for_tag(const char* tag);
// "Unknown language" when the tag is not in the table.
const char* kv_supported_languages_get_name_for_tag(const char* tag);

// New text: "Swedish [sv]", or "Undefined" for the empty tag.
char* kv_supported_languages_format_language_string(const char* tag);
// The tag of a text made by the function above, as new text; a text
// without "[" gives "" (the "Undefined" case).
char* kv_supported_languages_get_tag_from_language_string(const char* text);

// The index of the language of a Windows LANGID: the full identifier
// first, then its primary language (low 10 bits); -1 when neither is known.
int kv_supported_languages_get_index_for_langid(unsigned int langid);

// The spell-check dictionary name for a tag, or NULL.
const char* kv_spellcheck_get_dict_name_for_langtag(const char* tag);
