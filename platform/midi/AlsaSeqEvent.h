#pragma once

#include <cstdint>
#include <optional>

#include <alsa/asoundlib.h>

namespace Platform {

// One channel or real-time message as its bytes (data bytes 0 where the message has fewer).
struct MidiBytes {
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    bool operator==(const MidiBytes&) const = default;
};

// The MIDI message an ALSA sequencer event stands for: notes, key and channel pressure,
// controllers, program changes, pitch bend, and clock, start, continue and stop. Everything else
// the sequencer sends (system exclusive, announcements, 14-bit and registered-parameter
// controllers, song position, ...) answers nothing, and so does a channel event with a value no
// data byte can carry (a note, velocity, controller or value beyond 0..127, a bend beyond 14 bits):
// it is malformed, as a live message with bit 7 set in a data byte is.
std::optional<MidiBytes> midiBytesOf(const snd_seq_event_t& event);

} // namespace Platform
