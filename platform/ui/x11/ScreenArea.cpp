#include "platform/ui/x11/ScreenArea.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace Platform::X11 {

namespace {

// The work area's size, when the root window holds one that fits on the screen.
bool workArea(Display* display, int screen, ScreenArea& area)
{
    Atom const property = XInternAtom(display, "_NET_WORKAREA", True);
    if (property == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, RootWindow(display, screen), property, 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data)
            != Success
        || data == nullptr)
        return false;
    // Format 32 comes as longs, whatever their width on this machine: x, y, width, height.
    bool const whole = type == XA_CARDINAL && format == 32 && count == 4;
    long const width = whole ? reinterpret_cast<long const*>(data)[2] : 0;
    long const height = whole ? reinterpret_cast<long const*>(data)[3] : 0;
    XFree(data);
    if (width <= 0 || height <= 0 || width > DisplayWidth(display, screen) || height > DisplayHeight(display, screen))
        return false;
    area = {static_cast<int>(width), static_cast<int>(height)};
    return true;
}

} // namespace

ScreenArea usableArea(Display* display, int screen)
{
    ScreenArea area{DisplayWidth(display, screen), DisplayHeight(display, screen)};
    workArea(display, screen, area);
    return area;
}

} // namespace Platform::X11
