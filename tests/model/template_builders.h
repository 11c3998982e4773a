/*
 * Builds template and text-sheet trees for tests in one nested expression. Fields are made first,
 * then rows, blocks and segments through the shared level_of, then report types and whole
 * templates. Every text becomes an English langstr, and a null text gives a null langstr, so a
 * header or value that is left out stays empty. Each builder passes its children to the model's
 * add function in list order and returns the new parent.
 */
#pragma once

// Builders of templates and text-sheet parts with English texts, for tests.

#include "model/template.h"
#include "model/text_sheet.h"
#include "model_test_helpers.h"

#include <initializer_list>

namespace kvtest {

// NULL texts stay empty.

inline KvLangstr* english(const char* text)
{
    // For example, english(nullptr) returns nullptr without calling langstr, so text_field() makes
    // a field with no value at all rather than an empty English text.
    return text ? langstr("en", text) : nullptr;
}

inline KvTextSheetField* text_field(const char* value = nullptr)
{
    KvTextSheetField* field = kv_text_sheet_field_new(KV_TEXT_SHEET_FIELD_TEXT);
    field->value = english(value);
    return field;
}

inline KvTextSheetField* checkbox(const char* label, int selected)
{
    KvTextSheetField* field = kv_text_sheet_field_new(KV_TEXT_SHEET_FIELD_CHECKBOX);
    field->value = english(label);
    // The flag is stored exactly as given; the tests pass only 1 or 0.
    field->selected = selected;
    return field;
}

// A row, block or segment with the header and children.
template <class Parent, class Child>
inline Parent* level_of(Parent* (*make)(const KvLangstr*), void (*add)(Parent*, Child*), const char* header,
                        std::initializer_list<Child*> children)
{
    // make receives only a const pointer to the header, and the LangstrPtr keeps the langstr for
    // the length of this call.
    LangstrPtr text(english(header));
    Parent* parent = make(text.get());
    // Children are added in the order they are written, so dumps list them in that same order.
    for (Child* child : children)
        add(parent, child);
    return parent;
}

inline KvTextSheetRow* row_of(const char* header, std::initializer_list<KvTextSheetField*> fields)
{
    return level_of(kv_text_sheet_row_new, kv_text_sheet_row_add_field, header, fields);
}

inline KvTextSheetBlock* block_of(const char* header, std::initializer_list<KvTextSheetRow*> rows)
{
    return level_of(kv_text_sheet_block_new, kv_text_sheet_block_add_row, header, rows);
}

inline KvTextSheetSegment* segment_of(const char* header, std::initializer_list<KvTextSheetBlock*> blocks)
{
    return level_of(kv_text_sheet_segment_new, kv_text_sheet_segment_add_block, header, blocks);
}

inline KvTemplateReportType* report_type_of(KvLangstr* name, std::initializer_list<KvTextSheetSegment*> segments)
{
    KvTemplateReportType* report_type = kv_template_report_type_new(nullptr);
    // The name is assigned after construction rather than passed to the constructor, so the
    // caller's langstr itself goes into the report type.
    report_type->name = name;
    for (KvTextSheetSegment* segment : segments)
        kv_template_report_type_add_segment(report_type, segment);
    return report_type;
}

// A template with the name, codeset file names and report types.
inline KvTemplate* template_of(KvLangstr* name, std::initializer_list<const char*> codesets,
                        std::initializer_list<KvTemplateReportType*> report_types)
{
    KvTemplate* templ = kv_template_new();
    templ->name = name;
    // Each file name is handed to kv_template_codeset_new, and the entries keep the order of the
    // list.
    for (const char* file_name : codesets)
        kv_template_add_codeset(templ, kv_template_codeset_new(file_name));
    for (KvTemplateReportType* report_type : report_types)
        kv_template_add_report_type(templ, report_type);
    return templ;
}

}  // namespace kvtest
