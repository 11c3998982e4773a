#pragma once

// The windows of other programs on the test display, seen through a second
// X connection as a window manager sees them: for tests that start a real
// program of the suite and wait for its window.
//
//     std::vector<unsigned long> found = kvtest::x_windows_titled("OBJ-1 - ...");
//     kvtest::x_window_request_close(found[0]);

#include <string>
#include <vector>

namespace kvtest {

// The mapped top-level windows of the display (kvtest::init_gtk's, or
// $DISPLAY) whose title (_NET_WM_NAME, else WM_NAME) is `title`.
std::vector<unsigned long> x_windows_titled(const std::string& title);
// The titles of all mapped top-level windows, for failure messages.
std::vector<std::string> x_window_titles();
// Asks the window to close as a window manager's close button does: a
// WM_DELETE_WINDOW client message.
void x_window_request_close(unsigned long window);
// The window that has the keyboard focus (0 for none).
unsigned long x_input_focus();

// A window's pixels as 0xRRGGBB, row after row; empty when it cannot be read.
struct XWindowImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned long> pixels;
    unsigned long at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
XWindowImage x_window_image(unsigned long window);

// Moves and resizes the window as a window manager does.
void x_window_move_resize(unsigned long window, int x, int y, int width, int height);

// The user's pointer and keyboard through the XTEST extension, at positions
// inside the window; false when the extension is missing.
bool x_pointer_drag(unsigned long window, int x0, int y0, int x1, int y1);
bool x_pointer_click(unsigned long window, int x, int y);
// Presses and releases the key, with the modifier key held when one is given.
bool x_key_tap(unsigned long keysym, unsigned long modifier_keysym = 0);

}  // namespace kvtest
