#include "model/object_file_io.h"

#include "foundation/convert.h"
#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/image.h"
#include "foundation/jpeg.h"
#include "foundation/platform.h"
#include "foundation/remark_list.h"
#include "model/atomic_save.h"
#include "model/closeup.h"
#include "model/codeset.h"
#include "model/figure.h"
#include "model/mark.h"
#include "model/object_file_stream.h"
#include "model/object_file_upgrade.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/tag.h"
#include "model/text_sheet.h"
#include "model/view.h"

#include <errno.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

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
namespace {

constexpr char magic[] = "This is an OXU file";
static_assert(sizeof magic == 20);
constexpr guint32 current_version = KV_OBJECT_FILE_FORMAT_VERSION;
// Versions below this one are refused as too old.
constexpr guint32 oldest_version = 9;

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

// Reading

// The elements of the lists that positions refer to, by position. Lists
// only grow while a file is read; what was appended since is taken in.
template <class T>
class Positions {
public:
    T* get(T* head, guint32 position)
    {
        if (!head)
            return nullptr;
        if (head != last_head_) {
            last_head_ = head;
            last_ = &lists_[head];
        }
        std::vector<T*>& items = *last_;
        for (T* p = items.empty() ? head->next : items.back()->next; p && p->next; p = p->next)
            items.push_back(p);
        return position < items.size() ? items[position] : nullptr;
    }

private:
    std::unordered_map<const T*, std::vector<T*>> lists_;
    const T* last_head_ = nullptr;
    std::vector<T*>* last_ = nullptr;
};

// The record the Skipper reads over: zero, with zero owned sub-records where
// a layout looks inside them.
template <class T>
T blank()
{
    return T{};
}

template <>
KvReport blank<KvReport>()
{
    static KvTextSheetSegment segment{};
    static KvTextSheet sheet{&segment, nullptr, nullptr};
    KvReport report{};
    report.text_sheet = &sheet;
    return report;
}

template <>
KvObjectFile blank<KvObjectFile>()
{
    static KvTextSheetSegment segment{};
    KvObjectFile object_file{};
    object_file.basic_data_segment = &segment;
    return object_file;
}

// Reads fields into records (Keep) or over them. Numbers are stored either
// way (layouts look at some); texts, lists and images only when kept, and
// only a keeping reader converts what older versions store differently.
template <bool Keep>
class BasicReader {
public:
    static constexpr bool reads_older = true;

    // A keeping reader of a whole file gets the object file it fills, where
    // older versions put images, codesets, item IDs, basic data and remarks,
    // and the file's path, near which the images' temporary files go.
    BasicReader(Input& input, guint32 version, KvObjectFile* object_file = nullptr, const char* path = nullptr)
        : in_(input), version_(version), path_(path), object_file_(object_file), marks_(object_file, version)
    {
    }
    BasicReader(const BasicReader&) = delete;
    BasicReader& operator=(const BasicReader&) = delete;

    guint32 version() const { return version_; }
    bool ok() const { return in_.ok(); }
    gint32 largest_item_id() const { return largest_item_id_; }

    void u32(guint32& value) { in_.u32(&value); }
    void i32(gint32& value)
    {
        guint32 bits = 0;
        if (in_.u32(&bits))
            value = static_cast<gint32>(bits);
    }
    void flag(gint32& value)
    {
        guint8 byte = 0;
        if (in_.u8(&byte))
            value = byte != 0;
    }
    void word_flag(gint32& value)
    {
        guint32 word = 0;
        if (in_.u32(&word))
            value = word != 0;
    }
    void xy(double& x, double& y)
    {
        if (version_ <= 11)
            return sixteenths(x, y);
        in_.f64(&x);
        in_.f64(&y);
        if (version_ <= 14) {
            x = unwrapped(x);
            y = unwrapped(y);
        }
    }
    // The flag and the position, which counts only when the flag is set.
    void placed(gint32& is_placed, double& x, double& y)
    {
        flag(is_placed);
        xy(x, y);
        if (!is_placed)
            x = y = 0;
    }
    void item_id(gint32& id)
    {
        i32(id);
        if (ok())
            largest_item_id_ = std::max(largest_item_id_, id);
    }
    void field_type(gint32& type)
    {
        i32(type);
        if (ok() && type != KV_TEXT_SHEET_FIELD_TEXT && type != KV_TEXT_SHEET_FIELD_CHECKBOX)
            in_.fail_broken();
    }
    void uuid(KvUuid& uuid) { in_.read(uuid.bytes, sizeof uuid.bytes); }
    void date(KvDate& date)
    {
        i32(date.year);
        i32(date.month);
        i32(date.day);
    }

