/*
 * Judges live MIDI messages: whether a channel message's data bytes are real values, and whether a
 * message ends sounding notes.
 */
#include "platform/audio/LiveMidi.h"

#include <algorithm>

namespace Platform::LiveMidi {

namespace {

constexpr uint8_t kPedalDownFrom = 64;

bool isChannelStatus(uint8_t status) { return status >= 0x80 && status < 0xF0; }

std::size_t dataBytesOf(uint8_t status) {
    // Only program change and channel pressure carry one data byte; every other channel kind is
    // counted as two.
    const uint8_t kind = status & 0xF0;
    return kind == kProgramChange || kind == kChannelPressure ? 1 : 2;
}

} // namespace

bool wellFormed(const uint8_t* bytes, std::size_t size) {
    if (size == 0 || !isChannelStatus(bytes[0])) return true;
    // Only bytes present are checked: for C0 05 07, the one data byte 05 is judged and the
    // trailing 07 is not.
    const std::size_t last = std::min(size - 1, dataBytesOf(bytes[0]));
    for (std::size_t i = 1; i <= last; ++i) {
        if ((bytes[i] & 0x80) != 0) return false;
    }
    return true;
}

bool endsNotes(uint8_t status, uint8_t data1, uint8_t data2) {
    switch (status & 0xF0) {
    case kNoteOff:
        return true;
    case kNoteOn:
        return data2 == 0;
    case kControlChange:
        return (data1 == kHoldPedal && data2 < kPedalDownFrom) || data1 == kAllSoundOff || data1 == kAllNotesOff;
    default:
        return false;
    }
}

} // namespace Platform::LiveMidi
