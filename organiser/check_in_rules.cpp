/*
 * Implements the check-in window's sizing arithmetic and maps the edited rows back onto the
 * choices, which the window splits into a list of new objects and a list of objects already in the
 * archive.
 */
#include "organiser/check_in_rules.h"

#include "foundation/convert.h"
#include "foundation/guards.h"
#include "organiser/check_in.h"

#include <algorithm>

int check_in_list_height(int rows, int total_rows)
{
    // With no rows at all, the list gets the minimum height.
    if (total_rows <= 0)
        return 50;
    // For example, 3 of 12 rows gives 100, while 1 of 20 gives 20, which is raised to 50.
    return std::max(50, rows * 400 / total_rows);
}

int check_in_fitted_height(int first_top, int pitch, int rows)
{
    // For example, first_top 10, pitch 20 and 4 rows give 10 + 100 + 10 = 120.
    return std::max(0, first_top) + pitch * (rows + 1) + pitch / 2;
}

bool check_in_copy_rows(const std::vector<CheckInRow>& new_rows, const std::vector<CheckInRow>& existing_rows,
                        CheckInChoice* choices, int count)
{
    // The row of each choice, found before anything changes.
    std::vector<const CheckInRow*> rows(static_cast<size_t>(std::max(0, count)));
    // Index 0 counts the rows used from the new list, and index 1 those from the existing list.
    size_t taken[2] = {0, 0};
    const std::vector<CheckInRow>* lists[2] = {&new_rows, &existing_rows};
    for (int i = 0; i < count; ++i) {
        const int kind = choices[i].in_archive ? 1 : 0;
        // More choices of one kind than rows of that kind fails at once.
        if (taken[kind] >= lists[kind]->size())
            return false;
        const CheckInRow& row = (*lists[kind])[taken[kind]++];
        kv::GStr id(kv_convert_latin1_to_utf8(choices[i].id));
        // Comparing by UTF-8 ID catches a list in a different order, and a failed conversion also
        // fails.
        if (!id || row.id != id.get())
            return false;
        rows[i] = &row;
    }
    // Leftover rows mean a list holds files that are not among the choices.
    if (taken[0] != new_rows.size() || taken[1] != existing_rows.size())
        return false;
    // Copying starts only after every check has passed, so a failure leaves all choices unchanged.
    for (int i = 0; i < count; ++i) {
        choices[i].keep = rows[i]->keep;
        choices[i].export_file = rows[i]->export_file;
    }
    return true;
}
