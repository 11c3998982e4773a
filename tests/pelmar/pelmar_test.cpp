/*
 * Tests the pelmar command runner, which carries out XML command files read from labelled sources
 * into labelled destinations. A session holds the sources and destinations under labels, and
 * pelmar_run takes a file name written as label:member and runs its copy, transform and
 * nested-command elements in order. Failures build an error text read through pelmar_get_error,
 * with the outermost context first. Separate tests cover zip sources and destinations on their
 * own, label lookup, text conversions and the error stack.
 */
#include "pelmar/pelmar.h"

#include "foundation/zip_test_helpers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>

namespace {

using kvtest::TempDir;

// A session with a zip archive "layout" made of `members` and a zip
// destination "result"; finish() writes the result archive.
class PelmarRun : public ::testing::Test {
protected:
    // Writes the layout zip first, since the source opens it at once, then registers the two
    // endpoints under the labels that the command files put before member names.
    void start(const std::vector<kvtest::ZipMember>& members)
    {
        kvtest::write_file(dir.file("layout.zip"), kvtest::make_zip(members));
        session = pelmar_session_init();
        ASSERT_TRUE(session);
        layout = pelmar_zip_source_create(dir.file("layout.zip").c_str());
        ASSERT_TRUE(layout) << pelmar_get_error();
        result = pelmar_zip_destination_create(dir.file("result.zip").c_str());
        ASSERT_TRUE(result) << pelmar_get_error();
        ASSERT_TRUE(pelmar_session_add_source(session, layout, "layout"));
        ASSERT_TRUE(pelmar_session_add_destination(session, result, "result"));
    }

    // The members of the written result.
    std::map<std::string, std::string> finish()
    {
        // Finishing writes the result archive; the member is cleared so the destructor does not
        // finish it a second time.
        EXPECT_TRUE(pelmar_destination_finish(result)) << pelmar_get_error();
        result = nullptr;
        std::map<std::string, std::string> members;
        // When no result archive could be opened, the map stays empty, which the tests that write
        // nothing rely on.
        zip_t* archive = zip_open(dir.file("result.zip").c_str(), ZIP_RDONLY, nullptr);
        if (!archive)
            return members;
        for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); i++) {
            const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
            members[name] = kvtest::read_zip_member(archive, name);
        }
        // zip_discard closes the archive without writing anything back.
        zip_discard(archive);
        return members;
    }

    // Tests that finish the layout or session themselves reset those members to null before the
    // fixture is destroyed.
    ~PelmarRun() override
    {
        if (result)
            pelmar_destination_finish(result);
        pelmar_source_finish(layout);
        pelmar_session_finish(session);
    }

    TempDir dir;
    PelmarSession* session = nullptr;
    PelmarEndpoint* layout = nullptr;
    PelmarEndpoint* result = nullptr;
};

std::string commands(const std::string& body)
{
    // Wraps the body in the pelmar root element; a file with another root is refused, as the first
    // failure case shows.
    return "<?xml version=\"1.0\"?>\n<pelmar>\n" + body + "</pelmar>\n";
}

// Outputs an out element holding the v attribute of the in root, so in with v="hello" becomes out
// holding hello.
const char* identity_stylesheet =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:template match=\"/\"><out><xsl:value-of select=\"/in/@v\"/></out></xsl:template>"
    "</xsl:stylesheet>";

