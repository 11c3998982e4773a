#include "support/x_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>
#include <memory>

namespace kvtest {

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

std::string title_of(Display* display, Window window)
{
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, net_name, 0, 4096, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data && type == utf8 && format == 8) {
        title.assign(reinterpret_cast<char*>(data), count);
    } else {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name) {
            title = name;
            XFree(name);
        }
    }
    if (data)
        XFree(data);
    return title;
}

// Calls `visit` with each mapped child of the root that has a title.
void for_each_top_level(Display* display, const std::function<void(Window, const std::string&)>& visit)
{
    Window root = DefaultRootWindow(display);
    Window root_out = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root_out, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; i++) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        std::string title = title_of(display, children[i]);
        if (!title.empty())
            visit(children[i], title);
    }
    if (children)
        XFree(children);
}

}  // namespace

std::vector<unsigned long> x_windows_titled(const std::string& title)
{
    std::vector<unsigned long> found;
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display)
        return found;
    for_each_top_level(display.get(), [&](Window window, const std::string& t) {
        if (t == title)
            found.push_back(window);
    });
    return found;
}

std::vector<std::string> x_window_titles()
{
    std::vector<std::string> titles;
    DisplayPtr display(XOpenDisplay(nullptr));
    if (display)
        for_each_top_level(display.get(), [&](Window, const std::string& t) { titles.push_back(t); });
    return titles;
}

void x_window_request_close(unsigned long window)
{
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display)
        return;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display.get(), window, False, NoEventMask, &event);
    XSync(display.get(), False);
}

unsigned long x_input_focus()
{
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display)
        return 0;
    Window focus = 0;
    int revert_to = 0;
    XGetInputFocus(display.get(), &focus, &revert_to);
    return focus == PointerRoot ? 0 : focus;
}

}  // namespace kvtest
