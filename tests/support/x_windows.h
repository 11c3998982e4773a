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

}  // namespace kvtest
