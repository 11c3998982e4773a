/*
 * Tests the locale-dependent platform and number helpers. These cover short dates, turning POSIX
 * locale names into numeric language ids and supported-language tags, choosing the user language
 * from the locale environment variables, and decimal-comma parsing and formatting. Most tests run
 * in the program's C.UTF-8 locale. The comma case runs in a freshly started child, because the
 * decimal character is worked out once and then kept.
 */
#include "foundation/error.h"
#include "foundation/languages.h"
#include "foundation/platform_locale.h"
#include "foundation/util.h"

#include <gmock/gmock.h>
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using kvtest::EnvVar;
using kvtest::or_null;
using kvtest::take;

TEST(LocaleDate, ShortDateInTheCurrentLocale)
{
    // The test program runs in the C.UTF-8 locale.
    KvDate date = {2019, 12, 31};
    // In C.UTF-8 the short date has a two-digit year, so 2019-12-31 gives "12/31/19".
    EXPECT_EQ(take(kv_platform_get_date_string(&date)), "12/31/19");

    kv_error_set("earlier");
    // A zero-initialised date gives null and leaves the earlier message in place.
    KvDate empty{};
    EXPECT_EQ(kv_platform_get_date_string(&empty), nullptr);
    EXPECT_STREQ(kv_error_get(), "earlier");

    kv_error_clear();
    // February 30 does not exist, so the call gives null and sets the generic error text.
    KvDate impossible = {2019, 2, 30};
    EXPECT_EQ(kv_platform_get_date_string(&impossible), nullptr);
    EXPECT_STREQ(kv_error_get(), "An unknown program error has occured.");
}

TEST(UserLanguage, LocaleNames)
{
    // The codeset (".UTF-8") and modifier ("@euro") are ignored. A region the list supports adds a
    // sublanguage (sv_FI → 0x081D). Other regions fall back to the bare language id (sv_SE → 0x1D,
    // es_CU → 0x0A). Unsupported languages, C, POSIX and the empty name give 0 and no tag.
    struct Case {
        const char* locale;
        unsigned int langid;
        const char* tag;
    } cases[] = {
        {"en_GB", 0x0809, "en-uk"},
        {"en_GB.UTF-8", 0x0809, "en-uk"},
        {"en_US.UTF-8", 0x0409, "en-us"},
        {"sv_FI", 0x081D, "sv-fi"},
        {"sv_SE.UTF-8", 0x1D, "sv"},
        {"es_MX", 0x080A, "es-mx"},
        {"es_ES.UTF-8@euro", 0x0C0A, "es-es"},
        {"es_CU", 0x0A, "es"},
        {"de_DE", 0x07, "de"},
        {"de_DE.UTF-8", 0x07, "de"},
        {"de_DE@euro", 0x07, "de"},
        {"de_CH.UTF-8", 0x0807, "de-ch"},
        {"nb_NO.UTF-8", 0x0414, "nb"},
        {"nn_NO", 0x0814, "nn"},
        {"pt_BR", 0x0416, "pt-br"},
        {"pt_PT", 0x16, "pt"},
        {"fr", 0x0C, "fr"},
        {"nl_BE.UTF-8", 0x0813, "nl-be"},
        {"ga_IE.UTF-8", 0, nullptr},
        {"ru_RU.UTF-8", 0, nullptr},
        {"C", 0, nullptr},
        {"C.UTF-8", 0, nullptr},
        {"POSIX", 0, nullptr},
        {"", 0, nullptr},
    };
    for (const auto& c : cases) {
        unsigned int langid = kv_platform_get_langid_for_locale_name(c.locale);
        EXPECT_EQ(langid, c.langid) << c.locale;
        // Langid 0 must map to an index whose tag is null; or_null lets a null be compared as a
        // value.
        int index = kv_supported_languages_get_index_for_langid(langid);
        EXPECT_EQ(or_null(kv_supported_languages_get_tag(index)), or_null(c.tag)) << c.locale;
    }
}

