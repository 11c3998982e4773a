#pragma once

// What the mark and close-up details windows offer and show, as plain
// functions of the model and the session: which action buttons appear with
// which labels, the message about the report shown, and the text of the
// mark's remark codes.

#include <string>

struct KvMarkAppearance;
struct KvRemarkList;
struct KvSettings;

// The action row of a details window. Labels are NULL for hidden buttons.
struct DetailsActions {
    bool row_shown = false;
    std::string message;  // "" for none
    const char* erase = nullptr;
    const char* edit = nullptr;
    const char* comment = nullptr;
    const char* removal_comment = nullptr;
};

// Where a mark or close-up was erased, as the shown report sees it.
enum class DetailsErasure { none, in_this_report, in_another_report };

struct DetailsState {
    bool read_only = false;
    bool shown_is_ongoing = false;  // the shown report is its type's ongoing one
    bool type_has_ongoing = false;  // the type has an ongoing report
    DetailsErasure erasure = DetailsErasure::none;
    bool has_comment = false;
    // Marks only.
    bool has_view_appearance = true;  // the shown report shows the view
    bool removal_id_placed = false;
    bool has_removal_comment = false;
};

DetailsActions mark_gui_details_actions(const DetailsState& state);
DetailsActions closeup_gui_details_actions(const DetailsState& state);

// "To make changes to <things>, first select the ongoing report." or
// "... first start a new report." when the type has no ongoing report.
std::string details_changes_message(const char* things, bool type_has_ongoing);

// One line "<code>. <description>" for every code of every remark tag in
// order, the description in the first preferred language, lines separated
// by a line feed; new UTF-8 text. NULL with the error chain set when a code
// has no remark in the list.
char* mark_gui_remark_codes_text(const KvSettings* settings, const KvRemarkList* remarks,
                                 const KvMarkAppearance* appearance);
