#pragma once

#include <cstddef>
#include <cstdint>

namespace Platform::LiveMidi {

// The status kinds (the status byte's high nibble) and controller numbers live MIDI is judged by.
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kProgramChange = 0xC0;
constexpr uint8_t kChannelPressure = 0xD0;
constexpr uint8_t kPitchBend = 0xE0;
constexpr uint8_t kHoldPedal = 64;
constexpr uint8_t kAllSoundOff = 120;
constexpr uint8_t kAllNotesOff = 123;

// Whether the bytes of one live message (a status byte first) are fit to play. A data byte has
// bit 7 clear; in a channel message, one with it set is no value at all (E0 FF FF is no bend of
// three times the range, 90 FF 7F no note), so the message is malformed and must be dropped. So is
// a message cut short of the data bytes its status needs (90 3C is no note-off, E0 00 no bend
// fully down). Bytes beyond those the status needs are not the message's and are not judged.
bool wellFormed(const uint8_t* bytes, std::size_t size);

// Whether a message ends notes or silences: a note-off, a note-on at velocity 0 (running status's
// note-off), the hold pedal lifted (control change 64 below 64), All Sound Off (120) and All Notes
// Off (123). Losing one of these leaves a note sounding for good, so a full store keeps room for
// them (MidiRoom). A pedal pressed is not among them: it holds notes rather than ending them.
bool endsNotes(uint8_t status, uint8_t data1, uint8_t data2);

} // namespace Platform::LiveMidi
