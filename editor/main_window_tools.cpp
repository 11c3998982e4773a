// The main window's tools, one per tool-bar cell and the close-up tool,
// made when the window is built and freed when it closes.

#include "editor/closeup_tool.h"
#include "editor/elipse_tool.h"
#include "editor/eraser_tool.h"
#include "editor/freehand_tool.h"
#include "editor/hand_tool.h"
#include "editor/id_tool.h"
#include "editor/main_window_private.h"
#include "editor/polygon_tool.h"
#include "editor/straight_line_tool.h"
#include "editor/symboltag_tool.h"
#include "editor/text_tool.h"

namespace {

using Destroy = void (*)(Tool*);

// Each slot's destroy function, by tool-bar cell.
constexpr Destroy destroys[MAIN_WINDOW_TOOL_COUNT] = {
    freehand_tool_destroy, straight_line_tool_destroy, straight_line_tool_destroy, symboltag_tool_destroy,
    freehand_tool_destroy, polygon_tool_destroy,       elipse_tool_destroy,        elipse_tool_destroy,
    text_tool_destroy,     text_tool_destroy,          hand_tool_destroy,          eraser_tool_destroy,
    id_tool_destroy,       closeup_tool_destroy,
};

}  // namespace

// Each slot index must match the destroy function at the same index in destroys. For example,
// slots 1 and 2 both hold straight-line tools made with flags 0 and 1, and both use
// straight_line_tool_destroy. Slots 10 to 12 and the close-up tool are made without the drawing
// panel.
void create_tools(MainWindowGui* gui)
{
    EditorSession* s = gui->session;
    DrawingPanel* p = EDITOR_DRAWING_PANEL(gui->drawing_panel);
    ViewCanvas* c = VIEW_CANVAS(gui->canvas);
    Tool** t = gui->tools;
    t[0] = freehand_tool_new(s, p, c, 0);
    t[1] = straight_line_tool_new(s, p, c, 0);
    t[2] = straight_line_tool_new(s, p, c, 1);
    t[3] = symboltag_tool_new(s, p, c);
    t[4] = freehand_tool_new(s, p, c, 1);
    t[5] = polygon_tool_new(s, p, c);
    t[6] = elipse_tool_new(s, p, c, 1);
    t[7] = elipse_tool_new(s, p, c, 0);
    t[8] = text_tool_new(s, p, c, 1);
    t[9] = text_tool_new(s, p, c, 0);
    t[10] = hand_tool_new(s, c);
    t[11] = eraser_tool_new(s, c);
    t[12] = id_tool_new(s, c);
    t[MAIN_WINDOW_CLOSEUP_TOOL] = closeup_tool_new(c);
}

// Null slots are skipped and every slot is set to null, so a second call frees nothing.
void destroy_tools(MainWindowGui* gui)
{
    for (int i = 0; i < MAIN_WINDOW_TOOL_COUNT; i++) {
        if (gui->tools[i])
            destroys[i](gui->tools[i]);
        gui->tools[i] = nullptr;
    }
}