TEST(UserLanguage, FromTheEnvironment)
{
    // LANGUAGE and LC_ALL are unset for the whole test so only the variables set below decide.
    // Each EnvVar restores its variable when it goes out of scope.
    EnvVar language("LANGUAGE", nullptr);
    EnvVar all("LC_ALL", nullptr);
    EnvVar lang("LANG", "de_DE.UTF-8");
    {
        EnvVar messages("LC_MESSAGES", "sv_FI.UTF-8");
        // LC_MESSAGES wins over LANG, and LC_ALL then wins over both.
        EXPECT_EQ(kv_platform_get_user_language_index(), kv_supported_languages_get_index_for_tag("sv-fi"));
        EnvVar all_override("LC_ALL", "en_GB.UTF-8");
        EXPECT_EQ(kv_platform_get_user_language_index(), kv_supported_languages_get_index_for_tag("en-uk"));
    }
    // Once the inner scope ends and LC_MESSAGES is unset, LANG alone gives "de".
    EnvVar messages("LC_MESSAGES", nullptr);
    EXPECT_EQ(kv_platform_get_user_language_index(), kv_supported_languages_get_index_for_tag("de"));
    EnvVar c_lang("LANG", "C");
    // A C locale names no supported language, so the index is -1.
    EXPECT_EQ(kv_platform_get_user_language_index(), -1);
}

// Runs in a child process, so that the decimal character is first worked
// out under the German locale; prints what it sees and exits.
[[noreturn]] void report_in_comma_locale()
{
    // The German locale is set before any helper runs, so the decimal character is first worked
    // out as ",".
    setlocale(LC_ALL, "de_DE.UTF-8");
    std::string report = std::string("decimal=") + kv_util_get_decimal_character_for_locale();
    double value = 0;
    // "1,5" parses in the comma locale. The plain formatter still prints it as "1.5".
    if (kv_util_parse_double_for_locale(&value, "1,5"))
        report += " 1,5=" + take(kv_util_format_double(value));
    kv_error_clear();
    // A point is refused here with "Invalid floating-point value."
    if (!kv_util_parse_double_for_locale(&value, "1.5"))
        report += std::string(" 1.5=") + kv_error_get();
    // Locale formatting uses the comma, adds no digit grouping and keeps the shortest form: 0.5 →
    // "0,5", -1234.25 → "-1234,25", 0.8 → "0,8".
    report += " 0.5=" + take(kv_util_format_double_for_locale(0.5));
    report += " -1234.25=" + take(kv_util_format_double_for_locale(-1234.25));
    report += " 0.8=" + take(kv_util_format_double_for_locale(0.8));
    // The plain forms keep "." whatever the locale.
    if (kv_util_parse_double(&value, "2.5"))
        report += " plain=" + take(kv_util_format_double(value));
    KvDate date = {2019, 12, 31};
    // The German short date has a four-digit year: "31.12.2019".
    report += " date=" + take(kv_platform_get_date_string(&date));
    kv_error_clear();
    // EXPECT_EXIT matches stderr, so the report goes there. The brackets pin the whole line as one
    // substring.
    fprintf(stderr, "[%s]\n", report.c_str());
    fflush(stderr);
    exit(0);
}

TEST(NumbersDeathTest, CommaLocale)
{
    // A fresh process for the child, not a fork of this one, so no decimal
    // character is cached yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // This only checks that the locale is installed. C.UTF-8 is restored so the parent does not
    // work out its own decimal character as a comma.
    if (!setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    setlocale(LC_ALL, "C.UTF-8");
    EXPECT_EXIT(report_in_comma_locale(), testing::ExitedWithCode(0),
                testing::HasSubstr("[decimal=, 1,5=1.5 1.5=Invalid floating-point value. 0.5=0,5 "
                                   "-1234.25=-1234,25 0.8=0,8 plain=2.5 date=31.12.2019]"));
}

}  // namespace
