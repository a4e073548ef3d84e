/*
 * Below the ordinary room anything fits; past it, only note-ending messages until capacity.
 */
#include "platform/audio/MidiRoom.h"

#include "platform/audiounit/LiveMidi.h"

namespace Platform {

bool MidiRoom::admits(std::size_t used, uint8_t status, uint8_t data1, uint8_t data2) const {
    if (used < ordinary_) return true;
    return used < capacity() && LiveMidi::endsNotes(status, data1, data2);
}

} // namespace Platform
