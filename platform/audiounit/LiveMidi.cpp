#include "platform/audiounit/LiveMidi.h"

namespace Platform::LiveMidi {

namespace {

constexpr uint8_t kPedalDownFrom = 64;

bool isChannelStatus(uint8_t status) { return status >= 0x80 && status < 0xF0; }

std::size_t dataBytesOf(uint8_t status) {
    const uint8_t kind = status & 0xF0;
    return kind == kProgramChange || kind == kChannelPressure ? 1 : 2;
}

// The data bytes a system common message carries: a time code quarter frame and a song select
// one, a song position two; the others (and real-time messages) none.
std::size_t systemDataBytesOf(uint8_t status) {
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 1;
    case 0xF2:
        return 2;
    default:
        return 0;
    }
}

} // namespace

bool wellFormed(const uint8_t* bytes, std::size_t size) {
    if (size == 0) return true;
    if (!isChannelStatus(bytes[0])) return size > systemDataBytesOf(bytes[0]);
    const std::size_t needed = dataBytesOf(bytes[0]);
    if (size <= needed) return false;
    for (std::size_t i = 1; i <= needed; ++i) {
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
