#pragma once

// The template editing window's rules apart from its widgets: the codesets
// entry's text, the stored order of the report types and which tab moves
// are allowed.

#include <string>
#include <vector>

struct KvTemplate;
struct KvTemplateReportType;

// The codeset file names joined by ", " in the template's order (new
// Latin-1 text).
char* template_editing_join_codesets(const KvTemplate* templ);
// The pieces of the text between commas, trimmed, without the empty ones.
std::vector<std::string> template_editing_split_codesets(const char* text);
// Replaces the template's codeset entries by the names of the text; 0 and
// nothing changed when a name is not a plain file name.
int template_editing_replace_codesets(KvTemplate* templ, const char* text);

// Unlinks every report type and links the given ones (each owned by the
// template) in that order.
void template_editing_relink_report_types(KvTemplate* templ, const std::vector<KvTemplateReportType*>& order);

// Notebook page 0 is the basic data; pages 1 to count - 1 the report types,
// which never pass it.
bool template_editing_can_move_left(int page);
bool template_editing_can_move_right(int page, int page_count);
