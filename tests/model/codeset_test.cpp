// Remark codesets: the record, the picker text, the translation merge and
// the ".codeset" file.

#include "foundation/error.h"
#include "foundation/gui_hooks.h"
#include "foundation/langstr_test_helpers.h"
#include "foundation/remark_list.h"
#include "foundation/settings.h"
#include "model/codeset.h"
#include "model/codeset_io.h"
#include "model/workspace.h"
#include "model_test_helpers.h"
#include "record_file_fixture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using kvtest::CodesetPtr;
using kvtest::dump;
using kvtest::folder_entries;
using kvtest::langstr;
using kvtest::langstr_of;
using kvtest::remark_of;

using kvtest::settings_with;
using kvtest::SettingsPtr;

// Exercises remark codesets along four paths: creating and cloning the record, formatting its
// picker text, merging codeset translations into a live remark list, and reading, writing and
// looking up ".codeset" files. codeset_of builds each test record from kv_codeset_new, copying the
// version and appending remarks in the order given, so the record takes the langstrs and remarks
// passed in. The merge fixture points the message hook at record_message, which collects into the
// shared shown vector, and the fixture removes the hook on teardown. File tests run the codeset
// reader and writer through RecordFileTest and compare dump strings and kv_error_get text.
KvCodeset* codeset_of(KvLangstr* name, KvLangstr* author, const char* version,
                      std::initializer_list<KvRemark*> remarks)
{
    KvCodeset* codeset = kv_codeset_new();
    codeset->name = name;
    codeset->author = author;
    codeset->version = g_strdup(version);
    for (KvRemark* remark : remarks)
        kv_remark_list_add_remark_last(codeset->remarks, remark);
    return codeset;
}

// A fresh codeset has no name, author or version, a clear outdated flag and no neighbours. It must
// already own a remark list rather than a null pointer, and that list's tail index must read 0.
TEST(Codeset, NewIsEmptyWithARemarkList)
{
    CodesetPtr codeset(kv_codeset_new());
    EXPECT_EQ(codeset->name, nullptr);
    EXPECT_EQ(codeset->author, nullptr);
    EXPECT_EQ(codeset->version, nullptr);
    ASSERT_NE(codeset->remarks, nullptr);
    EXPECT_EQ(kv_remark_get_index(codeset->remarks->tail), 0);
    EXPECT_EQ(codeset->outdated, 0);
    EXPECT_EQ(codeset->prev, nullptr);
    EXPECT_EQ(codeset->next, nullptr);
}

// outdated is working state, yet a clone must keep it. The copy must own a separate remark list
// whose dump matches the source.
TEST(Codeset, CloneCopiesTheOutdatedFlag)
{
    CodesetPtr codeset(codeset_of(langstr("en", "Damage"), nullptr, nullptr, {remark_of("A1", {{"en", "Crack"}})}));
    codeset->outdated = 1;
    CodesetPtr copy(kv_codeset_clone(codeset.get()));
    EXPECT_EQ(copy->outdated, 1);
    EXPECT_NE(copy->remarks, codeset->remarks);
    EXPECT_EQ(dump(copy.get()), dump(codeset.get()));
}

// Picker text.

struct PickerCase {
    // Label shown by SCOPED_TRACE when a case fails.
    const char* what;
    // Language and text pairs given to langstr_of. The "no name" case passes none here.
    std::vector<std::pair<const char*, const char*>> name;
    std::vector<std::pair<const char*, const char*>> author;
    const char* version;
    int outdated;
    // Languages passed to settings_with, in order of preference. Empty means no preference.
    std::vector<const char*> preferred;
    const char* expected;  // UTF-8
};

