#pragma once

// The record layouts of the object-file format, shared by its reader and
// its writer: the magic and the versions, and per record the smallest size
// of an element and its fields in file order.
//
// Only the object-file reader and writer include this header.

#include "foundation/image.h"
#include "model/closeup.h"
#include "model/codeset.h"
#include "model/figure.h"
#include "model/mark.h"
#include "model/object_file.h"
#include "model/object_file_io.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/tag.h"
#include "model/text_sheet.h"
#include "model/view.h"

#include <glib.h>

// The layout of the format is written once, as one `fields` function per
// record (Layout<T> below), and run by three visitors: the Writer, the
// Reader that builds records, and the Skipper that reads over them for the
// summary. A visitor gets each field by reference; the Writer's records are
// const. The visitors know the file's version, and the fields of older
// versions branch on it. Older layouts are only ever read: their branches
// sit under `if constexpr (V::reads_older)` wherever they change records,
// so that the writer, which writes the current version only, never compiles
// them.

namespace kv::objfile {

inline constexpr char magic[] = "This is an OXU file";
static_assert(sizeof magic == 20);
inline constexpr guint32 current_version = KV_OBJECT_FILE_FORMAT_VERSION;
// Versions below this one are refused as too old.
inline constexpr guint32 oldest_version = 9;

// The bytes of a position (xy): two doubles, before version 12 two 32-bit
// sixteenths of a pixel.
constexpr guint32 xy_size(guint32 version)
{
    return version <= 11 ? 8 : 16;
}

// The heads of the lists that positions in the file index.
struct Scope {
    KvImage* images = nullptr;  // the object file's
    KvView* views = nullptr;    // the report type's
    KvMark* marks = nullptr;    // the view's
};

// Layout<T>: the smallest size of an element in a file of a version (a
// count of elements must fit in what is left of the file), how an element
// is made while reading, and its fields in file order.
template <class T>
struct Layout;

// Lists of text-sheet blocks: per block its header and rows, per row its
// header and fields.
template <class V, class S>
void blocks(V& v, S* segment, const Scope& scope)
{
    v.list(segment->blocks_head, segment->blocks_tail, scope);
}

// The basic-data segment's blocks, then the segments with their headers;
// before version 21 one count of blocks that make a segment without header.
template <class V, class S>
void text_sheet(V& v, S* sheet, const Scope& scope)
{
    blocks(v, sheet->basic_data_segment, scope);
    if constexpr (V::reads_older) {
        if (v.version() <= 20)
            return v.segment_without_header(sheet, scope);
    }
    v.list(sheet->segments_head, sheet->segments_tail, scope);
}

template <>
struct Layout<KvTextSheetField> {
    static constexpr guint32 min_size(guint32) { return 8; }
    static KvTextSheetField* make() { return kv_text_sheet_field_new(KV_TEXT_SHEET_FIELD_TEXT); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope&)
    {
        // Before version 18 a row's only field, a text field.
        if (v.version() <= 17)
            return v.langstr(r->value);
        v.field_type(r->type);
        v.langstr(r->value);
        if (r->type == KV_TEXT_SHEET_FIELD_CHECKBOX)
            v.flag(r->selected);
    }
};

template <>
struct Layout<KvTextSheetRow> {
    static constexpr guint32 min_size(guint32) { return 8; }
    static KvTextSheetRow* make() { return kv_text_sheet_row_new(nullptr); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope& scope)
    {
        v.langstr(r->header);
        if constexpr (V::reads_older) {
            if (v.version() <= 17)
                return v.single(r->fields_head, r->fields_tail, scope);
        }
        v.list(r->fields_head, r->fields_tail, scope);
    }
};

template <>
struct Layout<KvTextSheetBlock> {
    static constexpr guint32 min_size(guint32) { return 8; }
    static KvTextSheetBlock* make() { return kv_text_sheet_block_new(nullptr); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope& scope)
    {
        v.langstr(r->header);
        v.list(r->rows_head, r->rows_tail, scope);
    }
};

template <>
struct Layout<KvTextSheetSegment> {
    static constexpr guint32 min_size(guint32) { return 8; }
    static KvTextSheetSegment* make() { return kv_text_sheet_segment_new(nullptr); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope& scope)
    {
        v.langstr(r->header);
        blocks(v, r, scope);
    }
};

template <>
struct Layout<KvImage> {
    static constexpr guint32 min_size(guint32) { return 4; }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope&)
    {
        v.image(r);
    }
};

