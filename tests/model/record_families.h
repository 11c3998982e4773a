/*
 * Adapters give each list record family of the model the same static interface, so one typed test
 * body can run its checks over every family. FamilyBase takes a family's record and owner types,
 * its tail member and its list functions as template parameters and exposes them as static
 * members. Each family adds how to make and destroy a parent, how to build a record and how to
 * change one. make(n) builds through the lower families, so a segment holds a block, which holds a
 * row, which holds fields, and mutate reaches down the same chain to change the deepest record.
 * Families with no owner record in the model use BareList, and FamilyFixture owns one parent for
 * the length of a test.
 */
#pragma once

// One adapter per list record of the model, so that typed tests can run
// the same checks over every record family. make(n) builds a record with
// something owned at every level; mutate changes something deep inside.

#include "model_test_helpers.h"

#include "foundation/image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvtest::families {

// A list with no owner record, for records whose owner lives elsewhere.
template <class T>
struct BareList {
    // Plain head and tail pointers, set up by kv::dlist::init and moved by the kv::dlist calls
    // like an owner record's list.
    T* head;
    T* tail;
};

template <class T>
BareList<T>* new_bare_list()
{
    // g_new0 zeroes the struct before kv::dlist::init sets up the two ends.
    auto* list = g_new0(BareList<T>, 1);
    kv::dlist::init(list->head, list->tail);
    return list;
}

template <class T, void (*Destroy)(T*)>
void destroy_bare_list(BareList<T>* list)
{
    // Each record still in the list is handed to Destroy, then the BareList itself is released
    // with g_free.
    kv::dlist::free_list(list->head, list->tail, Destroy);
    g_free(list);
}

template <class T>
void append_to_bare_list(BareList<T>* list, T* item)
{
    // Records are appended through the tail, so BareList families add at the end like append.
    kv::dlist::append(list->tail, item);
}

inline void set_english(KvLangstr** text, const std::string& value)
{
    // Replaces or adds the "en" translation in the language string the pointer refers to.
    kv_langstr_set_translation(text, "en", value.c_str());
}

inline std::string numbered(const char* what, int n)
{
    // numbered("Row", 3) gives "Row 3".
    return std::string(what) + " " + std::to_string(n);
}

// What every adapter shares: the record and owner types, the owner's tail
// sentinel and the family functions.
template <class Record, class Owner, Record* Owner::*Tail, auto Add, auto Clone, auto Remove, auto Destroy,
          auto Index>
struct FamilyBase {
    using T = Record;
    using Parent = Owner;
    // Reads the tail through the member pointer, so for FieldFamily tail(row) is row->fields_tail.
    static T* tail(Parent* p) { return p->*Tail; }
    static constexpr auto add = Add;
    static constexpr auto clone = Clone;
    static constexpr auto remove = Remove;
    static constexpr auto destroy = Destroy;
    static constexpr auto index = Index;
};

// Records that others refer to without owning them.
inline KvMark referenced_mark{};
inline KvView referenced_view{};
inline KvImage referenced_image{};

struct FieldFamily
    : FamilyBase<KvTextSheetField, KvTextSheetRow, &KvTextSheetRow::fields_tail, kv_text_sheet_row_add_field,
                 kv_text_sheet_field_clone, kv_text_sheet_field_remove, kv_text_sheet_field_destroy,
                 kv_text_sheet_field_get_index> {
    // The row is made with a null header, since only its field list matters here.
    static Parent* new_parent() { return kv_text_sheet_row_new(nullptr); }
    static constexpr auto destroy_parent = kv_text_sheet_row_destroy;
    static constexpr auto move_up = kv_text_sheet_field_move_up;
    static constexpr auto move_down = kv_text_sheet_field_move_down;
    static T* make(int n)
    {
        T* field = kv_text_sheet_field_new(KV_TEXT_SHEET_FIELD_CHECKBOX);
        // The value is numbered, so make(2) gives a checkbox field whose English value is "Field
        // 2".
        field->value = langstr("en", numbered("Field", n).c_str());
        field->selected = 1;
        return field;
    }
    static void mutate(T* field) { set_english(&field->value, "changed"); }
    static KvRectangle* rectangle(T* field) { return &field->rectangle; }
};

