#include "templates_manager/template_editing.h"

#include "foundation/dlist.h"
#include "foundation/guards.h"
#include "model/template.h"

#include <glib.h>

char* template_editing_join_codesets(const KvTemplate* templ)
{
    std::string text;
    KV_DLIST_FOR(codeset, templ->codesets_head) {
        if (!text.empty())
            text += ", ";
        text += codeset->file_name ? codeset->file_name : "";
    }
    return g_strdup(text.c_str());
}

std::vector<std::string> template_editing_split_codesets(const char* text)
{
    std::vector<std::string> names;
    kv::GStrv pieces(g_strsplit(text ? text : "", ",", -1));
    for (char** piece = pieces.get(); *piece; piece++) {
        g_strstrip(*piece);
        if (**piece)
            names.emplace_back(*piece);
    }
    return names;
}

void template_editing_replace_codesets(KvTemplate* templ, const char* text)
{
    kv::dlist::clear(templ->codesets_head, kv_template_codeset_destroy);
    for (const std::string& name : template_editing_split_codesets(text))
        kv_template_add_codeset(templ, kv_template_codeset_new(name.c_str()));
}

void template_editing_relink_report_types(KvTemplate* templ, const std::vector<KvTemplateReportType*>& order)
{
    while (!kv::dlist::is_empty(templ->report_types_head))
        kv_template_report_type_remove(templ->report_types_head->next);
    for (KvTemplateReportType* report_type : order)
        kv_template_add_report_type(templ, report_type);
}

bool template_editing_can_move_left(int page)
{
    return page > 1;
}

bool template_editing_can_move_right(int page, int page_count)
{
    return page >= 1 && page < page_count - 1;
}
