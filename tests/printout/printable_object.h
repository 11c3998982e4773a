/*
 * Builds in memory one object file that the printout tests can print. It holds a codeset of three
 * remarks and a report type with one report that carries clones of those remarks. It has two views
 * with generated JPEG photographs and marks drawn as a line, a rectangle, an ellipse and a closed
 * polygon. It also has a close-up on the front view and a text sheet with a basic-data block and
 * one further segment. The constructor builds these strictly in order, because each view, mark and
 * figure is attached to objects made before it. file is the only owning member; the other pointers
 * lead into what was added to it, so tests can reach the report type, report, views and close-up.
 * add_far_away_mark adds one more mark on demand, and params turns the object into transformer
 * parameters.
 */
#pragma once

// An object file ready to print, built in memory: photographs of two views
// with marks (figures, ID labels, remark tags and comments), a close-up,
// remark codesets and a filled text sheet, in one locked report.

#include "model/codeset.h"
#include "model/figure.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"
#include "printout/printout_transformer.h"
#include "printout/report_builders.h"
#include "support/image_fixtures.h"

#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace kvtest {

// Smooth colour from sky blue at the top to sand at the bottom with a dark
// diagonal crack, so that the picture and its framing are easy to tell.
inline std::vector<guint32> photograph_pixels(int width, int height)
{
    // Row-major buffer of one packed colour per pixel. The size is computed in size_t so that the
    // product cannot overflow int; 480 by 360 gives 172800 pixels.
    std::vector<guint32> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // t runs from 0 on the top row to just under 255 on the bottom one: for a height of
            // 360, y = 359 gives 359 * 255 / 360 = 254. Red then rises from 120 to 247, green from
            // 170 to 201, and blue falls from 220 to 93.
            const int t = y * 255 / height;
            guint32 r = guint32(120 + t / 2), g = guint32(170 + t / 8), b = guint32(220 - t / 2);
            // Darkens a band five pixels tall around a line of slope one half that starts at
            // (width/4, height/5), kept between a quarter and three fifths of the width. For 480
            // by 360, x = 200 gives (200 - 120) / 2 = 40, so rows 110 to 114 are dark.
            if (std::abs((y - height / 5) - (x - width / 4) / 2) < 3 && x > width / 4 && x < width * 3 / 5)
                r = g = b = 40;
            // Packs red into bits 16 to 23, green into bits 8 to 15 and blue into the low byte.
            pixels[size_t(y) * width + x] = r << 16 | g << 8 | b;
        }
    }
    return pixels;
}

struct PrintableObject {
    // Every view image of the object is encoded at this size; add_view uses both constants.
    static constexpr int photo_width = 480;
    static constexpr int photo_height = 360;

    // Destroyed with kv_object_file_destroy when the PrintableObject goes away.
    Owner<KvObjectFile, kv_object_file_destroy> file{kv_object_file_new()};
    KvReportType* type = nullptr;
    KvReport* report = nullptr;
    KvViewAppearance* front = nullptr;
    KvViewAppearance* back = nullptr;
    KvCloseup* closeup = nullptr;