    void string(char*& text)
    {
        if (!Keep) {
            in_.skip_string();
            return;
        }
        char* read = nullptr;
        if (in_.string(Keep ? &read : nullptr) && Keep) {
            g_free(text);
            text = read;
        }
    }
    // The empty text is none.
    void optional_string(char*& text)
    {
        string(text);
        if (text && !*text) {
            g_free(text);
            text = nullptr;
        }
    }
    void counted_string(char*& text)
    {
        char* read = nullptr;
        if (in_.counted_string(Keep ? &read : nullptr) && Keep) {
            g_free(text);
            text = read;
        }
    }
    void langstr(KvLangstr*& langstr)
    {
        if constexpr (!Keep) {
            in_.skip_langstr();
            return;
        }
        guint32 count;
        if (!in_.count(&count, 2))
            return;
        KvLangstr* first = nullptr;
        KvLangstr** link = &first;
        for (guint32 i = 0; i < count && ok(); ++i) {
            // Linked first, so that a failure frees it with the rest.
            KvLangstr* node = g_new0(KvLangstr, 1);
            *link = node;
            link = &node->next;
            if (in_.string(&node->language, true))
                in_.string(&node->text);
        }
        if (!ok()) {
            kv_langstr_free(first);
            return;
        }
        kv_langstr_free(langstr);
        langstr = first;
    }
    // Appended in file order, not merged. With `first_of_each_code` a code
    // already in the list keeps its remark and the stored one is dropped.
    void remarks(KvRemarkList* list, bool first_of_each_code = false)
    {
        guint32 count;
        if (!in_.count(&count, 5))
            return;
        std::unordered_set<std::string> codes;
        if (Keep && first_of_each_code) {
            KV_DLIST_FOR(remark, list->head) {
                if (remark->code)
                    codes.insert(remark->code);
            }
        }
        for (guint32 i = 0; i < count && ok(); ++i) {
            if (!Keep) {
                KvRemark remark{};
                string(remark.code);
                langstr(remark.description);
                continue;
            }
            KvRemark* remark = kv_remark_new();
            kv_remark_list_add_remark_last(list, remark);
            string(remark->code);
            langstr(remark->description);
            if (first_of_each_code && ok() && !codes.insert(remark->code).second)
                kv_remark_destroy(remark);
        }
    }
    void inventory(GPtrArray* texts)
    {
        guint32 count;
        if (!in_.count(&count, 1))
            return;
        for (guint32 i = 0; i < count && ok(); ++i) {
            char* text = nullptr;
            string(text);
            if (text)
                g_ptr_array_add(texts, text);
        }
    }

    template <class T>
    void list(T*, T* tail, const Scope& scope)
    {
        guint32 count;
        if (!in_.count(&count, Layout<T>::min_size(version_)))
            return;
        for (guint32 i = 0; i < count && ok(); ++i)
            element(tail, scope);
    }
    // Before version 19 marks are carried through the reports that follow
    // the one that drew them: what that will need depends on their count.
    void list(KvReport*, KvReport* tail, const Scope& scope)
    {
        guint32 count;
        if (!in_.count(&count, Layout<KvReport>::min_size(version_)))
            return;
        if constexpr (Keep) {
            if (version_ <= 18 && !marks_.reports_follow(working_, count)) {
                in_.fail();
                return;
            }
        }
        for (guint32 i = 0; i < count && ok(); ++i)
            element(tail, scope);
    }
    // Images are made once their data is in their temporary file.
    void list(KvImage*, KvImage* tail, const Scope&)
    {
        guint32 count;
        if (!in_.count(&count, Layout<KvImage>::min_size(version_)))
            return;
        for (guint32 i = 0; i < count && ok(); ++i)
            image(tail);
    }
    // One element without a count.
    template <class T>
    void single(T*, T* tail, const Scope& scope)
    {
        element(tail, scope);
    }
    // A position in the list that starts at `head`.
    template <class T>
    void ref(T*& target, T* head)
    {
        guint32 position = 0;
        if (!in_.u32(&position) || !Keep)
            return;
        target = std::get<Positions<T>>(positions_).get(head, position);
        if (!target)
            in_.fail_broken();
    }

