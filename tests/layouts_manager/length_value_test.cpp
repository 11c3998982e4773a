/*
 * Tests the length helpers. One splits a stored length such as "1.5cm" into a number and an index
 * into length_value_units; the other turns typed text plus a unit index back into stored text.
 * Splitting refuses bare numbers, spaces, capitals and units it does not know. Composing trims
 * blanks, drops trailing zeros, gives no text for blank input and fails on anything that is not
 * one number. The last test runs the test binary again under a comma-decimal locale to check that
 * the locale's decimal character is accepted and stored as a point.
 */
#include "layouts_manager/length_value.h"

#include "foundation/error.h"
#include "foundation/guards.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <string>

namespace {

TEST(LengthValue, SplitsStoredLengths)
{
    struct Case {
        const char* text;
        double number;
        const char* unit;
    };
    const Case cases[] = {
        {"12mm", 12, "mm"}, {"1.5cm", 1.5, "cm"}, {"2in", 2, "in"}, {"0.25pt", 0.25, "pt"}, {"-3cm", -3, "cm"},
    };
    for (const Case& c : cases) {
        double number = 0;
        // Starts at -1 so that a split which leaves the unit untouched fails the ASSERT_GE below.
        int unit = -1;
        ASSERT_TRUE(length_value_split(c.text, &number, &unit)) << c.text << ": " << kv_error_get();
        // An exact comparison is sound here because every expected value (12, 1.5, 2, 0.25, -3) is
        // exactly representable as a double.
        EXPECT_EQ(number, c.number) << c.text;
        ASSERT_GE(unit, 0) << c.text;
        EXPECT_STREQ(length_value_units[unit], c.unit) << c.text;
    }
}

TEST(LengthValue, RefusesUnknownUnitsAndNumbers)
{
    const char* unsupported[] = {"1.5px", "12", "12 mm", "3CM", "2inch"};
    for (const char* text : unsupported) {
        double number = 0;
        int unit = -1;
        EXPECT_FALSE(length_value_split(text, &number, &unit)) << text;
        EXPECT_STREQ(kv_error_get(), "Unsupported length unit.") << text;
    }
}

TEST(LengthValue, ComposesTheStoredText)
{
    struct Case {
        const char* typed;
        int unit;
        const char* stored;  // nullptr: none
    };
    // The unit index picks from length_value_units, and the stored suffixes show the order: 0 is
    // cm, 1 is in, 2 is mm, 3 is pt. Composing "10.0" with unit 3 gives "10pt", without the
    // trailing zero.
    const Case cases[] = {
        {"12", 2, "12mm"}, {" 1.5 ", 0, "1.5cm"}, {"2", 1, "2in"}, {"10.0", 3, "10pt"}, {"", 0, nullptr},
        {" \t ", 3, nullptr},
    };
    for (const Case& c : cases) {
        // Starts as a non-null dummy pointer, so the test sees that blank input really sets the
        // result to nullptr and does not just leave it alone.
        char* value = reinterpret_cast<char*>(1);
        ASSERT_TRUE(length_value_compose(c.typed, c.unit, &value)) << c.typed << ": " << kv_error_get();
        EXPECT_EQ(kvtest::take(value), kvtest::or_null(c.stored)) << c.typed;
    }
    // Text that is not a single plain number fails and leaves the result null, and so does text
    // that already carries a unit.
    for (const char* typed : {"x", "1.5cm", "1 5"}) {
        char* value = nullptr;
        EXPECT_FALSE(length_value_compose(typed, 0, &value)) << typed;
        EXPECT_EQ(value, nullptr);
    }
}

// The locale's decimal character is worked out once per process, so the
// test runs itself again in a new process under a comma locale.
TEST(LengthValue, AGermanCommaIsStoredAsAPoint)
{
    // This variable is set only in the child spawned below, and the child switches locale before
    // its first compose.
    if (g_getenv("KVTEST_COMMA_LOCALE")) {
        ASSERT_TRUE(setlocale(LC_ALL, g_getenv("KVTEST_COMMA_LOCALE")));
        char* value = nullptr;
        ASSERT_TRUE(length_value_compose("1,5", 0, &value)) << kv_error_get();
        EXPECT_EQ(kvtest::take(value), "1.5cm");
        // Under this locale the point is not the decimal character, so "1.5" is refused.
        EXPECT_FALSE(length_value_compose("1.5", 0, &value));
        return;
    }
    // /proc/self/exe runs this same test binary again, filtered down to this one test.
    const char* argv[] = {"/proc/self/exe", "--gtest_filter=LengthValue.AGermanCommaIsStoredAsAPoint", nullptr};
    // The one test, whichever shard this process is.
    char** environment = g_environ_setenv(g_get_environ(), "KVTEST_COMMA_LOCALE", "de_DE.UTF-8", TRUE);
    for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
        environment = g_environ_unsetenv(environment, name);
    // Takes ownership of the environment array so that it is freed on every return, including a
    // failed assertion.
    kv::GStrv owned_environment(environment);
    char* output = nullptr;
    int status = 0;
    // Waits for the child and collects its standard output, which is checked for the pass line and
    // printed when a check fails.
    ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<char**>(argv), environment, G_SPAWN_DEFAULT, nullptr,
                             nullptr, &output, nullptr, &status, nullptr));
    const std::string text = kvtest::take(output);
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << text;
    // A clean exit is not enough on its own, because a filter that matched no test also exits with
    // 0. The line reporting one passed test is required too.
    EXPECT_NE(text.find("[  PASSED  ] 1 test."), std::string::npos) << text;
}

}  // namespace
