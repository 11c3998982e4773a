/*
 * Checks the supported-language table and the lookups built on it: by row index, by tag, by
 * Windows language id, by display string, and the spellcheck dictionary for a tag. Out-of-range
 * rows and unknown inputs are expected to give null or -1 rather than fail. Parsing a display
 * string sets a generic error when it fails and leaves any earlier error alone when it succeeds.
 */
#include "foundation/error.h"
#include "foundation/languages.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using kvtest::or_null;
using kvtest::take;

TEST(SupportedLanguages, Table)
{
    // Asserted first because rows 0 and 70 below are the first and last rows only when the count
    // is 71.
    ASSERT_EQ(kv_supported_languages_get_count(), 71);
    EXPECT_STREQ(kv_supported_languages_get_tag(0), "af");
    EXPECT_STREQ(kv_supported_languages_get_name(0), "Afrikaans");
    EXPECT_STREQ(kv_supported_languages_get_tag(70), "sv-fi");
    EXPECT_STREQ(kv_supported_languages_get_name(70), "Swedish/Finland");
    // Row 71 is one past the end and -1 is before the start; both give null rather than failing.
    EXPECT_EQ(kv_supported_languages_get_tag(71), nullptr);
    EXPECT_EQ(kv_supported_languages_get_tag(-1), nullptr);
    EXPECT_EQ(kv_supported_languages_get_name(71), nullptr);
    EXPECT_EQ(kv_supported_languages_get_default_dialect_tag(-1), nullptr);

    // Tags are unique and find their own row; exactly four languages have a
    // default dialect, which is itself a row of the table.
    std::set<std::string> tags;
    std::set<std::string> with_dialect;
    for (int i = 0; i < kv_supported_languages_get_count(); ++i) {
        const char* tag = kv_supported_languages_get_tag(i);
        // insert(...).second is false for a tag already seen, so this catches duplicates.
        EXPECT_TRUE(tags.insert(tag).second) << tag;
        EXPECT_EQ(kv_supported_languages_get_index_for_tag(tag), i);
        EXPECT_TRUE(g_utf8_validate(kv_supported_languages_get_name(i), -1, nullptr));
        if (const char* dialect = kv_supported_languages_get_default_dialect_tag(i)) {
            // Joining tag and dialect into one string lets a single set comparison check both
            // which rows have a dialect and which dialect each has.
            with_dialect.insert(std::string(tag) + ">" + dialect);
            EXPECT_GE(kv_supported_languages_get_index_for_tag(dialect), 0) << dialect;
        }
    }
    EXPECT_EQ(with_dialect, (std::set<std::string>{"de>de-de", "en>en-uk", "es>es-es", "fr>fr-fr"}));

    // Tag lookup is exact and case-sensitive: an upper-case tag, a trailing hyphen or an empty tag
    // finds no row.
    EXPECT_EQ(kv_supported_languages_get_index_for_tag("EN"), -1);
    EXPECT_EQ(kv_supported_languages_get_index_for_tag("en-"), -1);
    EXPECT_EQ(kv_supported_languages_get_index_for_tag(""), -1);
    EXPECT_STREQ(kv_supported_languages_get_name_for_tag("nb"), "Norwegian Bokm\xc3\xa5l");
    EXPECT_STREQ(kv_supported_languages_get_name_for_tag("en-nz"), "English/New Zeeland");
    EXPECT_STREQ(kv_supported_languages_get_name_for_tag("xx"), "Unknown language");
}

