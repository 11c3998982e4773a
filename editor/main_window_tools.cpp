// The main window's tools, one per tool-bar cell and the close-up tool,
// made when the window is built and freed when it closes.

#include "editor/elipse_tool.h"
#include "editor/freehand_tool.h"
#include "editor/main_window_private.h"
#include "editor/polygon_tool.h"
#include "editor/straight_line_tool.h"

namespace {

using Destroy = void (*)(Tool*);

// Each slot's destroy function, by tool-bar cell.
constexpr Destroy destroys[MAIN_WINDOW_TOOL_COUNT] = {
    freehand_tool_destroy, straight_line_tool_destroy, straight_line_tool_destroy, nullptr,
    freehand_tool_destroy, polygon_tool_destroy,       elipse_tool_destroy,        elipse_tool_destroy,
    nullptr,               nullptr,                    nullptr,                    nullptr,
    nullptr,               nullptr,
};

}  // namespace

void create_tools(MainWindowGui* gui)
{
    EditorSession* s = gui->session;
    DrawingPanel* p = EDITOR_DRAWING_PANEL(gui->drawing_panel);
    ViewCanvas* c = VIEW_CANVAS(gui->canvas);
    Tool** t = gui->tools;
    t[0] = freehand_tool_new(s, p, c, 0);
    t[1] = straight_line_tool_new(s, p, c, 0);
    t[2] = straight_line_tool_new(s, p, c, 1);
    t[4] = freehand_tool_new(s, p, c, 1);
    t[5] = polygon_tool_new(s, p, c);
    t[6] = elipse_tool_new(s, p, c, 1);
    t[7] = elipse_tool_new(s, p, c, 0);
}

void destroy_tools(MainWindowGui* gui)
{
    for (int i = 0; i < MAIN_WINDOW_TOOL_COUNT; i++) {
        if (gui->tools[i] && destroys[i])
            destroys[i](gui->tools[i]);
        gui->tools[i] = nullptr;
    }
}
