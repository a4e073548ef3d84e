#include "platform/ui/x11/ScreenArea.h"

#include <optional>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace Platform::X11 {

namespace {

// The work area's size, when the root window holds one that fits on the screen.
std::optional<ScreenArea> workArea(Display* display, int screen)
{
    Atom const property = XInternAtom(display, "_NET_WORKAREA", True);
    if (property == None)
        return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, RootWindow(display, screen), property, 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data)
            != Success
        || data == nullptr)
        return std::nullopt;
    // Format 32 comes as longs, whatever their width on this machine: x, y, width, height.
    bool const whole = type == XA_CARDINAL && format == 32 && count == 4;
    long const width = whole ? reinterpret_cast<long const*>(data)[2] : 0;
    long const height = whole ? reinterpret_cast<long const*>(data)[3] : 0;
    XFree(data);
    if (width <= 0 || height <= 0 || width > DisplayWidth(display, screen) || height > DisplayHeight(display, screen))
        return std::nullopt;
    return ScreenArea{static_cast<int>(width), static_cast<int>(height)};
}

} // namespace

ScreenArea usableArea(Display* display, int screen)
{
    return workArea(display, screen).value_or(ScreenArea{DisplayWidth(display, screen), DisplayHeight(display, screen)});
}

} // namespace Platform::X11
