// Font files: the bundled fonts checked by their digests, workspace fonts,
// and the private font set in which only loaded fonts exist.

#include "foundation/guards.h"
#include "painter_test_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace kvtest;

// A font file outside the bundled set, read straight from the system's font folder; the workspace
// test copies it, so that test needs this file to exist on the machine that runs it.
constexpr char dejavu_sans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Adds helpers that read back the PDF at path_ and stage fonts inside the per-test folder dir_.
class PainterFonts : public PdfFixture {
protected:
    // The names of the fonts embedded in the PDF, without subset tags.
    std::vector<std::string> embedded_fonts()
    {
        // Reads the file written by the last pdf() call, so call this only after one.
        std::vector<std::string> lines = text_lines(run_program({"pdffonts", path_}));
        std::vector<std::string> names;
        // An optional subset tag of six capitals and its plus sign are skipped and the first run
        // of non-space characters is captured, so "ABCDEF+LiberationSerif TrueType ..." gives
        // "LiberationSerif".
        std::regex pattern(R"(^(?:[A-Z]{6}\+)?(\S+)\s)");
        // After two heading lines.
        for (size_t i = 2; i < lines.size(); ++i) {
            std::smatch match;
            if (std::regex_search(lines[i], match, pattern))
                names.push_back(match[1]);
        }
        // Sorted so tests can compare against an alphabetical list whatever order pdffonts prints;
        // duplicates are kept.
        std::sort(names.begin(), names.end());
        return names;
    }

    // A copy of the bundled fonts in a folder of the test, which the
    // painter then uses.
    std::string copy_bundled_fonts()
    {
        std::string folder = dir_.file("bundled");
        std::filesystem::create_directory(folder);
        // copy_file with default options throws when the target already exists, so this helper can
        // run only once per folder.
        for (const auto& entry : std::filesystem::directory_iterator(KV_TEST_BIN_DIR "/fonts"))
            std::filesystem::copy_file(entry.path(), folder + "/" + entry.path().filename().string());
        // The bundled folder setting is process-wide; the install-folder test below sets it to
        // nullptr to get the default back.
        kv_printout_painter_set_bundled_fonts_folder(folder.c_str());
        return folder;
    }
};

// The default font of paragraph() and the named "block header" font show up as LiberationSerif and
// LiberationSans-Bold, next to the loaded Vera bold.
TEST_F(PainterFonts, BundledFontsAreEmbedded)
{
    std::string commands = "<load-font-file source=\"bundled\" file-name=\"VeraBd.ttf\"/>"
                           "<define-font id=\"vera\" family=\"Bitstream Vera Sans\" size=\"12\" weight=\"700\"/>" +
                           paragraph("Serif") + "<paragraph font=\"block header\">Sans</paragraph>" +
                           "<paragraph font=\"vera\">Vera</paragraph>";
    ASSERT_EQ(pdf(report(commands)), "");
    EXPECT_EQ(embedded_fonts(),
              (std::vector<std::string>{"BitstreamVeraSans-Bold", "LiberationSans-Bold", "LiberationSerif"}));
}

TEST_F(PainterFonts, OnlyLoadedFontsExist)
{
    // A font of the system that was not loaded falls back to a loaded one.
    std::string commands = "<define-font id=\"dv\" family=\"DejaVu Sans\" size=\"12\"/>"
                           "<paragraph font=\"dv\">Text</paragraph>";
    ASSERT_EQ(pdf(report(commands)), "");
    std::vector<std::string> fonts = embedded_fonts();
    ASSERT_EQ(fonts.size(), 1u);
    // rfind from position 0 can only match at the start, so this checks a prefix.
    EXPECT_EQ(fonts[0].rfind("Liberation", 0), 0u) << fonts[0];
    EXPECT_EQ(pdf_text(path_), "Text\n");
}