TEST(SupportedLanguages, LanguageStrings)
{
    EXPECT_EQ(take(kv_supported_languages_format_language_string("sv")), "Swedish [sv]");
    EXPECT_EQ(take(kv_supported_languages_format_language_string("")), "Undefined");
    EXPECT_EQ(take(kv_supported_languages_format_language_string("xx")), "Unknown language [xx]");

    // The earlier error must still be there after the successful parses below.
    kv_error_set("earlier");
    EXPECT_EQ(take(kv_supported_languages_get_tag_from_language_string("Swedish [sv]")), "sv");
    EXPECT_EQ(take(kv_supported_languages_get_tag_from_language_string("Undefined")), "");
    EXPECT_STREQ(kv_error_get(), "earlier");

    // Every row's string parses back to its tag.
    for (int i = 0; i < kv_supported_languages_get_count(); ++i) {
        const char* tag = kv_supported_languages_get_tag(i);
        char* text = kv_supported_languages_format_language_string(tag);
        EXPECT_EQ(take(kv_supported_languages_get_tag_from_language_string(text)), tag);
        g_free(text);
    }

    // An unknown tag in well-formed brackets, a missing bracket, empty brackets, an upper-case tag
    // and extra characters all fail, so a formatted unknown tag does not parse back.
    for (const char* text : {"Unknown language [xx]", "Swedish [sv", "[]", "[", "Swedish [SV]", "x [sv\xc3\xa9]"}) {
        // Clearing first means the message checked below can only come from this call.
        kv_error_clear();
        EXPECT_EQ(kv_supported_languages_get_tag_from_language_string(text), nullptr) << text;
        EXPECT_STREQ(kv_error_get(), "An unknown program error has occured.") << text;
    }
}

TEST(SupportedLanguages, WindowsLanguageIds)
{
    struct Case {
        unsigned int langid;
        const char* tag;
    } cases[] = {
        {0x0C0A, "es-es"}, {0x040A, "es"},    {0x0419, nullptr}, {0x0809, "en-uk"}, {0x0409, "en-us"},
        {0x0C09, "en-au"}, {0x0407, "de"},    {0x0807, "de-ch"}, {0x081D, "sv-fi"}, {0x041D, "sv"},
        {0x0414, "nb"},    {0x0814, "nn"},    {0x0416, "pt-br"}, {0x0816, "pt"},    {0x540A, "es-us"},
        {0x0813, "nl-be"}, {0x0413, "nl"},    {0x0436, "af"},    {0x0441, "sw"},    {0x083C, nullptr},
        {0x0000, nullptr}, {0xFFFF, nullptr},
    };
    for (const auto& c : cases) {
        // An unmatched id gives -1, and get_tag(-1) is null, so cases without a tag compare as
        // null on both sides.
        int index = kv_supported_languages_get_index_for_langid(c.langid);
        EXPECT_EQ(or_null(kv_supported_languages_get_tag(index)), or_null(c.tag)) << std::hex << c.langid;
        if (!c.tag) {
            EXPECT_EQ(index, -1);
        }
    }
}

TEST(Spellcheck, DictionaryNames)
{
    struct Case {
        const char* tag;
        const char* dict;
    } cases[] = {
        {"en", nullptr},      {"en-uk", "en_GB"}, {"es-mx", "es_ES"}, {"es", nullptr},    {"de", nullptr},
        {"fr", nullptr},      {"fr-fr", "fr"},    {"de-de", "de_DE"}, {"de-at", nullptr}, {"af", "af_ZA"},
        {"pt-br", "pt_BR"},   {"sv-fi", "sv_FI"}, {"sw", "sw_TZ"},    {"nl-be", nullptr}, {"EN-UK", nullptr},
        {"", nullptr},
    };
    // A bare language such as en or es has no dictionary, a dialect may use another's (es-mx gets
    // es_ES), and an upper-case tag matches nothing.
    for (const auto& c : cases)
        EXPECT_EQ(or_null(kv_spellcheck_get_dict_name_for_langtag(c.tag)), or_null(c.dict)) << c.tag;

    // Every Spanish dialect of the language table has the Spanish dictionary.
    int spanish_dialects = 0;
    for (int i = 0; i < kv_supported_languages_get_count(); ++i) {
        std::string tag = kv_supported_languages_get_tag(i);
        // rfind with a start of 0 matches only at position 0, so this is a prefix test that skips
        // plain es.
        if (tag.rfind("es-", 0) == 0) {
            ++spanish_dialects;
            EXPECT_EQ(or_null(kv_spellcheck_get_dict_name_for_langtag(tag.c_str())), "es_ES") << tag;
        }
    }
    EXPECT_EQ(spanish_dialects, 21);
}

}  // namespace