template <>
struct Layout<KvCodeset> {
    static constexpr guint32 min_size(guint32 version) { return version >= 16 ? 13 : 12; }
    static KvCodeset* make() { return kv_codeset_new(); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope&)
    {
        v.langstr(r->name);
        v.langstr(r->author);
        if (v.version() >= 16)
            v.optional_string(r->version);
        v.remarks(r->remarks);
    }
};

template <>
struct Layout<KvMark> {
    static constexpr guint32 min_size(guint32) { return 25; }
    static KvMark* make() { return kv_mark_new(); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope&)
    {
        v.item_id(r->item_id);
        v.placed(r->removal_id_placed, r->removal_x, r->removal_y);
        v.langstr(r->removal_comment);
    }
};

template <>
struct Layout<KvView> {
    static constexpr guint32 min_size(guint32 version)
    {
        if (version <= 14)
            return 200 + 4 + 8 + (version == 10 ? 4 : 0);
        if (version <= 17)
            return 4 + 4 + 8;
        if (version == 18)
            return 4 + 8;
        return 20;
    }
    static KvView* make() { return kv_view_new(); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope& scope)
    {
        if constexpr (V::reads_older) {
            if (v.version() <= 17) {
                // The view's name, which its appearance in the working
                // report takes.
                KvViewAppearance* named = v.appearance_in_working_report(r);
                if (v.version() <= 14)
                    v.fixed_text(named->name, 200);
                else
                    v.langstr(named->name);
            }
        }
        if (v.version() >= 21)
            v.ref(r->image, scope.images);
        else if constexpr (V::reads_older)
            v.image_of_view(r->image);
        if (v.version() >= 19)
            v.i32(r->sides_size);
        v.i32(r->frame_size);
        v.i32(r->mount_size);
        if constexpr (V::reads_older) {
            if (v.version() == 10) {
                guint32 unused = 0;
                v.u32(unused);
            }
        }
        if (v.version() >= 19)
            v.list(r->marks_head, r->marks_tail, scope);
    }
};

template <>
struct Layout<KvPoint> {
    static constexpr guint32 min_size(guint32 version) { return xy_size(version); }
    static KvPoint* make() { return kv_point_new(0, 0); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope&)
    {
        v.xy(r->x, r->y);
    }
};

template <>
struct Layout<KvFigure> {
    static constexpr guint32 min_size(guint32 version)
    {
        return 4 + (version >= 11 ? 4 : 0) + (version >= 13 ? 16 : 0) + 4;
    }
    static KvFigure* make() { return kv_figure_new(); }
    // Not the record's order. Values that index drawing tables are kept as
    // they are; drawing checks them. Older versions store only the first
    // attributes; the others stay 0.
    template <class V, class R>
    static void fields(V& v, R* r, const Scope& scope)
    {
        v.i32(r->line_type);
        if (v.version() >= 11)
            v.i32(r->arrow);
        if (v.version() >= 13) {
            v.i32(r->kind);
            v.i32(r->closed);
            v.i32(r->pattern_number);
            v.i32(r->pattern_level);
        }
        v.list(r->points_head, r->points_tail, scope);
    }
};

template <>
struct Layout<KvTexttag> {
    static constexpr guint32 min_size(guint32 version) { return 4 + xy_size(version); }
    static KvTexttag* make() { return kv_texttag_new(); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope&)
    {
        v.counted_string(r->text);
        v.xy(r->x, r->y);
    }
};

template <>
struct Layout<KvRemarktagCode> {
    static constexpr guint32 min_size(guint32) { return 1; }
    static KvRemarktagCode* make() { return kv_remarktag_code_new(); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope&)
    {
        v.string(r->code);
    }
};

template <>
struct Layout<KvRemarktag> {
    static constexpr guint32 min_size(guint32) { return 20; }
    static KvRemarktag* make() { return kv_remarktag_new(); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope& scope)
    {
        v.list(r->codes_head, r->codes_tail, scope);
        v.xy(r->x, r->y);
    }
};

template <>
struct Layout<KvSymboltag> {
    static constexpr guint32 min_size(guint32 version) { return 4 + xy_size(version); }
    static KvSymboltag* make() { return kv_symboltag_new(0, 0, 0); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope&)
    {
        v.i32(r->symbol);
        v.xy(r->x, r->y);
    }
};

