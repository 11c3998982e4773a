/*
 * Answers language lookups by linear search over fixed tables of supported languages, LANGID
 * mappings and spell-check dictionaries. An index is a position in the languages table: the index
 * getters share one bounds check, and the LANGID lookup turns the tag it finds back into such an
 * index. The format and parse functions form a round trip through "Name [tag]" text. Returned
 * strings are literals from the tables, except the g_strdup results of the format and parse
 * functions, which the caller frees.
 */
#include "foundation/languages.h"

#include "foundation/error.h"

#include <glib.h>
#include <string.h>

#include <span>
#include <string>

namespace {

struct Language {
    const char* tag;
    const char* name;
    const char* default_dialect_tag;
};

// Row order is index order and the static_assert pins the row count, so adding or removing a row
// means updating it; each default dialect tag names another row of this table.
constexpr Language languages[] = {
    {"af", "Afrikaans", nullptr},
    {"sq", "Albanian", nullptr},
    {"eu", "Basque", nullptr},
    {"ca", "Catalan", nullptr},
    {"da", "Danish", nullptr},
    {"nl", "Dutch", nullptr},
    {"nl-be", "Dutch/Belgium", nullptr},
    {"en", "English", "en-uk"},
    {"en-au", "English/Australia", nullptr},
    {"en-bz", "English/Belize", nullptr},
    {"en-ca", "English/Canada", nullptr},
    {"en-ie", "English/Ireland", nullptr},
    {"en-jm", "English/Jamaica", nullptr},
    {"en-nz", "English/New Zeeland", nullptr},
    {"en-ph", "English/Philippines", nullptr},
    {"en-za", "English/South Africa", nullptr},
    {"en-tt", "English/Trinidad", nullptr},
    {"en-uk", "English/United Kingdom", nullptr},
    {"en-us", "English/United States", nullptr},
    {"en-zw", "English/Zimbabwe", nullptr},
    {"fo", "Faroese", nullptr},
    {"fi", "Finnish", nullptr},
    {"fr", "French", "fr-fr"},
    {"fr-be", "French/Belgium", nullptr},
    {"fr-ca", "French/Canada", nullptr},
    {"fr-fr", "French/France", nullptr},
    {"fr-lu", "French/Luxembourg", nullptr},
    {"fr-mc", "French/Monaco", nullptr},
    {"fr-ch", "French/Switzerland", nullptr},
    {"de", "German", "de-de"},
    {"de-at", "German/Austria", nullptr},
    {"de-de", "German/Germany", nullptr},
    {"de-li", "German/Liechtenstein", nullptr},
    {"de-lu", "German/Luxembourg", nullptr},
    {"de-ch", "German/Switzerland", nullptr},
    {"is", "Icelandic", nullptr},
    {"ga", "Irish", nullptr},
    {"it", "Italian", nullptr},
    {"it-ch", "Italian/Switzerland", nullptr},
    {"no", "Norwegian", nullptr},
    {"nb", "Norwegian Bokm\xc3\xa5l", nullptr},
    {"nn", "Norwegian Nynorsk", nullptr},
    {"pt", "Portuguese", nullptr},
    {"pt-br", "Portuguese/Brazil", nullptr},
    {"rm", "Rhaeto-Romance", nullptr},
    {"gd", "Scots Gaelic", nullptr},
    {"es", "Spanish", "es-es"},
    {"es-ar", "Spanish/Argentina", nullptr},
    {"es-bo", "Spanish/Bolivia", nullptr},
    {"es-cl", "Spanish/Chile", nullptr},
    {"es-co", "Spanish/Colombia", nullptr},
    {"es-cr", "Spanish/Costa Rica", nullptr},
    {"es-cu", "Spanish/Cuba", nullptr},
    {"es-do", "Spanish/Dominican Republic", nullptr},
    {"es-ec", "Spanish/Ecuador", nullptr},
    {"es-sv", "Spanish/El Salvador", nullptr},
    {"es-gt", "Spanish/Guatemala", nullptr},
    {"es-hn", "Spanish/Honduras", nullptr},
    {"es-mx", "Spanish/Mexico", nullptr},
    {"es-ni", "Spanish/Nicaragua", nullptr},
    {"es-pa", "Spanish/Panama", nullptr},
    {"es-py", "Spanish/Paraguay", nullptr},
    {"es-pe", "Spanish/Peru", nullptr},
    {"es-pr", "Spanish/Puerto Rico", nullptr},
    {"es-es", "Spanish/Spain", nullptr},
    {"es-us", "Spanish/United States", nullptr},
    {"es-uy", "Spanish/Uruguay", nullptr},
    {"es-ve", "Spanish/Venezuela", nullptr},
    {"sw", "Swahili", nullptr},
    {"sv", "Swedish", nullptr},
    {"sv-fi", "Swedish/Finland", nullptr},
};
static_assert(std::size(languages) == 71);

struct LangidTag {
    unsigned int langid;
    const char* tag;
};

// Searched before the primary table, so a full identifier picks its dialect: 0x414 gives "nb" here
// before its low bits 0x14 could give "no".
constexpr LangidTag langid_langtags[] = {
    {0x813, "nl-be"},  {0xC09, "en-au"},  {0x2809, "en-bz"}, {0x1009, "en-ca"}, {0x1809, "en-ie"},
    {0x2009, "en-jm"}, {0x1409, "en-nz"}, {0x3409, "en-ph"}, {0x1C09, "en-za"}, {0x2C09, "en-tt"},
    {0x809, "en-uk"},  {0x409, "en-us"},  {0x3009, "en-zw"}, {0x80C, "fr-be"},  {0xC0C, "fr-ca"},
    {0x140C, "fr-lu"}, {0x180C, "fr-mc"}, {0x100C, "fr-ch"}, {0xC07, "de-at"},  {0x1407, "de-li"},
    {0x1007, "de-lu"}, {0x807, "de-ch"},  {0x810, "it-ch"},  {0x414, "nb"},     {0x814, "nn"},
    {0x416, "pt-br"},  {0x2C0A, "es-ar"}, {0x400A, "es-bo"}, {0x340A, "es-cl"}, {0x240A, "es-co"},
    {0x140A, "es-cr"}, {0x1C0A, "es-do"}, {0x300A, "es-ec"}, {0x440A, "es-sv"}, {0x100A, "es-gt"},
    {0x480A, "es-hn"}, {0x80A, "es-mx"},  {0x4C0A, "es-ni"}, {0x180A, "es-pa"}, {0x3C0A, "es-py"},
    {0x280A, "es-pe"}, {0x500A, "es-pr"}, {0xC0A, "es-es"},  {0x380A, "es-uy"}, {0x540A, "es-us"},
    {0x200A, "es-ve"}, {0x81D, "sv-fi"},
};
static_assert(std::size(langid_langtags) == 47);

// Primary languages: the low 10 bits of a LANGID.
constexpr LangidTag prilangid_langtags[] = {
    {0x36, "af"}, {0x1C, "sq"}, {0x2D, "eu"}, {0x03, "ca"}, {0x06, "da"}, {0x13, "nl"},
    {0x09, "en"}, {0x38, "fo"}, {0x0B, "fi"}, {0x0C, "fr"}, {0x07, "de"}, {0x0F, "is"},
    {0x10, "it"}, {0x14, "no"}, {0x16, "pt"}, {0x0A, "es"}, {0x41, "sw"}, {0x1D, "sv"},
};
static_assert(std::size(prilangid_langtags) == 18);

struct SpellcheckDict {
    const char* tag;
    const char* dict_name;
};

// Matched only by exact tag, so a bare "de" or "en" finds no dictionary while "de-de" or "en-uk"
// does; every Spanish dialect listed shares one dictionary name.
constexpr SpellcheckDict spellcheck_dicts[] = {
    {"af", "af_ZA"},    {"ca", "ca"},       {"da", "da_DK"},    {"de-de", "de_DE"}, {"en-au", "en_AU"},
    {"en-ca", "en_CA"}, {"en-uk", "en_GB"}, {"en-us", "en_US"}, {"en-za", "en_ZA"}, {"es-ar", "es_ES"},
    {"es-bo", "es_ES"}, {"es-cl", "es_ES"}, {"es-co", "es_ES"}, {"es-cr", "es_ES"}, {"es-cu", "es_ES"},
    {"es-do", "es_ES"}, {"es-ec", "es_ES"}, {"es-es", "es_ES"}, {"es-gt", "es_ES"}, {"es-hn", "es_ES"},
    {"es-mx", "es_ES"}, {"es-ni", "es_ES"}, {"es-pa", "es_ES"}, {"es-pe", "es_ES"}, {"es-pr", "es_ES"},
    {"es-py", "es_ES"}, {"es-sv", "es_ES"}, {"es-us", "es_ES"}, {"es-uy", "es_ES"}, {"es-ve", "es_ES"},
    {"fo", "fo"},       {"fr-fr", "fr"},    {"is", "is"},       {"nl", "nl_NL"},    {"pt", "pt_PT"},
    {"pt-br", "pt_BR"}, {"sv", "sv_SE"},    {"sv-fi", "sv_FI"}, {"sw", "sw_TZ"},
};
static_assert(std::size(spellcheck_dicts) == 39);

// The one bounds check behind the index getters; a negative or too-large index, including the -1
// of a failed tag lookup, gives NULL.
const Language* language_at(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(languages)))
        return nullptr;
    return &languages[index];
}