    // Older layouts.

    // Before version 21: the report type's name.
    void legacy_name(KvLangstr*& name)
    {
        if constexpr (Keep)
            kv_util_fill_in_legacy_report_type_name(&name);
    }
    // Before version 22 reports are given their UUIDs while they are read.
    void new_uuid(KvUuid& uuid)
    {
        if (Keep && ok() && !kv_uuid_generate(&uuid))
            in_.fail();
    }
    // A string, the text of no language; the empty string is no text.
    void untagged_text(KvLangstr*& langstr)
    {
        char* text = nullptr;
        string(text);
        set_untagged(langstr, text);
        g_free(text);
    }
    // A field of `size` bytes whose text runs to its first NUL; a field
    // without one is broken, as a string would be.
    void fixed_text(KvLangstr*& langstr, gsize size)
    {
        std::unique_ptr<char[]> bytes(new char[size]);
        if (!in_.read(bytes.get(), size))
            return;
        if (!memchr(bytes.get(), 0, size)) {
            in_.fail_broken();
            return;
        }
        if constexpr (Keep)
            set_untagged(langstr, bytes.get());
    }
    // Before version 21: the view's image in place of its position,
    // appended to the object file's images.
    void image_of_view(KvImage*& target)
    {
        KvImage* read = image(Keep ? object_file_->images_tail : nullptr);
        if (read)
            target = read;
    }
    // Before version 21: the codesets, after the views of the one report
    // type, appended to the object file's.
    void codesets_of_object_file(const Scope& scope)
    {
        if constexpr (Keep)
            list(object_file_->codesets_head, object_file_->codesets_tail, scope);
        else
            list<KvCodeset>(nullptr, nullptr, scope);
    }
    // Before version 21: one count of blocks that make a segment without
    // header, when there are any.
    void segment_without_header(KvTextSheet* sheet, const Scope& scope)
    {
        if constexpr (Keep) {
            KvTextSheetSegment* segment = kv_text_sheet_segment_new(nullptr);
            kv_text_sheet_add_segment(sheet, segment);
            blocks(*this, segment, scope);
            if (ok() && !kv_text_sheet_segment_has_contents(segment))
                kv_text_sheet_segment_destroy(segment);
        } else {
            KvTextSheetSegment segment{};
            blocks(*this, &segment, scope);
        }
    }

    // Before version 18 a report type starts with an empty working report,
    // in which every view has an appearance that bears the view's name.
    void start_working_report(KvReportType* type)
    {
        if constexpr (Keep) {
            working_ = kv_report_new();
            kv_report_type_add_report(type, working_);
        }
    }
    KvReport* working_report()
    {
        if constexpr (Keep)
            return working_;
        return &scratch_report_;
    }
    KvViewAppearance* appearance_in_working_report(KvView* view)
    {
        if constexpr (Keep) {
            KvViewAppearance* appearance = kv_view_appearance_new(view);
            kv_report_add_view_appearance(working_, appearance);
            return appearance;
        }
        return &scratch_appearance_;
    }
    // A type without other reports keeps the working report and is
    // embryonic; otherwise the working report goes.
    void settle_working_report(KvReportType* type)
    {
        if constexpr (Keep) {
            if (!ok() || !working_)
                return;
            if (kv_report_type_get_latest_report(type) == working_)
                type->embryonic = 1;
            else
                kv_report_destroy(working_);
            working_ = nullptr;
        }
    }