struct RowFamily
    : FamilyBase<KvTextSheetRow, KvTextSheetBlock, &KvTextSheetBlock::rows_tail, kv_text_sheet_block_add_row,
                 kv_text_sheet_row_clone, kv_text_sheet_row_remove, kv_text_sheet_row_destroy,
                 kv_text_sheet_row_get_index> {
    static Parent* new_parent() { return kv_text_sheet_block_new(nullptr); }
    static constexpr auto destroy_parent = kv_text_sheet_block_destroy;
    static constexpr auto move_up = kv_text_sheet_row_move_up;
    static constexpr auto move_down = kv_text_sheet_row_move_down;
    static constexpr auto add_after = kv_text_sheet_row_add_after;
    static constexpr auto add_before = kv_text_sheet_row_add_before;
    static T* make(int n)
    {
        // The header is held by LangstrPtr and released when make returns.
        kvtest::LangstrPtr header(langstr("en", numbered("Row", n).c_str()));
        T* row = kv_text_sheet_row_new(header.get());
        // The row gets two fields: the numbered checkbox from FieldFamily, then an empty text
        // field.
        kv_text_sheet_row_add_field(row, FieldFamily::make(n));
        kv_text_sheet_row_add_field(row, kv_text_sheet_field_new(KV_TEXT_SHEET_FIELD_TEXT));
        return row;
    }
    // Changes the field after the row's fields head, reaching down through FieldFamily::mutate.
    static void mutate(T* row) { FieldFamily::mutate(row->fields_head->next); }
    static KvRectangle* rectangle(T* row) { return &row->rectangle; }
};

struct BlockFamily
    : FamilyBase<KvTextSheetBlock, KvTextSheetSegment, &KvTextSheetSegment::blocks_tail,
                 kv_text_sheet_segment_add_block, kv_text_sheet_block_clone, kv_text_sheet_block_remove,
                 kv_text_sheet_block_destroy, kv_text_sheet_block_get_index> {
    static Parent* new_parent() { return kv_text_sheet_segment_new(nullptr); }
    static constexpr auto destroy_parent = kv_text_sheet_segment_destroy;
    static constexpr auto move_up = kv_text_sheet_block_move_up;
    static constexpr auto move_down = kv_text_sheet_block_move_down;
    static constexpr auto add_after = kv_text_sheet_block_add_after;
    static constexpr auto add_before = kv_text_sheet_block_add_before;
    static T* make(int n)
    {
        // The block header is Swedish while the other levels use English, so the languages differ
        // by level.
        kvtest::LangstrPtr header(langstr("sv", numbered("Block", n).c_str()));
        T* block = kv_text_sheet_block_new(header.get());
        kv_text_sheet_block_add_row(block, RowFamily::make(n));
        return block;
    }
    // Delegates through RowFamily and FieldFamily, so mutating a block changes a field three
    // levels down.
    static void mutate(T* block) { RowFamily::mutate(block->rows_head->next); }
    static KvRectangle* rectangle(T* block) { return &block->rectangle; }
};

struct SegmentFamily
    : FamilyBase<KvTextSheetSegment, KvTextSheet, &KvTextSheet::segments_tail, kv_text_sheet_add_segment,
                 kv_text_sheet_segment_clone, kv_text_sheet_segment_remove, kv_text_sheet_segment_destroy,
                 kv_text_sheet_segment_get_index> {
    static Parent* new_parent() { return kv_text_sheet_new(); }
    static constexpr auto destroy_parent = kv_text_sheet_destroy;
    static constexpr auto move_up = kv_text_sheet_segment_move_up;
    static constexpr auto move_down = kv_text_sheet_segment_move_down;
    static constexpr auto add_after = kv_text_sheet_segment_add_after;
    static constexpr auto add_before = kv_text_sheet_segment_add_before;
    static T* make(int n)
    {
        kvtest::LangstrPtr header(langstr("en", numbered("Segment", n).c_str()));
        T* segment = kv_text_sheet_segment_new(header.get());
        kv_text_sheet_segment_add_block(segment, BlockFamily::make(n));
        return segment;
    }
    static void mutate(T* segment) { BlockFamily::mutate(segment->blocks_head->next); }
    static KvRectangle* rectangle(T* segment) { return &segment->rectangle; }
};

