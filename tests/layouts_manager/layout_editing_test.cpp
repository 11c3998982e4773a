/*
 * Tests layout_editing_load and the Layouts Manager's text and editable callbacks against layout
 * files written into a fresh temporary folder. The load helper wraps layout_editing_load so that
 * each test gets an owning summary pointer and the logo bytes as a string. Load failures are
 * expected to give a null summary and a kv_error text that starts with the file's path. The
 * callbacks are expected to leave an earlier error text as it was. The fixture's teardown clears
 * the public key path that signed packages set, and the suite's teardown frees the shared test key
 * pair.
 */
#include "layouts_manager/layout_editing.h"

#include "components/components_manager.h"
#include "foundation/settings.h"
#include "layout_files.h"
#include "layouts_manager/layouts_manager.h"
#include "model/workspace.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>

namespace {

using kvtest::LayoutSummaryPtr;

struct Loaded {
    LayoutSummaryPtr summary{nullptr, kv_layout_summary_destroy};
    std::string logo = "<none>";
};

Loaded load(const std::string& path)
{
    Loaded loaded;
    guint8* logo = nullptr;
    gsize length = 0;
    loaded.summary.reset(layout_editing_load(path.c_str(), &logo, &length));
    if (logo)
        loaded.logo.assign(reinterpret_cast<const char*>(logo), length);
    // The bytes are copied into the string before this line, so the buffer is freed here whether
    // or not the load succeeded; g_free accepts nullptr.
    g_free(logo);
    return loaded;
}

class LayoutEditingLoad : public testing::Test {
protected:
    // Signed packages use one test key pair for the whole suite, so it is freed only once, after
    // every test has run.
    static void TearDownTestSuite() { kvtest::free_test_key_pair(); }
    // write_signed_package sets a process-wide public key path into this test's folder, so it is
    // cleared here and the next test does not inherit it.
    void TearDown() override { kv_package_set_public_key_path(nullptr); }

