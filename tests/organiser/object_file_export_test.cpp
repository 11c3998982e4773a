/*
 * Tests kv_object_file_export_write, which reads an object file from disk and writes its content
 * as an XML document, named after the object's ID, into a given folder. Each test first writes an
 * object file with kv_object_file_io_write, then exports it and compares the text it reads back.
 * The expected XML is declared iso-8859-1, escapes &, <, > and quotes, and closes empty elements
 * at once. The failing cases check the error text, and check that the output folder is left empty
 * or still holds the earlier export.
 */
#include "organiser/object_file_export.h"

#include "model/object_file_samples.h"
#include "foundation/error.h"
#include "foundation/langstr.h"
#include "foundation/uuid.h"
#include "model/mark.h"
#include "model/object_file.h"
#include "model/object_file_io.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/tag.h"
#include "model/view.h"
#include "support/image_fixtures.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Returns a new langstr holding only an English text; the caller frees it.
KvLangstr* english(const char* text)
{
    KvLangstr* langstr = nullptr;
    kv_langstr_set_translation(&langstr, "en", text);
    return langstr;
}

// Fixed report UUIDs, so that the expected text can name each report.
const char* const uuids[] = {"00000000-0000-4000-8000-000000000001", "00000000-0000-4000-8000-000000000002",
                             "00000000-0000-4000-8000-000000000003"};

// "A&B" with one report type "Cond" whose view holds mark 21 ("AA"),
// drawn red, red and blue in three reports; the last report carries a
// remark tag.
KvObjectFile* condition_file(int ongoing)
{
    // The ID and the first inventory ID hold &, < and >, which the export has to escape.
    KvObjectFile* file = kv_util_create_object_file("A&B", nullptr);
    kv_object_file_add_inventory_id(file, "I<1>");
    kv_object_file_add_inventory_id(file, "I2");
    // The image is added to the file and is also set as the view's image below.
    KvImage* image = kvtest::photograph(8, 6, 0x808080);
    kv_object_file_add_image(file, image);
    KvLangstr* name = english("Cond");
    KvReportType* type = kv_report_type_new(name);
    kv_langstr_free(name);
    // ongoing decides whether the latest report is written unlocked; the first two export tests
    // check both values.
    type->ongoing = ongoing;
    kv_object_file_add_report_type(file, type);
    KvView* view = kv_view_new();
    view->image = image;
    kv_report_type_add_view(type, view);
    KvMark* mark = kv_mark_new();
    mark->item_id = 21;
    mark->removal_comment = english("Gone \"soon\"");
    kv_view_add_mark(view, mark);
    // The file's last item ID is kept equal to the item_id of its one mark.
    file->last_item_id = 21;
    const guint32 colors[] = {0xFF0000, 0xFF0000, 0x0000FF};
    // The colours red, red and blue give the statuses new, unchanged and changed: the first report
    // is new, the second repeats the first colour, and the third differs from it.
    for (int i = 0; i < 3; ++i) {
        KvReport* report = kv_report_new();
        EXPECT_TRUE(kv_uuid_from_string(&report->uuid, uuids[i]));
        report->date = {2020, 1, i + 2};
        KvLangstr* description = english(i == 0 ? "First" : "Later");
        kv_report_set_description(report, description);
        kv_langstr_free(description);
        // Only the third report is signed; the empty signature of the others writes no signature
        // element, as report_text expects.
        kv_report_set_signature(report, i == 2 ? "Sig" : "");
        KvViewAppearance* view_appearance = kv_view_appearance_new(view);
        KvMarkAppearance* appearance = kv_mark_appearance_new(mark);
        appearance->color = colors[i];
        // This one tag on the third report's mark appearance is the only tag added, and it yields
        // both the report's remark element and the mark appearance's remark-tag element in the
        // expected text.
        if (i == 2) {
            KvRemarktag* tag = kv_remarktag_new();
            KvRemarktagCode* code = kv_remarktag_code_new();
            code->code = g_strdup("R&1");
            kv_remarktag_add_code(tag, code);
            kv_mark_appearance_add_remarktag(appearance, tag);
        }
        kv_view_appearance_add_mark_appearance(view_appearance, appearance);
        kv_report_add_view_appearance(report, view_appearance);
        kv_report_type_add_report(type, report);
    }
    return file;
}

std::string write_file_of(KvObjectFile* file, const std::string& path)
{
    // Writes the file to path and destroys it, so the caller gives the object up; the path is
    // handed back for the export.
    EXPECT_EQ(kv_object_file_io_write(file, path.c_str()), 1) << kv_error_get();
    kv_object_file_destroy(file);
    return path;
}

