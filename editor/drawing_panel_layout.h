#pragma once

// Size negotiation and placement of the drawing panel's children: the five
// pickers in a first row, the four buttons after them on the same row when
// the width allows, else on a second row.

#include <array>

inline constexpr int drawing_panel_picker_count = 5;
inline constexpr int drawing_panel_button_count = 4;
inline constexpr int drawing_panel_child_count = drawing_panel_picker_count + drawing_panel_button_count;

// A child's natural size (0 x 0 when hidden) and whether it is visible.
struct PanelChildSize {
    int width = 0;
    int height = 0;
    bool visible = true;
};
using PanelChildSizes = std::array<PanelChildSize, drawing_panel_child_count>;

struct PanelRows {
    int first_width = 0;
    int first_height = 0;
    int second_width = 0;
    int second_height = 0;
    int margin = 0;
};

PanelRows drawing_panel_rows(const PanelChildSizes& sizes, int margin);
int drawing_panel_minimum_width(const PanelRows& rows);
int drawing_panel_natural_width(const PanelRows& rows);
// Whether the buttons go on a second row at that width.
bool drawing_panel_is_two_rows(const PanelRows& rows, int width);
int drawing_panel_height_for_width(const PanelRows& rows, int width);

struct PanelPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool placed = false;  // hidden pickers get no place
};
using PanelPlaces = std::array<PanelPlace, drawing_panel_child_count>;

// Places of the children in an allocation whose top-left corner is (x, y).
PanelPlaces drawing_panel_place(const PanelChildSizes& sizes, int margin, int x, int y, int width);