    kvtest::TempDir dir;
    // Nothing creates this file until a test writes it, so a test that writes nothing loads a path
    // that does not exist.
    std::string path = dir.file("basic.layout");
};

TEST_F(LayoutEditingLoad, NoFileGivesANewSimpleLayoutWithTheDefaults)
{
    const Loaded loaded = load(path);
    ASSERT_TRUE(loaded.summary) << kv_error_get();
    EXPECT_EQ(loaded.summary->type, KV_LAYOUT_TYPE_SIMPLE);
    EXPECT_STREQ(loaded.summary->path, path.c_str());
    EXPECT_EQ(loaded.summary->name, nullptr);
    EXPECT_EQ(loaded.summary->logo_placement, KV_LAYOUT_LOGO_PLACEMENT_FLOAT_RIGHT);
    // With nothing stored, the summary gets these defaults: placement float right and height
    // 1.5cm, with no width and no image file.
    EXPECT_STREQ(loaded.summary->logo_height, "1.5cm");
    EXPECT_EQ(loaded.summary->logo_width, nullptr);
    EXPECT_EQ(loaded.summary->logo_image_file_name, nullptr);
    EXPECT_EQ(loaded.logo, "<none>");
    // Loading a path that does not exist only builds a summary in memory; the file is not created.
    EXPECT_FALSE(kvtest::file_exists(path));
}

TEST_F(LayoutEditingLoad, ALayoutWithoutLogoGetsTheLogoDefaults)
{
    // This layout is written with version "3" and no logo, so the logo fields must come from the
    // loader's defaults and not from the file.
    kvtest::write_simple_layout(path, "Basic", "3");
    const Loaded loaded = load(path);
    ASSERT_TRUE(loaded.summary) << kv_error_get();
    EXPECT_STREQ(loaded.summary->version, "3");
    EXPECT_EQ(loaded.summary->logo_placement, KV_LAYOUT_LOGO_PLACEMENT_FLOAT_RIGHT);
    EXPECT_STREQ(loaded.summary->logo_height, "1.5cm");
    EXPECT_EQ(loaded.logo, "<none>");
}

TEST_F(LayoutEditingLoad, ALayoutWithLogoKeepsItsValuesAndBytes)
{
    // Because the logo content is SVG, write_simple_layout stores it as logo.svg, centered, 2cm
    // high and 30mm wide.
    kvtest::write_simple_layout(path, "Basic", nullptr, kvtest::svg_logo);
    const Loaded loaded = load(path);
    ASSERT_TRUE(loaded.summary) << kv_error_get();
    EXPECT_EQ(loaded.summary->logo_placement, KV_LAYOUT_LOGO_PLACEMENT_CENTERED);
    EXPECT_STREQ(loaded.summary->logo_height, "2cm");
    EXPECT_STREQ(loaded.summary->logo_width, "30mm");
    EXPECT_STREQ(loaded.summary->logo_image_file_name, "logo.svg");
    // The logo bytes read from the package must equal the bytes that were written.
    EXPECT_EQ(loaded.logo, kvtest::svg_logo);
}

TEST_F(LayoutEditingLoad, FailuresNameTheFile)
{
    // Each failure message starts with this prefix naming the path, followed by the reasons, which
    // are separated by blank lines.
    const std::string loading = "Error when loading the layout file:\n\n" + path + "\n\n";
    struct Case {
        const char* name;
        std::function<void()> write;
        std::string message;
    };
    const Case cases[] = {
        {"custom",
         [&] { kvtest::write_signed_package(path, dir.file("key.sexp"), kvtest::custom_layout_xml); },
         loading + "Wrong layout type."},
        {"legacy", [&] { kvtest::write_legacy_layout(path); },
         loading + "Could not read layout file.\n\nNot a layout file."},
        {"logo member missing",
         [&] {
             // layout.xml names a logo.png image, but the package has no such member, so the load
             // fails while reading the logo after the XML was read.
             kvtest::write_package(path, "<?xml version=\"1.0\"?>\n<layout type=\"simple\" generation=\"1\">"
                                         "<name lang=\"en\">B</name><logo placement=\"centered\" height=\"1cm\">"
                                         "<image-file file-name=\"logo.png\" type=\"image/png\"/></logo></layout>");
         },
         loading + "Could not read logo image file.\n\nOpening compressed input file failed.\n\n"
                   "Could not open compressed file.\n\nNo such file"},
    };
    // All the cases write the same path, so each write replaces the file of the case before it.
    for (const Case& c : cases) {
        c.write();
        // The error is cleared first so that the message compared belongs to this load alone.
        kv_error_clear();
        const Loaded loaded = load(path);
        EXPECT_FALSE(loaded.summary) << c.name;
        EXPECT_EQ(kv_error_get(), c.message) << c.name;
    }
}

TEST_F(LayoutEditingLoad, APathThatCannotBeQueriedSaysSo)
{
    // A link to itself cannot be followed, by root neither.
    const std::string inside = dir.file("loop.layout");
    // The relative target resolves in the link's own folder, so the link points to itself. Any
    // status query on it then fails with a loop error instead of reporting the file as missing.
    ASSERT_EQ(symlink("loop.layout", inside.c_str()), 0);
    kv_error_clear();
    const Loaded loaded = load(inside);
    EXPECT_FALSE(loaded.summary);
    // Only the prefix is compared, because the reason after it is the system's error text.
    EXPECT_TRUE(g_str_has_prefix(kv_error_get(),
                                 ("Something went wrong when accessing the layout file:\n\n" + inside).c_str()))
        << kv_error_get();
}

// The components window's callbacks: every kind is listed, only simple
// layouts may be edited.
TEST_F(LayoutEditingLoad, CallbacksListAllKindsAndEditOnlySimpleLayouts)
{
    // Only the settings field is filled in; the manager gets this workspace as its second member.
    KvWorkspace workspace = {};
    workspace.settings = kv_settings_new(dir.path().c_str());
    KvComponentsManager manager = {nullptr, &workspace};
    kvtest::write_simple_layout(dir.file("basic.layout"), "Basic", "3");
    kvtest::write_signed_package(dir.file("custom.layout"), dir.file("key.sexp"), kvtest::custom_layout_xml);
    kvtest::write_legacy_layout(dir.file("legacy.layout"));
    // This file has the layout extension but holds neither a package nor an archive.
    kvtest::write_file(dir.file("text.layout"), "not a layout");
    struct Case {
        const char* file;
        const char* text;
        int editable;
    };
    // text is what the list shows: name and version for the simple layout, the name alone for the
    // other kinds, and nothing for unreadable or missing files. editable is 1 only for the simple
    // layout.
    const Case cases[] = {
        {"basic.layout", "Basic 3", 1},
        {"custom.layout", "Custom", 0},
        {"legacy.layout", "Old style", 0},
        {"text.layout", nullptr, 0},
        {"missing.layout", nullptr, 0},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(c.file);
        // An error set before each pair of calls must survive both calls, so files that cannot be
        // listed stay silent.
        kv_error_set("before");
        // take gives "<NULL>" for a null result, the same marker the check-in tests compare
        // against.
        EXPECT_EQ(kvtest::take(layouts_manager_text_callback(path.c_str(), &manager)), kvtest::or_null(c.text))
            << c.file;
        EXPECT_EQ(layouts_manager_is_editable_callback(path.c_str(), &manager), c.editable) << c.file;
        EXPECT_STREQ(kv_error_get(), "before") << c.file;
    }
    // The settings were made by hand for this test, so they are destroyed by hand as well.
    kv_settings_destroy(workspace.settings);
}

}  // namespace