    PrintableObject()
    {
        KvObjectFile* f = file.get();
        f->mark_id_style = KV_MARK_ID_STYLE_M;
        // Five items are numbered below: marks 1, 2, 3 and 5 and close-up 4.
        f->last_item_id = 5;
        // Three remarks, each with an English and a Swedish text, go into the codeset in sorted
        // order before the codeset joins the file.
        KvCodeset* codeset = kv_codeset_new();
        kv_remark_list_add_remark_sorted(codeset->remarks, remark("A1", langstr_of({{"en", "Crack"}, {"sv", "Spricka"}})));
        kv_remark_list_add_remark_sorted(codeset->remarks, remark("A2", langstr_of({{"en", "Dent"}, {"sv", "Buckla"}})));
        kv_remark_list_add_remark_sorted(codeset->remarks, remark("B1", langstr_of({{"en", "Stain"}, {"sv", "Fl\xe4" "ck"}})));
        kv_object_file_add_codeset(f, codeset);

        LangstrPtr name(langstr_of({{"en", "Condition report"}, {"sv", "Tillst\xe5ndsrapport"}}));
        type = kv_report_type_new(name.get());
        kv_object_file_add_report_type(f, type);
        report = kv_report_new();
        // The report joins the report type before the codeset's remarks are cloned into it.
        kv_report_type_add_report(type, report);
        // A locked report describes its codes itself.
        KV_DLIST_FOR(r, codeset->remarks->head)
            kv_remark_list_add_remark_sorted(report->remarks, kv_remark_clone(r));

        // Sides 12, frame 6 and mount 6 add up to the 24-pixel inset between view and photograph;
        // the back view passes zero for all three.
        front = add_view("Front", "Framsida", 12, 6, 6, photograph_pixels(photo_width, photo_height));
        front->comment = langstr("en", "Seen from the front in daylight");
        // View pixels: the photograph starts 24 pixels in.
        KvMarkAppearance* crack = add_mark_appearance(front, add_mark(front->view, 1), "Crack along the rim",
                                                      {"A1"}, 330, 120);
        // Mark colours are packed the same way as the photograph pixels, as 0xRRGGBB.
        crack->color = 0xD02020;
        kv_mark_appearance_add_figure(crack, figure_of(KV_FIGURE_KIND_LINE, {{140, 96}, {200, 126}, {260, 156}, {310, 180}}));
        // Marks the ID as placed at this point instead of wherever it would otherwise go.
        place_label(crack, 150, 70);
        KvMarkAppearance* dent = add_mark_appearance(front, add_mark(front->view, 2), "Dent near the base",
                                                     {"A2", "B1"}, 420, 250);
        dent->color = 0x2040D0;
        kv_mark_appearance_add_figure(dent, figure_of(KV_FIGURE_KIND_RECTANGLE, {{300, 260}, {390, 330}}));
        place_label(dent, 300, 240);
        // Mark 3 gets no comment, so it has nothing to show in a comments list.
        KvMarkAppearance* stain = add_mark_appearance(front, add_mark(front->view, 3), nullptr, {"B1"}, 60, 330);
        stain->color = 0x20A040;
        kv_mark_appearance_add_figure(stain, figure_of(KV_FIGURE_KIND_ELLIPSE, {{80, 270}, {150, 320}}));
        place_label(stain, 90, 250);
        // The close-up is item 4 of the front view: a 220 by 150 region whose corner is at (120,
        // 60).
        closeup = add_closeup(front, 4, "Detail of the crack");
        closeup->x = 120;
        closeup->y = 60;
        closeup->width = 220;
        closeup->height = 150;

        std::vector<guint32> back_pixels = photograph_pixels(photo_width, photo_height);
        // Reversing the whole row-major buffer turns the picture by half a turn, so the back runs
        // from sand at the top to blue at the bottom, with its crack in another place.
        std::reverse(back_pixels.begin(), back_pixels.end());
        // No sides, frame or mount, and no view comment, unlike the front.
        back = add_view("Back", "Baksida", 0, 0, 0, back_pixels);
        KvMarkAppearance* scratch =
            add_mark_appearance(back, add_mark(back->view, 5), "Scratch on the back", {"A2"}, 300, 60);
        scratch->color = 0xC08000;
        KvFigure* area = figure_of(KV_FIGURE_KIND_POLYGON, {{200, 100}, {280, 90}, {300, 160}, {210, 170}});
        // A closed polygon filled with pattern 3 at level 1.
        area->closed = 1;
        area->pattern_number = 3;
        area->pattern_level = 1;
        kv_mark_appearance_add_figure(scratch, area);
        place_label(scratch, 230, 70);

        // The text sheet is read from the report as kv_report_new left it; the first block goes
        // into its basic-data segment.
        KvTextSheet* sheet = report->text_sheet;
        kv_text_sheet_segment_add_block(
            sheet->basic_data_segment,
            block("Object", {row("Material", {field(KV_TEXT_SHEET_FIELD_TEXT, "Oak panel"),
                                              field(KV_TEXT_SHEET_FIELD_CHECKBOX, "Painted", 1),
                                              field(KV_TEXT_SHEET_FIELD_CHECKBOX, "Gilded", 0)}),
                             row("Dimensions", {field(KV_TEXT_SHEET_FIELD_TEXT, "40 x 30 cm")})}));
        LangstrPtr condition(langstr("en", "Condition"));
        // A second segment with its own header, added after the basic data.
        KvTextSheetSegment* segment = kv_text_sheet_segment_new(condition.get());
        kv_text_sheet_segment_add_block(
            segment, block("Summary", {row("State", {field(KV_TEXT_SHEET_FIELD_TEXT, "Stable with minor damage")}),
                                       row("Treatment", {field(KV_TEXT_SHEET_FIELD_CHECKBOX, "Cleaning", 1),
                                                         field(KV_TEXT_SHEET_FIELD_CHECKBOX, "Consolidation", 0)})}));
        kv_text_sheet_add_segment(sheet, segment);
    }

