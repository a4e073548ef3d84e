/*
 * Keeps a tuning table with one entry per pitch class, each an integer offset and a float detune,
 * and reads and writes it as text. Each entry is packed into one 64-bit atomic word, so a reader
 * on another thread gets offset and detune together. Every store also advances a change counter.
 * Any note number, negative ones included, maps onto its pitch class. serialize writes a version
 * line "1" and then one "offset:detune" line per class, and deserialize reads that text back with
 * each value clamped into its range.
 */
#include "engine/tuning/MicroTuning.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>

#include "engine/parameter/NumberText.h"

namespace Lumora {

namespace {

constexpr char const* kVersion = "1";

// The leading number of a field (C locale whatever the process locale). A number beyond the range
// of its type reads as the largest of its sign, which the caller clamps into the entry's range.
bool parseInt(std::string_view s, long long& value) {
    std::optional<long long> const number = NumberText::leadingInt(s);
    value = number.value_or(0);
    return number.has_value();
}

bool parseFloat(std::string_view s, float& value) {
    std::optional<float> const number = NumberText::leadingFloat(s);
    value = number.value_or(0.0f);
    // A field that reads as NaN counts as a failure, so a NaN detune never reaches the table.
    return number && !std::isnan(*number);
}

} // namespace

MicroTuning::MicroTuning() {
    reset();
}

MicroTuning::~MicroTuning() = default;

uint64_t MicroTuning::pack(Entry e) {
    // The offset goes in the high 32 bits and the detune's bit pattern in the low 32. For example,
    // offset -1 with detune 0 packs to 0xFFFFFFFF00000000.
    return (uint64_t(uint32_t(e.offset)) << 32) | uint64_t(std::bit_cast<uint32_t>(e.detune));
}

MicroTuning::Entry MicroTuning::unpack(uint64_t word) {
    return Entry{int32_t(uint32_t(word >> 32)), std::bit_cast<float>(uint32_t(word & 0xffffffffu))};
}

void MicroTuning::store(int pitchClass, Entry e) {
    if (e.detune == 0.0f) {
        e.detune = 0.0f; // no "-0" in the text
    }
    // The entry is written before the counter moves with release order, so a reader that acquires
    // the new count also sees this entry.
    entries_[std::size_t(pitchClass)].store(pack(e), std::memory_order_relaxed);
    changes_.fetch_add(1, std::memory_order_release);
}

namespace {
// Pitch class of any note number; a negative one must not index outside the table.
int pitchClassOf(int note) {
    // In C++, -1 % 12 is -1; adding 12 and taking % again gives 11, while 13 gives 1 and 24 gives
    // 0.
    return ((note % MicroTuning::kPitchClasses) + MicroTuning::kPitchClasses) % MicroTuning::kPitchClasses;
}
} // namespace

MicroTuning::Entry MicroTuning::data(int note) const {
    return unpack(entries_[std::size_t(pitchClassOf(note))].load(std::memory_order_relaxed));
}

void MicroTuning::setDetune(int note, float detune) {
    if (std::isnan(detune)) {
        return;
    }
    int const pitchClass = pitchClassOf(note);
    // The current entry is read first so that its offset is kept and only the detune changes.
    Entry e = data(pitchClass);
    e.detune = std::clamp(detune, -kMaxDetune, kMaxDetune);
    store(pitchClass, e);
}

void MicroTuning::reset() {
    for (int i = 0; i < kPitchClasses; ++i) {
        store(i, Entry{});
    }
}

std::string MicroTuning::serialize() const {
    std::string text = kVersion;
    text += '\n';
    for (int i = 0; i < kPitchClasses; ++i) {
        Entry const e = data(i);
        char buffer[64];
        auto r = std::to_chars(buffer, buffer + sizeof buffer, e.offset);
        *r.ptr++ = ':';
        // %g with six significant digits: "0", "0.5", "-0.333333", "1e-05".
        r = std::to_chars(r.ptr, buffer + sizeof buffer, e.detune, std::chars_format::general, 6);
        text.append(buffer, r.ptr);
        text += '\n';
    }
    return text;
}

bool MicroTuning::readEntry(std::string const& line, Entry& e) {
    // Starting from the default entry means a line whose offset fails leaves a default entry,
    // while a failing detune keeps the offset already parsed.
    e = Entry{};
    std::string_view const view(line);
    // With no colon, substr(0, npos) takes the whole line as the offset and the detune stays 0, so
    // "3" gives offset 3 and detune 0.
    std::size_t const colon = view.find(':');
    long long offset = 0;
    if (!parseInt(view.substr(0, colon), offset)) {
        return false;
    }
    e.offset = int32_t(std::clamp<long long>(offset, -kMaxOffset, kMaxOffset));
    if (colon == std::string_view::npos) {
        return true;
    }
    // Only the text up to a second colon is the detune, so "2:0.5:x" gives offset 2 and detune
    // 0.5.
    std::size_t const next = view.find(':', colon + 1);
    std::string_view const second =
        view.substr(colon + 1, next == std::string_view::npos ? std::string_view::npos : next - colon - 1);
    float detune = 0.0f;
    if (!parseFloat(second, detune)) {
        return false;
    }
    e.detune = std::clamp(detune, -kMaxDetune, kMaxDetune);
    return true;
}

bool MicroTuning::deserialize(std::string const& text) {
    // Empty text leaves every entry as it was and reports success.
    if (text.empty()) {
        return true;
    }
    bool ok = true;
    bool versionRead = false;
    int pitchClass = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string const line = text.substr(start, end - start);
        // After a trailing newline, start equals the size, so no empty line is read as an entry.
        start = end + 1;
        if (!versionRead) {
            long long version = 0;
            // A missing or different version rejects the whole text before any entry is stored.
            if (!parseInt(line, version) || version != 1) {
                return false;
            }
            versionRead = true;
            continue;
        }
        // Lines beyond the twelfth entry have nowhere to go and are skipped.
        if (pitchClass >= kPitchClasses) {
            continue;
        }
        Entry e;
        if (!readEntry(line, e)) {
            ok = false;
        }
        // A malformed line still takes its place as far as it was read, so later lines keep their
        // pitch classes and only the result reports false. Classes with no line keep their
        // previous entries.
        store(pitchClass++, e);
    }
    return ok;
}

} // namespace Lumora