// Traced cases: with every part set the text is name, author in parentheses, version, then
// "(outdated?)". An empty version string counts as no version. With "sv" preferred, Skada and
// Museet win over the English texts. Latin-1 bytes \xe5 and \xf6 come out as UTF-8 å and ö. A
// codeset without a name gives an empty string.
TEST(CodesetPickerText, ShowsThePresentPartsInThePreferredLanguage)
{
    const std::vector<PickerCase> cases = {
        {"every part", {{"en", "Damage"}}, {{"en", "Museum"}}, "2.1", 1, {}, "Damage (Museum) 2.1 (outdated?)"},
        {"name only", {{"en", "Damage"}}, {}, nullptr, 0, {}, "Damage"},
        {"empty version is none", {{"en", "Damage"}}, {}, "", 0, {}, "Damage"},
        {"version without author", {{"en", "Damage"}}, {}, "3", 0, {}, "Damage 3"},
        {"outdated only", {{"en", "Damage"}}, {}, nullptr, 1, {}, "Damage (outdated?)"},
        {"preferred language",
         {{"en", "Damage"}, {"sv", "Skada"}},
         {{"en", "Museum"}, {"sv", "Museet"}},
         nullptr,
         0,
         {"sv"},
         "Skada (Museet)"},
        {"Latin-1 to UTF-8", {{"sv", "Skador p\xe5 ytan"}}, {{"", "J\xf6rn"}}, nullptr, 0, {}, "Skador på ytan (Jörn)"},
        {"no name", {}, {}, nullptr, 0, {}, ""},
    };
    for (const PickerCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Settings are rebuilt for each case, so one case's preferred languages cannot carry over
        // into the next.
        SettingsPtr settings = settings_with(c.preferred);
        CodesetPtr codeset(codeset_of(langstr_of(c.name), langstr_of(c.author), c.version, {}));
        codeset->outdated = c.outdated;
        EXPECT_EQ(kvtest::take(kv_util_get_codeset_string(settings.get(), codeset.get())), c.expected);
    }
}

// Translation merge.

struct Shown {
    // Stack the hook was called with. The tests compare only its identity.
    KvWindowStack* stack;
    std::string text;
};

// The hook is a plain function that gets no context argument, so the messages it records live at
// file scope. Each CodesetMerge test starts by clearing them.
std::vector<Shown> shown;

void record_message(KvWindowStack* stack, const char* text)
{
    // The text is copied into a std::string, so the recorded message does not depend on the
    // caller's buffer after the hook returns.
    shown.push_back({stack, text});
}

class CodesetMerge : public testing::Test {
protected:
    CodesetMerge()
    {
        // Messages from an earlier test are dropped first, so counts such as shown.size() == 1
        // refer to this test only.
        shown.clear();
        kv::dlist::init(codesets_head_, codesets_tail_);
        // Value-initialising the hooks leaves every other hook null. Only show_message is set.
        KvGuiHooks hooks = {};
        hooks.show_message = record_message;
        kv_gui_hooks_set(&hooks);
    }
    ~CodesetMerge() override
    {
        // The hook is removed before the codesets are freed, so later tests in other suites do not
        // record into shown. The codesets handed to include are owned by the fixture and destroyed
        // here.
        kv_gui_hooks_set(nullptr);
        kv::dlist::free_list(codesets_head_, codesets_tail_, kv_codeset_destroy);
    }

    // Appends at the tail. List order decides both which codeset is applied first and the order of
    // the messages.
    void include(KvCodeset* codeset) { kv::dlist::append(codesets_tail_, codeset); }
    // Live remarks go in sorted, as they would sit in a real list. This is the list the merge
    // updates in place.
    void live(KvRemark* remark) { kv_remark_list_add_remark_sorted(remarks_.get(), remark); }
    void merge(KvWindowStack* stack)
    {
        kv_util_update_remark_list_with_codeset_translations(stack, settings_.get(), codesets_head_,
                                                             remarks_.get());
    }

    // Gives a distinct non-null pointer made from stack_'s address. The tests only compare it with
    // the pointer the hook receives.
    KvWindowStack* stack() { return reinterpret_cast<KvWindowStack*>(&stack_); }

    int stack_ = 0;
    // Swedish is preferred over English. This is what makes the message name the first codeset in
    // EachCodesetNamesItsOwnCodesInListOrder as "Skador på ytan".
    SettingsPtr settings_ = settings_with({"sv", "en"});
    kvtest::RemarkListPtr remarks_{kv_remark_list_new()};
    KvCodeset* codesets_head_ = nullptr;
    KvCodeset* codesets_tail_ = nullptr;
};