    // A mark of the front view whose ellipse, ID and tags lie at `v`, far
    // outside the view when `v` is huge, as only damaged files have it.
    KvMarkAppearance* add_far_away_mark(double v)
    {
        // Item 6 goes one past the highest item number in the file. The v argument also stretches
        // the ellipse's right edge, the label's y and, negated, the x of symbol tag 3, so one huge
        // v pushes all of them away at once.
        KvMarkAppearance* far = add_mark_appearance(front, add_mark(front->view, 6), nullptr, {"A1"}, v, 100);
        far->color = 0x000000;
        kv_mark_appearance_add_figure(far, figure_of(KV_FIGURE_KIND_ELLIPSE, {{100, 100}, {v, 200}}));
        place_label(far, 200, v);
        kv_mark_appearance_add_symboltag(far, kv_symboltag_new(3, -v, 100));
        // The caller destroys the returned appearance and its mark after use, as the end-to-end
        // test does, so that the next value starts again from the five original items.
        return far;
    }

    // The transformer's choices for printing the report with the built-in
    // layout: comments and legends on every page.
    KvPrintoutTransformerParams params(KvSettings* settings) const
    {
        // Value-initialised, so every option not set below stays zero and identifier stays null
        // until a caller sets it.
        KvPrintoutTransformerParams p{};
        p.settings = settings;
        p.object_file = file.get();
        p.report_type = type;
        p.report = report;
        p.show_report_type = 1;
        p.show_page_numbers = 1;
        p.show_comments_on_text_page = 1;
        p.show_comments_on_view_pages = 1;
        p.show_legend_on_text_page = 1;
        p.show_legend_on_view_pages = 1;
        // The filter levels are passed through unchanged; view pages use mark level 2, where the
        // text page uses 1.
        p.text_page_legend_codeset_filter_level = 3;
        p.text_page_legend_mark_filter_level = 1;
        p.view_page_legend_codeset_filter_level = 3;
        p.view_page_legend_mark_filter_level = 2;
        return p;
    }

private:
    // Precondition: type and report already exist. The pixels are encoded as a JPEG of photo_width
    // by photo_height and registered with the file. The view joins the report type, and a new
    // appearance named in English and Swedish joins the report; the caller receives that
    // appearance.
    KvViewAppearance* add_view(const char* english, const char* swedish, int sides, int frame, int mount,
                               const std::vector<guint32>& pixels)
    {
        KvView* view = kv_view_new();
        view->image = jpeg_image(pixels, photo_width, photo_height);
        kv_object_file_add_image(file.get(), view->image);
        view->sides_size = sides;
        view->frame_size = frame;
        view->mount_size = mount;
        kv_report_type_add_view(type, view);
        KvViewAppearance* appearance = kv_view_appearance_new(view);
        appearance->name = langstr_of({{"en", english}, {"sv", swedish}});
        kv_report_add_view_appearance(report, appearance);
        return appearance;
    }

    // Sets the flag together with the position, so the ID is drawn at (x, y).
    static void place_label(KvMarkAppearance* appearance, double x, double y)
    {
        appearance->id_placed = 1;
        appearance->x = x;
        appearance->y = y;
    }
};

}  // namespace kvtest
