/*
 * Installs one process-wide Xlib I/O error handler that reports a lost connection on stderr and
 * runs the guard's callback once, passing over any display registered as secondary. The callback
 * and the handler it replaced sit in file-level state that the constructor sets and the destructor
 * restores, so only one guard may live at a time. Secondary displays are kept in a fixed
 * eight-slot table behind a mutex, written by setSecondary and read by the handler.
 */
#include "platform/ui/x11/DisplayLossGuard.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <mutex>
#include <utility>

namespace Platform::X11 {

namespace {

std::function<void()> lossHandler;
XIOErrorHandler formerHandler = nullptr;

std::mutex secondaryLock;
// A null entry marks a free slot; with all eight taken, registering a further display records
// nothing.
std::array<Display*, 8> secondaryDisplays{};

bool isSecondary(Display* display) {
    std::lock_guard lock(secondaryLock);
    // A null display never counts as secondary, so a loss reported without one takes the main
    // path.
    return display && std::find(secondaryDisplays.begin(), secondaryDisplays.end(), display) != secondaryDisplays.end();
}

int onLostDisplay(Display* display) {
    if (isSecondary(display))
        return 0;
    // Xlib calls this once more should the handler itself meet the dead connection: the first
    // call is the one that keeps the state.
    static bool handling = false;
    std::fprintf(stderr, "Corvane: the connection to the display %s was lost\n",
                 display ? DisplayString(display) : "");
    if (!handling && lossHandler) {
        handling = true;
        lossHandler();
    }
    return 0;
}

} // namespace

DisplayLossGuard::DisplayLossGuard(std::function<void()> onLoss) {
    lossHandler = std::move(onLoss);
    // XSetIOErrorHandler answers the handler it replaces, which is kept for the destructor to put
    // back.
    formerHandler = XSetIOErrorHandler(onLostDisplay);
}

DisplayLossGuard::~DisplayLossGuard() {
    XSetIOErrorHandler(formerHandler);
    lossHandler = nullptr;
}

void DisplayLossGuard::setSecondary(Display* display, bool secondary) {
    std::lock_guard lock(secondaryLock);
    // Registering searches for a free null slot; unregistering searches for the display itself, so
    // removing a display never registered changes nothing.
    auto const slot = std::find(secondaryDisplays.begin(), secondaryDisplays.end(), secondary ? nullptr : display);
    if (slot != secondaryDisplays.end())
        *slot = secondary ? display : nullptr;
}

} // namespace Platform::X11
