/*
 * Tests how legacy printouts leave the program: an ODT document is converted to PDF or Word by an
 * office suite session, or sent to a named print queue. The StandInOffice fixture puts a shell
 * script named soffice first on PATH. The script logs its arguments and the profile folder, and
 * writes chosen content into the --outdir folder. This lets the tests check the command line, that
 * each session gets and deletes its own profile, the error texts for missing or empty results, and
 * the busy window's message. Further tests cover finding the program through PATH or an explicit
 * setting, and one test runs the real office suite end to end.
 */
#include "gui/legacy_printout_output.h"

#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/settings.h"
#include "foundation/zip_test_helpers.h"
#include "model/layout.h"
#include "model/object_file.h"
#include "printout/legacy_printout_generator.h"
#include "printout/printable_object.h"
#include "printout/report_builders.h"
#include "support/test_support.h"
#include "support/window_stack_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using kvtest::TempDir;

// A stand-in office suite on the PATH: it records its arguments, one per
// line, and writes what the test asks for into the --outdir folder.
class StandInOffice : public kvtest::WindowStackTest {
protected:
    void SetUpGtk() override
    {
        WindowStackTest::SetUpGtk();
        // Opened here and closed in TearDownGtk, so every test in the fixture makes its output
        // calls while the window stack is busy.
        kv_window_stack_busy_begin(stack, 0);
        const char* old = g_getenv("PATH");
        // Putting bin first means the script is found before any installed office suite. If PATH
        // is unset, /usr/bin:/bin is the fallback, so the script's own ls, basename and printf
        // still resolve.
        path.emplace("PATH", (bin.path() + ":" + (old ? old : "/usr/bin:/bin")).c_str());
    }
    void TearDownGtk() override
    {
        // PATH is restored before the busy period ends, which is the reverse of the order in
        // SetUpGtk.
        path.reset();
        kv_window_stack_busy_end(stack);
        WindowStackTest::TearDownGtk();
    }

    // `output` is written into the converted file: "-" writes no file.
    void install(const std::string& output)
    {
        // The log is truncated on every run, so argv() only sees the latest call. When the first
        // argument is the UserInstallation URL, ls -d appends the profile folder to profiles.log,
        // which only succeeds if the folder exists at that moment. The loop takes the extension
        // before the colon of --convert-to, so pdf:writer_pdf_Export gives pdf, and the last other
        // argument is the document. Without --outdir, as when printing, or with output "-",
        // nothing is written. Otherwise printout.odt becomes outdir/printout.pdf. The output is
        // pasted inside single quotes, so it must not contain one.
        const std::string script =
            "#!/bin/sh\n"
            "log=" + bin.file("argv.log") + "\n"
            ": > \"$log\"\n"
            "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$log\"; done\n"
            "case \"$1\" in -env:UserInstallation=file://*) ls -d \"${1#-env:UserInstallation=file://}\" >> " +
            bin.file("profiles.log") + ";; esac\n"
            "outdir=; doc=; ext=\n"
            "while [ $# -gt 0 ]; do case \"$1\" in --outdir) outdir=$2; shift;; --convert-to) ext=${2%%:*}; shift;;"
            " *) doc=$1;; esac; shift; done\n"
            "[ -n \"$outdir\" ] || exit 0\n"
            "[ '" + output + "' = - ] && exit 0\n"
            "name=$(basename \"$doc\" .odt)\n"
            "printf '%s' '" + output + "' > \"$outdir/$name.$ext\"\n";
        kvtest::write_file(bin.file("soffice"), script);
        // The mode must include execute bits, or the PATH search skips the file.
        chmod(bin.file("soffice").c_str(), 0755);
    }

