#pragma once

typedef struct _XDisplay Display;

namespace Platform::X11 {

// The pixels a top-level window can take on a screen: the first desktop's work area a window
// manager publishes (_NET_WORKAREA, the screen less its panels and docks), else the whole screen.
struct ScreenArea {
    int width = 0;
    int height = 0;
};

ScreenArea usableArea(Display* display, int screen);

} // namespace Platform::X11
