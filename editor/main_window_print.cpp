/*
 * Builds the notice shown before printing when display choices that change the printout are in
 * force. Hiding all marks overrides the erased-marks and unchanged-marks choices, and each choice
 * in force adds one line. For example, hide_all_marks with show_erased_marks and background style
 * 2 gives two lines, "Hide all marks" and "White background", with the plural wording.
 */
#include "editor/main_window_print.h"

#include <glib.h>

#include <array>

std::string print_information_message(const PrintDisplayChoices* choices)
{
    // all_hidden masks the two other mark choices, so they neither print a line nor count toward
    // the total.
    bool all_hidden = choices->hide_all_marks != 0;
    std::array<bool, 7> in_force = {
        choices->show_erased_views != 0,
        !all_hidden && choices->show_erased_marks,
        !all_hidden && choices->hide_unchanged_marks,
        all_hidden,
        choices->hide_closeups != 0,
        choices->background_style == 1,
        choices->background_style == 2,
    };
    constexpr std::array<const char*, 7> lines = {
        "\n- Show erased views", "\n- Show erased marks", "\n- Hide unchanged marks", "\n- Hide all marks",
        "\n- Hide close-ups",    "\n- Milky background",  "\n- White background",
    };
    int count = 0;
    for (bool b : in_force)
        count += b;
    // No choice in force gives an empty string, which callers read as "no notice".
    if (count == 0)
        return {};
    // A choice not in force adds "", so the fixed format always takes seven arguments.
    auto line = [&](int i) { return in_force[i] ? lines[i] : ""; };
    char* text = g_strdup_printf("For your information: You have made the following %s printouts.\n%s%s%s%s%s%s%s",
                                 count == 1 ? "choice which affects" : "choices which affect", line(0), line(1),
                                 line(2), line(3), line(4), line(5), line(6));
    std::string result = text;
    g_free(text);
    return result;
}
