// kv_fuzz_seeds CORPUS_ROOT: writes each target's seed inputs into
// CORPUS_ROOT/<target>/, made with the suite's own writers where it has
// them. Targets whose first byte picks a mode get that byte in front.

#include "fuzz_support.h"

#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/jpeg.h"
#include "foundation/package.h"
#include "foundation/settings.h"
#include "gfx/gfx.h"
#include "model/codeset.h"
#include "model/codeset_io.h"
#include "model/figure.h"
#include "model/mark.h"
#include "model/object_file.h"
#include "model/object_file_io.h"
#include "model/object_file_samples.h"
#include "model/object_file_test_helpers.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/template.h"
#include "model/template_io.h"
#include "model/text_sheet.h"
#include "model/view.h"

#include <cairo.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <tiffio.h>

#include <string>
#include <vector>

namespace {

using kvtest::langstr_of;

// Set by main() from its argument before any Seeds object is made; each target's folder is a child
// of it.
std::string corpus_root;

// Prints what failed and the error chain, then ends with exit status 1 instead of an abort.
[[noreturn]] void die(const std::string& what)
{
    fprintf(stderr, "kv_fuzz_seeds: %s: %s\n", what.c_str(), kv_error_get());
    exit(1);
}

// One target's folder.
class Seeds {
public:
    // Makes CORPUS_ROOT/target with any missing parents. g_mkdir_with_parents also succeeds when
    // the folder already exists, so a rerun into the same root overwrites seeds of the same name.
    explicit Seeds(const char* target) : folder_(corpus_root + "/" + target)
    {
        if (g_mkdir_with_parents(folder_.c_str(), 0755) != 0)
            die("cannot make " + folder_);
    }
    // Each seed replaces any file of the same name; a write failure aborts inside write_file().
    void add(const std::string& name, std::string_view bytes) { kvfuzz::write_file(folder_ + "/" + name, bytes); }
    // With the byte that picks the target's mode in front.
    void add(const std::string& name, char mode, std::string_view bytes)
    {
        // The mode travels as one raw byte: mode 1 with payload "abc" gives four bytes, 0x01 then
        // "abc". The target's split_mode() reduces that byte modulo its own mode count.
        add(name, std::string(1, mode) + std::string(bytes));
    }

private:
    // CORPUS_ROOT/target, without a trailing separator.
    std::string folder_;
};

// Codesets.

KvRemark* new_remark(const char* code, const std::vector<std::pair<const char*, const char*>>& texts)
{
    // A new remark whose code is a g_strdup copy and whose description langstr_of builds from the
    // given language and text pairs.
    KvRemark* remark = kv_remark_new();
    remark->code = g_strdup(code);
    remark->description = langstr_of(texts);
    return remark;
}

// The codeset goes through the program's writer and a file in the private folder, so the seed
// holds exactly the bytes the writer emits. Every call reuses and overwrites the same file.
std::string written_codeset(const KvCodeset* codeset)
{
    const std::string path = kvfuzz::path("seed.codeset");
    if (!kv_codeset_io_write_to_file(codeset, path.c_str()))
        die("cannot write a codeset");
    return kvfuzz::read_file(path);
}

// One codeset object grows in steps. It is written once as the minimal seed, then more is added to
// it and it is written again, so the full seed holds everything the minimal one does.
void codeset_seeds()
{
    Seeds seeds("codeset");
    KvCodeset* codeset = kv_codeset_new();
    kv_langstr_set_translation(&codeset->name, "en", "Damage");
    kv_remark_list_add_remark_sorted(codeset->remarks, new_remark("A1", {{"en", "Crack"}}));
    seeds.add("minimal.codeset", written_codeset(codeset));

    // Latin-1 texts, several languages, characters that need escaping and
    // codes in natural order.
    kv_langstr_set_translation(&codeset->name, "sv", "Skador p\xe5 m\xe5lningar");
    // The author carries an empty language tag.
    kv_langstr_set_translation(&codeset->author, "", "Ateli\xe9r & <Studio>");
    codeset->version = g_strdup("2.0 \"beta\"");
    kv_remark_list_add_remark_sorted(codeset->remarks,
                                     new_remark("A10", {{"en", "Flaking\tpaint"}, {"sv", "Flagning"}}));
    // Added after "A10", so the sorted insert, not the order of the calls, decides where each code
    // lands.
    kv_remark_list_add_remark_sorted(codeset->remarks, new_remark("A2", {{"en-uk", "Discoloured"}, {"", "Any"}}));
    kv_remark_list_add_remark_sorted(codeset->remarks, new_remark("\xc4\xd6 'x'", {{"de", "\xdc" "bermalung"}}));
    seeds.add("full.codeset", written_codeset(codeset));
    kv_codeset_destroy(codeset);

    // Written by hand: internal entities, one of them expanding to another, a hex character
    // reference and a CDATA section.
    seeds.add("entities.codeset",
              "<?xml version=\"1.0\"?>\n<!DOCTYPE codeset [<!ENTITY d \"Dent\"><!ENTITY e \"&d; &d;\">]>\n"
              "<codeset><name lang=\"en\">&e;</name><remark><code>&#x41;1</code>"
              "<description lang=\"en\"><![CDATA[a<b]]> &e;</description></remark></codeset>\n");
}

// Settings.

void settings_seeds()
{
    // The settings seeds go under mode 0, except one copy under mode 10. Each payload is the
    // settings.xml that the program saves into the private folder.
    Seeds seeds("settings");
    const std::string folder = kvfuzz::folder();
    const std::string path = kvfuzz::path("settings.xml");
    // Any settings.xml left in the private folder is removed before new settings are made and
    // saved there.
    kv_fs_utils_delete_file_if_exists(path.c_str());
    kv::SettingsPtr settings(kv_settings_new(folder.c_str()));
    if (!kv_settings_save(settings.get(), KV_SETTINGS_ALL))
        die("cannot save settings");
    // The defaults seed is what saving freshly made settings writes.
    seeds.add("defaults.xml", 0, kvfuzz::read_file(path));

    // The archive path holds non-ASCII bytes and an ampersand, so the saved file needs escaping.
    kv_settings_set_archive_path(settings.get(), "/srv/archive/m\xc3\xa4lar & co");
    kv_settings_set_automatically_place_id(settings.get(), 1);
    kv_settings_set_default_mark_id_style(settings.get(), 2);
    kv_settings_set_export_folder_path(settings.get(), "/home/conservator/export");
    kv_settings_set_last_used_legacy_layout_file_name(settings.get(), "old.layout");
    kv_settings_set_last_used_legacy_paper_id(settings.get(), "Letter_L");
    kv_settings_set_left_handed(settings.get(), 1);
    kv_settings_set_remember_tool_choice(settings.get(), 1);
    // Fields with no setter in use here are assigned directly; the layout file name is given a
    // g_strdup copy.
    settings->printout_identifier_setting = KV_SETTINGS_IDENTIFIER_INVENTORY_ID_OR_OBJECT_ID;
    settings->printout_layout_file_name = g_strdup("Museum.layout");
    settings->printout_orientation = 1;
    settings->printout_text_page_legend_codeset_filter_level = 3;
    settings->printout_view_page_legend_mark_filter_level = 2;
    // The preferred languages are emptied first, so the saved list holds only the two added below.
    kv_settings_destroy_preferred_languages(settings.get());
    kv_settings_add_preferred_language(settings.get(), kv_settings_language_new("sv"));
    kv_settings_add_preferred_language(settings.get(), kv_settings_language_new("en-uk"));
    KvLangstr* description = nullptr;
    kv_langstr_set_translation(&description, "en", "Old repair");
    kv_langstr_set_translation(&description, "sv", "Gammal lagning");
    // Two custom remarks share one description object, and the first code holds a non-ASCII byte;
    // the description is freed only after both calls.
    kv_settings_set_most_recent_custom_remark(settings.get(), "R\xe9", description);
    kv_settings_set_most_recent_custom_remark(settings.get(), "X1", description);
    kv_langstr_free(description);
    if (!kv_settings_save(settings.get(), KV_SETTINGS_ALL))
        die("cannot save settings");
    // Read once and added twice, so the settings target gets the same payload behind two different
    // mode bytes.
    const std::string full = kvfuzz::read_file(path);
    seeds.add("full.xml", 0, full);
    seeds.add("full-remarks-only.xml", 10, full);
    // Written by hand: a window element, empty and attribute-less elements, a style of 9, a
    // language with no tag and a remark with an empty code.
    seeds.add("foreign.xml", 0,
              "<?xml version=\"1.0\"?>\n<settings><window x=\"1\"/><archive/><default-mark-id-style style=\"9\"/>"
              "<last-used-paper id=\"\xc3\xa9\"/><preferred-languages><language/><language tag=\"de\"/>"
              "</preferred-languages><recent-custom-remarks><remark><code/></remark></recent-custom-remarks>"
              "</settings>\n");
}

// Layout packages.

const char simple_layout_xml[] =
    "<?xml version=\"1.0\"?>\n<layout type=\"simple\" generation=\"1\">"
    "<name lang=\"en\">Condition  report</name><name lang=\"sv\">Tillst\xc3\xa5ndsrapport</name>"
    "<author lang=\"\">Museum\n Studio</author><version> 2.1 </version>"
    "<logo placement=\"float left\" width=\"3.5cm\" height=\"1.5cm\">"
    "<image-file file-name=\"logo.png\" type=\"image/png\"/></logo>"
    "<footer><text lang=\"en\">Line one\n\tLine two</text><text lang=\"sv\">Rad ett</text></footer>"
    "</layout>\n";

// A layout of the custom markup transform type with two language elements; every signed seed and
// the unsigned custom summary seed use it.
const char custom_layout_xml[] =
    "<?xml version=\"1.0\"?>\n<layout type=\"custom markup transform\" generation=\"1\">"
    "<name lang=\"en\">Custom</name><author lang=\"en\">Studio</author>"
    "<language tag=\"en\"/><language tag=\"sv\"/></layout>\n";

// A legacy layout.xml with the standard attribute, two papers and a start-commands reference. Its
// language elements are split among the other elements rather than grouped.
const char legacy_layout_xml[] =
    "<?xml version=\"1.0\"?>\n<layout standard=\"Kavelstrom Layout Standard 1.3\">\n"
    "  <language tag=\"en-uk\"/>\n  <name lang=\"en\">Old  style</name>\n"
    "  <paper id=\"a4\"><paper-name lang=\"en\">A4</paper-name><paper-name lang=\"sv\">A4 st\xc3\xa5"
    "ende</paper-name></paper>\n"
    "  <start-commands from=\"start.xml\"/>\n  <author lang=\"sv\">Atelj\xc3\xa9</author>\n"
    "  <version>1.3</version>\n  <language tag=\"sv\"/>\n"
    "  <paper id=\"letter\"><paper-name lang=\"en\">Letter</paper-name></paper>\n</layout>\n";

// The program's own package writer.
std::string encoded_package(const std::string& zip, guint64 key)
{
    // The package goes to a file in the private folder because the encoder writes by path, and its
    // bytes are read back.
    const std::string path = kvfuzz::path("seed.layout");
    // A copy, because the encoder takes a non-const buffer while the caller's archive arrives by
    // const reference.
    std::string bytes = zip;
    if (!kv_package_encode_to_file(path.c_str(), KV_PACKAGE_VERSION_UNSIGNED, key,
                                   reinterpret_cast<guint8*>(bytes.data()), bytes.size()))
        die("cannot write a package");
    return kvfuzz::read_file(path);
}

// Declared here because the package seeds need PNG bytes, and the image section defines the
// function further down.
std::string png_bytes(bool alpha);

void package_seeds()
{
    // Key 0 leaves the archive as it is, so mutations work on zip records.
    const std::string stored = kvfuzz::make_zip({{"layout.xml", simple_layout_xml, true},
                                                 {"logo.png", png_bytes(true), true},
                                                 {"start.xml", "<commands/>", true}});
    // ZipMember::stored defaults to false, so these members are compressed.
    const std::string deflated =
        kvfuzz::make_zip({{"layout.xml", simple_layout_xml}, {"logo.png", png_bytes(false)}});
    // Holds only a layout.xml; every signed seed below is made from it.
    const std::string custom = kvfuzz::make_zip({{"layout.xml", custom_layout_xml, true}});

    // signed-bad is a valid signed package whose four bytes at offset 40 are overwritten with a
    // fixed byte run.
    Seeds package("package");
    package.add("stored-key0.layout", encoded_package(stored, 0));
    package.add("deflated.layout", encoded_package(deflated, 0x8877665544332211));
    package.add("signed.layout", kvfuzz::signed_package(custom, 0));
    package.add("signed-bad.layout", kvfuzz::signed_package(custom, 0).replace(40, 4, "\x01\x02\x03\x04", 4));

    // Modes as the layout summary target numbers them: 0 for a whole package file, 1 for the
    // layout.xml of an unsigned package, 2 for the layout.xml of a signed one.
    Seeds summary("layout_summary");
    summary.add("stored-key0.layout", 0, encoded_package(stored, 0));
    summary.add("signed.layout", 0, kvfuzz::signed_package(custom, 0));
    summary.add("simple.xml", 1, simple_layout_xml);
    summary.add("custom-unsigned.xml", 1, custom_layout_xml);
    summary.add("custom.xml", 2, custom_layout_xml);
    // Generation 2 with only a name, where every other seed uses generation 1.
    summary.add("newer.xml", 1, "<layout type=\"simple\" generation=\"2\"><name lang=\"en\">N</name></layout>");

    // Modes as the legacy layout target numbers them: 0 for a whole archive, 1 for the layout.xml
    // that the harness puts into an archive.
    Seeds legacy("legacy_layout");
    legacy.add("stored.zip", 0,
               kvfuzz::make_zip({{"layout.xml", legacy_layout_xml, true}, {"start.xml", "<pelmar/>", true}}));
    // Deflated, with no start.xml beside the layout.
    legacy.add("deflated.zip", 0, kvfuzz::make_zip({{"layout.xml", legacy_layout_xml}}));
    legacy.add("layout.xml", 1, legacy_layout_xml);
}

// CSV.

std::string utf16(std::string_view utf8, bool big_endian, bool mark)
{
    // count receives the number of UTF-16 code units written. A null result, from invalid UTF-8,
    // ends the writer.
    glong count = 0;
    kv::GPtr<gunichar2> units(g_utf8_to_utf16(utf8.data(), static_cast<glong>(utf8.size()), nullptr, &count, nullptr));
    if (!units)
        die("cannot convert to UTF-16");
    // The byte order mark goes in front only when asked for: FE FF for big-endian, FF FE for
    // little-endian.
    std::string bytes = mark ? (big_endian ? "\xfe\xff" : "\xff\xfe") : "";
    for (glong i = 0; i < count; ++i) {
        const gunichar2 unit = units.get()[i];
        // Each unit is split into its two bytes: unit 0x1234 becomes 34 12 little-endian and 12 34
        // big-endian. A surrogate pair is two units, written one after the other.
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xff);
        bytes += big_endian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// One table in six encodings: plain UTF-8, UTF-8 with a byte order mark, and UTF-16 in each byte
// order, with and without a mark.
void csv_seeds()
{
    Seeds seeds("csv");
    // CRLF row ends, a quoted field with a comma and doubled quotes, a quoted field holding a
    // newline, multibyte UTF-8, an empty field and a short last row.
    const std::string table = "Object ID,Inventory ID,Title,Artist\r\n"
                              "1,INV-001,\"Still life, with \"\"fruit\"\"\",M\xc3\xa4rta\r\n"
                              "2,,\"Two\nlines\",\xe2\x82\xac 5 \xf0\x9f\x98\x80\r\n"
                              "3,INV-003\r\n";
    seeds.add("plain.csv", table);
    seeds.add("bom.csv", "\xef\xbb\xbf" + table);
    seeds.add("utf16le-bom.csv", utf16(table, false, true));
    seeds.add("utf16be-bom.csv", utf16(table, true, true));
    seeds.add("utf16le.csv", utf16(table, false, false));
    seeds.add("utf16be.csv", utf16(table, true, false));
    // A quoted field that never closes before the input ends.
    seeds.add("odd.csv", "a,b\n\"unterminated");
    // Rows of two, five and three fields with an empty line between them, so the maximum field
    // count is 5 while the header has 2.
    seeds.add("wide.csv", "a,b\n1,2,3,4,5\n\n,,\n");
}

// Painter command documents.

const char painter_document[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE printout [<!ENTITY museum \"Museum &amp; Gallery\"><!ENTITY both \"&museum; / &museum;\">]>\n"
    "<printout>\n"
    "<metadata><title>  Condition\n report  </title></metadata>\n"
    "<commands>\n"
    "<page-margins top=\"20mm\" left=\"2cm\" right=\"0.5in\" bottom=\"30pt\"/>\n"
    "<load-font-file source=\"bundled\" file-name=\"LiberationSans-Regular.ttf\"/>\n"
    "<load-font-file source=\"workspace\" file-name=\"house.ttf\"/>\n"
    "<define-font id=\"body\" family=\"Liberation Sans\" size=\"10pt\" stretch=\"semi condensed\" "
    "style=\"italic\" variant=\"small caps\" weight=\"700\"/>\n"
    "<define-color id=\"grey\" red=\"0.5\" green=\"0.5\" blue=\"0.5\" alpha=\"0.8\"/>\n"
    "<load-image-file id=\"logo\" source=\"layout\" file-name=\"logo.png\" type=\"image/png\"/>\n"
    "<load-image-file id=\"tick\" source=\"resources\" file-name=\"images/checkbox_on.svg\" "
    "type=\"image/svg+xml\"/>\n"
    "<on-every-page><paragraph font=\"body\" type-alignment=\"flush right\">Page <page-number/></paragraph>"
    "</on-every-page>\n"
    "<box trim-top-margin=\"true\" horizontal-trim=\"both\" alignment=\"float right\" float-margin=\"3mm\" "
    "bottom-margin=\"1mm\"><image image=\"logo\" width=\"30mm\" alignment=\"centered\"/></box>\n"
    "<keep-with-next trim-top-margin=\"false\"><paragraph font=\"body\" color=\"grey\" "
    "type-alignment=\"justified\">&both; <![CDATA[<raw>]]> text</paragraph></keep-with-next>\n"
    "<blank-line-margin font=\"body\"/>\n"
    "<vertical-margin size=\"5mm\"/>\n"
    "<multi-column-list font=\"body\" color=\"grey\"><list-item>A1 Crack</list-item>"
    "<list-item>B2 &museum;</list-item></multi-column-list>\n"
    "<squeeze trim-top-margin=\"true\"><draw><view-image view-image=\"1\"/></draw>"
    "<reserve-room-for><vertical-margin size=\"1cm\"/></reserve-room-for></squeeze>\n"
    "<table line-width=\"0.5pt\" min-row-header-column-width=\"2cm\" max-row-header-column-width=\"5cm\">"
    "<row><cell top-padding=\"1mm\" left-padding=\"1mm\" right-padding=\"1mm\" bottom-padding=\"1mm\" "
    "field-margin=\"2pt\"><text-field font=\"body\">Object</text-field></cell>"
    "<cell><text-field font=\"body\" color=\"grey\">Vase</text-field>"
    "<checkbox-group font=\"body\" symbol-width=\"3\" symbol-height=\"3\">"
    "<checkbox symbol-image=\"tick\">Good</checkbox><checkbox symbol-image=\"tick\">Poor</checkbox>"
    "</checkbox-group></cell></row></table>\n"
    "<clear-floats/><clear-keep-with-nexts/><page-break/>\n"
    "<error>Layout &museum; failed</error>\n"
    "<unknown-command/>\n"
    "</commands>\n"
    "</printout>\n";

// One document that uses many command kinds, nested containers, entities and CDATA, and one whose
// values are unusual.
void painter_commands_seeds()
{
    Seeds seeds("painter_commands");
    seeds.add("all-commands.xml", painter_document);
    // The root element is d. It has an empty title, a paragraph naming a font that is defined only
    // later, an empty table cell, a size of 1km and a negative float margin.
    seeds.add("failing.xml",
              "<d><metadata><title/></metadata><commands><paragraph font=\"f\" type-alignment=\"left\">x"
              "</paragraph><table><row><cell/></row></table><define-font id=\"f\" family=\"x\" size=\"1km\"/>"
              "<box float-margin=\"-1mm\"/></commands></d>");
}

// Images.

cairo_surface_t* gradient(bool alpha, int width, int height)
{
    // Returns a surface the caller destroys. With alpha, the first colour stop has alpha 0.2, so a
    // PNG written from it holds partly transparent pixels.
    cairo_surface_t* surface =
        cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, 0, width, height);
    cairo_pattern_add_color_stop_rgba(pattern, 0, 1, 0.2, 0, alpha ? 0.2 : 1);
    cairo_pattern_add_color_stop_rgba(pattern, 1, 0, 0.4, 1, 1);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    cairo_pattern_destroy(pattern);
    cairo_destroy(cr);
    // Flushed, so the drawn pixels are in the surface's data before anything reads it or writes it
    // out.
    cairo_surface_flush(surface);
    return surface;
}

// The write callback that cairo's PNG writer calls with each chunk. The closure is the std::string
// being filled, and the callback reports success every time.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// A 12 by 7 gradient, written as PNG through the callback straight into memory.
std::string png_bytes(bool alpha)
{
    cairo_surface_t* surface = gradient(alpha, 12, 7);
    std::string bytes;
    if (cairo_surface_write_to_png_stream(surface, append_bytes, &bytes) != CAIRO_STATUS_SUCCESS)
        die("cannot write a PNG");
    cairo_surface_destroy(surface);
    return bytes;
}

std::string jpeg_bytes(int quality)
{
    // cairo's stride for 19 RGB24 pixels is 19 * 4 = 76 bytes, already a multiple of four. The
    // rows therefore lie back to back and can be handed over as 19 * 11 packed 32-bit pixels.
    cairo_surface_t* surface = gradient(false, 19, 11);
    gsize length = 0;
    kv::GPtr<guint8> data(kv_jpeg_compress_to_memory(reinterpret_cast<const guint32*>(
                                                         cairo_image_surface_get_data(surface)),
                                                     19, 11, quality, &length));
    // The surface is destroyed only after compression, because the pointer handed to the
    // compressor points into its data.
    cairo_surface_destroy(surface);
    if (!data)
        die("cannot write a JPEG");
    return std::string(reinterpret_cast<const char*>(data.get()), length);
}

// A small TIFF through libtiff: RGB or RGBA, in strips, `compression` as
// libtiff names it.
std::string tiff_bytes(int samples, int compression)
{
    // libtiff writes by path, so the image goes through a file in the private folder and is read
    // back.
    const std::string path = kvfuzz::path("seed.tiff");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        die("cannot write a TIFF");
    const int width = 9;
    const int height = 5;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    // Two rows per strip over five rows gives three strips, of 2, 2 and 1 rows.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2);
    // The fourth sample is marked as unassociated alpha.
    if (samples == 4) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    // One row of 9 pixels: 27 bytes for RGB, 36 for RGBA.
    std::vector<uint8_t> row(static_cast<size_t>(width * samples));
    for (int y = 0; y < height; ++y) {
        // Values wrap modulo 256: at i = 20 and y = 4, the value 20 * 17 + 4 * 40 = 500 is stored
        // as 244.
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<uint8_t>(i * 17 + y * 40);
        // A negative return is libtiff's failure. The row number is y, and the sample plane is 0,
        // as contiguous samples use.
        if (TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) < 0)
            die("cannot write a TIFF row");
    }
    // Closing writes out the last strip and the directory before the file is read.
    TIFFClose(tiff);
    return kvfuzz::read_file(path);
}

void images_seeds()
{
    Seeds seeds("images");
    seeds.add("opaque.png", png_bytes(false));
    seeds.add("alpha.png", png_bytes(true));
    seeds.add("q90.jpg", jpeg_bytes(90));
    seeds.add("q10.jpg", jpeg_bytes(10));
    seeds.add("rgb.tiff", tiff_bytes(3, COMPRESSION_NONE));
    seeds.add("rgba-lzw.tiff", tiff_bytes(4, COMPRESSION_LZW));
    seeds.add("packbits.tiff", tiff_bytes(3, COMPRESSION_PACKBITS));
    // Shipped SVG resources, read from the source tree that KV_SOURCE_DIR names at build time; a
    // missing file aborts inside read_file().
    for (const char* name : {"checkbox_on.svg", "logo.svg", "zoom_in.svg"})
        seeds.add(name, kvfuzz::read_file(std::string(KV_SOURCE_DIR "/resources/images/") + name));
    // A gradient, a clip path, a quadratic path, a use reference through xlink:href, and text.
    seeds.add("features.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
              "width=\"40\" height=\"20\" viewBox=\"0 0 40 20\"><defs><linearGradient id=\"g\">"
              "<stop offset=\"0\" stop-color=\"red\"/><stop offset=\"1\" stop-color=\"blue\"/></linearGradient>"
              "<clipPath id=\"c\"><circle cx=\"10\" cy=\"10\" r=\"8\"/></clipPath></defs>"
              "<rect width=\"40\" height=\"20\" fill=\"url(#g)\" clip-path=\"url(#c)\"/>"
              "<path id=\"p\" d=\"M2 18 Q 20 0 38 18\" stroke=\"#0a0\" fill=\"none\"/>"
              "<use xlink:href=\"#p\" transform=\"translate(0 -4)\"/>"
              "<text x=\"4\" y=\"16\" font-size=\"6\">Kv</text></svg>");
}

// Object files: every older version built byte by byte as the tests build
// them, and version 22 from our own writer.

using kvtest::ObjectFilePtr;

// Writes the bytes to a file in the private folder and reads them with the full reader. A refusal
// ends the writer, so each sample passed here has to read.
ObjectFilePtr read_object_file(const std::string& bytes)
{
    const std::string path = kvfuzz::path("seed-input.kavelstrom");
    kvfuzz::write_file(path, bytes);
    ObjectFilePtr object_file(kv_object_file_io_read(path.c_str()));
    if (!object_file)
        die("cannot read an object file");
    return object_file;
}

// Saves with the program's writer and returns the file's bytes, so the seed is in the form the
// writer produces.
std::string written_object_file(const KvObjectFile* object_file)
{
    const std::string path = kvfuzz::path("seed.kavelstrom");
    if (!kv_object_file_io_write(object_file, path.c_str()))
        die("cannot write an object file");
    return kvfuzz::read_file(path);
}

// The field takes the passed langstr pointer as its value.
KvTextSheetField* field(gint32 type, KvLangstr* value, bool selected = false)
{
    KvTextSheetField* field = kv_text_sheet_field_new(type);
    field->value = value;
    field->selected = selected;
    return field;
}

// A block with a row of a typed text and a ticked checkbox, and a row of an
// empty text field.
KvTextSheetBlock* sample_block()
{
    // The block and its rows are made with a null argument and joined by the add calls. A null
    // value leaves the second row's text field empty.
    KvTextSheetBlock* block = kv_text_sheet_block_new(nullptr);
    block->header = langstr_of({{"en", "Object"}, {"sv", "F\xf6rem\xe5l"}});
    KvTextSheetRow* row = kv_text_sheet_row_new(nullptr);
    row->header = langstr_of({{"en", "Material"}});
    kv_text_sheet_row_add_field(row, field(KV_TEXT_SHEET_FIELD_TEXT, langstr_of({{"en", "Clay &\n<glaze>"}})));
    kv_text_sheet_row_add_field(row, field(KV_TEXT_SHEET_FIELD_CHECKBOX, langstr_of({{"en", "Fragile"}}), true));
    kv_text_sheet_block_add_row(block, row);
    row = kv_text_sheet_row_new(nullptr);
    row->header = langstr_of({{"", "Maker"}});
    kv_text_sheet_row_add_field(row, field(KV_TEXT_SHEET_FIELD_TEXT, nullptr));
    kv_text_sheet_block_add_row(block, row);
    return block;
}

void object_file_seeds()
{
    using kvtest::ObjectFileBytes;
    Seeds full("object_file");
    Seeds summary("object_file_summary");
    // Each object-file seed goes under the same name into both the full reader's folder and the
    // summary reader's folder.
    auto add = [&](const std::string& name, const std::string& bytes) {
        full.add(name, bytes);
        summary.add(name, bytes);
    };
    // One seed per older version, starting at 9 and stopping just below the current format
    // version.
    for (uint32_t v = 9; v < KV_OBJECT_FILE_FORMAT_VERSION; ++v)
        add("v" + std::to_string(v) + ".kavelstrom", kvtest::samples::old_version_file(v));

    // Version 17 without reports: the working report keeps the trailing
    // text sheet.
    ObjectFileBytes working;
    working.header(17).counted_string("Plate");
    working.report_type_start({}, false, 0);
    working.u32(1).view_with_image({{"en", "Back"}}, kvtest::samples::jpeg(), 0, 3, 0);
    working.u32(0).u32(0);
    kvtest::samples::material_blocks(working, "Porcelain");
    kvtest::samples::surface_segment(working);
    working.ending({}, 0, true, 1);
    // data() returns the bytes built so far, and they are added as they are, without passing
    // through the reader.
    add("v17-working-report.kavelstrom", working.data());

    // Version 22 of both scenarios, and of the second with inventory IDs and
    // an embryonic report type of a template added.
    add("v22-marks.kavelstrom", written_object_file(read_object_file(kvtest::samples::marks_file(18)).get()));
    // The views sample is read and then saved by the current writer, so this seed is in the
    // current version.
    ObjectFilePtr views = read_object_file(kvtest::samples::views_file(21));
    add("v22-views.kavelstrom", written_object_file(views.get()));
    // Changes the same object already saved as v22-views, so the next seed holds that content plus
    // two inventory IDs and a report type.
    kv_object_file_add_inventory_id(views.get(), "INV-1923:44");
    kv_object_file_add_inventory_id(views.get(), "\xc5ngstr\xf6m");
    KvTemplateReportType* loan = kv_template_report_type_new(nullptr);
    loan->name = langstr_of({{"en", "Loan"}, {"sv", "L\xe5n"}});
    KvTextSheetSegment* segment = kv_text_sheet_segment_new(nullptr);
    segment->header = langstr_of({{"en", "Lender"}});
    kv_text_sheet_segment_add_block(segment, sample_block());
    kv_template_report_type_add_segment(loan, segment);
    // Adds a report type made from the template, whose one named segment holds the sample block.
    kv_util_add_report_type_from_template(views.get(), loan);
    kv_template_report_type_destroy(loan);
    add("v22-two-types.kavelstrom", written_object_file(views.get()));

    // A mark whose ellipse lies far outside its view, as only a damaged
    // file holds it: drawing leaves it out at once.
    ObjectFilePtr far = read_object_file(kvtest::samples::views_file(21));
    // Lists have sentinel heads, so head->next is the first real element. This is the first report
    // of the first report type, and the next line takes the first mark appearance of its first
    // view appearance.
    KvReport* first = far->report_types_head->next->reports_head->next;
    KvMarkAppearance* mark = first->view_appearances_head->next->mark_appearances_head->next;
    kv_mark_appearance_add_figure(mark, kvtest::figure_of(KV_FIGURE_KIND_ELLIPSE, {{1e100, 20}, {80, 80}}));
    add("v22-far-ellipse.kavelstrom", written_object_file(far.get()));

    // Dashed outlines reaching millions of pixels past their view: only
    // what can be seen of them is stroked.
    ObjectFilePtr dashed = read_object_file(kvtest::samples::views_file(21));
    KvReport* report = dashed->report_types_head->next->reports_head->next;
    KvMarkAppearance* dashed_mark = report->view_appearances_head->next->mark_appearances_head->next;
    // A line, a rectangle and an ellipse with points millions of units away, each switched to
    // dashes before it is added.
    for (KvFigure* figure : {kvtest::figure_of(KV_FIGURE_KIND_LINE, {{20, 20}, {3.5e6, 3e6}, {40, 60}}),
                             kvtest::figure_of(KV_FIGURE_KIND_RECTANGLE, {{-3.5e6, 30}, {3.5e6, 3.5e6}}),
                             kvtest::figure_of(KV_FIGURE_KIND_ELLIPSE, {{-3.5e6, 10}, {60, 70}})}) {
        figure->line_type = KV_GFX_LINE_TYPE_DASHED;
        kv_mark_appearance_add_figure(dashed_mark, figure);
    }
    add("v22-far-dashes.kavelstrom", written_object_file(dashed.get()));

    // A hand-built header of version 23, above the current writer's version, followed by a byte of
    // 1 and a message string.
    add("newer-with-message.kavelstrom", ObjectFileBytes().header(23).u8(1).string("Update to 4.0").data());
    // Version 8, one below the oldest version seeded above.
    add("too-old.kavelstrom", ObjectFileBytes().header(8).counted_string("X").data());
}

// Templates: from our writer, and in the older vocabulary.

const char older_template_xml[] =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<template>\n"
    " <name lang=\"en\">Paintings</name><name lang=\"sv\">M\xe5lningar</name>\n"
    " <author lang=\"en\">Studio</author><version> 1.0 </version>\n"
    " <codesets><codeset filename=\"Damage.codeset\"/></codesets>\n"
    " <details>\n"
    "  <details-group><details-group-header lang=\"en\">Object</details-group-header>\n"
    "   <details-item><details-item-header lang=\"en\">Title</details-item-header>"
    "<details-item-text lang=\"en\">Sunset\n at sea</details-item-text></details-item>\n"
    "   <details-item><details-item-header lang=\"en\">Maker</details-item-header></details-item>\n"
    "  </details-group>\n"
    " </details>\n"
    " <condition>\n"
    "  <condition-group><condition-group-header lang=\"en\">Surface</condition-group-header>\n"
    "   <condition-item><condition-item-header lang=\"en\">Varnish</condition-item-header></condition-item>\n"
    "  </condition-group>\n"
    "  <group><header lang=\"en\">Frame</header><row><header lang=\"en\">Gilding</header>"
    "<checkbox selected=\"false\"><label lang=\"en\">Worn</label></checkbox></row></group>\n"
    " </condition>\n"
    "</template>\n";

// A template written by the program: two codesets, the sample block in the basic data segment, and
// two report types, each with a filled segment and an empty one.
void template_seeds()
{
    Seeds seeds("template");
    KvTemplate* templ = kv_template_new();
    templ->name = langstr_of({{"en", "Sculptures"}, {"sv", "Skulpturer"}});
    // An empty language tag, and markup characters in the author.
    templ->author = langstr_of({{"", "Ateli\xe9r & <Studio>"}});
    templ->version = g_strdup("2.0 \"beta\"");
    kv_template_add_codeset(templ, kv_template_codeset_new("Damage.codeset"));
    kv_template_add_codeset(templ, kv_template_codeset_new("Sk\xe4" "dor.codeset"));
    kv_text_sheet_segment_add_block(templ->basic_data_segment, sample_block());
    for (const char* english : {"Condition", "Loan"}) {
        KvTemplateReportType* report_type = kv_template_report_type_new(nullptr);
        report_type->name = langstr_of({{"en", english}});
        KvTextSheetSegment* segment = kv_text_sheet_segment_new(nullptr);
        segment->header = langstr_of({{"en", "Surface"}});
        kv_text_sheet_segment_add_block(segment, sample_block());
        kv_template_report_type_add_segment(report_type, segment);
        kv_template_report_type_add_segment(report_type, kv_text_sheet_segment_new(nullptr));
        kv_template_add_report_type(templ, report_type);
    }
    // Written to the private folder and read back, as the codesets are.
    const std::string path = kvfuzz::path("seed.template");
    if (!kv_template_io_write_to_file(templ, path.c_str()))
        die("cannot write a template");
    seeds.add("written.template", kvfuzz::read_file(path));
    kv_template_destroy(templ);
    // Written by hand in the older vocabulary: details and condition groups, plus a group holding
    // a row with a checkbox.
    seeds.add("older.template", older_template_xml);
}

// Command files.

void pelmar_seeds()
{
    // Commands that copy a file, transform it into a file, transform it and run the result, and
    // finally run this same start.xml again.
    const char start[] = "<?xml version=\"1.0\"?>\n<pelmar>\n"
                         "  <!-- copy, then run the transform's commands -->\n"
                         "  <copy-to-file from=\"layout:in.xml\" to=\"result:a\"/>\n"
                         "  <transform-to-file from=\"layout:in.xml\" to=\"result:b\" transformer=\"layout:t.xsl\"/>\n"
                         "  <transform-and-run-commands from=\"layout:in.xml\" transformer=\"layout:t.xsl\"/>\n"
                         "  <run-commands from=\"layout:start.xml\"/>\n"
                         "</pelmar>\n";
    Seeds seeds("pelmar");
    // Mode 1 hands start.xml to the target, which packs it with its own t.xsl and in.xml. Mode 0
    // is a whole archive built here, whose in.xml is empty and which holds no t.xsl.
    seeds.add("start.xml", 1, start);
    seeds.add("layout.zip", 0, kvfuzz::make_zip({{"start.xml", start, true}, {"in.xml", "<in/>", true}}));
}

// A target's folder name and the function that writes its seeds.
struct Target {
    const char* name;
    void (*write)();
};

// main() writes them in this order. The package and object_file entries also fill the
// layout_summary, legacy_layout and object_file_summary folders.
constexpr Target targets[] = {
    {"codeset", codeset_seeds},
    {"settings", settings_seeds},
    {"package", package_seeds},  // also the layout summary readers'
    {"csv", csv_seeds},
    {"painter_commands", painter_commands_seeds},
    {"images", images_seeds},
    {"object_file", object_file_seeds},  // also the summary reader's
    {"template", template_seeds},
    {"pelmar", pelmar_seeds},
};

}  // namespace

// Anything other than exactly one argument prints the usage and returns 2.
int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: kv_fuzz_seeds CORPUS_ROOT\n");
        return 2;
    }
    // corpus_root has to be set before any Seeds object is made. init() has to run before the
    // first target, because the writers use the private folder and the signing key.
    corpus_root = argv[1];
    kvfuzz::init();
    for (const Target& target : targets)
        target.write();
    return 0;
}