struct PointFamily
    : FamilyBase<KvPoint, KvFigure, &KvFigure::points_tail, kv_figure_add_point, kv_point_clone, kv_point_remove,
                 kv_point_destroy, kv_point_get_index> {
    static Parent* new_parent() { return kv_figure_new(); }
    static constexpr auto destroy_parent = kv_figure_destroy;
    // make(2) passes 2 and 2.5 to kv_point_new.
    static T* make(int n) { return kv_point_new(n, n + 0.5); }
    static void mutate(T* point) { point->y = -1; }
    // nullptr marks a family whose records have no rectangle.
    static KvRectangle* rectangle(T*) { return nullptr; }
};

struct FigureFamily
    : FamilyBase<KvFigure, KvMarkAppearance, &KvMarkAppearance::figures_tail, kv_mark_appearance_add_figure,
                 kv_figure_clone, kv_figure_remove, kv_figure_destroy, kv_figure_get_index> {
    static Parent* new_parent() { return kv_mark_appearance_new(nullptr); }
    static constexpr auto destroy_parent = kv_mark_appearance_destroy;
    static T* make(int n)
    {
        // A polygon of three points whose last point is (n, n), with every other figure field set
        // to a value.
        T* figure = kvtest::figure_of(KV_FIGURE_KIND_POLYGON, {{1, 2}, {3, 4}, {double(n), double(n)}});
        figure->line_type = 1;
        figure->arrow = 1;
        figure->closed = 1;
        figure->pattern_number = 5;
        figure->pattern_level = 2;
        figure->offset_x = 1.5;
        figure->offset_y = -2;
        return figure;
    }
    // Sets y to -1 on the point after the figure's points head.
    static void mutate(T* figure) { PointFamily::mutate(figure->points_head->next); }
    static KvRectangle* rectangle(T*) { return nullptr; }
};

struct RemarktagCodeFamily
    : FamilyBase<KvRemarktagCode, KvRemarktag, &KvRemarktag::codes_tail, kv_remarktag_add_code,
                 kv_remarktag_code_clone, kv_remarktag_code_remove, kv_remarktag_code_destroy,
                 kv_remarktag_code_get_index> {
    static Parent* new_parent() { return kv_remarktag_new(); }
    static constexpr auto destroy_parent = kv_remarktag_destroy;
    // make(3) gives a code with the text "A 3".
    static T* make(int n) { return kvtest::code_of(numbered("A", n).c_str()); }
    // In place: a shared text would change in the original too.
    static void mutate(T* code) { code->code[0] = 'X'; }
    static KvRectangle* rectangle(T*) { return nullptr; }
};

struct RemarktagFamily
    : FamilyBase<KvRemarktag, KvMarkAppearance, &KvMarkAppearance::remarktags_tail, kv_mark_appearance_add_remarktag,
                 kv_remarktag_clone, kv_remarktag_remove, kv_remarktag_destroy, kv_remarktag_get_index> {
    static Parent* new_parent() { return kv_mark_appearance_new(nullptr); }
    static constexpr auto destroy_parent = kv_mark_appearance_destroy;
    // make(3) passes 3 and 6 with codes A1 and B2, so the tag owns two codes.
    static T* make(int n) { return kvtest::remarktag_of(n, 2 * n, {"A1", "B2"}); }
    // Writes 'X' into the first character of the code after the tag's codes head, in place like
    // RemarktagCodeFamily.
    static void mutate(T* tag) { RemarktagCodeFamily::mutate(tag->codes_head->next); }
    static KvRectangle* rectangle(T* tag) { return &tag->rectangle; }
};

