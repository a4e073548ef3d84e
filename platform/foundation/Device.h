#pragma once

namespace Platform {

// The kind of device the program's interface is laid out for. The values are the platform's
// user-interface idioms (the pad idiom is 1).
enum class UserInterfaceIdiom : int { Unspecified = -1, Phone = 0, Pad = 1, Mac = 5 };

namespace Device {

// "CORVANE_UI_IDIOM" chooses it ("phone", "pad" or "mac"); a desktop screen is laid out like a
// pad otherwise.
UserInterfaceIdiom userInterfaceIdiom();

// Whether a program may choose to keep playing while it is in the background. A desktop program
// plays on whatever becomes of its window (it is never sent to the background while it runs),
// so there is nothing to choose.
bool offersBackgroundAudioChoice();
// Whether a program pairs Bluetooth MIDI devices itself. On this system the desktop's Bluetooth
// service (BlueZ) pairs them, and they appear among the MIDI ports.
bool pairsBluetoothMidiInProgram();

} // namespace Device

} // namespace Platform