    // Splits the log at newlines. The script ends every argument with one, so no argument is lost
    // after the last break.
    std::vector<std::string> argv() const
    {
        std::vector<std::string> lines;
        std::string text = kvtest::read_file(bin.file("argv.log"));
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

    TempDir bin;
    TempDir work;
    std::optional<kvtest::EnvVar> path;
};

TEST_F(StandInOffice, ConvertsThroughAFreshProfileAndMovesTheResultIntoPlace)
{
    install("%PDF-1.4 stand-in");
    const std::string document = work.file("printout.odt");
    kvtest::write_file(document, "odt");
    const std::string output = work.file("out.pdf");
    // The existing "old" content shows that the converted result replaces a file already at the
    // target.
    kvtest::write_file(output, "old");
    KvLegacyPrintoutOpenofficeSession* session = kv_legacy_printout_openoffice_session_start();
    ASSERT_TRUE(session);
    // The session found the script through the PATH set up in SetUpGtk.
    EXPECT_EQ(std::string(session->exe_path), bin.file("soffice"));
    const std::string profile = session->profile_path;
    EXPECT_TRUE(kv_legacy_printout_output_to_file(stack, session, document.c_str(), output.c_str(),
                                                  &kv_legacy_printout_output_pdf, "Inv 1", 1))
        << kv_error_get();
    EXPECT_EQ(kvtest::read_file(output), "%PDF-1.4 stand-in");
    const std::vector<std::string> args = argv();
    // At least six lines: the profile flag plus the five checked at the end.
    ASSERT_GE(args.size(), 6u);
    EXPECT_EQ(args[0], "-env:UserInstallation=file://" + profile);
    // The --outdir value is read back from the log, because the session chooses that folder
    // itself; only its position in the command line is checked here.
    EXPECT_EQ(std::vector<std::string>(args.end() - 5, args.end()),
              (std::vector<std::string>{"--convert-to", "pdf:writer_pdf_Export", "--outdir", args[args.size() - 2],
                                        document}));
    // The profile existed while the office suite ran, and is gone after.
    EXPECT_EQ(kvtest::read_file(bin.file("profiles.log")), profile + "\n");
    kv_legacy_printout_openoffice_session_end(session);
    // Ending the session deletes its profile folder.
    EXPECT_FALSE(g_file_test(profile.c_str(), G_FILE_TEST_EXISTS));

    // The next session has a profile of its own.
    KvLegacyPrintoutOpenofficeSession* next = kv_legacy_printout_openoffice_session_start();
    ASSERT_TRUE(next);
    EXPECT_NE(std::string(next->profile_path), profile);
    kv_legacy_printout_openoffice_session_end(next);
}

TEST_F(StandInOffice, AMissingOrEmptyResultIsAFailure)
{
    const std::string document = work.file("printout.odt");
    kvtest::write_file(document, "odt");
    install("-");
    KvLegacyPrintoutOpenofficeSession* session = kv_legacy_printout_openoffice_session_start();
    ASSERT_TRUE(session);
    EXPECT_EQ(std::string(session->exe_path), bin.file("soffice"));
    struct Case {
        const char* written;
        const char* error;
    };
    // "-" leaves no output file and gives the creating error. "" leaves an empty file and gives
    // the writing error, so a result must exist and be non-empty.
    for (const Case& c : {Case{"-", "Something went wrong when creating the PDF file."},
                          Case{"", "Something went wrong when writing the PDF file."}}) {
        install(c.written);
        EXPECT_FALSE(kv_legacy_printout_output_to_file(stack, session, document.c_str(), work.file("o.pdf").c_str(),
                                                       &kv_legacy_printout_output_pdf, "Inv 1", 1));
        EXPECT_STREQ(kv_error_get(), c.error);
    }
    // A document whose name does not end in .odt is refused with this message.
    EXPECT_FALSE(kv_legacy_printout_output_to_file(stack, session, work.file("printout.txt").c_str(),
                                                   work.file("o.pdf").c_str(), &kv_legacy_printout_output_pdf,
                                                   "Inv 1", 1));
    EXPECT_STREQ(kv_error_get(), "Unsupported temp file name.");
    kv_legacy_printout_openoffice_session_end(session);
}

TEST_F(StandInOffice, PrintsOnTheNamedQueue)
{
    install("-");
    KvLegacyPrintoutOpenofficeSession* session = kv_legacy_printout_openoffice_session_start();
    ASSERT_TRUE(session);
    // The name with a quote reaches the program as a single unchanged argument. The script writes
    // nothing, because printing passes no --outdir.
    EXPECT_TRUE(kv_legacy_printout_output_to_printer(stack, session, "/w/a\"b.odt", "Office Laser", "Inv 1", 0));
    const std::vector<std::string> args = argv();
    EXPECT_EQ(std::vector<std::string>(args.end() - 3, args.end()),
              (std::vector<std::string>{"--pt", "Office Laser", "/w/a\"b.odt"}));
    // An office suite that is gone cannot print.
    g_free(session->exe_path);
    session->exe_path = g_strdup(work.file("missing").c_str());
    EXPECT_FALSE(kv_legacy_printout_output_to_printer(stack, session, "/w/x.odt", "Office Laser", "Inv 1", 0));
    // The message is compared byte for byte, spelling included.
    EXPECT_STREQ(kv_error_get(), "An error occured when initialising the printing backend.");
    kv_legacy_printout_openoffice_session_end(session);
}

TEST_F(StandInOffice, TheBusyMessageNamesTheObjectInUtf8)
{
    install("%PDF");
    const std::string document = work.file("printout.odt");
    kvtest::write_file(document, "odt");
    // Showing the busy window gives the record a label and a window title to inspect.
    kv_window_stack_show_busy_window(stack);
    KvBusyRecord* record = top()->busy_record;
    ASSERT_TRUE(record->busy_window);
    KvLegacyPrintoutOpenofficeSession* session = kv_legacy_printout_openoffice_session_start();
    ASSERT_TRUE(session);
    struct Case {
        const char* latin1_id;
        const char* shown;
    };
    // The first case checks that a Latin-1 id is shown in its UTF-8 form. The second checks that
    // markup characters appear literally in both the label and the title.
    for (const Case& c : {Case{"\xe5-2", "\xc3\xa5-2"}, Case{"<&>", "<&>"}}) {
        const std::string id = c.shown;
        // Clearing the message before each call makes sure each assertion sees the text that call
        // just set.
        kv_window_stack_set_busy_window_message(stack, nullptr);
        EXPECT_TRUE(kv_legacy_printout_output_to_printer(stack, session, document.c_str(), "Office Laser",
                                                         c.latin1_id, 0));
        EXPECT_EQ(gtk_label_get_text(GTK_LABEL(record->message_label)),
                  "Sending the printout for " + id + " to the printer");
        EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(record->busy_window)),
                  "Sending the printout for " + id + " to the printer");

