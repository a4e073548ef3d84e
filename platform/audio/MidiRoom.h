#pragma once

#include <cstddef>
#include <cstdint>

namespace Platform {

// The room of a fixed store of MIDI messages, which a burst can fill (a controller swept by a
// sequencer, thousands of messages in one cycle). Past the ordinary room the store keeps a reserve
// that only messages ending notes take (LiveMidi::endsNotes): what a full store loses is then a
// controller step or a note started, never the note-off that would have ended a note for good.
class MidiRoom {
public:
    // A live burst rarely ends more notes at once than 16 channels' pedal, All Sound Off and All
    // Notes Off and a full keyboard's note-offs.
    static constexpr std::size_t kReserve = 256;

    explicit MidiRoom(std::size_t ordinary = 0, std::size_t reserve = kReserve)
        : ordinary_(ordinary), reserve_(reserve) {}

    std::size_t capacity() const { return ordinary_ + reserve_; }
    // Whether the message may take a slot of the store while used of them are taken.
    bool admits(std::size_t used, uint8_t status, uint8_t data1, uint8_t data2) const;

private:
    std::size_t ordinary_;
    std::size_t reserve_;
};

} // namespace Platform
