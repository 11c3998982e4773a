/*
 * Turns a row's fields into the texts of the fields window's list, and moves an edited field list
 * back into the row. The contents text goes from the language string through Latin-1 compaction
 * and cutting to UTF-8. Commit and discard both tell a row's own fields from new ones by whether
 * the field is linked, that is, whether it has a previous node.
 */
#include "gui/text_sheet_fields.h"

#include "foundation/char.h"
#include "foundation/convert.h"
#include "foundation/dlist.h"
#include "foundation/guards.h"
#include "foundation/settings.h"

#include <array>
#include <cstring>
#include <string>

namespace {

constexpr std::array<const char*, 2> type_names = {"Text field", "Checkbox"};

// Longer texts are cut to kept_length characters and an ellipsis.
constexpr size_t longest_whole = 52;
constexpr size_t kept_length = 50;

}  // namespace

const char* kv_text_sheet_fields_get_type_name(gint32 type)
{
    // The cast to size_t runs only after the negative check, so a negative type cannot wrap into a
    // valid index.
    if (type < 0 || static_cast<size_t>(type) >= type_names.size())
        return "";
    return type_names[type];
}

char* kv_text_sheet_fields_get_contents_text(const KvSettings* settings, const KvTextSheetField* field)
{
    const char* value = kv_util_get_langstr_string(settings, field->value);
    if (!value)
        return g_strdup("");
    kv::GStr compact(kv_strip_surrounding_and_spacify_compactly_in_new_for_latin1(value));
    // Latin-1: one byte per character.
    std::string text(compact.get());
    // For example, a 60-character value keeps 50 characters plus "...", 53 in all. A 52-character
    // value stays whole, so a cut never makes the text longer.
    if (text.size() > longest_whole)
        text = text.substr(0, kept_length) + "...";
    char* utf8 = kv_convert_latin1_to_utf8(text.c_str());
    return utf8 ? utf8 : g_strdup("");
}

int kv_text_sheet_fields_is_linked(const KvTextSheetField* field)
{
    return field->prev != nullptr;
}

void kv_text_sheet_fields_commit(KvTextSheetRow* row, const std::vector<KvTextSheetField*>& listed)
{
    for (KvTextSheetField* field : listed)
        kv_text_sheet_field_remove(field);
    // Whatever is still between head and tail was deleted in the window. The listed fields were
    // taken out above, so this loop destroys only the deleted ones.
    while (!kv::dlist::is_empty(row->fields_head))
        kv_text_sheet_field_destroy(row->fields_head->next);
    for (KvTextSheetField* field : listed)
        kv_text_sheet_row_add_field(row, field);
}

void kv_text_sheet_fields_discard(const std::vector<KvTextSheetField*>& listed)
{
    for (KvTextSheetField* field : listed) {
        if (!kv_text_sheet_fields_is_linked(field))
            kv_text_sheet_field_destroy(field);
    }
}
