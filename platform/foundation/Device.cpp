/*
 * Answers device traits: the interface idiom chosen by CORVANE_UI_IDIOM, and false for both the
 * background-audio choice and in-program Bluetooth MIDI pairing.
 */
#include "platform/foundation/Device.h"

#include <cstdlib>
#include <string_view>

namespace Platform::Device {

UserInterfaceIdiom userInterfaceIdiom() {
    char const* chosen = std::getenv("CORVANE_UI_IDIOM");
    std::string_view idiom = chosen ? chosen : "";
    if (idiom == "phone")
        return UserInterfaceIdiom::Phone;
    if (idiom == "mac")
        return UserInterfaceIdiom::Mac;
    // An unset variable, or any word but "phone" or "mac", lands here.
    return UserInterfaceIdiom::Pad;
}

bool offersBackgroundAudioChoice() {
    return false;
}

bool pairsBluetoothMidiInProgram() {
    return false;
}

} // namespace Platform::Device