    // Before version 19 each report stores the marks it drew (steps 1 to 4
    // of the conversion); their appearances wait for the report's view
    // appearances.
    void mark_records(KvReport* report, const Scope& scope)
    {
        if constexpr (Keep)
            marks_.start_report(report);
        guint32 count;
        if (!in_.count(&count, Layout<MarkRecord>::min_size(version_)))
            return;
        for (guint32 i = 0; i < count && ok(); ++i) {
            if constexpr (Keep) {
                mark_record(report, scope);
            } else {
                KvMark mark{};
                KvMarkAppearance appearance{};
                MarkRecord record{nullptr, nullptr, &mark, &appearance, 0};
                Layout<MarkRecord>::fields(*this, &record, scope);
            }
        }
    }
    // Remark tags before version 19: per tag a remark list, merged into the
    // report's remarks, and a position.
    void remark_lists_as_tags(KvMarkAppearance* appearance, KvReport* report)
    {
        guint32 count;
        if (!in_.count(&count, 4 + xy_size(version_)))
            return;
        for (guint32 i = 0; i < count && ok(); ++i) {
            kv::RemarkListPtr remarks(Keep ? kv_remark_list_new() : nullptr);
            this->remarks(remarks.get());
            double x = 0;
            double y = 0;
            xy(x, y);
            if (Keep && ok() && !kv_remark_list_add_remarktag(report->remarks, appearance, remarks.get(), x, y))
                in_.fail_broken();
        }
    }
    // Before version 19, after the report's view appearances (steps 5 and
    // 6): the marks of the report before it are carried forward unless this
    // report erased them, and the marks it drew join the appearance of
    // their view.
    void carry_marks_forward(KvReport* report)
    {
        if constexpr (Keep) {
            if (ok() && !marks_.carry_marks_forward(report))
                in_.fail();
        }
    }

    // Before version 21, after the one report type: the last report's
    // basic data and remarks are the object file's.
    void take_basic_data_and_remarks(KvReportType* type)
    {
        if constexpr (Keep) {
            if (ok())
                kv::objfile::take_basic_data_and_remarks(object_file_, type);
        }
    }

private:
    template <class T>
    void element(T* tail, const Scope& scope)
    {
        if constexpr (Keep) {
            T* element = Layout<T>::make();
            kv::dlist::append(tail, element);
            Layout<T>::fields(*this, element, scope);
        } else {
            T element = blank<T>();
            Layout<T>::fields(*this, &element, scope);
        }
    }

    // An image's length and data; a kept image is appended at `tail`.
    KvImage* image(KvImage* tail)
    {
        guint32 length = 0;
        if (!in_.u32(&length))
            return nullptr;
        if (!Keep) {
            in_.skip(length);
            return nullptr;
        }
        KvImage* image = read_image(length);
        if (image)
            kv::dlist::append(tail, image);
        return image;
    }

    KvImage* read_image(guint32 length)
    {
        // A length past the end fails before a temporary file is made.
        if (length > in_.remaining()) {
            in_.fail_broken();
            return nullptr;
        }
        kv::FilePtr file(path_ ? kv_platform_create_temp_file_near(path_) : kv_platform_create_temp_file());
        if (!file) {
            kv_error_append("I/O error creating temp file for image.");
            in_.fail();
            return nullptr;
        }
        if (!in_.copy_to(file.get(), length))
            return nullptr;
        if (fseeko(file.get(), 0, SEEK_SET) != 0) {
            kv_error_set_from_errno();
            kv_error_append("I/O error seeking to start of temp file for image.");
            in_.fail();
            return nullptr;
        }
        gint32 width = 0;
        gint32 height = 0;
        if (!kv_jpeg_read_dimensions_from_file(file.get(), &width, &height)) {
            in_.fail();
            return nullptr;
        }
        return kv_image_new(file.release(), length, width, height);
    }

