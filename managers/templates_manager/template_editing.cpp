/*
 * Widget-free helpers behind the template editing window. Codesets are joined into one
 * comma-separated text and parsed back out of it. The report-type list is rebuilt in tab order.
 * Tab moves are limited so that report types never pass the basic-data page.
 */
#include "templates_manager/template_editing.h"

#include "foundation/convert.h"
#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "model/template.h"

#include <glib.h>

char* template_editing_join_codesets(const KvTemplate* templ)
{
    std::string text;
    KV_DLIST_FOR(codeset, templ->codesets_head) {
        if (!text.empty())
            text += ", ";
        // A codeset without a file name contributes an empty piece, so the text can read "a, , b".
        text += codeset->file_name ? codeset->file_name : "";
    }
    return g_strdup(text.c_str());
}

std::vector<std::string> template_editing_split_codesets(const char* text)
{
    std::vector<std::string> names;
    // NULL is treated as empty text. For example, " a, ,b " yields {"a", "b"}, and "" yields no
    // names.
    kv::GStrv pieces(g_strsplit(text ? text : "", ",", -1));
    for (char** piece = pieces.get(); *piece; piece++) {
        g_strstrip(*piece);
        if (**piece)
            names.emplace_back(*piece);
    }
    return names;
}

int template_editing_replace_codesets(KvTemplate* templ, const char* text)
{
    const std::vector<std::string> names = template_editing_split_codesets(text);
    // Every name is checked before the list is cleared, so a refused name leaves the old codesets
    // in place.
    for (const std::string& name : names) {
        // A name with a path would be looked up outside the codesets folder.
        if (!kv_fs_utils_is_bare_file_name(name.c_str())) {
            // The Latin-1 name is converted because the error message is formatted as UTF-8.
            kv::GStr utf8(kv_convert_latin1_to_utf8(name.c_str()));
            kv_error_set_utf8_printf("Illegal codeset file name: %s", utf8.get());
            return 0;
        }
    }
    kv::dlist::clear(templ->codesets_head, kv_template_codeset_destroy);
    for (const std::string& name : names)
        kv_template_add_codeset(templ, kv_template_codeset_new(name.c_str()));
    return 1;
}

void template_editing_relink_report_types(KvTemplate* templ, const std::vector<KvTemplateReportType*>& order)
{
    // Only unlinks: the report types stay alive, so the pointers in `order` can be linked again
    // below.
    while (!kv::dlist::is_empty(templ->report_types_head))
        kv_template_report_type_remove(templ->report_types_head->next);
    for (KvTemplateReportType* report_type : order)
        kv_template_add_report_type(templ, report_type);
}

bool template_editing_can_move_left(int page)
{
    // Page 1 is the first report type, and moving it left would pass the basic-data page 0.
    return page > 1;
}

bool template_editing_can_move_right(int page, int page_count)
{
    // With 4 pages, pages 1 and 2 can move right and page 3 cannot; page 0 can move neither way.
    return page >= 1 && page < page_count - 1;
}