// A1's English text equals the live one, so the codeset's Swedish text is added. One message
// follows, quoting the codeset name and listing the changed code after a blank line.
TEST_F(CodesetMerge, AMatchingRemarkGainsTheNewLanguageAndOneMessageNamesIt)
{
    live(remark_of("A1", {{"en", "Crack"}}));
    include(codeset_of(langstr("en", "Damage"), nullptr, nullptr,
                       {remark_of("A1", {{"en", "Crack"}, {"sv", "Spricka"}})}));
    merge(stack());
    EXPECT_EQ(dump(remarks_.get()), "{'A1' [en:Crack,sv:Spricka]}");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].stack, stack());
    EXPECT_EQ(shown[0].text,
              "The following remark codes have had translations into new languages added from the remark "
              "codeset \"Damage\":\n\nA1");
}

// Nothing in this codeset both agrees with a live text and brings a new language, or it names a
// code not in use. So the dump must stay byte for byte the same, and no message may appear.
TEST_F(CodesetMerge, ConflictingOrUnmatchedDescriptionsChangeNothing)
{
    live(remark_of("A1", {{"en", "Crack"}}));
    live(remark_of("B2", {{"en", "Dent"}}));
    live(remark_of("C3", {{"en", "Stain"}, {"sv", "Fl\xe4""ck"}}));
    include(codeset_of(langstr("en", "Damage"), nullptr, nullptr,
                       {
                           remark_of("A1", {{"en", "Crack!"}, {"sv", "Spricka"}}),  // English differs
                           remark_of("B2", {{"sv", "Buckla"}}),                     // no English text
                           remark_of("C3", {{"en", "Stain"}}),                      // nothing new
                           remark_of("D4", {{"en", "Tear"}}),                       // not in use
                       }));
    const std::string before = dump(remarks_.get());
    merge(stack());
    EXPECT_EQ(dump(remarks_.get()), before);
    EXPECT_TRUE(shown.empty());
}

TEST_F(CodesetMerge, WithoutAWindowStackTheMergeIsSilent)
{
    live(remark_of("A1", {{"en", "Crack"}}));
    include(codeset_of(langstr("en", "Damage"), nullptr, nullptr,
                       {remark_of("A1", {{"en", "Crack"}, {"sv", "Spricka"}})}));
    // With a null stack the translations are still added, but no message is sent.
    merge(nullptr);
    EXPECT_EQ(dump(remarks_.get()), "{'A1' [en:Crack,sv:Spricka]}");
    EXPECT_TRUE(shown.empty());
}

TEST_F(CodesetMerge, WithoutAHookTheMergeStillHappens)
{
    // The hook set by the constructor is removed. The merge must still update the list and must
    // not call through a missing hook.
    kv_gui_hooks_set(nullptr);
    live(remark_of("A1", {{"en", "Crack"}}));
    include(codeset_of(langstr("en", "Damage"), nullptr, nullptr,
                       {remark_of("A1", {{"en", "Crack"}, {"sv", "Spricka"}})}));
    merge(stack());
    EXPECT_EQ(dump(remarks_.get()), "{'A1' [en:Crack,sv:Spricka]}");
    EXPECT_TRUE(shown.empty());
}