std::string report_text(int index, const char* locked, const char* status, const char* description)
{
    // Builds the expected XML of one report; the day of the month is index + 2, matching the dates
    // set in condition_file.
    std::string text = std::string("\n\t\t<report uuid=\"") + uuids[index] + "\" locked=\"" + locked + "\">\n" +
                       "\t\t\t<date>2020-01-0" + std::to_string(index + 2) + "</date>\n" +
                       "\t\t\t<description lang=\"en\">" + description + "</description>\n";
    // Only report 2 has a signature and a remark, as condition_file sets it up.
    if (index == 2)
        text += "\t\t\t<signature>Sig</signature>\n"
                "\t\t\t<remark>\n"
                "\t\t\t\t<code>R&amp;1</code>\n"
                "\t\t\t</remark>\n";
    text += "\n\t\t\t<view-appearance view-index=\"0\">\n\n";
    // Without remark tags the mark appearance closes at once as an empty element.
    if (index == 2)
        text += std::string("\t\t\t\t<mark-appearance mark-id=\"21\" status=\"") + status + "\">\n" +
                "\t\t\t\t\t<remark-tag>\n"
                "\t\t\t\t\t\t<remark-code>R&amp;1</remark-code>\n"
                "\t\t\t\t\t</remark-tag>\n"
                "\t\t\t\t</mark-appearance>\n";
    else
        text += std::string("\t\t\t\t<mark-appearance mark-id=\"21\" status=\"") + status + "\"/>\n";
    return text + "\t\t\t</view-appearance>\n\t\t</report>\n";
}

TEST(ObjectFileExport, WritesTheWholeDocument)
{
    kvtest::TempDir dir;
    // The file name holds & as well, so the path attribute must be escaped too.
    const std::string path = write_file_of(condition_file(1), dir.file("in&out.kavelstrom"));
    ASSERT_EQ(kv_object_file_export_write(dir.path().c_str(), path.c_str()), 1) << kv_error_get();

    // With ongoing set, the first two reports come out locked and the latest comes out unlocked.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
        "\n"
        "<object-file-export>\n"
        "\n"
        "\t<id>A&amp;B</id>\n"
        "\n"
        "\t<inventory-id>I&lt;1&gt;</inventory-id>\n"
        "\t<inventory-id>I2</inventory-id>\n"
        "\n"
        "\t<object-file path=\"" +
        dir.path() +
        "/in&amp;out.kavelstrom\"/>\n"
        "\n"
        "\t<report-type>\n"
        "\t\t<name lang=\"en\">Cond</name>\n"
        "\n"
        "\t\t<view>\n"
        "\t\t\t<mark id=\"21\" id-text=\"AA\">\n"
        "\t\t\t\t<removal-comment lang=\"en\">Gone &quot;soon&quot;</removal-comment>\n"
        "\t\t\t</mark>\n"
        "\t\t</view>\n" +
        report_text(0, "true", "new", "First") + report_text(1, "true", "unchanged", "Later") +
        report_text(2, "false", "changed", "Later") +
        "\t</report-type>\n"
        "\n"
        "</object-file-export>\n";
    // The export is named after the object ID, A&B.xml, and not after the object file's name.
    EXPECT_EQ(kvtest::read_file(dir.file("A&B.xml")), expected);
}

TEST(ObjectFileExport, LatestReportIsLockedUnlessTheTypeIsOngoing)
{
    kvtest::TempDir dir;
    const std::string path = write_file_of(condition_file(0), dir.file("a.kavelstrom"));
    ASSERT_EQ(kv_object_file_export_write(dir.path().c_str(), path.c_str()), 1) << kv_error_get();
    const std::string text = kvtest::read_file(dir.file("A&B.xml"));
    // With ongoing at 0 the latest report is locked too, so no report is written unlocked.
    EXPECT_NE(text.find(std::string("<report uuid=\"") + uuids[2] + "\" locked=\"true\">"), std::string::npos);
    EXPECT_EQ(text.find("locked=\"false\""), std::string::npos);
}

