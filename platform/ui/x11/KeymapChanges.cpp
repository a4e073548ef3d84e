#include "platform/ui/x11/KeymapChanges.h"

namespace Platform::X11 {

namespace {

struct KeyInQuestion {
    int xkbEventBase;
    unsigned keycode;
    // The connection's latest request: the map's fetch, or one after it.
    unsigned long lastRequest;
    bool changed = false;
};

bool inRange(unsigned keycode, int first, int count)
{
    return static_cast<int>(keycode) >= first && static_cast<int>(keycode) < first + count;
}

bool changes(XEvent const& event, KeyInQuestion const& key)
{
    if (event.type == MappingNotify)
        return event.xmapping.request == MappingKeyboard
            && inRange(key.keycode, event.xmapping.first_keycode, event.xmapping.count);
    if (key.xkbEventBase < 0 || event.type != key.xkbEventBase)
        return false;
    auto const& xkb = reinterpret_cast<XkbEvent const&>(event);
    if (xkb.any.xkb_type == XkbNewKeyboardNotify)
        return true;
    if (xkb.any.xkb_type != XkbMapNotify)
        return false;
    // New key types change what every key's levels mean.
    if ((xkb.map.changed & XkbKeyTypesMask) != 0)
        return true;
    return (xkb.map.changed & XkbKeySymsMask) != 0 && inRange(key.keycode, xkb.map.first_key_sym, xkb.map.num_key_syms);
}

// Looks at each queued event and takes none. A change the server made after it handled the fetch
// was not in the map fetched, and is passed over.
Bool notes(Display*, XEvent* event, XPointer argument)
{
    auto* key = reinterpret_cast<KeyInQuestion*>(argument);
    if (event->xany.serial < key->lastRequest)
        key->changed = key->changed || changes(*event, *key);
    return False;
}

bool sameParts(XkbMapNotifyEvent const& a, XkbMapNotifyEvent const& b)
{
    return a.changed == b.changed && a.first_type == b.first_type && a.num_types == b.num_types
        && a.first_key_sym == b.first_key_sym && a.num_key_syms == b.num_key_syms
        && a.first_key_act == b.first_key_act && a.num_key_acts == b.num_key_acts
        && a.first_key_behavior == b.first_key_behavior && a.num_key_behaviors == b.num_key_behaviors
        && a.first_key_explicit == b.first_key_explicit && a.num_key_explicit == b.num_key_explicit
        && a.first_modmap_key == b.first_modmap_key && a.num_modmap_keys == b.num_modmap_keys
        && a.first_vmodmap_key == b.first_vmodmap_key && a.num_vmodmap_keys == b.num_vmodmap_keys
        && a.vmods == b.vmods;
}

} // namespace

KeymapChanges::KeymapChanges(Display* display) : display_(display)
{
    int opcode = 0, eventBase = 0, errorBase = 0;
    int major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &eventBase, &errorBase, &major, &minor))
        return;
    unsigned long const parts = XkbKeyTypesMask | XkbKeySymsMask;
    if (XkbSelectEventDetails(display, XkbUseCoreKbd, XkbMapNotify, parts, parts)
        && XkbSelectEventDetails(display, XkbUseCoreKbd, XkbNewKeyboardNotify, XkbNKN_KeycodesMask,
                                 XkbNKN_KeycodesMask))
        xkbEventBase_ = eventBase;
}

// A client that asks for the map notifies must hand each to Xlib, or Xlib keeps translating with
// the map it has.
bool KeymapChanges::take(XEvent& event)
{
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        return true;
    }
    if (xkbEventBase_ < 0 || event.type != xkbEventBase_)
        return false;
    auto& xkb = reinterpret_cast<XkbEvent&>(event);
    if (xkb.any.xkb_type != XkbMapNotify && xkb.any.xkb_type != XkbNewKeyboardNotify)
        return false;
    // A change sent before the last fetch was handled is in the map already.
    bool const fetched = xkb.any.xkb_type == XkbMapNotify && xkb.any.serial < fetchRequest_
        && sameParts(xkb.map, fetched_);
    if (!fetched) {
        fetchRequest_ = NextRequest(display_);
        if (xkb.any.xkb_type == XkbMapNotify)
            fetched_ = xkb.map;
        XkbRefreshKeyboardMapping(&xkb.map);
    }
    return true;
}

bool KeymapChanges::changedAfter(unsigned keycode) const
{
    KeyInQuestion key{xkbEventBase_, keycode, NextRequest(display_) - 1};
    XEvent unused;
    XCheckIfEvent(display_, &unused, notes, reinterpret_cast<XPointer>(&key));
    return key.changed;
}

} // namespace Platform::X11