// Comments and stray text between commands are passed over, and run-commands runs a second command
// file from the same source in place.
TEST_F(PelmarRun, CopiesAndTransformsIntoTheDestinationSkippingCommentsAndText)
{
    start({{"start.xml", commands("  <!-- a comment -->\n"
                                  "  <copy-to-file from=\"layout:mimetype\" to=\"result:mimetype\"/>\n"
                                  "  text between\n"
                                  "  <run-commands from=\"layout:more.xml\"/>\n")},
           {"more.xml", commands("<transform-to-file from=\"layout:in.xml\" to=\"result:content.xml\" "
                                 "transformer=\"layout:t.xsl\"/>")},
           {"mimetype", "application/vnd.oasis.opendocument.text"},
           {"in.xml", "<in v=\"hello\"/>"},
           {"t.xsl", identity_stylesheet}});
    ASSERT_TRUE(pelmar_run(session, "layout:start.xml")) << pelmar_get_error();
    auto members = finish();
    EXPECT_EQ(members["mimetype"], "application/vnd.oasis.opendocument.text");
    // Only the presence of the out element is checked, not the whole member.
    EXPECT_NE(members["content.xml"].find("<out>hello</out>"), std::string::npos) << members["content.xml"];
}

// An empty member goes into the archive without a buffer of its own, so
// nothing is left over (the leak checker watches this).
TEST_F(PelmarRun, AnEmptyMemberIsCopiedAsEmpty)
{
    start({{"start.xml", commands("  <copy-to-file from=\"layout:empty\" to=\"result:empty\"/>\n")},
           {"empty", ""}});
    ASSERT_TRUE(pelmar_run(session, "layout:start.xml")) << pelmar_get_error();
    auto members = finish();
    ASSERT_EQ(members.count("empty"), 1u);
    EXPECT_EQ(members["empty"], "");
}

TEST_F(PelmarRun, TransformAndRunCommandsRunsTheResult)
{
    // Its output is itself a command file: the attribute value template builds the source name
    // from the input, so v="data.bin" yields a copy of layout:data.bin to result:copied, which is
    // then run.
    const char* generator =
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:template match=\"/\"><pelmar><copy-to-file from=\"layout:{/in/@v}\" to=\"result:copied\"/>"
        "</pelmar></xsl:template></xsl:stylesheet>";
    start({{"start.xml", commands("<transform-and-run-commands from=\"layout:in.xml\" transformer=\"layout:g.xsl\"/>")},
           {"in.xml", "<in v=\"data.bin\"/>"},
           {"g.xsl", generator},
           {"data.bin", "DATA"}});
    ASSERT_TRUE(pelmar_run(session, "layout:start.xml")) << pelmar_get_error();
    EXPECT_EQ(finish()["copied"], "DATA");
}

TEST_F(PelmarRun, FailuresReadFromTheOutermostDownToTheCause)
{
    struct Case {
        const char* start;
        std::string expected;
    };
    // The cases are a wrong root, a file name without a label, a missing to argument, an unknown
    // command, an unknown source label, and a stylesheet whose text output is empty. Each error
    // line ends in a newline, with the outer lines first.
    const Case cases[] = {
        {"<?xml version=\"1.0\"?><commands/>",
         "Couldn't run commands from file \"layout:start.xml\".\nXML root element name is not \"pelmar\".\n"},
        {"<pelmar><copy-to-file from=\"nocolon\" to=\"result:x\"/></pelmar>",
         "Couldn't run commands from file \"layout:start.xml\".\nCommand \"copy-to-file\" failed.\n"
         "Couldn't read file \"nocolon\".\nMissing ':' in file name \"nocolon\".\n"},
        {"<pelmar><copy-to-file from=\"layout:in.xml\"/></pelmar>",
         "Couldn't run commands from file \"layout:start.xml\".\nCommand \"copy-to-file\" failed.\n"
         "Missing \"to\" argument.\n"},
        {"<pelmar><delete-file from=\"layout:in.xml\"/></pelmar>",
         "Couldn't run commands from file \"layout:start.xml\".\nCommand \"delete-file\" failed.\n"
         "Unknown command \"delete-file\".\n"},
        {"<pelmar><copy-to-file from=\"other:a\" to=\"result:a\"/></pelmar>",
         "Couldn't run commands from file \"layout:start.xml\".\nCommand \"copy-to-file\" failed.\n"
         "Couldn't read file \"other:a\".\nThere is no source with label \"other\".\n"},
        {"<pelmar><transform-to-file from=\"layout:in.xml\" to=\"result:o\" transformer=\"layout:empty.xsl\"/>"
         "</pelmar>",
         "Couldn't run commands from file \"layout:start.xml\".\nCommand \"transform-to-file\" failed.\n"
         "Couldn't transform from file \"layout:in.xml\" using transformer \"layout:empty.xsl\".\n"
         "Result of XSLT transformation was empty.\n"},
    };
    for (const Case& c : cases) {
        // Each case builds a fresh session on the same fixture, so the end of the loop must finish
        // everything and delete result.zip before the next start.
        start({{"start.xml", c.start},
               {"in.xml", "<in/>"},
               {"empty.xsl", "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                             "<xsl:output method=\"text\"/><xsl:template match=\"/\"/></xsl:stylesheet>"}});
        EXPECT_FALSE(pelmar_run(session, "layout:start.xml"));
        EXPECT_EQ(pelmar_get_error(), c.expected) << c.start;
        // The result is still finished so the destination is released; its members are not
        // checked.
        finish();
        pelmar_source_finish(layout);
        pelmar_session_finish(session);
        layout = nullptr;
        session = nullptr;
        remove(dir.file("result.zip").c_str());
    }
}

