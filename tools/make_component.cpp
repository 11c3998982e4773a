// Makes one shipped component of the install folder from its readable
// source under resources/components, with the suite's own writers:
//
//     make_component codeset|template|layout SOURCE OUTPUT
//
// A source is UTF-8 text, one item per line, its columns separated by tabs:
// a keyword, an argument, then one text per language that the "languages"
// line names (an empty column leaves that language out). Blank lines and
// lines starting with "#" are ignored.
//
// Every component: name, author (texts), version (argument).
// Codeset: remark CODE (texts: the description).
// Template: codeset FILE; basic-block (texts: header) for the basic data;
//   report-type, segment, block (texts: header); row (texts: header; one
//   text field); checkbox-row (texts: header) followed by checkbox lines
//   (texts: label), each a checkbox of that row.
// Layout: logo FILE (relative to the source), logo-placement IDENTIFIER,
//   logo-width LENGTH, logo-height LENGTH; footer (texts).

#include "foundation/convert.h"
#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/remark_list.h"
#include "foundation/stream.h"
#include "model/codeset.h"
#include "model/codeset_io.h"
#include "model/layout.h"
#include "model/simple_layout.h"
#include "model/template.h"
#include "model/template_io.h"
#include "model/text_sheet.h"

#include "foundation/gfx_image.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// One kept source line. It holds its 1-based number in the file for messages, the first two
// columns as keyword and argument, and the remaining columns as texts in the order of the
// languages line.
struct Line {
    int number;
    std::string keyword;
    std::string argument;
    std::vector<std::string> texts;
};

// languages comes from the last languages line. lines holds every other kept line in file order.
struct Source {
    std::string path;
    std::vector<std::string> languages;
    std::vector<Line> lines;
};

[[noreturn]] void fail(const Source& source, int line, const std::string& message)
{
    fprintf(stderr, "%s:%d: %s\n", source.path.c_str(), line, message.c_str());
    exit(1);
}

// Splits on every tab without trimming, so empty columns stay: a, tab, b, tab gives a, b and an
// empty last column.
std::vector<std::string> split(const std::string& line)
{
    std::vector<std::string> columns;
    size_t start = 0;
    for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
        columns.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    columns.push_back(line.substr(start));
    return columns;
}

Source read_source(const char* path)
{
    Source source{path, {}, {}};
    gchar* contents = nullptr;
    if (!g_file_get_contents(path, &contents, nullptr, nullptr) || !g_utf8_validate(contents, -1, nullptr))
        fail(source, 0, "cannot read the file as UTF-8 text");
    kv::GStrv lines(g_strsplit(contents, "\n", -1));
    g_free(contents);
    for (int i = 0; lines.get()[i]; ++i) {
        const std::string text = lines.get()[i];
        // Line numbers still count skipped lines, so messages point at the right line of the file.
        if (text.empty() || text[0] == '#')
            continue;
        std::vector<std::string> columns = split(text);
        // Padded to two columns so a bare keyword gets an empty argument and no texts.
        columns.resize(std::max<size_t>(columns.size(), 2));
        Line line{i + 1, columns[0], columns[1], {columns.begin() + 2, columns.end()}};
        // The languages line's texts name the languages. Its argument column is ignored, and a
        // later languages line replaces an earlier one.
        if (line.keyword == "languages")
            source.languages = line.texts;
        else
            source.lines.push_back(line);
    }
    if (source.languages.empty())
        fail(source, 0, "no \"languages\" line");
    return source;
}

// Converts one UTF-8 text for the writers. A character with no ISO-8859-1 form ends the run with
// that text quoted.
std::string latin1(const Source& source, const Line& line, const std::string& text)
{
    kv::GStr converted(kv_convert_utf8_to_latin1(text.c_str()));
    if (!converted)
        fail(source, line.number, "text outside ISO-8859-1: " + text);
    return converted.get();
}

// Builds a language string from a line's texts by position. With languages en and fi, a row line
// with texts Hi and an empty column sets only the en text. Empty columns are skipped, and a line
// left with no text fails.
KvLangstr* texts(const Source& source, const Line& line)
{
    if (line.texts.size() > source.languages.size())
        fail(source, line.number, "more texts than languages");
    KvLangstr* langstr = nullptr;
    for (size_t i = 0; i < line.texts.size(); ++i) {
        if (!line.texts[i].empty())
            kv_langstr_set_translation(&langstr, source.languages[i].c_str(),
                                       latin1(source, line, line.texts[i]).c_str());
    }
    if (!langstr)
        fail(source, line.number, "no text");
    return langstr;
}

