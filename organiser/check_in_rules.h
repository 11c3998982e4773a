#pragma once

// The check-in window's rules without a display: the heights of its lists
// and how the rows' choices go back into the choices.

#include <string>
#include <vector>

struct CheckInChoice;

// The height a list starts with: its share of 400 pixels by rows, at least
// 50.
int check_in_list_height(int rows, int total_rows);

// The height that fits a list of `rows` rows whose first row starts at
// `first_top` (taken as at least 0) with the row pitch `pitch`: room for
// one row more and half a row.
int check_in_fitted_height(int first_top, int pitch, int rows);

// One row of a list as the window shows it.
struct CheckInRow {
    std::string id;  // UTF-8
    bool keep;
    bool export_file;
};

// Copies keep and export from the rows back into the choices: the new
// files' rows in step with the choices not in the archive, the existing
// files' rows with those in it, each in choice order. When a row's ID is
// not that of its choice, or the counts differ, nothing is copied and the
// result is false.
bool check_in_copy_rows(const std::vector<CheckInRow>& new_rows, const std::vector<CheckInRow>& existing_rows,
                        CheckInChoice* choices, int count);