    // Sixteenths of a pixel, before version 12.
    void sixteenths(double& x, double& y)
    {
        gint32 sx = 0;
        gint32 sy = 0;
        i32(sx);
        i32(sy);
        x = sx * 0.0625;
        y = sy * 0.0625;
    }
    // Versions 12 to 14 store negative positions 2^28 too high.
    static double unwrapped(double value)
    {
        return value >= 134217728.0 ? value - 268435456.0 : value;
    }

    static void set_untagged(KvLangstr*& langstr, const char* text)
    {
        if (Keep && text && *text)
            kv_langstr_set_translation(&langstr, "", text);
    }

    void mark_record(KvReport* report, const Scope& scope)
    {
        std::unique_ptr<KvMark, void (*)(KvMark*)> mark(kv_mark_new(), kv_mark_destroy);
        std::unique_ptr<KvMarkAppearance, void (*)(KvMarkAppearance*)> appearance(
            kv_mark_appearance_new(mark.get()), kv_mark_appearance_destroy);
        MarkRecord record{report, nullptr, mark.get(), appearance.get(), 0};
        Layout<MarkRecord>::fields(*this, &record, scope);
        if (ok() && !marks_.add_mark(report, record.view, mark.release(), appearance.release(), record.erased_in))
            in_.fail();
    }

    Input& in_;
    guint32 version_;
    const char* path_;
    gint32 largest_item_id_ = G_MININT32;
    std::tuple<Positions<KvImage>, Positions<KvView>, Positions<KvMark>> positions_;

    // Older versions.
    KvObjectFile* object_file_;
    KvReport* working_ = nullptr;
    MarkCarrier marks_;
    // What a skipping reader reads over.
    KvReport scratch_report_ = blank<KvReport>();
    KvViewAppearance scratch_appearance_{};
};

using Reader = BasicReader<true>;
using Skipper = BasicReader<false>;

// The magic and the version; the version's checks and messages.
bool read_header(Input& in, guint32* version)
{
    char bytes[sizeof magic];
    const bool too_short = !in.holds(sizeof magic);
    if (!in.ok() || (!too_short && !in.read(bytes, sizeof bytes)))
        return false;
    if (too_short || memcmp(bytes, magic, sizeof magic) != 0) {
        kv_error_set("The file is not a valid object file.");
        return false;
    }
    if (!in.u32(version))
        return false;
    if (*version > current_version) {
        // A newer writer may leave a message for older readers. It is text
        // of the file's: it is only ever shown as it stands.
        guint8 has_message = 0;
        char* message = nullptr;
        if (!in.u8(&has_message) || (has_message && !in.string(&message)))
            return false;
        kv::GStr text(message ? kv_convert_latin1_to_utf8(message) : nullptr);
        g_free(message);
        if (text && *text)
            kv_error_set(text.get());
        else
            kv_error_set("The file needs more recent software.");
        return false;
    }
    if (*version < oldest_version) {
        kv_error_set("The file is too old for this version of the software.");
        return false;
    }
    return true;
}

// Writing

// The position of each element in the list that starts at a given head.
template <class T>
class Indexes {
public:
    // -1 when the element is not in the list.
    gint64 get(const T* head, const T* element)
    {
        if (!head || !element)
            return -1;
        if (head != last_head_) {
            last_head_ = head;
            last_ = &lists_[head];
            if (last_->empty()) {
                guint32 position = 0;
                KV_DLIST_FOR(p, head)
                    last_->emplace(p, position++);
            }
        }
        auto found = last_->find(element);
        return found == last_->end() ? -1 : gint64{found->second};
    }

private:
    using Map = std::unordered_map<const T*, guint32>;
    std::unordered_map<const T*, Map> lists_;
    const T* last_head_ = nullptr;
    Map* last_ = nullptr;
};

class Writer {
public:
    // Writes the current layout only.
    static constexpr bool reads_older = false;

    explicit Writer(Output& output) : out_(output) {}

    guint32 version() const { return current_version; }
    bool ok() const { return out_.ok(); }

