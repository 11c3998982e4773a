/*
 * Decides, from a `DetailsState`, what the details windows offer, and writes a mark's remark codes
 * as text. Both action functions check the same things in the same order. A read-only file shows
 * nothing. A report other than the ongoing one shows only a message. After that, the erasure state
 * picks the buttons. The remark text is built up in Latin-1 from the mark's tags and their codes,
 * and is converted to UTF-8 only once, at the end.
 */
#include "editor/mark_gui_rules.h"

#include "foundation/convert.h"
#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/remark_list.h"
#include "foundation/settings.h"
#include "model/mark.h"
#include "model/tag.h"

std::string details_changes_message(const char* things, bool type_has_ongoing)
{
    // With "marks" and an ongoing report present, this gives "To make changes to marks, first
    // select the ongoing report."
    return std::string("To make changes to ") + things + ", first " +
           (type_has_ongoing ? "select the ongoing" : "start a new") + " report.";
}

DetailsActions mark_gui_details_actions(const DetailsState& state)
{
    DetailsActions actions;
    // A read-only file returns the defaults: no buttons, no message, and the row hidden.
    if (state.read_only)
        return actions;
    if (!state.shown_is_ongoing) {
        actions.message = details_changes_message("marks", state.type_has_ongoing);
        actions.row_shown = true;
        return actions;
    }
    // A mark erased in another report, or a report that does not show the view, gets no actions at
    // all.
    if (state.erasure == DetailsErasure::in_another_report || !state.has_view_appearance)
        return actions;
    // A mark erased in this report can only have its ID placed. Once the removal ID is placed, a
    // removal comment button appears too, labelled Add or Edit by `has_removal_comment`. For
    // example, with the ID placed and no comment, the labels are "Place ID" and "Add removal
    // comment".
    if (state.erasure == DetailsErasure::in_this_report) {
        actions.edit = "Place ID";
        if (state.removal_id_placed)
            actions.removal_comment = state.has_removal_comment ? "Edit removal comment" : "Add removal comment";
    } else {
        actions.erase = "Erase mark";
        actions.edit = "Edit mark";
        actions.comment = state.has_comment ? "Edit comment" : "Add comment";
    }
    actions.row_shown = true;
    return actions;
}

DetailsActions closeup_gui_details_actions(const DetailsState& state)
{
    DetailsActions actions;
    if (state.read_only)
        return actions;
    if (!state.shown_is_ongoing) {
        actions.message = details_changes_message("close-ups", state.type_has_ongoing);
        actions.row_shown = true;
        return actions;
    }
    // A close-up erased in any report gets no actions, and `has_view_appearance` is not consulted
    // here.
    if (state.erasure != DetailsErasure::none)
        return actions;
    actions.erase = "Erase close-up";
    actions.edit = "Edit close-up";
    actions.comment = state.has_comment ? "Edit comment" : "Add comment";
    actions.row_shown = true;
    return actions;
}

// Returns new UTF-8 text, or NULL with the error set at the first code that has no remark. In that
// case any text built so far is dropped. A NULL code is treated as "". For codes A and B the
// result is "A. <description>\nB. <description>", with no line feed at the end.
char* mark_gui_remark_codes_text(const KvSettings* settings, const KvRemarkList* remarks,
                                 const KvMarkAppearance* appearance)
{
    std::string text;  // Latin-1
    KV_DLIST_FOR(tag, appearance->remarktags_head)
    {
        KV_DLIST_FOR(code, tag->codes_head)
        {
            const char* latin1 = code->code ? code->code : "";
            const KvRemark* remark = kv_remark_list_get_remark_for_code(remarks, latin1);
            if (!remark) {
                // The code is converted before it goes into the message, because the error text is
                // formatted as UTF-8 while the code is Latin-1.
                kv::GPtr<char> utf8(kv_convert_latin1_to_utf8(latin1));
                kv_error_set_utf8_printf("The remark code \"%s\" of this mark has no entry in the object file's "
                                         "list of remarks.",
                                         utf8.get());
                return nullptr;
            }
            const char* description = kv_util_get_langstr_string(settings, remark->description);
            if (!text.empty())
                text += '\n';
            text += latin1;
            text += ". ";
            text += description ? description : "";
        }
    }
    return kv_convert_latin1_to_utf8(text.c_str());
}