        kv_window_stack_set_busy_window_message(stack, nullptr);
        EXPECT_TRUE(kv_legacy_printout_output_to_file(stack, session, document.c_str(), work.file("o.pdf").c_str(),
                                                      &kv_legacy_printout_output_pdf, c.latin1_id, 0))
            << kv_error_get();
        EXPECT_EQ(gtk_label_get_text(GTK_LABEL(record->message_label)),
                  "Converting the printout for " + id + " to PDF format");
        EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(record->busy_window)),
                  "Converting the printout for " + id + " to PDF format");
    }
    kv_legacy_printout_openoffice_session_end(session);
}

TEST(LegacyOffice, NotInstalledWithoutTheProgram)
{
    TempDir empty;
    kvtest::EnvVar path("PATH", empty.path().c_str());
    // The test program's folder ships no office suite either.
    EXPECT_EQ(kv_legacy_printout_openoffice_session_get_exe_path(), nullptr);
    EXPECT_EQ(kv_legacy_printout_openoffice_session_start(), nullptr);
}

TEST(LegacyOffice, TestsChooseTheProgram)
{
    TempDir bin;
    kvtest::write_file(bin.file("office"), "#!/bin/sh\n");
    chmod(bin.file("office").c_str(), 0755);
    kv_legacy_printout_openoffice_session_set_exe_path(bin.file("office").c_str());
    // take frees the returned copy once it has been compared.
    EXPECT_EQ(kvtest::take(kv_legacy_printout_openoffice_session_get_exe_path()), bin.file("office"));
    kv_legacy_printout_openoffice_session_set_exe_path("");
    // An empty path counts as no program.
    EXPECT_EQ(kv_legacy_printout_openoffice_session_get_exe_path(), nullptr);
    kv_legacy_printout_openoffice_session_set_exe_path(nullptr);
}

// The real office suite turns a legacy printout into PDF and Word.
class RealOffice : public kvtest::WindowStackTest {};

