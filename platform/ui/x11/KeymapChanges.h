#pragma once

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace Platform::X11 {

// A key event carries a key code, and a client reads what the key stands for from the keyboard
// map it last fetched from the server. A program that types characters the layout lacks
// (xdotool, an on-screen keyboard) binds each to a spare key, presses it and binds the key back a
// few milliseconds later: a client that fetches the map after that reads the key's next binding,
// or none. The server announces each change in the same stream as the key events, and an event's
// serial is the latest of the client's requests the server had handled when it sent the event,
// so a client can tell exactly whether the map it read a key with was fetched before or after the
// key's next change.
//
// Follows one connection's keyboard map: asks for the server's map notifies (XKB), fetches the
// changed part of the map as each is taken from the queue (once per change, though the server
// tells it once per keyboard device), and answers whether a key event was read too late.
class KeymapChanges {
public:
    explicit KeymapChanges(Display* display);

    // Takes a map notify: true when the event was one.
    bool take(XEvent& event);

    // Asked right after translating a key event: whether the key's map changed after the event
    // and before the map it was translated with was fetched (a change waits in the queue, sent
    // before the server handled the connection's latest request). Another request made in between
    // only makes it answer "changed" more often.
    bool changedAfter(unsigned keycode) const;

private:
    Display* display_;
    // The XKB event code, or -1 without XKB (core MappingNotify only).
    int xkbEventBase_ = -1;
    // The last change fetched, and the request that fetched it.
    XkbMapNotifyEvent fetched_{};
    unsigned long fetchRequest_ = 0;
};

} // namespace Platform::X11
