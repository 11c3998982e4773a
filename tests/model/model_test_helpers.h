/*
 * Renders the model's stored records as text and builds small records for tests. The dump
 * overloads nest: a sheet, template, view or appearance dump calls dump_list on its child lists,
 * and dump_list calls dump on each element, so one string shows the whole tree. The *_of and
 * langstr builders return raw records that the caller owns. The Owner aliases put those records in
 * unique_ptrs so each one is freed by its model destroy function.
 */
#pragma once

// Text dumps of the model's records (everything that is stored, nothing
// that is working data) and owning pointers for tests.

#include "foundation/dlist.h"
#include "foundation/langstr.h"
#include "foundation/remark_list.h"
#include "model/closeup.h"
#include "model/codeset.h"
#include "model/figure.h"
#include "model/mark.h"
#include "model/tag.h"
#include "model/template.h"
#include "model/text_sheet.h"
#include "model/view.h"

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kvtest {

// Walks the chain through next, writing language:text with a comma between nodes, so ("en","a")
// then ("de","b") gives [en:a,de:b], and a null head gives [].
inline std::string dump(const KvLangstr* langstr)
{
    std::string out = "[";
    for (const KvLangstr* node = langstr; node; node = node->next)
        out += std::string(node->language) + ":" + node->text + (node->next ? "," : "");
    return out + "]";
}

// Quotes a present text and writes a null one as <NULL>, so a missing value and a present one
// print differently.
inline std::string dump_text(const char* text)
{
    return text ? "'" + std::string(text) + "'" : "<NULL>";
}

// The elements' dumps in order, between braces.
template <class T>
std::string dump_list(const T* head);

inline std::string dump(const KvTextSheetField* f)
{
    std::ostringstream out;
    // type and selected are streamed with their own operator<<, so they print however those types
    // format.
    out << "field " << f->type << " " << dump(f->value) << " " << f->selected;
    return out.str();
}

inline std::string dump(const KvTextSheetRow* r)
{
    return "row " + dump(r->header) + dump_list(r->fields_head);
}

inline std::string dump(const KvTextSheetBlock* b)
{
    return "block " + dump(b->header) + dump_list(b->rows_head);
}

inline std::string dump(const KvTextSheetSegment* s)
{
    return "segment " + dump(s->header) + dump_list(s->blocks_head);
}

inline std::string dump(const KvTextSheet* sheet)
{
    return "sheet " + dump(sheet->basic_data_segment) + dump_list(sheet->segments_head);
}

inline std::string dump(const KvPoint* p)
{
    std::ostringstream out;
    out << "(" << p->x << "," << p->y << ")";
    return out.str();
}

inline std::string dump(const KvFigure* f)
{
    std::ostringstream out;
    out << "figure " << f->kind << " " << f->line_type << " " << f->arrow << " " << f->closed << " "
        << f->pattern_number << " " << f->pattern_level << " offset " << f->offset_x << "," << f->offset_y;
    return out.str() + dump_list(f->points_head);
}

inline std::string dump(const KvRemarktagCode* c)
{
    return dump_text(c->code);
}

inline std::string dump(const KvRemarktag* t)
{
    std::ostringstream out;
    out << "remarktag " << t->x << "," << t->y;
    return out.str() + dump_list(t->codes_head);
}

inline std::string dump(const KvSymboltag* t)
{
    std::ostringstream out;
    out << "symboltag " << t->symbol << " " << t->x << "," << t->y;
    return out.str();
}

inline std::string dump(const KvTexttag* t)
{
    std::ostringstream out;
    out << "texttag " << dump_text(t->text) << " " << t->x << "," << t->y;
    return out.str();
}

inline std::string dump(const KvCloseup* c)
{
    std::ostringstream out;
    out << "closeup " << c->item_id << " " << c->x << "," << c->y << " " << c->width << "x" << c->height << " "
        << dump(c->comment);
    return out.str();
}

inline std::string dump(const KvMark* m)
{
    std::ostringstream out;
    out << "mark " << m->item_id << " " << m->removal_id_placed << " " << m->removal_x << "," << m->removal_y
        << " " << dump(m->removal_comment);
    return out.str();
}

inline std::string dump(const KvMarkAppearance* a)
{
    std::ostringstream out;
    out << "appearance of " << a->mark << " " << a->color << " " << a->id_placed << " " << a->x << "," << a->y
        << " " << dump(a->description);
    return out.str() + dump_list(a->remarktags_head) + dump_list(a->figures_head) + dump_list(a->symboltags_head)
        + dump_list(a->texttags_head);
}

inline std::string dump(const KvView* v)
{
    std::ostringstream out;
    // The cast makes the stream print the image's address instead of using an overload for what it
    // points to.
    out << "view of " << static_cast<const void*>(v->image) << " " << v->sides_size << " " << v->frame_size << " "
        << v->mount_size;
    return out.str() + dump_list(v->marks_head);
}

inline std::string dump(const KvViewAppearance* a)
{
    std::ostringstream out;
    // The three flags are written back to back with no separator between them.
    out << "view appearance of " << a->view << " " << dump(a->name) << " " << dump(a->comment) << " "
        << a->omit_name << a->omit_legend << a->extra_copy_without_closeups;
    return out.str() + dump_list(a->mark_appearances_head) + dump_list(a->closeups_head);
}

inline std::string dump(const KvRemark* r)
{
    return dump_text(r->code) + " " + dump(r->description);
}

inline std::string dump(const KvRemarkList* list)
{
    return dump_list(list->head);
}

inline std::string dump(const KvCodeset* c)
{
    return "codeset " + dump(c->name) + " " + dump(c->author) + " " + dump_text(c->version) + " "
        + dump(c->remarks);
}

inline std::string dump(const KvTemplateCodeset* c)
{
    return "codeset file " + dump_text(c->file_name);
}

inline std::string dump(const KvTemplateReportType* t)
{
    return "template type " + dump(t->name) + dump_list(t->segments_head);
}

inline std::string dump(const KvTemplate* t)
{
    return "template " + dump(t->name) + " " + dump(t->author) + " " + dump_text(t->version) + " "
        + dump_list(t->codesets_head) + " basic " + dump(t->basic_data_segment) + " types "
        + dump_list(t->report_types_head);
}

// Defined below every dump overload, so the unqualified dump(p) call inside can also find
// overloads declared after the forward declaration.
template <class T>
std::string dump_list(const T* head)
{
    std::string out = "{";
    KV_DLIST_FOR(p, head) {
        out += dump(p);
        // Whether "; " follows an element depends on the node two steps ahead, so the list's end
        // as KV_DLIST_FOR walks it decides where separators stop.
        if (p->next->next)
            out += "; ";
    }
    return out + "}";
}

// A langstr of one text in one language, owned by the caller.
inline KvLangstr* langstr(const char* language, const char* text)
{
    // Starts from a null head and lets kv_langstr_set_translation fill it in, so the result is
    // whatever that call leaves behind.
    KvLangstr* result = nullptr;
    kv_langstr_set_translation(&result, language, text);
    return result;
}

// A langstr of the (language, text) pairs in order, owned by the caller;
// no pairs give the empty string.
inline KvLangstr* langstr_of(const std::vector<std::pair<const char*, const char*>>& texts)
{
    KvLangstr* result = nullptr;
    // Each pair is applied in order to the same head, so the library's set_translation rules
    // decide what happens when a language repeats.
    for (auto [language, text] : texts)
        kv_langstr_set_translation(&result, language, text);
    return result;
}

// Takes the destroy function as a non-type template parameter, so the deleter holds no state and
// each alias names its own cleanup.
template <auto Destroy>
struct Destroyer {
    template <class T>
    void operator()(T* p) const
    {
        // unique_ptr calls its deleter only for a non-null pointer, so Destroy never receives null
        // from an Owner.
        Destroy(p);
    }
};

// Example: TextSheetPtr frees its sheet with kv_text_sheet_destroy when it goes out of scope or is
// reset.
template <class T, auto Destroy>
using Owner = std::unique_ptr<T, Destroyer<Destroy>>;

using TextSheetPtr = Owner<KvTextSheet, kv_text_sheet_destroy>;
using SegmentPtr = Owner<KvTextSheetSegment, kv_text_sheet_segment_destroy>;
using BlockPtr = Owner<KvTextSheetBlock, kv_text_sheet_block_destroy>;
using RowPtr = Owner<KvTextSheetRow, kv_text_sheet_row_destroy>;
using FieldPtr = Owner<KvTextSheetField, kv_text_sheet_field_destroy>;
using ViewPtr = Owner<KvView, kv_view_destroy>;
using ViewAppearancePtr = Owner<KvViewAppearance, kv_view_appearance_destroy>;
using MarkPtr = Owner<KvMark, kv_mark_destroy>;
using MarkAppearancePtr = Owner<KvMarkAppearance, kv_mark_appearance_destroy>;
using FigurePtr = Owner<KvFigure, kv_figure_destroy>;
using PointPtr = Owner<KvPoint, kv_point_destroy>;
using RemarktagPtr = Owner<KvRemarktag, kv_remarktag_destroy>;
using RemarktagCodePtr = Owner<KvRemarktagCode, kv_remarktag_code_destroy>;
using SymboltagPtr = Owner<KvSymboltag, kv_symboltag_destroy>;
using TexttagPtr = Owner<KvTexttag, kv_texttag_destroy>;
using CloseupPtr = Owner<KvCloseup, kv_closeup_destroy>;
using RemarkListPtr = Owner<KvRemarkList, kv_remark_list_destroy>;
using LangstrPtr = Owner<KvLangstr, kv_langstr_free>;
using CodesetPtr = Owner<KvCodeset, kv_codeset_destroy>;
using TemplatePtr = Owner<KvTemplate, kv_template_destroy>;
using TemplateReportTypePtr = Owner<KvTemplateReportType, kv_template_report_type_destroy>;
using TemplateListPtr = Owner<KvTemplateList, kv_template_list_destroy>;

// A remark with the code and a description of (language, text) pairs.
inline KvRemark* remark_of(const char* code, std::initializer_list<std::pair<const char*, const char*>> texts)
{
    KvRemark* remark = kv_remark_new();
    // g_strdup gives the remark its own copy of the code, so the caller's string can be temporary.
    remark->code = g_strdup(code);
    // Translations go straight into remark->description in list order, starting from what
    // kv_remark_new left there.
    for (auto [language, text] : texts)
        kv_langstr_set_translation(&remark->description, language, text);
    return remark;
}

// A remark tag code / remark tag / text tag with the given texts.
inline KvRemarktagCode* code_of(const char* text)
{
    // The text is copied with g_strdup, so the returned code never shares the caller's buffer.
    KvRemarktagCode* code = kv_remarktag_code_new();
    code->code = g_strdup(text);
    return code;
}

inline KvRemarktag* remarktag_of(double x, double y, std::initializer_list<const char*> codes)
{
    KvRemarktag* tag = kv_remarktag_new();
    tag->x = x;
    tag->y = y;
    // Each code string is wrapped with code_of and then handed to kv_remarktag_add_code, in list
    // order.
    for (const char* code : codes)
        kv_remarktag_add_code(tag, code_of(code));
    return tag;
}

inline KvTexttag* texttag_of(const char* text, double x, double y)
{
    KvTexttag* tag = kv_texttag_new();
    // The text is copied, while the coordinates are stored as given.
    tag->text = g_strdup(text);
    tag->x = x;
    tag->y = y;
    return tag;
}

// A close-up without comment.
inline KvCloseup* closeup_of(gint32 item_id, gint32 x, gint32 y, gint32 width, gint32 height)
{
    // The aggregate assignment below overwrites every field kv_closeup_new set, including
    // rectangle, prev and next, so the close-up comes back unlinked with an empty rectangle.
    KvCloseup* closeup = kv_closeup_new();
    *closeup = KvCloseup{.item_id = item_id, .x = x, .y = y, .width = width, .height = height, .comment = nullptr,
                         .rectangle = {}, .prev = nullptr, .next = nullptr};
    return closeup;
}

inline KvFigure* figure_of(gint32 kind, std::initializer_list<std::pair<double, double>> points)
{
    KvFigure* figure = kv_figure_new();
    figure->kind = kind;
    // Each (x, y) pair becomes a new point added in list order, while every field except kind
    // keeps the value kv_figure_new gave it.
    for (auto [x, y] : points)
        kv_figure_add_point(figure, kv_point_new(x, y));
    return figure;
}

}  // namespace kvtest
