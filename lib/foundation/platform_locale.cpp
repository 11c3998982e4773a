/*
 * Formats dates in the locale's short form and turns the user's locale name into a LANGID, then
 * into a supported-language index. A locale name first loses its codeset and modifier. It is then
 * looked up as a language-and-territory pair in one table, and failing that by its language part
 * alone in a second; 0 means neither table knew it. kv_platform_get_user_language_index passes the
 * first name GLib reports through that lookup and on to the language tables. Nothing here keeps
 * state between calls.
 */
#include "foundation/platform_locale.h"

#include "foundation/error.h"
#include "foundation/languages.h"

#include <glib.h>
#include <string.h>

#include <string>
#include <string_view>

namespace {

// One table row: a locale name and the LANGID it gives.
struct LocaleLangid {
    const char* locale;
    unsigned int langid;
};

// Language and territory pairs whose LANGID the language tables hold in full.
constexpr LocaleLangid territory_langids[] = {
    {"nl_BE", 0x813},  {"en_AU", 0xC09},  {"en_BZ", 0x2809}, {"en_CA", 0x1009}, {"en_IE", 0x1809},
    {"en_JM", 0x2009}, {"en_NZ", 0x1409}, {"en_PH", 0x3409}, {"en_ZA", 0x1C09}, {"en_TT", 0x2C09},
    {"en_GB", 0x809},  {"en_US", 0x409},  {"en_ZW", 0x3009}, {"fr_BE", 0x80C},  {"fr_CA", 0xC0C},
    {"fr_LU", 0x140C}, {"fr_MC", 0x180C}, {"fr_CH", 0x100C}, {"de_AT", 0xC07},  {"de_LI", 0x1407},
    {"de_LU", 0x1007}, {"de_CH", 0x807},  {"it_CH", 0x810},  {"nb_NO", 0x414},  {"nn_NO", 0x814},
    {"pt_BR", 0x416},  {"es_AR", 0x2C0A}, {"es_BO", 0x400A}, {"es_CL", 0x340A}, {"es_CO", 0x240A},
    {"es_CR", 0x140A}, {"es_DO", 0x1C0A}, {"es_EC", 0x300A}, {"es_SV", 0x440A}, {"es_GT", 0x100A},
    {"es_HN", 0x480A}, {"es_MX", 0x80A},  {"es_NI", 0x4C0A}, {"es_PA", 0x180A}, {"es_PY", 0x3C0A},
    {"es_PE", 0x280A}, {"es_PR", 0x500A}, {"es_ES", 0xC0A},  {"es_UY", 0x380A}, {"es_US", 0x540A},
    {"es_VE", 0x200A}, {"sv_FI", 0x81D},
};

// Languages alone, as primary LANGIDs.
constexpr LocaleLangid primary_langids[] = {
    {"af", 0x36}, {"sq", 0x1C}, {"eu", 0x2D}, {"ca", 0x03}, {"da", 0x06}, {"nl", 0x13}, {"en", 0x09},
    {"fo", 0x38}, {"fi", 0x0B}, {"fr", 0x0C}, {"de", 0x07}, {"is", 0x0F}, {"it", 0x10}, {"no", 0x14},
    {"nb", 0x14}, {"nn", 0x14}, {"pt", 0x16}, {"es", 0x0A}, {"sw", 0x41}, {"sv", 0x1D},
};

// Linear scan for an exact, case-sensitive match of the whole name. 0 stands for no match, so a
// row holding 0 could not be told apart from a miss.
template <size_t N>
unsigned int find_langid(const LocaleLangid (&table)[N], std::string_view name)
{
    for (const auto& row : table) {
        if (name == row.locale)
            return row.langid;
    }
    return 0;
}

}  // namespace

char* kv_platform_get_date_string(const KvDate* date)
{
    // The empty date is not an error: it gives NULL and leaves the error chain untouched, unlike
    // an invalid date below.
    if (kv_date_is_empty(date))
        return nullptr;
    if (!kv_date_is_valid(date)) {
        kv_error_set_unknown();
        return nullptr;
    }
    GDate gdate;
    // Clears the GDate to an invalid state before day, month and year are set together.
    g_date_clear(&gdate, 1);
    g_date_set_dmy(&gdate, static_cast<GDateDay>(date->day), static_cast<GDateMonth>(date->month),
                   static_cast<GDateYear>(date->year));
    // g_date_strftime gives 0 both for a buffer that is too small and for a
    // failure, so the buffer grows a few times before giving up.
    for (gsize size = 64; size <= 4096; size *= 4) {
        // The tries use buffers of 64, 256, 1024 and 4096 bytes, so there are at most four. Each
        // buffer is a fresh zero-filled string whose text g_strndup copies before the buffer goes
        // away.
        std::string buffer(size, '\0');
        gsize length = g_date_strftime(buffer.data(), size, "%x", &gdate);
        if (length > 0)
            return g_strndup(buffer.data(), length);
    }
    // After the 4096-byte try the size becomes 16384, which is past the limit, so every attempt
    // gave 0.
    kv_error_set_unknown();
    return nullptr;
}

int kv_platform_get_user_language_index(void)
{
    const char* const* names = g_get_language_names();
    // No language list gives -1 without asking the language tables.
    if (!names || !names[0])
        return -1;
    // An unknown locale reaches the index lookup as LANGID 0.
    return kv_supported_languages_get_index_for_langid(kv_platform_get_langid_for_locale_name(names[0]));
}

unsigned int kv_platform_get_langid_for_locale_name(const char* locale)
{
    // "language_TERRITORY.codeset@modifier": codeset and modifier do not
    // matter here.
    std::string_view name(locale);
    // find_first_of gives npos when neither '.' nor '@' appears, and substr(0, npos) keeps the
    // whole name. "en_GB.UTF-8" becomes "en_GB", and "de_DE@euro" becomes "de_DE".
    name = name.substr(0, name.find_first_of(".@"));
    // "en_GB" matches a row of the territory table and is returned whole.
    if (unsigned int langid = find_langid(territory_langids, name))
        return langid;
    // "de_DE" misses the territory table, so "de" is looked up among the primary languages. A name
    // without '_' such as "fi" is looked up as it is, and names like "C" match neither table and
    // give 0.
    return find_langid(primary_langids, name.substr(0, name.find('_')));
}