// The first row with this identifier wins; NULL when there is none.
const char* tag_for_langid(std::span<const LangidTag> table, unsigned int langid)
{
    for (const auto& row : table) {
        if (row.langid == langid)
            return row.tag;
    }
    return nullptr;
}

}  // namespace

int kv_supported_languages_get_count(void)
{
    return static_cast<int>(std::size(languages));
}

const char* kv_supported_languages_get_tag(int index)
{
    const Language* language = language_at(index);
    return language ? language->tag : nullptr;
}

const char* kv_supported_languages_get_name(int index)
{
    const Language* language = language_at(index);
    return language ? language->name : nullptr;
}

// NULL both for an index out of range and for a language without a default dialect.
const char* kv_supported_languages_get_default_dialect_tag(int index)
{
    const Language* language = language_at(index);
    return language ? language->default_dialect_tag : nullptr;
}

// Linear scan with strcmp, so "EN" or "en-UK" gives -1, as does NULL.
int kv_supported_languages_get_index_for_tag(const char* tag)
{
    if (!tag)
        return -1;
    for (int i = 0; i < kv_supported_languages_get_count(); ++i) {
        if (strcmp(languages[i].tag, tag) == 0)
            return i;
    }
    return -1;
}

// "sv" gives "Swedish"; an unlisted tag or NULL gives index -1, which language_at turns into NULL,
// hence the fixed text.
const char* kv_supported_languages_get_name_for_tag(const char* tag)
{
    const Language* language = language_at(kv_supported_languages_get_index_for_tag(tag));
    return language ? language->name : "Unknown language";
}

