#pragma once

// Object-file records for printout tests: settings with preferred
// languages, remarks, marks with comments and remark codes, close-ups and
// text-sheet forms, with English texts.

#include "foundation/langstr.h"
#include "foundation/remark_list.h"
#include "foundation/settings.h"
#include "model/closeup.h"
#include "model/mark.h"
#include "model/model_test_helpers.h"
#include "model/tag.h"
#include "model/text_sheet.h"
#include "model/view.h"

#include <glib.h>

#include <initializer_list>

namespace kvtest {

// Settings whose preferred languages are `tags` in order.
inline KvSettings* settings_preferring(std::initializer_list<const char*> tags)
{
    KvSettings* settings = kv_settings_new("/nonexistent");
    kv_settings_destroy_preferred_languages(settings);
    for (const char* tag : tags)
        kv_settings_add_preferred_language(settings, kv_settings_language_new(tag));
    return settings;
}

// Takes the description.
inline KvRemark* remark(const char* code, KvLangstr* description)
{
    KvRemark* r = kv_remark_new();
    r->code = g_strdup(code);
    r->description = description;
    return r;
}

inline KvMark* add_mark(KvView* view, gint32 item_id, const char* removal_comment = nullptr)
{
    KvMark* mark = kv_mark_new();
    mark->item_id = item_id;
    if (removal_comment)
        mark->removal_comment = langstr("en", removal_comment);
    kv_view_add_mark(view, mark);
    return mark;
}

// With a description and, when codes are given, one remark tag of them at
// (tag_x, tag_y).
inline KvMarkAppearance* add_mark_appearance(KvViewAppearance* appearance, KvMark* mark, const char* description,
                                             std::initializer_list<const char*> codes = {}, double tag_x = 0,
                                             double tag_y = 0)
{
    KvMarkAppearance* a = kv_mark_appearance_new(mark);
    if (description)
        a->description = langstr("en", description);
    if (codes.size())
        kv_mark_appearance_add_remarktag(a, remarktag_of(tag_x, tag_y, codes));
    kv_view_appearance_add_mark_appearance(appearance, a);
    return a;
}

inline KvCloseup* add_closeup(KvViewAppearance* appearance, gint32 item_id, const char* comment)
{
    KvCloseup* closeup = kv_closeup_new();
    closeup->item_id = item_id;
    if (comment)
        closeup->comment = langstr("en", comment);
    kv_view_appearance_add_closeup(appearance, closeup);
    return closeup;
}

inline KvTextSheetField* field(gint32 type, const char* text, int selected = 0)
{
    KvTextSheetField* f = kv_text_sheet_field_new(type);
    f->value = text ? langstr("en", text) : nullptr;
    f->selected = selected;
    return f;
}

// A text-sheet row or block with an English header (none for NULL).
template <auto New, auto Add, class Child>
auto with_header(const char* header, std::initializer_list<Child*> children)
{
    LangstrPtr h(header ? langstr("en", header) : nullptr);
    auto* element = New(h.get());
    for (Child* child : children)
        Add(element, child);
    return element;
}

inline KvTextSheetRow* row(const char* header, std::initializer_list<KvTextSheetField*> fields)
{
    return with_header<kv_text_sheet_row_new, kv_text_sheet_row_add_field>(header, fields);
}

inline KvTextSheetBlock* block(const char* header, std::initializer_list<KvTextSheetRow*> rows)
{
    return with_header<kv_text_sheet_block_new, kv_text_sheet_block_add_row>(header, rows);
}

}  // namespace kvtest