TEST_F(PainterFonts, WorkspaceFontsComeFromTheWorkspaceFontsFolder)
{
    std::string folder = dir_.file("fonts");
    std::filesystem::create_directory(folder);
    // Stored under a new name, so the load goes by file name while the family comes from the font
    // itself.
    std::filesystem::copy_file(dejavu_sans, folder + "/Mine.ttf");
    std::string commands = "<load-font-file source=\"workspace\" file-name=\"Mine.ttf\"/>"
                           "<define-font id=\"dv\" family=\"DejaVu Sans\" size=\"12\"/>"
                           "<paragraph font=\"dv\">Text</paragraph>";
    ASSERT_EQ(pdf(report(commands), {.workspace_fonts_folder = folder.c_str()}), "");
    std::vector<std::string> fonts = embedded_fonts();
    EXPECT_NE(std::find(fonts.begin(), fonts.end(), "DejaVuSans"), fonts.end());

    // Without a workspace there is no such file.
    EXPECT_EQ(pdf(report(commands)), "Layout error for command: load-font-file\n\nMissing font file:\n\nMine.ttf");
}

TEST_F(PainterFonts, FailuresOfFontFiles)
{
    std::string folder = copy_bundled_fonts();
    std::string workspace = dir_.file("workspace");
    std::filesystem::create_directory(workspace);
    write_file(workspace + "/Broken.ttf", "not a font at all");
    std::filesystem::create_directory(workspace + "/Folder.ttf");
    {
        std::string bytes = read_file(folder + "/LiberationSerif-Bold.ttf");
        // Flipping one bit in the middle of a bundled file must be reported as corruption, unlike
        // the workspace's non-font file, which only fails to load.
        bytes[bytes.size() / 2] ^= 1;
        write_file(folder + "/LiberationSerif-Bold.ttf", bytes);
    }
    // VeraBd.ttf stays a known bundled name whose file is gone, giving "Missing font file" with
    // the full path, while DejaVuSans.ttf is not a bundled name at all.
    std::filesystem::remove(folder + "/VeraBd.ttf");

    struct Case {
        std::string source;
        std::string name;
        std::string error;
    } const cases[] = {
        {"bundled", "DejaVuSans.ttf", "No such bundled font file:\n\nDejaVuSans.ttf"},
        {"bundled", "LiberationSerif-Bold.ttf", "Font file is corrupt:\n\n" + folder + "/LiberationSerif-Bold.ttf"},
        {"bundled", "VeraBd.ttf", "Missing font file:\n\n" + folder + "/VeraBd.ttf"},
        {"workspace", "Nothing.ttf", "Missing font file:\n\n" + workspace + "/Nothing.ttf"},
        {"workspace", "Folder.ttf", "Missing font file:\n\n" + workspace + "/Folder.ttf"},
        {"workspace", "Broken.ttf", "Error when loading font file:\n\n" + workspace + "/Broken.ttf"},
        // Names that would lead out of the fonts folder.
        {"workspace", "../bundled/VeraBd.ttf", "Missing font file:\n\n../bundled/VeraBd.ttf"},
        {"workspace", "..", "Missing font file:\n\n.."},
        {"system", "x.ttf", "Unsupported source for font file: system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " " + c.name);
        // Every case passes the workspace folder, so only the source and the file name decide the
        // error; names that would leave the folder are echoed as given, not joined to it.
        EXPECT_EQ(pdf(markup("<load-font-file source=\"" + c.source + "\" file-name=\"" + c.name + "\"/>"),
                      {.workspace_fonts_folder = workspace.c_str()}),
                  "Layout error for command: load-font-file\n\n" + c.error);
    }
    // The intact ones still load.
    EXPECT_EQ(pdf(markup("<load-font-file source=\"bundled\" file-name=\"LiberationSerif-Regular.ttf\"/>")), "");
}

TEST_F(PainterFonts, BundledFontsAreLookedUpInTheInstallFolder)
{
    // The test program's own folder holds no "fonts".
    kv_printout_painter_set_bundled_fonts_folder(nullptr);
    // The expected error path is the install folder plus "/fonts/" and the file name.
    kv::GStr install(kv_platform_get_install_folder_path());
    EXPECT_EQ(pdf(markup("<load-font-file source=\"bundled\" file-name=\"VeraBd.ttf\"/>")),
              "Layout error for command: load-font-file\n\nMissing font file:\n\n" + std::string(install.get()) +
                  "/fonts/VeraBd.ttf");
}

}  // namespace