template <>
struct Layout<KvMarkAppearance> {
    static constexpr guint32 min_size(guint32) { return 45; }
    static KvMarkAppearance* make() { return kv_mark_appearance_new(nullptr); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope& scope)
    {
        v.ref(r->mark, scope.marks);
        v.u32(r->color);
        v.placed(r->id_placed, r->x, r->y);
        v.langstr(r->description);
        v.list(r->figures_head, r->figures_tail, scope);
        v.list(r->texttags_head, r->texttags_tail, scope);
        v.list(r->remarktags_head, r->remarktags_tail, scope);
        v.list(r->symboltags_head, r->symboltags_tail, scope);
    }
};

// A mark as versions 18 and older store it, with the report that drew it:
// the mark, how it looks in that report, and the position of the report
// that erased it.
struct MarkRecord {
    KvReport* report;  // that drew it
    KvView* view;
    KvMark* mark;
    KvMarkAppearance* appearance;
    guint32 erased_in;
};

template <>
struct Layout<MarkRecord> {
    static constexpr guint32 min_size(guint32 version)
    {
        return 12 + (version >= 15 ? 4 + 4 + 16 + 4 + 4 : 0) + 12 + (version >= 13 ? 4 : 0);
    }
    template <class V>
    static void fields(V& v, MarkRecord* r, const Scope& scope)
    {
        KvMarkAppearance* a = r->appearance;
        v.ref(r->view, scope.views);
        v.u32(a->color);
        v.u32(r->erased_in);
        if (v.version() >= 15) {
            v.item_id(r->mark->item_id);
            v.word_flag(a->id_placed);
            v.xy(a->x, a->y);
            v.langstr(a->description);
            v.langstr(r->mark->removal_comment);
        }
        v.list(a->figures_head, a->figures_tail, scope);
        v.list(a->texttags_head, a->texttags_tail, scope);
        // Per tag a remark list and a position.
        v.remark_lists_as_tags(a, r->report);
        if (v.version() >= 13)
            v.list(a->symboltags_head, a->symboltags_tail, scope);
    }
};

template <>
struct Layout<KvCloseup> {
    static constexpr guint32 min_size(guint32) { return 24; }
    static KvCloseup* make() { return kv_closeup_new(); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope&)
    {
        v.item_id(r->item_id);
        v.i32(r->x);
        v.i32(r->y);
        v.i32(r->width);
        v.i32(r->height);
        v.langstr(r->comment);
    }
};

template <>
struct Layout<KvViewAppearance> {
    static constexpr guint32 min_size(guint32 version)
    {
        if (version == 18)
            return 8;
        return version == 19 ? 16 : 23;
    }
    static KvViewAppearance* make() { return kv_view_appearance_new(nullptr); }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope& scope)
    {
        v.ref(r->view, scope.views);
        v.langstr(r->name);
        if (v.version() >= 20) {
            v.langstr(r->comment);
            v.flag(r->omit_name);
            v.flag(r->omit_legend);
            v.flag(r->extra_copy_without_closeups);
        }
        // Version 18 keeps the marks with the reports.
        if (v.version() >= 19) {
            Scope inner = scope;
            inner.marks = r->view ? r->view->marks_head : nullptr;
            v.list(r->mark_appearances_head, r->mark_appearances_tail, inner);
            v.list(r->closeups_head, r->closeups_tail, scope);
        }
    }
};