struct SymboltagFamily
    : FamilyBase<KvSymboltag, KvMarkAppearance, &KvMarkAppearance::symboltags_tail, kv_mark_appearance_add_symboltag,
                 kv_symboltag_clone, kv_symboltag_remove, kv_symboltag_destroy, kv_symboltag_get_index> {
    static Parent* new_parent() { return kv_mark_appearance_new(nullptr); }
    static constexpr auto destroy_parent = kv_mark_appearance_destroy;
    // make(4) passes 4, 10.25 and 4.
    static T* make(int n) { return kv_symboltag_new(n, 10.25, n); }
    static void mutate(T* tag) { tag->symbol = 99; }
    static KvRectangle* rectangle(T* tag) { return &tag->rectangle; }
};

struct TexttagFamily
    : FamilyBase<KvTexttag, KvMarkAppearance, &KvMarkAppearance::texttags_tail, kv_mark_appearance_add_texttag,
                 kv_texttag_clone, kv_texttag_remove, kv_texttag_destroy, kv_texttag_get_index> {
    static Parent* new_parent() { return kv_mark_appearance_new(nullptr); }
    static constexpr auto destroy_parent = kv_mark_appearance_destroy;
    static T* make(int n) { return kvtest::texttag_of(numbered("Text", n).c_str(), n, 3); }
    // Overwrites the first character of the text in place, as the remark code family does.
    static void mutate(T* tag) { tag->text[0] = 'X'; }
    static KvRectangle* rectangle(T* tag) { return &tag->rectangle; }
};

struct CloseupFamily
    : FamilyBase<KvCloseup, KvViewAppearance, &KvViewAppearance::closeups_tail, kv_view_appearance_add_closeup,
                 kv_closeup_clone, kv_closeup_remove, kv_closeup_destroy, kv_closeup_get_index> {
    static Parent* new_parent() { return kv_view_appearance_new(nullptr); }
    static constexpr auto destroy_parent = kv_view_appearance_destroy;
    static T* make(int n)
    {
        T* closeup = kv_closeup_new();
        closeup->item_id = n;
        closeup->x = 10;
        closeup->y = 20;
        closeup->width = 300;
        closeup->height = 200;
        // The comment is numbered, so make(2) carries "Close-up 2".
        closeup->comment = langstr("en", numbered("Close-up", n).c_str());
        return closeup;
    }
    static void mutate(T* closeup) { set_english(&closeup->comment, "changed"); }
    static KvRectangle* rectangle(T* closeup) { return &closeup->rectangle; }
};

struct MarkFamily
    : FamilyBase<KvMark, KvView, &KvView::marks_tail, kv_view_add_mark, kv_mark_clone, kv_mark_remove,
                 kv_mark_destroy, kv_mark_get_index> {
    static Parent* new_parent() { return kv_view_new(); }
    static constexpr auto destroy_parent = kv_view_destroy;
    static T* make(int n)
    {
        T* mark = kv_mark_new();
        mark->item_id = n;
        mark->removal_id_placed = 1;
        mark->removal_x = 12.5;
        mark->removal_y = 7;
        // The removal fields, comment included, are set so a made mark owns a language string.
        mark->removal_comment = langstr("en", "Gone");
        return mark;
    }
    static void mutate(T* mark) { set_english(&mark->removal_comment, "changed"); }
    // Marks expose their id label rectangle as their rectangle.
    static KvRectangle* rectangle(T* mark) { return &mark->id_label_rectangle; }
};