// Writing a second member under a name already written fails, and the error includes the write
// line for that target.
TEST_F(PelmarRun, ASecondMemberOfTheSameNameFails)
{
    start({{"start.xml", commands("<copy-to-file from=\"layout:a\" to=\"result:x\"/>"
                                  "<copy-to-file from=\"layout:a\" to=\"result:x\"/>")},
           {"a", "A"}});
    EXPECT_FALSE(pelmar_run(session, "layout:start.xml"));
    EXPECT_NE(std::string(pelmar_get_error()).find("Couldn't write to file \"result:x\".\n"), std::string::npos)
        << pelmar_get_error();
}

TEST_F(PelmarRun, RefusesMemberNamesThatCouldLeaveTheDocument)
{
    // Empty, absolute, backslashed and parent-folder names are all refused, and in each case
    // nothing is written to the result.
    for (const char* name : {"", "/etc/x", "a\\b", "../x", "Pictures/../../x", ".."}) {
        start({{"start.xml", commands(std::string("<copy-to-file from=\"layout:a\" to=\"result:") + name + "\"/>")},
               {"a", "A"}});
        EXPECT_FALSE(pelmar_run(session, "layout:start.xml")) << name;
        EXPECT_NE(std::string(pelmar_get_error()).find("Couldn't write to file \"" + std::string(name) + "\".\n"),
                  std::string::npos)
            << pelmar_get_error();
        EXPECT_TRUE(finish().empty()) << name;
        pelmar_source_finish(layout);
        pelmar_session_finish(session);
        layout = nullptr;
        session = nullptr;
        remove(dir.file("result.zip").c_str());
    }
    // Folders inside the archive and dots inside a name such as p..1.png stay allowed; only a
    // whole .. component is refused.
    start({{"start.xml", commands("<copy-to-file from=\"layout:a\" to=\"result:META-INF/manifest.xml\"/>"
                                  "<copy-to-file from=\"layout:a\" to=\"result:Pictures/p..1.png\"/>")},
           {"a", "A"}});
    EXPECT_TRUE(pelmar_run(session, "layout:start.xml")) << pelmar_get_error();
    EXPECT_EQ(finish().size(), 2u);
}