// An unlisted tag still formats, as "Unknown language [xx]", which the parser below then rejects.
char* kv_supported_languages_format_language_string(const char* tag)
{
    if (!tag || !*tag)
        return g_strdup("Undefined");
    return g_strdup_printf("%s [%s]", kv_supported_languages_get_name_for_tag(tag), tag);
}

// Example: "Swedish [sv]" gives "sv]" after the first "[", and dropping the last character leaves
// "sv", a known tag returned as new text; `text` must not be NULL.
char* kv_supported_languages_get_tag_from_language_string(const char* text)
{
    const char* open = strchr(text, '[');
    if (!open)
        return g_strdup("");
    // What follows "[" up to the last character, which is dropped.
    std::string tag(open + 1);
    // The last character is dropped whatever it is, so "Swedish [sv" leaves "s", which is not a
    // tag and is rejected.
    if (!tag.empty())
        tag.pop_back();
    // Non-ASCII or unknown tags, including the empty one from "Name []", set the unknown error and
    // give NULL, unlike the "" returned when there is no "[".
    if (!g_str_is_ascii(tag.c_str()) || kv_supported_languages_get_index_for_tag(tag.c_str()) < 0) {
        kv_error_set_unknown();
        return nullptr;
    }
    return g_strdup(tag.c_str());
}

// Example: 0x809 is in the full table and gives the index of "en-uk"; an identifier absent there
// whose low 10 bits are 0x0C gives "fr"; when both lookups fail, the NULL tag gives -1.
int kv_supported_languages_get_index_for_langid(unsigned int langid)
{
    const char* tag = tag_for_langid(langid_langtags, langid);
    if (!tag)
        tag = tag_for_langid(prilangid_langtags, langid & 0x3FF);
    return kv_supported_languages_get_index_for_tag(tag);
}

const char* kv_spellcheck_get_dict_name_for_langtag(const char* tag)
{
    // A NULL tag, or one missing from the table, gives NULL.
    if (!tag)
        return nullptr;
    for (const auto& row : spellcheck_dicts) {
        if (strcmp(row.tag, tag) == 0)
            return row.dict_name;
    }
    return nullptr;
}
