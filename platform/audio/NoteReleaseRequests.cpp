/*
 * Turns pending release requests into three messages per channel, written by the render thread at
 * one sample time.
 */
#include "platform/audio/NoteReleaseRequests.h"

#include "platform/audiounit/LiveMidi.h"

namespace Platform {

namespace {

// A bend's 14 bits centred: 8192, least significant seven bits first.
constexpr uint8_t kBendCentreLow = 0x00;
constexpr uint8_t kBendCentreHigh = 0x40;

} // namespace

unsigned NoteReleaseRequests::take(MidiEvent* events, uint64_t sampleTime, uint8_t port) {
    const uint32_t requested = requested_.load(std::memory_order_acquire);
    // Any number of requests since the last take collapse into one batch, because only the counts'
    // inequality is checked.
    if (requested == sent_) return 0;
    sent_ = requested;
    unsigned count = 0;
    for (uint8_t channel = 0; channel < kChannels; ++channel) {
        const auto control = static_cast<uint8_t>(LiveMidi::kControlChange | channel);
        // Per channel, in order: All Notes Off, hold pedal at 0, then bend at 8192, so 16 channels
        // give 48 events.
        events[count++] = MidiEvent{sampleTime, control, LiveMidi::kAllNotesOff, 0, port};
        events[count++] = MidiEvent{sampleTime, control, LiveMidi::kHoldPedal, 0, port};
        events[count++] = MidiEvent{sampleTime, static_cast<uint8_t>(LiveMidi::kPitchBend | channel), kBendCentreLow, kBendCentreHigh, port};
    }
    return count;
}

} // namespace Platform