template <>
struct Layout<KvReport> {
    static constexpr guint32 min_size(guint32 version)
    {
        const guint32 heading = (version >= 22 ? 16 : 0) + 12 + (version >= 16 ? 4 : 1) + 1;
        const guint32 marks = version <= 18 ? 4 : 0;
        const guint32 sheet = version >= 15 ? 8 : 0;
        const guint32 appearances = version >= 18 ? 4 : 0;
        const guint32 remarks = version >= 19 ? 4 : 0;
        return heading + marks + sheet + appearances + remarks;
    }
    static KvReport* make() { return kv_report_new(); }
    // What the summary keeps of a report.
    template <class V, class R>
    static void heading(V& v, R* r)
    {
        if (v.version() >= 22)
            v.uuid(r->uuid);
        else if constexpr (V::reads_older)
            v.new_uuid(r->uuid);
        v.date(r->date);
        if (v.version() >= 16)
            v.langstr(r->description);
        else if constexpr (V::reads_older)
            v.untagged_text(r->description);
        v.string(r->signature);
    }
    template <class V, class R>
    static void body(V& v, R* r, const Scope& scope)
    {
        if constexpr (V::reads_older) {
            if (v.version() <= 18)
                v.mark_records(r, scope);
        }
        if (v.version() >= 15)
            text_sheet(v, r->text_sheet, scope);
        if (v.version() >= 18)
            v.list(r->view_appearances_head, r->view_appearances_tail, scope);
        if constexpr (V::reads_older) {
            if (v.version() <= 18)
                v.carry_marks_forward(r);
        }
        if (v.version() >= 21)
            v.remarks(r->remarks);
        else if constexpr (V::reads_older) {
            if (v.version() >= 19)
                v.remarks(r->remarks, true);
        }
    }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope& scope)
    {
        heading(v, r);
        body(v, r, scope);
    }
};

template <>
struct Layout<KvReportType> {
    // Before version 21 a file holds one report type and no count of them.
    static constexpr guint32 min_size(guint32) { return 17; }
    static KvReportType* make() { return kv_report_type_new(nullptr); }
    // Up to the views.
    template <class V, class R>
    static void start(V& v, R* r)
    {
        if (v.version() >= 21)
            v.langstr(r->name);
        else if constexpr (V::reads_older)
            v.legacy_name(r->name);
        if (v.version() >= 18)
            v.flag(r->embryonic);
        v.word_flag(r->ongoing);
    }
    // The views, and before version 21 the file's codesets after them. The
    // scope's views are the type's.
    template <class V, class R>
    static void views(V& v, R* r, const Scope& scope)
    {
        if constexpr (V::reads_older) {
            if (v.version() <= 17)
                v.start_working_report(r);
        }
        v.list(r->views_head, r->views_tail, scope);
        if constexpr (V::reads_older) {
            if (v.version() <= 20)
                v.codesets_of_object_file(scope);
        }
    }
    // After the reports.
    template <class V, class R>
    static void end(V& v, R* r, const Scope& scope)
    {
        if constexpr (V::reads_older) {
            if (v.version() <= 17) {
                // The text sheet of the working report, which the type
                // keeps only when it has no other report.
                if (v.version() >= 15)
                    text_sheet(v, v.working_report()->text_sheet, scope);
                v.settle_working_report(r);
            }
            if (v.version() <= 20)
                v.take_basic_data_and_remarks(r);
        }
    }
    template <class V, class R>
    static void fields(V& v, R* r, const Scope& scope)
    {
        Scope inner = scope;
        inner.views = r->views_head;
        start(v, r);
        views(v, r, inner);
        v.list(r->reports_head, r->reports_tail, inner);
        end(v, r, inner);
    }
};

// The object file after the version: head, contents, tail.
template <>
struct Layout<KvObjectFile> {
    template <class V, class R>
    static void head(V& v, R* r)
    {
        v.counted_string(r->id);
        if (v.version() >= 22)
            v.inventory(r->inventory_ids);
    }
    template <class V, class R>
    static void contents(V& v, R* r)
    {
        const Scope scope{r->images_head};
        if constexpr (V::reads_older) {
            // One report type; the images and codesets come with it.
            if (v.version() <= 20)
                return v.single(r->report_types_head, r->report_types_tail, scope);
        }
        v.list(r->images_head, r->images_tail, scope);
        v.list(r->codesets_head, r->codesets_tail, scope);
        v.list(r->report_types_head, r->report_types_tail, scope);
    }
    template <class V, class R>
    static void tail(V& v, R* r)
    {
        if (v.version() >= 21) {
            blocks(v, r->basic_data_segment, Scope{});
            v.remarks(r->remarks);
        }
        if (v.version() >= 15)
            v.i32(r->last_item_id);
        if (v.version() >= 17) {
            v.flag(r->font_size_by_height);
            v.i32(r->mark_id_style);
        } else if constexpr (V::reads_older) {
            r->font_size_by_height = 1;
            r->mark_id_style = KV_MARK_ID_STYLE_HASH;
        }
    }
    template <class V, class R>
    static void fields(V& v, R* r)
    {
        head(v, r);
        contents(v, r);
        tail(v, r);
    }
};

}  // namespace kv::objfile
