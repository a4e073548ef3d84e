#pragma once

#include <cstddef>
#include <cstdint>

namespace Platform::LiveMidi {

// Whether the bytes of one live message (a status byte first) are fit to play. A data byte has
// bit 7 clear; in a channel message, one with it set is no value at all (E0 FF FF is no bend of
// three times the range, 90 FF 7F no note), so the message is malformed and must be dropped.
// Missing data bytes are not judged here.
bool wellFormed(const uint8_t* bytes, std::size_t size);

} // namespace Platform::LiveMidi