TEST(ObjectFileExport, EmbryonicTypeListsViewsAndMarksButNoReport)
{
    kvtest::TempDir dir;
    KvObjectFile* file = condition_file(0);
    // Marks the report type as embryonic, reaching it through the node after the list head.
    file->report_types_head->next->embryonic = 1;
    const std::string path = write_file_of(file, dir.file("a.kavelstrom"));
    ASSERT_EQ(kv_object_file_export_write(dir.path().c_str(), path.c_str()), 1) << kv_error_get();
    const std::string text = kvtest::read_file(dir.file("A&B.xml"));
    // The view and its mark are still written, but there is no report element at all.
    EXPECT_NE(text.find("\t\t\t<mark id=\"21\" id-text=\"AA\">\n"), std::string::npos);
    EXPECT_EQ(text.find("<report "), std::string::npos);
}

TEST(ObjectFileExport, EmptyElementsCloseAtOnce)
{
    kvtest::TempDir dir;
    KvObjectFile* file = kv_util_create_object_file("E", nullptr);
    // A report type with no name, views or reports gives the self-closing report-type line.
    kv_object_file_add_report_type(file, kv_report_type_new(nullptr));
    const std::string path = write_file_of(file, dir.file("e.kavelstrom"));
    ASSERT_EQ(kv_object_file_export_write(dir.path().c_str(), path.c_str()), 1) << kv_error_get();
    EXPECT_EQ(kvtest::read_file(dir.file("E.xml")),
              "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n\n<object-file-export>\n\n\t<id>E</id>\n\n"
              "\t<object-file path=\"" +
                  path + "\"/>\n\n\t<report-type/>\n\n</object-file-export>\n");
}

TEST(ObjectFileExport, OldVersionIsRefusedAndWritesNothing)
{
    kvtest::TempDir dir;
    kvtest::TempDir out;
    const std::string path = dir.file("old.kavelstrom");
    // The export refuses this file with its own message and writes nothing to the out folder.
    kvtest::write_file(path, kvtest::samples::old_version_file(21));
    kv_error_clear();
    EXPECT_EQ(kv_object_file_export_write(out.path().c_str(), path.c_str()), 0);
    EXPECT_STREQ(kv_error_get(), "The object file is too old to be exported. Please open and resave the file first.");
    EXPECT_TRUE(kvtest::folder_entries(out.path()).empty());
}

TEST(ObjectFileExport, UnreadableFileGivesTheReadersMessage)
{
    kvtest::TempDir dir;
    kv_error_clear();
    // The folder is both the input's parent and the output, so an empty listing shows that no
    // partial export was left behind.
    EXPECT_EQ(kv_object_file_export_write(dir.path().c_str(), dir.file("missing.kavelstrom").c_str()), 0);
    EXPECT_NE(std::string(kv_error_get()).find("Cannot open file."), std::string::npos) << kv_error_get();
    EXPECT_TRUE(kvtest::folder_entries(dir.path()).empty());
}

TEST(ObjectFileExport, FolderUnderAFileCannotBeWritten)
{
    kvtest::TempDir dir;
    const std::string path = write_file_of(condition_file(1), dir.file("a.kavelstrom"));
    kv_error_clear();
    // The object file's own path is given as the output folder, so no file can be created under
    // it, and the real folder keeps only the object file.
    EXPECT_EQ(kv_object_file_export_write(path.c_str(), path.c_str()), 0);
    EXPECT_EQ(std::string(kv_error_get()).rfind("Cannot create file.", 0), 0u) << kv_error_get();
    EXPECT_EQ(kvtest::folder_entries(dir.path()), std::vector<std::string>{"a.kavelstrom"});
}

TEST(ObjectFileExport, FailedWriteKeepsTheEarlierExport)
{
    kvtest::TempDir dir;
    kvtest::TempDir out;
    const std::string path = write_file_of(condition_file(1), dir.file("a.kavelstrom"));
    ASSERT_EQ(kv_object_file_export_write(out.path().c_str(), path.c_str()), 1) << kv_error_get();
    const std::string before = kvtest::read_file(out.file("A&B.xml"));
    {
        // The limit lasts only for this block and makes the second export fail part way; the
        // checks after the block run without it.
        kvtest::FileSizeLimit limit(300);
        kv_error_clear();
        EXPECT_EQ(kv_object_file_export_write(out.path().c_str(), path.c_str()), 0);
    }
    EXPECT_NE(std::string(kv_error_get()).find("File I/O error when writing to file."), std::string::npos)
        << kv_error_get();
    // The failed write leaves no second file and no changed file: the earlier export stays exactly
    // as it was.
    EXPECT_EQ(kvtest::folder_entries(out.path()), std::vector<std::string>{"A&B.xml"});
    EXPECT_EQ(kvtest::read_file(out.file("A&B.xml")), before);
}

}  // namespace