TEST_F(CodesetMerge, EachCodesetNamesItsOwnCodesInListOrder)
{
    live(remark_of("A1", {{"en", "Crack"}}));
    live(remark_of("B2", {{"en", "Dent"}}));
    // C3's only text has an empty language. The expected dump shows it matching the codeset's
    // Swedish "Stain" and then reading as sv:Stain, followed by the added de:Fleck.
    live(remark_of("C3", {{"", "Stain"}}));
    live(remark_of("Z9", {{"en", "Hole"}}));
    // Codeset remarks in list order, not natural order; the name in the
    // preferred language (Swedish) and Latin-1 throughout.
    KvLangstr* first_name = langstr("en", "Damage");
    // The Swedish name is the one the message uses, because settings_ prefers "sv". Its Latin-1
    // \xe5 reaches the hook as UTF-8.
    kv_langstr_set_translation(&first_name, "sv", "Skador p\xe5 ytan");
    include(codeset_of(first_name, nullptr, nullptr,
                       {
                           remark_of("C3", {{"de", "Fleck"}, {"sv", "Stain"}}),
                           remark_of("A1", {{"en", "Crack"}, {"fr", "F\xeelure"}}),
                           remark_of("B2", {{"en", "Other"}, {"sv", "Buckla"}}),
                       }));
    // Z9 already has this exact English text and gains no language. So "Holes" produces no
    // message, and there are two messages instead of three.
    include(codeset_of(langstr("en", "Holes"), nullptr, nullptr, {remark_of("Z9", {{"en", "Hole"}})}));
    // This A1 shares no text with the live A1 as first created. It matches only through the French
    // text added by the first codeset, so codesets are applied in list order and each one sees the
    // earlier additions.
    include(codeset_of(langstr("en", "More"), nullptr, nullptr,
                       {remark_of("A1", {{"fr", "F\xeelure"}, {"sv", "Spricka"}})}));
    merge(stack());

    // B2 keeps only en:Dent because the codeset's English "Other" differs, so its Swedish text is
    // not taken.
    EXPECT_EQ(dump(remarks_.get()),
              "{'A1' [en:Crack,fr:F\xeelure,sv:Spricka]; 'B2' [en:Dent]; 'C3' [sv:Stain,de:Fleck]; 'Z9' [en:Hole]}");
    ASSERT_EQ(shown.size(), 2u);
    // Codes are listed as "C3, A1", in the codeset's own list order, not the natural order of the
    // live list.
    EXPECT_EQ(shown[0].text,
              "The following remark codes have had translations into new languages added from the remark "
              "codeset \"Skador på ytan\":\n\nC3, A1");
    EXPECT_EQ(shown[1].text,
              "The following remark codes have had translations into new languages added from the remark "
              "codeset \"More\":\n\nA1");
}

// The codeset file.

class CodesetFile : public kvtest::RecordFileTest<KvCodeset, kv_codeset_io_read_from_file,
                                                   kv_codeset_io_write_to_file, kv_codeset_destroy> {
protected:
    // path() in the tests refers to this file name inside the fixture's folder.
    CodesetFile() : RecordFileTest("damage.codeset") {}
};

// Latin-1 declaration that the writer emits and that the file inputs built here start with.
constexpr char declaration[] = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n";

// A codeset file with the given body inside the root.
std::string codeset_file(const std::string& body)
{
    // Builds a codeset file as declaration, root element, body. Callers supply the name and remark
    // elements.
    return std::string(declaration) + "<codeset>\n" + body + "</codeset>\n";
}

// Smallest name the reader accepts; most broken-file cases add one fault to it.
constexpr char name_line[] = "<name lang=\"en\">Damage</name>\n";

// One remark element with a single English description, "Crack" by default.
std::string remark_xml(const std::string& code, const std::string& description = "Crack")
{
    return "<remark><code>" + code + "</code><description lang=\"en\">" + description +
           "</description></remark>\n";
}

// Expected layout: name translations, author, then version, each on a tab-indented line. A blank
// line comes before each block. Remarks are written in list order, so B2 comes before A1. An empty
// language is written as lang="", and the outdated flag does not appear.
TEST_F(CodesetFile, WriterPrintsTheExactLayout)
{
    KvLangstr* name = langstr("en", "Damage");
    kv_langstr_set_translation(&name, "sv", "Skada");
    CodesetPtr codeset(codeset_of(name, langstr("en", "Museum"), "2.1",
                                  {
                                      remark_of("B2", {{"", "Dent"}}),
                                      remark_of("A1", {{"en", "Crack"}, {"sv", "Spricka"}}),
                                  }));
    codeset->outdated = 1;  // working state: not written
    ASSERT_TRUE(kv_codeset_io_write_to_file(codeset.get(), path().c_str())) << kv_error_get();
    EXPECT_EQ(kvtest::read_file(path()),
              "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
              "\n"
              "<codeset>\n"
              "\n"
              "\t<name lang=\"en\">Damage</name>\n"
              "\t<name lang=\"sv\">Skada</name>\n"
              "\t<author lang=\"en\">Museum</author>\n"
              "\t<version>2.1</version>\n"
              "\n"
              "\t<remark>\n"
              "\t\t<code>B2</code>\n"
              "\t\t<description lang=\"\">Dent</description>\n"
              "\t</remark>\n"
              "\n"
              "\t<remark>\n"
              "\t\t<code>A1</code>\n"
              "\t\t<description lang=\"en\">Crack</description>\n"
              "\t\t<description lang=\"sv\">Spricka</description>\n"
              "\t</remark>\n"
              "\n"
              "</codeset>\n");
}