    void u32(guint32 value) { out_.u32(value); }
    void i32(gint32 value) { out_.u32(static_cast<guint32>(value)); }
    void flag(gint32 value) { out_.u8(value != 0); }
    void word_flag(gint32 value) { out_.u32(value != 0); }
    void xy(double x, double y)
    {
        out_.f64(x);
        out_.f64(y);
    }
    void placed(gint32 is_placed, double x, double y)
    {
        flag(is_placed);
        xy(x, y);
    }
    void item_id(gint32 id) { i32(id); }
    // A field the reader would refuse is a fault of the program.
    void field_type(gint32 type)
    {
        if (type != KV_TEXT_SHEET_FIELD_TEXT && type != KV_TEXT_SHEET_FIELD_CHECKBOX)
            fail_unknown();
        i32(type);
    }
    void uuid(const KvUuid& uuid) { out_.write(uuid.bytes, sizeof uuid.bytes); }
    void date(const KvDate& date)
    {
        i32(date.year);
        i32(date.month);
        i32(date.day);
    }

    // A text longer than the reader takes would make the file unreadable:
    // the save fails instead.
    void string(const char* text)
    {
        text = text ? text : "";
        const gsize length = strlen(text);
        if (length >= max_string_size) {
            if (ok())
                out_.fail("A text is too long to be saved in an object file.");
            return;
        }
        out_.write(text, length + 1);
    }
    void optional_string(const char* text) { string(text); }
    void counted_string(const char* text)
    {
        text = text ? text : "";
        const gsize length = strlen(text);
        u32(static_cast<guint32>(length));
        out_.write(text, length);
    }
    void langstr(const KvLangstr* langstr)
    {
        guint32 count = 0;
        for (const KvLangstr* node = langstr; node; node = node->next)
            ++count;
        u32(count);
        for (const KvLangstr* node = langstr; node && ok(); node = node->next) {
            const char* language = node->language ? node->language : "";
            if (std::any_of(language, language + strlen(language), [](char c) { return c & 0x80; }))
                fail_unknown();
            string(language);
            string(node->text);
        }
    }
    void remarks(const KvRemarkList* list)
    {
        u32(static_cast<guint32>(kv::dlist::count(list->head)));
        KV_DLIST_FOR(remark, list->head) {
            string(remark->code);
            langstr(remark->description);
        }
    }
    void inventory(const GPtrArray* texts)
    {
        u32(texts->len);
        for (guint i = 0; i < texts->len; ++i)
            string(static_cast<const char*>(g_ptr_array_index(texts, i)));
    }

    template <class T>
    void list(T* head, T*, const Scope& scope)
    {
        u32(static_cast<guint32>(kv::dlist::count(head)));
        KV_DLIST_FOR(element, head) {
            if (!ok())
                return;
            Layout<T>::fields(*this, static_cast<const T*>(element), scope);
        }
    }
    template <class T>
    void ref(T* target, T* head)
    {
        const gint64 position = std::get<Indexes<T>>(indexes_).get(head, target);
        if (position < 0)
            fail_unknown();
        u32(static_cast<guint32>(position));
    }
    void image(const KvImage* image)
    {
        u32(image->size);
        if (ok())
            out_.copy_from(image->file, image->size);
    }

private:
    // A reference out of its list or a value the format cannot hold.
    void fail_unknown()
    {
        if (ok())
            kv_error_set_unknown();
        out_.fail();
    }