// This manifest lists the root and content.xml; start.xml copies it to META-INF/manifest.xml in
// the result.
const char manifest_xml[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
    "manifest:version=\"1.2\">\n"
    " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
    "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>\n"
    " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
    "</manifest:manifest>\n";

// The stylesheet turns printout.xml into content.xml with one paragraph "Object <object-id>"
// followed by one paragraph per mark description. The pdftotext check below searches for both.
const char content_xsl[] =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\">"
    "<xsl:output method=\"xml\" encoding=\"UTF-8\"/>"
    "<xsl:template match=\"/printout\"><office:document-content office:version=\"1.2\"><office:body><office:text>"
    "<text:p>Object <xsl:value-of select=\"object-id\"/></text:p>"
    "<xsl:for-each select=\"view/mark-details/mark\"><text:p><xsl:value-of select=\"description\"/></text:p>"
    "</xsl:for-each></office:text></office:body></office:document-content></xsl:template></xsl:stylesheet>";

TEST_F(RealOffice, ConvertsALegacyPrintoutToPdfAndWord)
{
    kv::GStr exe(kv_legacy_printout_openoffice_session_get_exe_path());
    ASSERT_TRUE(exe) << "LibreOffice (soffice) is not installed";
    // The office suite's first start in a fresh profile takes its time, the
    // more so on a busy machine.
    kvtest::watchdog_arm("RealOffice.ConvertsALegacyPrintoutToPdfAndWord", 600);
    TempDir dir;
    const std::string layout_path = dir.file("old.zip");
    // The layout zip carries a start.xml command list that copies the mimetype and manifest and
    // transforms the printout contents with content.xsl.
    kvtest::write_file(layout_path,
                       kvtest::make_zip({{"mimetype", "application/vnd.oasis.opendocument.text", true},
                                         {"start.xml",
                                          "<pelmar><copy-to-file from=\"layout:mimetype\" to=\"result:mimetype\"/>"
                                          "<copy-to-file from=\"layout:manifest.xml\" "
                                          "to=\"result:META-INF/manifest.xml\"/>"
                                          "<transform-to-file from=\"contents:printout.xml\" "
                                          "to=\"result:content.xml\" transformer=\"layout:content.xsl\"/></pelmar>"},
                                         {"manifest.xml", manifest_xml},
                                         {"content.xsl", content_xsl}}));
    KvLegacyLayoutSummary layout{};
    kv::GStr layout_text(g_strdup(layout_path.c_str()));
    layout.path = layout_text.get();
    // The field is a non-const char*, and here it only points at a name inside the zip.
    layout.start_commands_file = const_cast<char*>("start.xml");

    kvtest::PrintableObject object;
    kv_object_file_set_id(object.file.get(), "LO-4711");
    kv::SettingsPtr settings(kvtest::settings_preferring({"en"}));
    std::vector<KvViewAppearance*> views{object.front, nullptr};
    std::vector<KvCloseup*> closeups{nullptr, nullptr};
    KvLegacyPrintoutGeneratorParams params{};
    params.object_file = object.file.get();
    params.report_type = object.type;
    params.report = object.report;
    params.settings = settings.get();
    params.legacy_layout = &layout;
    params.views = views.data();
    params.closeups = closeups.data();
    const std::string document = dir.file("printout.odt");
    // Builds the ODT document that both conversions below read.
    ASSERT_TRUE(kv_legacy_printout_generator_run(document.c_str(), &params)) << kv_error_get();

    kv_window_stack_busy_begin(stack, 0);
    KvLegacyPrintoutOpenofficeSession* session = kv_legacy_printout_openoffice_session_start();
    ASSERT_TRUE(session);
    // svp is LibreOffice's headless drawing plugin. It is set before the conversions start the
    // program, so they inherit it.
    kvtest::EnvVar plugin("SAL_USE_VCLPLUGIN", "svp");
    const std::string pdf = dir.file("report.pdf");
    EXPECT_TRUE(kv_legacy_printout_output_to_file(stack, session, document.c_str(), pdf.c_str(),
                                                  &kv_legacy_printout_output_pdf, "LO-4711", 1))
        << kv_error_get();
    const std::string word = dir.file("report.doc");
    EXPECT_TRUE(kv_legacy_printout_output_to_file(stack, session, document.c_str(), word.c_str(),
                                                  &kv_legacy_printout_output_msword, "LO-4711", 1))
        << kv_error_get();
    kv_legacy_printout_openoffice_session_end(session);
    kv_window_stack_busy_end(stack);

    const std::string text_path = dir.file("report.txt");
    // pdftotext must be installed; the paths are single-quoted for the shell.
    const std::string command = "pdftotext '" + pdf + "' '" + text_path + "'";
    ASSERT_EQ(system(command.c_str()), 0);
    const std::string text = kvtest::read_file(text_path);
    EXPECT_NE(text.find("Object LO-4711"), std::string::npos) << text;
    EXPECT_NE(text.find("Crack along the rim"), std::string::npos) << text;
    // Anything over 1000 bytes shows that the Word export produced a real document, not an empty
    // stub.
    EXPECT_GT(kvtest::read_file(word).size(), 1000u);
}

}  // namespace