TEST_F(PelmarRun, ACommandFileRunningItselfStopsInsteadOfOverflowing)
{
    // The file runs itself, so only a depth limit in the session ends the loop; after the failure
    // unwinds, the depth is back at zero.
    start({{"start.xml", commands("<run-commands from=\"layout:start.xml\"/>")}});
    EXPECT_FALSE(pelmar_run(session, "layout:start.xml"));
    std::string error = pelmar_get_error();
    // rfind from position 0 is a prefix test, and only the first 300 characters of the error are
    // printed on failure.
    EXPECT_EQ(error.rfind("Couldn't run commands from file \"layout:start.xml\".\nCommand \"run-commands\" failed.\n",
                          0),
              0u)
        << error.substr(0, 300);
    EXPECT_EQ(session->depth, 0);
}

TEST_F(PelmarRun, ExternalEntitiesAndFileReadsOfStylesheetsAreRefused)
{
    // The secret file lies outside the layout zip; neither an external entity in the input nor
    // document() in the stylesheet may bring its text into the output.
    kvtest::write_file(dir.file("secret.txt"), "SECRET");
    std::string entity_file = "<?xml version=\"1.0\"?><!DOCTYPE in [<!ENTITY s SYSTEM \"file://" +
                              dir.file("secret.txt") + "\">]><in v=\"&s;\"/>";
    std::string reading_stylesheet =
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:template match=\"/\"><out><xsl:value-of select=\"document('file://" +
        dir.file("secret.txt") + "')\"/></out></xsl:template></xsl:stylesheet>";
    for (const auto& [input, stylesheet] : {std::pair<std::string, std::string>{entity_file, identity_stylesheet},
                                            {"<in v=\"x\"/>", reading_stylesheet}}) {
        start({{"start.xml", commands("<transform-to-file from=\"layout:in.xml\" to=\"result:o\" "
                                      "transformer=\"layout:t.xsl\"/>")},
               {"in.xml", input},
               {"t.xsl", stylesheet}});
        // The run's result is not checked: refusing the read and producing output without the
        // secret both pass.
        pelmar_run(session, "layout:start.xml");
        auto members = finish();
        EXPECT_EQ(members["o"].find("SECRET"), std::string::npos) << members["o"];
        pelmar_source_finish(layout);
        pelmar_session_finish(session);
        layout = nullptr;
        session = nullptr;
        remove(dir.file("result.zip").c_str());
    }
}

TEST_F(PelmarRun, ADiscardedDestinationWritesNothing)
{
    start({{"start.xml", commands("<copy-to-file from=\"layout:mimetype\" to=\"result:mimetype\"/>\n")},
           {"mimetype", "application/vnd.oasis.opendocument.text"}});
    ASSERT_TRUE(pelmar_run(session, "layout:start.xml")) << pelmar_get_error();
    // Discarding drops the destination without creating result.zip; the member is cleared so the
    // destructor does not finish it.
    pelmar_zip_destination_discard(result);
    result = nullptr;
    EXPECT_FALSE(g_file_test(dir.file("result.zip").c_str(), G_FILE_TEST_EXISTS));
}

// Without a writer, reading a named pipe would wait for ever.
TEST(PelmarSource, RefusesWhatIsNoFileAtOnce)
{
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        const char* error;
    };
    // A missing file and a named pipe both fail with libzip's error text instead of opening.
    const Case cases[] = {
        {"missing", "ZIP error: No such file\n"},
        {"pipe", "ZIP error: Can't open file: Invalid argument\n"},
    };
    for (const Case& c : cases) {
        // Each open runs in a child process and reports back a string, with <OPENED> marking a
        // source that opened when it should have failed.
        const kvtest::ChildRun run = kvtest::run_in_child([&] {
            PelmarEndpoint* source = pelmar_zip_source_create(dir.file(c.name).c_str());
            return source ? "<OPENED>" : std::string(pelmar_get_error());
        }, 5);
        EXPECT_EQ(run.result, c.error) << c.name;
    }
}

