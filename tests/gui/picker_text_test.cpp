// What the pickers show: no display needed.
#include "foundation/langstr.h"
#include "foundation/langstr_test_helpers.h"
#include "gui/picker_text.h"
#include "model/layout.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/workspace.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using kvtest::Langstr;
using kvtest::take;
using ReportTypePtr = std::unique_ptr<KvReportType, decltype(&kv_report_type_destroy)>;

// A plain string option is shown byte for byte. A langstr option shows the translation whose
// language the settings list, converted to UTF-8, so the single byte \xe5 stored in the "sv" text
// comes out as the two bytes \xc3\xa5.
TEST(PickerText, StringAndLangstrOptions)
{
    char option[] = "Caf\xc3\xa9";
    EXPECT_EQ(take(kv_string_picker_option_text(0, option, nullptr)), "Caf\xc3\xa9");

    auto settings = kvtest::settings_with({"sv"});
    Langstr name({{"en", "Condition"}, {"sv", "Tillst\xe5nd"}});
    EXPECT_EQ(take(kv_langstr_picker_option_text(3, name.get(), settings.get())), "Tillst\xc3\xa5nd");
    // The same langstr shown with English settings gives the "en" text, so the choice follows the
    // settings and not the order of the entries.
    auto english = kvtest::settings_with({"en"});
    EXPECT_EQ(take(kv_langstr_picker_option_text(3, name.get(), english.get())), "Condition");
    // The empty string shows as nothing.
    EXPECT_EQ(take(kv_langstr_picker_option_text(0, nullptr, settings.get())), "");
}

// Row 0 with no summary stands for the built-in layout and shows its fixed name. A real summary
// shows its name, its author in parentheses and its version, joined by spaces, with the "<" and
// ">" of the name left unescaped.
TEST(PickerText, LayoutOptions)
{
    auto settings = kvtest::settings_with({"en"});
    KvWorkspace workspace{};
    workspace.settings = settings.get();
    EXPECT_EQ(take(kv_layout_picker_option_text(0, nullptr, &workspace)), "Kavelstrom default layout");

    std::unique_ptr<KvLayoutSummary, decltype(&kv_layout_summary_destroy)> summary(
        kv_layout_summary_new("/w/layouts/basic.layout", KV_LAYOUT_TYPE_SIMPLE), kv_layout_summary_destroy);
    kv_langstr_set_translation(&summary->name, "en", "Basic <plain>");
    kv_langstr_set_translation(&summary->author, "", "Studio");
    summary->version = g_strdup("2.1");
    EXPECT_EQ(take(kv_layout_picker_option_text(2, summary.get(), &workspace)), "Basic <plain> (Studio) 2.1");
}

// Only "sv" is listed in the settings, so the "en-uk" entry is passed over; a null report type
// yields an empty string.
TEST(PickerText, ReportTypeName)
{
    auto settings = kvtest::settings_with({"sv"});
    Langstr name({{"en-uk", "Condition Report"}, {"sv", "Tillst\xe5ndsrapport"}});
    ReportTypePtr report_type(kv_report_type_new(name.get()), kv_report_type_destroy);
    EXPECT_EQ(take(kv_report_type_picker_text(settings.get(), report_type.get())), "Tillst\xc3\xa5ndsrapport");
    EXPECT_EQ(take(kv_report_type_picker_text(settings.get(), nullptr)), "");
}

// Signs a new report and appends it to the type. Only the report type is released in these tests,
// never the returned pointer. The report added last is the one the picker treats as the latest, as
// the cases below show.
KvReport* add_report(KvReportType* report_type, const char* signature)
{
    KvReport* report = kv_report_new();
    kv_report_set_signature(report, signature);
    kv_report_type_add_report(report_type, report);
    return report;
}

// Plain copy of the picker's display, with the markup held as a std::string so that it can be
// compared and the original string freed.
struct Display {
    int sensitive;
    std::string markup;
    KvReportPickerPadlock padlock;
};

// take() owns and frees the computed markup, so a case leaves nothing to release.
Display display_of(const KvSettings* settings, const KvReportType* report_type, const KvReport* report)
{
    KvReportPickerDisplay display;
    kv_report_picker_compute_display(settings, report_type, report, &display);
    return {display.sensitive, take(display.markup), display.padlock};
}

TEST(PickerText, ReportPickerLabelAndPadlock)
{
    auto settings = kvtest::settings_with({"en"});
    ReportTypePtr report_type(kv_report_type_new(nullptr), kv_report_type_destroy);
    KvReport* first = add_report(report_type.get(), "A & B");
    KvReport* latest = add_report(report_type.get(), "C");

    // One shared report type serves every case. A case sets its embryonic and ongoing flags, and
    // with_type false passes a null type instead.
    const struct {
        const char* what;
        int embryonic, ongoing;
        bool with_type;
        KvReport* report;
        Display expected;
    } cases[] = {
        {"no report type", 0, 0, false, nullptr, {0, "", KV_REPORT_PICKER_PADLOCK_NONE}},
        {"embryonic type", 1, 1, true, latest,
         {0, "<i>No reports of this type exist yet</i>", KV_REPORT_PICKER_PADLOCK_NONE}},
        {"no report", 0, 1, true, nullptr, {1, "", KV_REPORT_PICKER_PADLOCK_NONE}},
        {"ongoing report", 0, 1, true, latest, {1, "(C)", KV_REPORT_PICKER_PADLOCK_OPEN}},
        {"earlier report", 0, 1, true, first, {1, "(A &amp; B)", KV_REPORT_PICKER_PADLOCK_CLOSED}},
        {"latest of a finished type", 0, 0, true, latest, {1, "(C)", KV_REPORT_PICKER_PADLOCK_CLOSED}},
    };
    for (const auto& c : cases) {
        // Both flags are written on each pass because the type is reused, so no case depends on
        // the one before it.
        report_type->embryonic = c.embryonic;
        report_type->ongoing = c.ongoing;
        // Traced outcomes: no type, or an embryonic one, makes the row insensitive, and the
        // embryonic type shows an italic note even when a report is given. The latest report of an
        // ongoing type gets the open padlock; an earlier report, or any report of a finished type,
        // gets the closed one. The signature is escaped as markup, so "A & B" shows as "A &amp;
        // B".
        Display display = display_of(settings.get(), c.with_type ? report_type.get() : nullptr, c.report);
        EXPECT_EQ(display.sensitive, c.expected.sensitive) << c.what;
        EXPECT_EQ(display.markup, c.expected.markup) << c.what;
        EXPECT_EQ(display.padlock, c.expected.padlock) << c.what;
    }
}

}  // namespace