// Sets name, author or version; false for any other keyword.
bool set_description(const Source& source, const Line& line, KvLangstr** name, KvLangstr** author,
                     char** version)
{
    if (line.keyword == "name") {
        *name = texts(source, line);
    } else if (line.keyword == "author") {
        *author = texts(source, line);
    } else if (line.keyword == "version") {
        // The old version is freed before a later version line replaces it.
        g_free(*version);
        *version = g_strdup(latin1(source, line, line.argument).c_str());
    } else {
        return false;
    }
    return true;
}

void make_codeset(const Source& source, const char* output)
{
    KvCodeset* codeset = kv_codeset_new();
    for (const Line& line : source.lines) {
        if (set_description(source, line, &codeset->name, &codeset->author, &codeset->version))
            continue;
        // Codeset sources hold only description lines and remarks with a non-empty code.
        if (line.keyword != "remark" || line.argument.empty())
            fail(source, line.number, "expected name, author, version or remark CODE");
        // Codes are unique, and a repeated one stops the run before the list is touched.
        if (kv_remark_list_get_remark_for_code(codeset->remarks, line.argument.c_str()))
            fail(source, line.number, "duplicate code " + line.argument);
        KvRemark* remark = kv_remark_new();
        remark->code = g_strdup(latin1(source, line, line.argument).c_str());
        remark->description = texts(source, line);
        // Kept sorted by code, whatever order the source gives its remarks.
        kv_remark_list_add_remark_sorted(codeset->remarks, remark);
    }
    // The file is written only after every line has been accepted.
    if (!kv_codeset_io_write_to_file(codeset, output))
        fail(source, 0, kv_error_get());
    kv_codeset_destroy(codeset);
}

// A plain row gets one text field. A checkbox row starts with none and gains one checkbox field
// for each following checkbox line.
void add_text_row(KvTextSheetBlock* block, const KvLangstr* header, gint32 field_type)
{
    KvTextSheetRow* row = kv_text_sheet_row_new(header);
    if (field_type == KV_TEXT_SHEET_FIELD_TEXT)
        kv_text_sheet_row_add_field(row, kv_text_sheet_field_new(KV_TEXT_SHEET_FIELD_TEXT));
    kv_text_sheet_block_add_row(block, row);
}

// Walks the lines with the current segment, block and checkbox row as context. report-type clears
// segment and block; segment needs a report type and clears block; block needs a segment; rows
// need a block. The basic-data segment comes with the template, so basic-block lines need no
// context.
void make_template(const Source& source, const char* output)
{
    KvTemplate* templ = kv_template_new();
    KvTextSheetSegment* segment = nullptr;
    KvTextSheetBlock* block = nullptr;
    KvTextSheetRow* checkbox_row = nullptr;
    for (const Line& line : source.lines) {
        if (set_description(source, line, &templ->name, &templ->author, &templ->version))
            continue;
        // Any line other than a description or a checkbox ends the run of checkboxes, so a
        // checkbox after a row or block is rejected. Description lines pass through without ending
        // it.
        const bool is_checkbox = line.keyword == "checkbox";
        if (!is_checkbox)
            checkbox_row = nullptr;
        if (line.keyword == "codeset") {
            kv_template_add_codeset(templ, kv_template_codeset_new(latin1(source, line, line.argument).c_str()));
            continue;
        }
        if (line.keyword == "report-type") {
            KvLangstr* name = texts(source, line);
            kv_template_add_report_type(templ, kv_template_report_type_new(name));
            kv_langstr_free(name);
            segment = nullptr;
            block = nullptr;
            continue;
        }
        if (line.keyword == "basic-block" || line.keyword == "block") {
            const bool basic = line.keyword == "basic-block";
            // basic-block always goes to the basic data segment. block goes to the current segment
            // and fails when no segment has been started.
            KvTextSheetSegment* parent = basic ? templ->basic_data_segment : segment;
            if (!parent)
                fail(source, line.number, "a block outside a segment");
            KvLangstr* header = texts(source, line);
            block = kv_text_sheet_block_new(header);
            kv_langstr_free(header);
            kv_text_sheet_segment_add_block(parent, block);
            continue;
        }
        if (line.keyword == "segment") {
            // The last report type added. With none added, this is the list head, which has no
            // prev.
            KvTemplateReportType* report_type = templ->report_types_tail->prev;
            if (!report_type->prev)
                fail(source, line.number, "a segment outside a report type");
            KvLangstr* header = texts(source, line);
            segment = kv_text_sheet_segment_new(header);
            kv_langstr_free(header);
            kv_template_report_type_add_segment(report_type, segment);
            block = nullptr;
            continue;
        }
        // Rows and checkboxes need a block, and an unknown keyword seen before any block also
        // fails here.
        if (!block)
            fail(source, line.number, "expected a template item (see make_component.cpp)");
        KvLangstr* text = texts(source, line);
        if (line.keyword == "row") {
            add_text_row(block, text, KV_TEXT_SHEET_FIELD_TEXT);
        } else if (line.keyword == "checkbox-row") {
            add_text_row(block, text, KV_TEXT_SHEET_FIELD_CHECKBOX);
            // The row just appended, which later checkbox lines fill.
            checkbox_row = block->rows_tail->prev;
        } else if (is_checkbox && checkbox_row) {
            KvTextSheetField* field = kv_text_sheet_field_new(KV_TEXT_SHEET_FIELD_CHECKBOX);
            field->value = kv_langstr_clone(text);
            kv_text_sheet_row_add_field(checkbox_row, field);
        } else {
            fail(source, line.number, "expected row, checkbox-row or checkbox after checkbox-row");
        }
        kv_langstr_free(text);
    }
    if (!kv_template_io_write_to_file(templ, output))
        fail(source, 0, kv_error_get());
    kv_template_destroy(templ);
}