TEST(PelmarDestination, RefusesFoldersBeforeAnyWork)
{
    TempDir dir;
    // The checks come at create time: a folder is refused, a link is refused as not a regular file
    // even though its target does not exist, and a path in a missing folder cannot be created.
    ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0700), 0);
    EXPECT_FALSE(pelmar_zip_destination_create(dir.file("folder").c_str()));
    EXPECT_EQ(pelmar_get_error(), "File \"" + dir.file("folder") + "\" is a directory.\n");
    ASSERT_EQ(symlink(dir.file("target").c_str(), dir.file("link").c_str()), 0);
    EXPECT_FALSE(pelmar_zip_destination_create(dir.file("link").c_str()));
    EXPECT_EQ(pelmar_get_error(), "File \"" + dir.file("link") + "\" is not a regular file.\n");
    EXPECT_FALSE(pelmar_zip_destination_create(dir.file("missing/x.odt").c_str()));
    EXPECT_EQ(pelmar_get_error(), "Couldn't create file \"" + dir.file("missing/x.odt") + "\".\n");
}

TEST(PelmarSession, FindsTheNewestEntryWithALabel)
{
    PelmarSession* session = pelmar_session_init();
    // Zero-initialised endpoints are enough here, as only label lookup is exercised; the later of
    // two sources with one label is found, and destinations are looked up apart from sources.
    PelmarEndpoint first{}, second{};
    ASSERT_TRUE(pelmar_session_add_source(session, &first, "a"));
    ASSERT_TRUE(pelmar_session_add_source(session, &second, "a"));
    EXPECT_EQ(pelmar_session_find_source(session, "a"), &second);
    EXPECT_FALSE(pelmar_session_find_destination(session, "a"));
    EXPECT_STREQ(pelmar_get_error(), "There is no destination with label \"a\".\n");
    pelmar_session_finish(session);
}

TEST(PelmarText, XmlReferencesAndConversions)
{
    // ASCII letters and digits pass through, while the space and non-ASCII characters become
    // hexadecimal character references.
    EXPECT_EQ(kvtest::take(pelmar_utf8_to_xml("a \xc3\xa9Z9")), "a&#x20;&#xe9;Z9");
    EXPECT_EQ(kvtest::take(pelmar_utf8_to_xml("\xe2\x82\xac")), "&#x20ac;");
    EXPECT_EQ(kvtest::take(pelmar_latin1_to_xml("\xe9")), "&#xe9;");
    struct Bad {
        const char* text;
        const char* error;
    };
    // Each kind of broken UTF-8 input gives null and its own error text.
    for (const Bad& bad : {Bad{"\xc3", "Internal error: Unfinished UTF-8 character.\n"},
                           Bad{"\xc3(", "Internal error: Broken UTF-8 character.\n"},
                           Bad{"\xff", "Internal error: Incorrect UTF-8 encoding.\n"}}) {
        EXPECT_EQ(pelmar_utf8_to_xml(bad.text), nullptr);
        EXPECT_STREQ(pelmar_get_error(), bad.error);
    }
    EXPECT_EQ(kvtest::take(pelmar_utf8_to_latin1("\xc3\xa9")), "\xe9");
    // A character beyond Latin-1 cannot be converted, so null comes back with the conversion
    // error.
    EXPECT_EQ(pelmar_utf8_to_latin1("\xe2\x82\xac"), nullptr);
    EXPECT_STREQ(pelmar_get_error(), "Internal error: Couldn't convert string to Latin-1 from UTF-8.\n");
    EXPECT_EQ(kvtest::take(pelmar_latin1_to_utf8("\xe9")), "\xc3\xa9");
}

TEST(PelmarError, AppendingPutsTheNewTextInFront)
{
    // Appending puts the outer context before the cause, which is how the failure texts above read
    // from the outermost down.
    pelmar_set_error("cause %d.\n", 1);
    pelmar_append_to_error("outer.\n");
    EXPECT_STREQ(pelmar_get_error(), "outer.\ncause 1.\n");
    pelmar_clear_error();
    EXPECT_STREQ(pelmar_get_error(), "");
}

}  // namespace
