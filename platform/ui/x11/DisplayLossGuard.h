#pragma once

#include <functional>

typedef struct _XDisplay Display;

namespace Platform::X11 {

// While it lives, a lost connection to the X server (the desktop session ended, a forwarded
// display dropped, the server killed) first runs `onLoss`, on the thread that met the loss (the
// main thread, which alone talks to the server), before Xlib ends the program as it always does.
// The window is gone by then: `onLoss` must keep what is worth keeping without touching it and
// without running the main loop. One guard at a time; the former handler comes back at its end.
class DisplayLossGuard {
public:
    explicit DisplayLossGuard(std::function<void()> onLoss);
    ~DisplayLossGuard();
    DisplayLossGuard(DisplayLossGuard const&) = delete;
    DisplayLossGuard& operator=(DisplayLossGuard const&) = delete;

    // A connection the program opened beside the window's for a thread of its own: its loss is
    // that thread's to meet (it sets its own exit handler), never the program's end.
    static void setSecondary(Display* display, bool secondary);
};

} // namespace Platform::X11
