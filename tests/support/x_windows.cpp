/*
 * Gives tests a second X connection to the test display. Each call opens its own connection, and
 * DisplayPtr closes it when the call returns, so no connection state is shared between calls.
 * Top-level windows are found by listing the root window's children, keeping the viewable ones and
 * reading each title from _NET_WM_NAME as UTF-8, or else from WM_NAME. Close requests, geometry
 * changes and synthetic pointer and key input go through that connection and end with XSync, so
 * the server has handled them before the function returns. Pointer and key input needs the XTEST
 * extension: with_xtest opens the connection, checks for the extension and turns window positions
 * into root positions.
 */
#include "support/x_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <glib.h>

#include <functional>
#include <memory>

namespace kvtest {

namespace {

// Deleter for DisplayPtr, so the connection is closed on every return path, including the early
// returns after a failed query.
struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// An empty result means neither property gave a title, and for_each_top_level then skips the
// window.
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
    // The property data is used only when it holds 8-bit UTF8_STRING items, and then `count` is
    // its length in bytes. The length argument is in 32-bit units, so titles longer than 4096 * 4
    // = 16384 bytes come back cut short. Any other type or format, or a missing property, falls
    // back to WM_NAME through XFetchName.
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
    // Freed after both branches, because the first branch's checks can reject data that was still
    // returned.
    if (data)
        XFree(data);
    return title;
}

// Calls `visit` with each mapped child of the root that has a title.
void for_each_top_level(Display* display, const std::function<void(Window, const std::string&)>& visit)
{
    // Only direct children of the root are looked at. XQueryTree lists them in stacking order,
    // bottom first, and the visits follow that order.
    Window root = DefaultRootWindow(display);
    Window root_out = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root_out, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; i++) {
        XWindowAttributes attributes;
        // A window whose attributes cannot be read is skipped, for example one destroyed since the
        // query. So is one that is not viewable, meaning it or one of its ancestors is unmapped.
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

// Collects every match, so two windows with the same title both come back. The vector is empty
// when there is no display or no such window.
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

// A 32-bit ClientMessage of type WM_PROTOCOLS whose first datum is the WM_DELETE_WINDOW atom. With
// an empty event mask, XSendEvent delivers it to the client that created the window. XSync makes
// sure the event has left before the connection closes.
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

// PointerRoot, where the focus follows the pointer, is reported as 0, the same as None.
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

// Reads the window's whole area at its current size. XGetPixel values are masked to the low 24
// bits, which drops any byte above the colour bits.
XWindowImage x_window_image(unsigned long window)
{
    XWindowImage image;
    DisplayPtr display(XOpenDisplay(nullptr));
    XWindowAttributes attributes;
    if (!display || !XGetWindowAttributes(display.get(), window, &attributes))
        return image;
    XImage* x_image = XGetImage(display.get(), window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!x_image)
        return image;
    image.width = attributes.width;
    image.height = attributes.height;
    // Row-major order, so pixel (x, y) lands at y * width + x, the index XWindowImage::at uses.
    // For example, in a 10-pixel-wide window, (3, 2) is element 23.
    image.pixels.reserve(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; y++)
        for (int x = 0; x < image.width; x++)
            image.pixels.push_back(XGetPixel(x_image, x, y) & 0xFFFFFF);
    XDestroyImage(x_image);
    return image;
}

void x_window_move_resize(unsigned long window, int x, int y, int width, int height)
{
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display)
        return;
    XMoveResizeWindow(display.get(), window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display.get(), False);
}

namespace {

// Runs `act` on a connection with XTEST, the window's origin on the root
// window given; false without the extension.
bool with_xtest(unsigned long window, const std::function<void(Display*, int, int)>& act)
{
    // The extension is checked before anything is sent. Without it, `act` never runs and the
    // caller gets false.
    DisplayPtr display(XOpenDisplay(nullptr));
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    if (!display || !XTestQueryExtension(display.get(), &event_base, &error_base, &major, &minor))
        return false;
    int x = 0;
    int y = 0;
    Window child = 0;
    // Window 0, as x_key_tap passes, keeps the origin at 0,0. Otherwise the window's top-left
    // corner is converted to root coordinates, because XTestFakeMotionEvent with screen -1 takes
    // absolute positions on the current screen.
    if (window)
        XTranslateCoordinates(display.get(), window, DefaultRootWindow(display.get()), 0, 0, &x, &y, &child);
    act(display.get(), x, y);
    // Sends whatever `act` left buffered, so every fake event has reached the server when the
    // caller continues.
    XSync(display.get(), False);
    return true;
}

}  // namespace

// Presses the first button at the start point, moves in eight equal steps and releases at the end
// point. All positions are relative to the window's top-left corner.
bool x_pointer_drag(unsigned long window, int x0, int y0, int x1, int y1)
{
    return with_xtest(window, [&](Display* display, int ox, int oy) {
        // Each step reaches the server before the next, as a hand's would.
        auto flushed = [display] {
            XSync(display, False);
            g_usleep(20000);
        };
        XTestFakeMotionEvent(display, -1, ox + x0, oy + y0, CurrentTime);
        flushed();
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        flushed();
        const int steps = 8;
        for (int i = 1; i <= steps; i++) {
            // Integer division rounds toward zero. For x0 = 0 and x1 = 10 the pointer visits 1, 2,
            // 3, 5, 6, 7, 8 and 10, and step 8 always lands exactly on the end point.
            XTestFakeMotionEvent(display, -1, ox + x0 + (x1 - x0) * i / steps, oy + y0 + (y1 - y0) * i / steps,
                                 CurrentTime);
            flushed();
        }
        // No flushed() follows the release; with_xtest's XSync sends it.
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
    });
}

// A drag whose ends are equal: a press, eight motions onto the same point, then a release.
bool x_pointer_click(unsigned long window, int x, int y)
{
    return x_pointer_drag(window, x, y, x, y);
}

bool x_key_tap(unsigned long keysym, unsigned long modifier_keysym)
{
    return with_xtest(0, [&](Display* display, int, int) {
        // A modifier keysym of 0, or one the keyboard map lacks (XKeysymToKeycode then returns 0),
        // means no modifier is pressed. The modifier is released only after the key.
        KeyCode modifier = modifier_keysym ? XKeysymToKeycode(display, modifier_keysym) : 0;
        KeyCode key = XKeysymToKeycode(display, keysym);
        if (modifier)
            XTestFakeKeyEvent(display, modifier, True, CurrentTime);
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XTestFakeKeyEvent(display, key, False, CurrentTime);
        if (modifier)
            XTestFakeKeyEvent(display, modifier, False, CurrentTime);
    });
}

}  // namespace kvtest