void make_layout(const Source& source, const char* output)
{
    // Named after the output path and of the simple type. The lines fill its description, footer
    // and logo fields.
    KvLayoutSummary* summary = kv_layout_summary_new(output, KV_LAYOUT_TYPE_SIMPLE);
    kv::GPtr<guint8> logo;
    gsize logo_length = 0;
    for (const Line& line : source.lines) {
        if (set_description(source, line, &summary->name, &summary->author, &summary->version))
            continue;
        if (line.keyword == "footer") {
            summary->footer = texts(source, line);
        } else if (line.keyword == "logo-placement") {
            if (!kv_layout_logo_placement_parse(&summary->logo_placement, line.argument.c_str()))
                fail(source, line.number, kv_error_get());
        } else if (line.keyword == "logo-width") {
            summary->logo_width = g_strdup(line.argument.c_str());
        } else if (line.keyword == "logo-height") {
            summary->logo_height = g_strdup(line.argument.c_str());
        } else if (line.keyword == "logo") {
            // The logo path is resolved against the source's folder, so the tool works from any
            // current folder.
            kv::GStr folder(g_path_get_dirname(source.path.c_str()));
            kv::GStr path(g_build_filename(folder.get(), line.argument.c_str(), nullptr));
            guint8* data = nullptr;
            KvFileType type = KV_FILE_TYPE_SVG;
            if (!kv_stream_copy_from_file_path_to_memory(path.get(), &data, &logo_length))
                fail(source, line.number, kv_error_get());
            // A later logo line replaces the earlier data.
            logo.reset(data);
            // Decoding checks that the data is an image the layout can use and yields its file
            // type. The decoded image itself is then dropped.
            KvGfxImage* image = kv_simple_layout_decode_logo(logo.get(), logo_length, &type);
            if (!image)
                fail(source, line.number, kv_error_get());
            kv_gfx_image_destroy(image);
            kv_simple_layout_set_logo_type(summary, type);
        } else {
            fail(source, line.number, "expected a layout item (see make_component.cpp)");
        }
    }
    // When the summary names a logo image file, a height is required. The width may stay unset.
    if (summary->logo_image_file_name && !summary->logo_height)
        fail(source, 0, "a logo needs logo-height");
    if (!kv_simple_layout_write_to_file(summary, logo.get(), logo_length, output))
        fail(source, 0, kv_error_get());
    kv_layout_summary_destroy(summary);
}

}  // namespace

int main(int argc, char** argv)
{
    // Usage errors exit with 2 and faults in the source with 1.
    if (argc != 4) {
        fprintf(stderr, "usage: %s codeset|template|layout SOURCE OUTPUT\n", argv[0]);
        return 2;
    }
    // The source is read and checked before the kind, so an unknown kind is reported against the
    // source path.
    const Source source = read_source(argv[2]);
    if (strcmp(argv[1], "codeset") == 0)
        make_codeset(source, argv[3]);
    else if (strcmp(argv[1], "template") == 0)
        make_template(source, argv[3]);
    else if (strcmp(argv[1], "layout") == 0)
        make_layout(source, argv[3]);
    else
        fail(source, 0, std::string("unknown kind ") + argv[1]);
    return 0;
}