    Output& out_;
    std::tuple<Indexes<KvImage>, Indexes<KvView>, Indexes<KvMark>> indexes_;
};

// The last report of a report type, as the summary keeps it: none when the
// type is embryonic or has no reports. Before version 18 no type is stored
// as embryonic, so the last report always counts.
KvReport* last_report_of_type(Input& in, guint32 version)
{
    Reader reader(in, version);
    Skipper skipper(in, version);
    KvReportType type = blank<KvReportType>();
    Layout<KvReportType>::start(skipper, &type);
    Layout<KvReportType>::views(skipper, &type, Scope{});
    guint32 reports;
    if (!in.count(&reports, Layout<KvReport>::min_size(version)))
        return nullptr;
    // Only the last heading is kept; the skipper checks the others as the
    // reader would, without allocating.
    KvReport* last = nullptr;
    for (guint32 r = 0; r < reports && in.ok(); ++r) {
        KvReport skipped = blank<KvReport>();
        if (r + 1 < reports) {
            Layout<KvReport>::heading(skipper, &skipped);
        } else {
            last = kv_report_new();
            Layout<KvReport>::heading(reader, last);
        }
        Layout<KvReport>::body(skipper, &skipped, Scope{});
    }
    Layout<KvReportType>::end(skipper, &type, Scope{});
    if (!in.ok() || type.embryonic) {
        kv_report_destroy(last);
        return nullptr;
    }
    return last;
}

// The latest of the report types' last reports, as the summary keeps it.
KvReport* read_latest_report(Input& in, guint32 version)
{
    KvReport* latest = nullptr;
    guint32 types = 1;
    if (version >= 21 && !in.count(&types, Layout<KvReportType>::min_size(version)))
        return nullptr;
    for (guint32 t = 0; t < types && in.ok(); ++t) {
        KvReport* last = last_report_of_type(in, version);
        if (!last)
            continue;
        if (!latest || kv_report_compare_dates(last, latest) > 0)
            std::swap(latest, last);
        kv_report_destroy(last);
    }
    if (!in.ok()) {
        kv_report_destroy(latest);
        return nullptr;
    }
    return latest;
}

}  // namespace
}  // namespace kv::objfile

using namespace kv::objfile;

int kv_object_file_io_write(const KvObjectFile* object_file, const char* path)
{
    return kv::model::save_atomically(path, [object_file](FILE* file) {
        Output out(file);
        Writer writer(out);
        out.write(magic, sizeof magic);
        writer.u32(current_version);
        Layout<KvObjectFile>::fields(writer, object_file);
        return out.flush();
    });
}

KvObjectFile* kv_object_file_io_read(const char* path)
{
    kv::FilePtr file(kv_fs_utils_open_file(path, "rb"));
    if (!file)
        return nullptr;
    Input in(file.get());
    guint32 version = 0;
    if (!in.ok() || !read_header(in, &version))
        return nullptr;
    KvObjectFile* object_file = kv_object_file_new();
    object_file->format_version = version;
    gint32 largest_item_id = G_MININT32;
    {
        Reader reader(in, version, object_file, path);
        Layout<KvObjectFile>::fields(reader, object_file);
        if (!reader.ok()) {
            kv_object_file_destroy(object_file);
            return nullptr;
        }
        largest_item_id = reader.largest_item_id();
    }
    // New item IDs must not repeat one in use, whatever the counter says.
    object_file->last_item_id = std::max(object_file->last_item_id, largest_item_id);
    // Older files kept translations that the codesets added only in the
    // codesets.
    if (version <= 18)
        kv_util_update_active_remark_list_with_codeset_translations(nullptr, nullptr, object_file);
    return object_file;
}

KvObjectFileSummary* kv_object_file_io_read_summary(const char* path)
{
    kv::Fd file(kv_fs_utils_open_file_descriptor(path));
    if (file.get() < 0)
        return nullptr;
    // The head is small and the photographs are skipped.
    Input in(file.get(), 4096);
    guint32 version = 0;
    if (!in.ok() || !read_header(in, &version))
        return nullptr;
    KvObjectFileSummary* summary = kv_object_file_summary_new();
    summary->format_version = version;
    Reader reader(in, version);
    Skipper skipper(in, version);
    Layout<KvObjectFile>::head(reader, summary);
    KvObjectFile skipped = blank<KvObjectFile>();
    if (version >= 21) {
        skipper.list(skipped.images_head, skipped.images_tail, Scope{});
        // The codesets and the reports, which must be walked to the last,
        // fill the rest.
        in.read_through();
        skipper.list(skipped.codesets_head, skipped.codesets_tail, Scope{});
    }
    if (in.ok())
        summary->latest_report = read_latest_report(in, version);
    Layout<KvObjectFile>::tail(skipper, &skipped);
    if (!in.ok()) {
        kv_object_file_summary_destroy(summary);
        return nullptr;
    }
    return summary;
}
