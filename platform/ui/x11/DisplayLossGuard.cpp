#include "platform/ui/x11/DisplayLossGuard.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <utility>

namespace Platform::X11 {

namespace {

std::function<void()> lossHandler;
XIOErrorHandler formerHandler = nullptr;

int onLostDisplay(Display* display) {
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
    formerHandler = XSetIOErrorHandler(onLostDisplay);
}

DisplayLossGuard::~DisplayLossGuard() {
    XSetIOErrorHandler(formerHandler);
    lossHandler = nullptr;
}

} // namespace Platform::X11