TEST_F(CodesetFile, WithoutAuthorAndVersionNeitherIsWrittenAndItReadsBackEqual)
{
    // A null version and an empty one must both leave out the version element. After reading, both
    // give <NULL> in the dump and an empty author [].
    for (const char* version : {static_cast<const char*>(nullptr), ""}) {
        CodesetPtr codeset(codeset_of(langstr("en", "Damage"), nullptr, version, {remark_of("A1", {{"en", "Crack"}})}));
        CodesetPtr read = write_and_read(codeset.get());
        EXPECT_EQ(kvtest::read_file(path()),
                  std::string(declaration) +
                      "\n<codeset>\n\n\t<name lang=\"en\">Damage</name>\n\n\t<remark>\n\t\t<code>A1</code>\n"
                      "\t\t<description lang=\"en\">Crack</description>\n\t</remark>\n\n</codeset>\n");
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(dump(read.get()), "codeset [en:Damage] [] <NULL> {'A1' [en:Crack]}");
    }
}

TEST_F(CodesetFile, LatinOneAndReservedCharactersRoundTrip)
{
    // The name, its language tag, the author, the version and the codes hold &, <, > and double
    // quotes, all of which must survive the round trip. Accented Latin-1 bytes must survive too,
    // and so must a code reading "]]>".
    KvLangstr* name = langstr("fr", "D\xe9g\xe2ts & <co>");
    kv_langstr_set_translation(&name, "x&<y\"", "Tag \"quoted\" 'single'");
    KvLangstr* author = langstr("", "Mus\xe9""e > all");
    CodesetPtr codeset(codeset_of(name, author, "1 & <2>",
                                  {
                                      remark_of("a<b&c", {{"fr", "F\xeelure <fine> & \"longue\""}}),
                                      remark_of("\xc5""1", {{"sv", "\xc5ldrad"}, {"", "Aged"}}),
                                      remark_of("]]>", {{"en", "CDATA end"}}),
                                  }));
    CodesetPtr read = write_and_read(codeset.get());
    ASSERT_NE(read, nullptr);
    // Read back in natural order of the codes.
    CodesetPtr expected(kv_codeset_clone(codeset.get()));
    kvtest::RemarkListPtr sorted(kv_remark_list_new());
    KV_DLIST_FOR(remark, expected->remarks->head)
        kv_remark_list_add_remark_sorted(sorted.get(), kv_remark_clone(remark));
    EXPECT_EQ(dump(read.get()), "codeset " + dump(expected->name) + " " + dump(expected->author) + " '1 & <2>' " +
                                    dump(sorted.get()));

    const std::string bytes = kvtest::read_file(path());
    // Reserved characters are escaped as entities in element text and in the lang attribute alike.
    EXPECT_NE(bytes.find("\t\t<code>a&lt;b&amp;c</code>\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("\t<version>1 &amp; &lt;2&gt;</version>\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("<name lang=\"x&amp;&lt;y&quot;\">"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("D\xe9g\xe2ts"), std::string::npos) << "Latin-1 bytes go out unchanged";
}

TEST_F(CodesetFile, ReaderSortsCodesNaturallyAndCompactsTexts)
{
    // Whitespace in texts, lang values and codes is trimmed and collapsed: ' en ' becomes en, and
    // "  Surface\n\t damage " becomes "Surface damage". The comment and note elements are ignored.
    // Codes sort naturally, so 02, 9 and 10 come in numeric order, then A2 before a2. Descriptions
    // keep file order, sv before en.
    CodesetPtr codeset = read(codeset_file(
        "  <name lang=' en '>  Surface\n\t damage </name>\n"
        "  <comment>ignored</comment>\n"
        "  <version>\n  2.1 \t beta </version>\n" +
        remark_xml("10") + remark_xml("9") + remark_xml(" A2 ") + remark_xml("a2") +
        "<remark><note>ignored</note><code>02</code><description lang='sv'>Buckla</description>"
        "<description lang='en'>Dent</description></remark>\n"));
    ASSERT_NE(codeset, nullptr);
    EXPECT_EQ(dump(codeset.get()),
              "codeset [en:Surface damage] [] '2.1 beta' {'02' [sv:Buckla,en:Dent]; '9' [en:Crack]; '10' "
              "[en:Crack]; 'A2' [en:Crack]; 'a2' [en:Crack]}");
    // A file never sets the outdated flag; it reads back as 0.
    EXPECT_EQ(codeset->outdated, 0);
}

// Large codesets read in time linear in their size whatever the order of
// their remarks; a file in natural order, as the writer leaves it, once
// took minutes at 20000 remarks. A long shared prefix makes every code
// comparison slow, so that the old quadratic read runs past the test's
// time limit.
TEST_F(CodesetFile, ReaderTakesLargeCodesetsInAnyOrder)
{
    constexpr int count = 20000;
    // Each code is 100 "R" characters followed by a number, so every pair of codes matches for at
    // least 100 characters before they can differ.
    const std::string prefix(100, 'R');
    std::string ascending;
    std::string descending;
    for (int i = 1; i <= count; ++i) {
        ascending += remark_xml(prefix + std::to_string(i));
        descending += remark_xml(prefix + std::to_string(count + 1 - i));
    }
    // The ascending and descending inputs must both come out in natural order, so R…9 precedes
    // R…10.
    for (const std::string& remarks : {ascending, descending}) {
        CodesetPtr codeset = read(codeset_file(name_line + remarks));
        ASSERT_NE(codeset, nullptr);
        ASSERT_EQ(kv::dlist::count(codeset->remarks->head), count);
        int expected = 1;
        KV_DLIST_FOR(remark, codeset->remarks->head) {
            ASSERT_EQ(remark->code, prefix + std::to_string(expected));
            ++expected;
        }
    }
    // The duplicate of R…1 is appended after R…20000, far from its twin. It must still be caught,
    // so duplicate detection does not rely on neighbouring entries.
    EXPECT_EQ(read_error(codeset_file(name_line + ascending + remark_xml(prefix + "1"))),
              "Error parsing codeset file.\n\nDuplicate remark codes.");
}

TEST_F(CodesetFile, ReaderRefusesBrokenCodesetsWithTheirMessages)
{
    const std::string parsing = "Error parsing codeset file.\n\n";
    const std::string empty_version = parsing + "Missing text content in XML.\n\nText content is empty.";
    // A wrong root gives "Not a codeset file." without the parsing prefix. A missing name, a blank
    // name or author, two versions, no remarks, a blank code, a remark without descriptions, and a
    // remark with two codes each carry their own message. " A1" duplicates A1 once trimmed, even
    // with a different description.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {std::string(declaration) + "<other>" + name_line + remark_xml("A1") + "</other>", "Not a codeset file."},
        {codeset_file(remark_xml("A1")), parsing + "Missing XML node: name"},
        {codeset_file("<name lang='en'> </name>" + remark_xml("A1")),
         parsing + "Empty text content in XML where not allowed."},
        {codeset_file(std::string(name_line) + "<version>1</version><version>2</version>" + remark_xml("A1")),
         parsing + "Duplicate XML nodes found where not allowed."},
        // A version may be absent, but not empty.
        {codeset_file(std::string(name_line) + "<version> \n </version>" + remark_xml("A1")), empty_version},
        {codeset_file(std::string(name_line) + "<version/>" + remark_xml("A1")), empty_version},
        {codeset_file(std::string(name_line) + remark_xml("A1") + remark_xml("B2") + remark_xml(" A1", "Dent")),
         parsing + "Duplicate remark codes."},
        {codeset_file(name_line), parsing + "Missing remarks."},
        {codeset_file(std::string(name_line) + "<author lang='en'/>" + remark_xml("A1")),
         parsing + "Empty text content in XML where not allowed."},
        {codeset_file(std::string(name_line) + remark_xml(" ")),
         parsing + "Missing or invalid remark code in XML data.\n\nMissing text content in XML.\n\n"
                   "Text content is empty."},
        {codeset_file(std::string(name_line) + "<remark><code>A1</code></remark>"),
         parsing + "Missing remark content in XML data."},
        {codeset_file(std::string(name_line) + "<remark><code>A1</code><code>B1</code></remark>"),
         parsing + "Remark in XML has multiple codes."},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(read_error(text), expected);
    }
}

TEST_F(CodesetFile, ReaderRefusesTextsThatLatinOneCannotHold)
{
    // The file declares UTF-8, and its name holds a character outside Latin-1. Only the start of
    // the message is checked, because the rest comes from the XML conversion.
    const std::string error = read_error("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<codeset><name lang='en'>"
                                         "Damage \xe2\x82\xac</name>" + remark_xml("A1") + "</codeset>");
    EXPECT_EQ(error.rfind("Error parsing codeset file.\n\nInvalid XML node content.\n\n", 0), 0u) << error;
}

TEST_F(CodesetFile, ReaderRefusesFilesThatDoNotParse)
{
    // An unclosed remark fails while the XML is being loaded, before any codeset content is looked
    // at. That is why it gets "Error loading", not "Error parsing".
    const std::string broken = read_error(codeset_file(std::string(name_line) + "<remark>"));
    EXPECT_EQ(broken.rfind("Error loading codeset file.\n\nCould not parse XML data.\n\n", 0), 0u) << broken;

    kv_error_clear();
    // A file that cannot be opened is reported as a loading error, and the open failure is nested
    // in the message.
    EXPECT_EQ(kv_codeset_io_read_from_file(dir_.file("missing.codeset").c_str()), nullptr);
    const std::string missing = kv_error_get();
    EXPECT_EQ(missing.rfind("Error loading codeset file.\n\n", 0), 0u) << missing;
    EXPECT_NE(missing.find("Cannot open file."), std::string::npos) << missing;
}

TEST_F(CodesetFile, WriterReplacesAnOldFile)
{
    // The existing file is not a codeset at all; the writer must replace it rather than read or
    // merge it.
    kvtest::write_file(path(), "old content");
    CodesetPtr codeset(codeset_of(langstr("en", "Damage"), nullptr, nullptr, {remark_of("A1", {{"en", "Crack"}})}));
    CodesetPtr read = write_and_read(codeset.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(dump(read.get()), dump(codeset.get()));
    // Only the target file is left in the folder afterwards.
    EXPECT_EQ(folder_entries(dir_.path()), std::vector<std::string>{"damage.codeset"});
}

TEST_F(CodesetFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    const std::string old = codeset_file(std::string(name_line) + remark_xml("A1"));
    kvtest::write_file(path(), old);
    CodesetPtr codeset(codeset_of(langstr("en", "Damage"), nullptr, nullptr, {}));
    // 200 remarks with long descriptions push the output well past the 1 KiB limit, so the write
    // must fail partway.
    for (int i = 0; i < 200; ++i) {
        std::string code = "C" + std::to_string(i);
        kv_remark_list_add_remark_last(codeset->remarks, remark_of(code.c_str(), {{"en", "A long enough description"}}));
    }

    // Declared outside the block so the size limit is lifted before the checks below read and list
    // files.
    int written;
    {
        // Files may not grow past 1 KiB while the writer runs.
        kvtest::FileSizeLimit limit(1024);
        kv_error_clear();
        written = kv_codeset_io_write_to_file(codeset.get(), path().c_str());
    }

    EXPECT_EQ(written, 0);
    // The error text carries EFBIG, the errno a write gets for going over the limit.
    EXPECT_EQ(kv_error_get(), kvtest::errno_message("File I/O error when writing to file.", EFBIG));
    // The old file is left as it was, and no other entry remains in the folder, so a failed write
    // touches neither the target nor the folder.
    EXPECT_EQ(kvtest::read_file(path()), old);
    EXPECT_EQ(folder_entries(dir_.path()), std::vector<std::string>{"damage.codeset"});
}

TEST_F(CodesetFile, WriterFailuresCarryTheirMessages)
{
    CodesetPtr codeset(codeset_of(langstr("en", "Damage"), nullptr, nullptr, {remark_of("A1", {{"en", "Crack"}})}));

    kv_error_clear();
    // A file in a folder that does not exist fails at creation, and the open error is nested in
    // the message.
    EXPECT_EQ(kv_codeset_io_write_to_file(codeset.get(), dir_.file("no-such-folder/a.codeset").c_str()), 0);
    std::string error = kv_error_get();
    EXPECT_EQ(error.rfind("Cannot create file.\n\nCannot open file.\n\n", 0), 0u) << error;

    // A folder in the way cannot be replaced by the file.
    std::filesystem::create_directory(path("folder.codeset"));
    kvtest::write_file(path("folder.codeset") + "/inside", "kept");
    kv_error_clear();
    // A non-empty folder with the target's name cannot be replaced. The write fails at the rename
    // step, and both the folder and its file are left in place.
    EXPECT_EQ(kv_codeset_io_write_to_file(codeset.get(), path("folder.codeset").c_str()), 0);
    error = kv_error_get();
    EXPECT_EQ(error.rfind("Cannot access file.\n\nCannot rename file/folder.\n\n", 0), 0u) << error;
    EXPECT_EQ(folder_entries(dir_.path()), std::vector<std::string>{"folder.codeset"});
    EXPECT_EQ(kvtest::read_file(path("folder.codeset") + "/inside"), "kept");
}

// A codeset is looked up by a plain file name in the codesets folder: any
// other name reads as a missing file, even when it names a readable codeset.
TEST_F(CodesetFile, WorkspaceLookupTakesOnlyPlainNamesInTheCodesetsFolder)
{
    const std::string codesets = dir_.file("codesets");
    std::filesystem::create_directories(codesets + "/sub");
    CodesetPtr codeset(codeset_of(langstr("en", "Damage"), nullptr, nullptr, {remark_of("A1", {{"en", "Crack"}})}));
    // Readable codesets are placed in the folder, under a dotted name, in a subfolder and outside
    // the folder. This way a refused name below fails on its form alone, not because its file is
    // absent.
    for (const std::string& file :
         {codesets + "/good.codeset", codesets + "/..good..codeset", codesets + "/sub/inner.codeset",
          dir_.file("outside.codeset")})
        ASSERT_TRUE(kv_codeset_io_write_to_file(codeset.get(), file.c_str())) << kv_error_get();
    KvWorkspace workspace{};
    // The workspace borrows the buffer of codesets, which lives until the end of the test.
    workspace.codesets_folder_path = const_cast<char*>(codesets.c_str());

    // Dots inside a plain name, as in "..good..codeset", are allowed.
    for (const char* name : {"good.codeset", "..good..codeset"}) {
        CodesetPtr read(kv_codeset_io_read_from_file_in_workspace(name, &workspace));
        EXPECT_NE(read, nullptr) << name << ": " << kv_error_get();
    }

    // The message for a file that really is missing is kept, so every refused name below can be
    // checked against exactly that text.
    kv_error_clear();
    EXPECT_EQ(kv_codeset_io_read_from_file_in_workspace("missing.codeset", &workspace), nullptr);
    const std::string missing = kv_error_get();
    ASSERT_EQ(missing.rfind("Error loading codeset file.", 0), 0u) << missing;
    const std::string absolute = dir_.file("outside.codeset");
    // Parent steps, subfolders, "./", a trailing slash, an absolute path, ".", ".." and the empty
    // name are all refused. Each must give the same error as a missing file, even where a real
    // codeset lies behind the name.
    for (const char* name : {"../outside.codeset", "sub/inner.codeset", "./good.codeset", "good.codeset/",
                             absolute.c_str(), "../../../../../etc/passwd", ".", "..", ""}) {
        SCOPED_TRACE(name);
        kv_error_clear();
        CodesetPtr read(kv_codeset_io_read_from_file_in_workspace(name, &workspace));
        EXPECT_EQ(read, nullptr);
        EXPECT_EQ(kv_error_get(), missing);
    }
}

}  // namespace
