/*
 * Integer layout for the drawing panel with no GTK calls. drawing_panel_rows sums both rows from
 * the children's natural sizes, the width and height functions answer size queries from those
 * sums, and drawing_panel_place gives each child its rectangle. Height and placement both decide
 * between one and two rows through drawing_panel_is_two_rows, so they always agree.
 */
#include "editor/drawing_panel_layout.h"

#include <algorithm>

PanelRows drawing_panel_rows(const PanelChildSizes& sizes, int margin)
{
    PanelRows rows;
    rows.margin = margin;
    int first = 0;
    for (int i = 0; i < drawing_panel_picker_count; i++) {
        // A picker of width 0 adds neither its width nor a margin. With widths 100, 0 and 50 and
        // margin 6, first reaches 162, and dropping the last margin gives 156.
        if (sizes[i].width != 0)
            first += sizes[i].width + margin;
        rows.first_height = std::max(rows.first_height, sizes[i].height);
    }
    rows.first_width = first > 0 ? first - margin : 0;
    // The four buttons always count three margins between them, even when some have width 0.
    rows.second_width = 3 * margin;
    for (int i = drawing_panel_picker_count; i < drawing_panel_child_count; i++) {
        rows.second_width += sizes[i].width;
        rows.second_height = std::max(rows.second_height, sizes[i].height);
    }
    return rows;
}

int drawing_panel_minimum_width(const PanelRows& rows) { return std::max(rows.first_width, rows.second_width); }

int drawing_panel_natural_width(const PanelRows& rows)
{
    // A single margin separates the picker row from the buttons when both share one line.
    return rows.margin + rows.first_width + rows.second_width;
}

bool drawing_panel_is_two_rows(const PanelRows& rows, int width) { return width < drawing_panel_natural_width(rows); }

int drawing_panel_height_for_width(const PanelRows& rows, int width)
{
    if (drawing_panel_is_two_rows(rows, width))
        return rows.first_height + rows.margin + rows.second_height;
    return std::max(rows.first_height, rows.second_height);
}

PanelPlaces drawing_panel_place(const PanelChildSizes& sizes, int margin, int x, int y, int width)
{
    const PanelRows rows = drawing_panel_rows(sizes, margin);
    PanelPlaces places;
    int at = x;
    auto place = [&](int i, int top) {
        places[i] = {at, top, sizes[i].width, sizes[i].height, true};
        at += sizes[i].width + margin;
    };
    for (int i = 0; i < drawing_panel_picker_count; i++)
        if (sizes[i].visible)
            place(i, y);
    int top = y;
    // With two rows, the buttons start again at the left edge, one margin below the tallest
    // picker.
    if (drawing_panel_is_two_rows(rows, width)) {
        at = x;
        top = y + rows.first_height + margin;
    }
    for (int i = drawing_panel_picker_count; i < drawing_panel_child_count; i++)
        place(i, top);
    return places;
}