struct MarkAppearanceFamily
    : FamilyBase<KvMarkAppearance, KvViewAppearance, &KvViewAppearance::mark_appearances_tail,
                 kv_view_appearance_add_mark_appearance, kv_mark_appearance_clone, kv_mark_appearance_remove,
                 kv_mark_appearance_destroy, kv_mark_appearance_get_index> {
    static Parent* new_parent() { return kv_view_appearance_new(nullptr); }
    static constexpr auto destroy_parent = kv_view_appearance_destroy;
    static T* make(int n)
    {
        // The appearance points at referenced_mark without owning it, and each of its four lists
        // gets one made record.
        T* appearance = kv_mark_appearance_new(&referenced_mark);
        appearance->color = 0xFF8000;
        appearance->id_placed = 1;
        appearance->x = n;
        appearance->y = 4.5;
        appearance->description = langstr("en", numbered("Mark", n).c_str());
        kv_mark_appearance_add_remarktag(appearance, RemarktagFamily::make(n));
        kv_mark_appearance_add_figure(appearance, FigureFamily::make(n));
        kv_mark_appearance_add_symboltag(appearance, SymboltagFamily::make(n));
        kv_mark_appearance_add_texttag(appearance, TexttagFamily::make(n));
        return appearance;
    }
    static void mutate(T* appearance)
    {
        // Changes two branches at once: a point inside a figure and a code inside a remarktag.
        FigureFamily::mutate(appearance->figures_head->next);
        RemarktagFamily::mutate(appearance->remarktags_head->next);
    }
    static KvRectangle* rectangle(T*) { return nullptr; }
};

struct ViewFamily
    : FamilyBase<KvView, BareList<KvView>, &BareList<KvView>::tail, append_to_bare_list<KvView>, kv_view_clone,
                 kv_view_remove, kv_view_destroy, kv_view_get_index> {
    // new_parent is a function pointer here rather than a static function, and FamilyFixture calls
    // it as F::new_parent() all the same.
    static constexpr auto new_parent = new_bare_list<KvView>;
    static constexpr auto destroy_parent = destroy_bare_list<KvView, kv_view_destroy>;
    static T* make(int n)
    {
        T* view = kv_view_new();
        // The image is referenced, not owned, through referenced_image.
        view->image = &referenced_image;
        view->sides_size = n;
        view->frame_size = 5;
        view->mount_size = 7;
        // The two marks are made from 1 and 2 whatever n is, so only sides_size tells views apart.
        kv_view_add_mark(view, MarkFamily::make(1));
        kv_view_add_mark(view, MarkFamily::make(2));
        return view;
    }
    // Changes the removal comment of the mark after the view's marks head.
    static void mutate(T* view) { MarkFamily::mutate(view->marks_head->next); }
    static KvRectangle* rectangle(T*) { return nullptr; }
};

struct ViewAppearanceFamily
    : FamilyBase<KvViewAppearance, BareList<KvViewAppearance>, &BareList<KvViewAppearance>::tail,
                 append_to_bare_list<KvViewAppearance>, kv_view_appearance_clone, kv_view_appearance_remove,
                 kv_view_appearance_destroy, kv_view_appearance_get_index> {
    static constexpr auto new_parent = new_bare_list<KvViewAppearance>;
    static constexpr auto destroy_parent = destroy_bare_list<KvViewAppearance, kv_view_appearance_destroy>;
    static T* make(int n)
    {
        T* appearance = kv_view_appearance_new(&referenced_view);
        appearance->name = langstr("en", numbered("View", n).c_str());
        appearance->comment = langstr("", "Front");
        appearance->omit_name = 1;
        appearance->extra_copy_without_closeups = 1;
        // One mark appearance and one close-up, both numbered with n, give the appearance owned
        // records in both lists.
        kv_view_appearance_add_mark_appearance(appearance, MarkAppearanceFamily::make(n));
        kv_view_appearance_add_closeup(appearance, CloseupFamily::make(n));
        return appearance;
    }
    static void mutate(T* appearance)
    {
        MarkAppearanceFamily::mutate(appearance->mark_appearances_head->next);
        // Mutates both owned lists, the mark appearances and the close-ups.
        CloseupFamily::mutate(appearance->closeups_head->next);
    }
    static KvRectangle* rectangle(T*) { return nullptr; }
};

