#pragma once

// The rules of the "Set up fields" window, apart from its widgets: the
// texts of its list and the commit of the edited field list into the row.
// The window works on a list of the row's fields and of new, unlinked
// fields; the row changes only when the list is committed.

#include "model/text_sheet.h"

#include <vector>

struct KvSettings;

// "Text field" or "Checkbox"; "" for an unknown type.
const char* kv_text_sheet_fields_get_type_name(gint32 type);

// The contents column: the value in the preferred language, trimmed, with
// white space runs made single blanks, cut to 50 characters and "..." when
// longer than 52; UTF-8, "" without a value. New text; the caller frees it.
char* kv_text_sheet_fields_get_contents_text(const KvSettings* settings, const KvTextSheetField* field);

// 1 when the field is linked into a row.
int kv_text_sheet_fields_is_linked(const KvTextSheetField* field);

// Gives the row exactly the listed fields in list order: the listed fields
// are taken out of the row, the fields left in it (the deleted ones) are
// destroyed, then the listed ones are appended.
void kv_text_sheet_fields_commit(KvTextSheetRow* row, const std::vector<KvTextSheetField*>& listed);

// Drops the edited list: the listed fields not linked into a row (new ones)
// are destroyed; the row keeps its fields.
void kv_text_sheet_fields_discard(const std::vector<KvTextSheetField*>& listed);
