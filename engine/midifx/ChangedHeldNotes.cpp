/*
 * Records changed (note, held) pairs as single bits in the fixed words, and silently ignores notes
 * outside 0..255 both when adding and when asking.
 */
#include "engine/midifx/ChangedHeldNotes.h"

namespace Lumora::MIDI {

namespace {
// A release sorts before a hold of the same note.
std::size_t pairIndex(int note, bool held) {
    return static_cast<std::size_t>(note) * 2 + (held ? 1 : 0);
}
bool isValidNote(int note) { return note >= 0 && note < ChangedHeldNotes::kNotes; }
} // namespace

void ChangedHeldNotes::add(int note, bool held) {
    if (isValidNote(note)) {
        std::size_t const index = pairIndex(note, held);
        // Note 60 held gives index 121, so word 1, bit 57; any_ then makes empty() false without
        // scanning the words.
        bits_[index / 64] |= uint64_t{1} << (index % 64);
        any_ = true;
    }
}

bool ChangedHeldNotes::contains(int note, bool held) const {
    if (!isValidNote(note)) {
        return false;
    }
    std::size_t const index = pairIndex(note, held);
    return (bits_[index / 64] >> (index % 64)) & 1u;
}

} // namespace Lumora::MIDI