struct CodesetFamily
    : FamilyBase<KvCodeset, BareList<KvCodeset>, &BareList<KvCodeset>::tail, append_to_bare_list<KvCodeset>,
                 kv_codeset_clone, kv_codeset_remove, kv_codeset_destroy, kv_codeset_get_index> {
    static constexpr auto new_parent = new_bare_list<KvCodeset>;
    static constexpr auto destroy_parent = destroy_bare_list<KvCodeset, kv_codeset_destroy>;
    static T* make(int n)
    {
        T* codeset = kv_codeset_new();
        codeset->name = langstr("en", numbered("Codeset", n).c_str());
        codeset->author = langstr("sv", "Museet");
        codeset->version = g_strdup(numbered("v", n).c_str());
        // B2 is added before A1, and the A1 remark carries two translations.
        kv_remark_list_add_remark_last(codeset->remarks, remark_of("B2", {{"en", "Crack"}}));
        kv_remark_list_add_remark_last(codeset->remarks, remark_of("A1", {{"en", "Dent"}, {"sv", "Buckla"}}));
        return codeset;
    }
    // Changes the English description of the remark after the remark list's head.
    static void mutate(T* codeset) { set_english(&codeset->remarks->head->next->description, "changed"); }
    static KvRectangle* rectangle(T*) { return nullptr; }
};

struct TemplateReportTypeFamily
    : FamilyBase<KvTemplateReportType, KvTemplate, &KvTemplate::report_types_tail, kv_template_add_report_type,
                 kv_template_report_type_clone, kv_template_report_type_remove, kv_template_report_type_destroy,
                 kv::dlist::index_of<KvTemplateReportType>> {
    static constexpr auto new_parent = kv_template_new;
    static constexpr auto destroy_parent = kv_template_destroy;
    static T* make(int n)
    {
        kvtest::LangstrPtr name(langstr("en", numbered("Type", n).c_str()));
        T* report_type = kv_template_report_type_new(name.get());
        kv_template_report_type_add_segment(report_type, SegmentFamily::make(n));
        // Two segments made from n and n + 1, so make(2) holds "Segment 2" and "Segment 3".
        kv_template_report_type_add_segment(report_type, SegmentFamily::make(n + 1));
        return report_type;
    }
    // Goes four levels down, through segment, block and row, to a field.
    static void mutate(T* report_type) { SegmentFamily::mutate(report_type->segments_head->next); }
    static KvRectangle* rectangle(T*) { return nullptr; }
};

// Owns a parent list of family F for the length of a test.
template <class F>
class FamilyFixture : public ::testing::Test {
protected:
    using T = typename F::T;

    // Destroying the parent frees every record still in its list when the test ends.
    ~FamilyFixture() override { F::destroy_parent(parent_); }

    T* add(int n)
    {
        // The record is made by the family and added to the fixture's parent.
        T* item = F::make(n);
        F::add(parent_, item);
        return item;
    }
    // Adds elements made from 1 .. n.
    std::vector<T*> fill(int n)
    {
        std::vector<T*> items;
        // fill(3) adds make(1), make(2) and make(3), one after another, and returns the three
        // pointers.
        for (int i = 1; i <= n; ++i)
            items.push_back(add(i));
        return items;
    }
    // The index of the tail is taken as the number of records in the list.
    int count() const { return F::index(F::tail(parent_)); }
    // The dumps of the elements in list order.
    std::string order() const
    {
        const T* head = F::tail(parent_);
        // Walks back from the tail to the first node, so dump_list starts at the list's start and
        // shows every record in order.
        while (head->prev)
            head = head->prev;
        return kvtest::dump_list(head);
    }
    typename F::Parent* parent() const { return parent_; }

private:
    // Initialized as a member, so the parent exists before any test body runs and is released only
    // in the destructor.
    typename F::Parent* parent_ = F::new_parent();
};

}  // namespace kvtest::families
