/*
 * Holds the arpeggiator's settings and per-step table as a record, copies them into a
 * MIDI::Arpeggiator, and stores them as text. setupArpeggiator maps the record's small codes onto
 * the arpeggiator's enums and turns each step's accent, staccato and active flags into velocity
 * and duration. serialize writes version 2: a version line, ten header lines, then one
 * comma-separated line per step. deserialize takes the version from the first line, then parses
 * the text with that version's header layout, clamping each value into range.
 */
#include "engine/midifx/ArpeggiatorData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

#include "engine/midifx/Arpeggiator.h"
#include "engine/parameter/NumberText.h"

namespace Lumora {

namespace {

// Numbers in stored text are read and written with std::from_chars/std::to_chars, which
// follow the C locale whatever the process locale is.

using NumberText::leadingInt;

// The leading decimal float of a text; not-a-number does not count as a value. A number beyond
// the float range reads as a huge one of its sign, which the caller clamps into range.
std::optional<float> leadingFloat(std::string_view text) {
    // Infinities become plus or minus 1e30, and the callers' clamps then bring them into 0 to 1.
    std::optional<float> const value = NumberText::leadingFloat(text);
    if (!value || std::isnan(*value)) {
        return std::nullopt;
    }
    return std::clamp(*value, -1.0e30f, 1.0e30f);
}

// Clamping before the cast keeps a huge value from wrapping: 1000000000000 clamped to 2..16 gives
// 16.
int clampInt(long long value, int low, int high) {
    return static_cast<int>(std::clamp<long long>(value, low, high));
}

// Up to six significant digits without trailing zeros ("%g").
void appendFloat(std::string& text, float value) {
    char buffer[32];
    // 0.5 is written as 0.5 and 1.0 as 1; 32 bytes leave ample room for six digits, sign and
    // exponent.
    auto const result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    text.append(buffer, result.ptr);
}

void appendInt(std::string& text, long long value) {
    // 24 bytes hold any long long in decimal, including its sign (at most 20 characters).
    char buffer[24];
    auto const result = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, result.ptr);
}

// Splits a text into lines at line feeds; a last line without its line feed counts too.
class LineReader {
public:
    explicit LineReader(std::string_view text) : rest_(text) {}
    // Example: "a\n\nb" yields "a", "" and "b"; "a\n" yields only "a"; an empty text yields
    // nothing.
    std::optional<std::string_view> next() {
        if (rest_.empty()) {
            return std::nullopt;
        }
        std::size_t const end = rest_.find('\n');
        std::string_view const line = rest_.substr(0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        return line;
    }

private:
    std::string_view rest_;
};

// Header field kinds; the Minus2 kinds are version 1's lengths, stored two below their value.
enum class Field { Version, Sync, Swing, Style, Octaves, Rate, Gate, StepLength, PatternLength,
                   StepLengthMinus2, PatternLengthMinus2, Accent, Staccato };

// Version 1 has no sync or swing line.
constexpr Field kHeaderV1[] = {Field::Version, Field::Style, Field::Octaves, Field::Rate, Field::Gate,
                               Field::StepLengthMinus2, Field::PatternLengthMinus2, Field::Accent,
                               Field::Staccato};
// The order serialize writes.
constexpr Field kHeaderV2[] = {Field::Version, Field::Sync, Field::Swing, Field::Style, Field::Octaves,
                               Field::Rate, Field::Gate, Field::StepLength, Field::PatternLength,
                               Field::Accent, Field::Staccato};

// Float fields are read with leadingFloat, the others with leadingInt.
bool isFloatField(Field field) {
    return field == Field::Swing || field == Field::Gate || field == Field::Accent || field == Field::Staccato;
}

} // namespace

void ArpeggiatorData::Step::reset() {
    active = true;
    transpose = 0;
    accent = false;
    staccato = false;
    portamento = false;
    program = 0;
}

void ArpeggiatorData::initialize() {
    // Once setupArpeggiator maps these defaults, rate 2 gives sixteenth notes and style 0 gives
    // Up. Every step ends up active, with no transpose and no flags.
    syncToKeyOn = false;
    swing = 0.0f;
    style = 0;
    octaves = 0;
    rate = 2;
    gate = 0.5f;
    stepLength = 16;
    patternLength = 8;
    accentAmount = 0.5f;
    staccatoAmount = 0.5f;
    for (Step& step : steps) {
        step.reset();
    }
}

void ArpeggiatorData::setupArpeggiator(MIDI::Arpeggiator& arpeggiator) const {
    using MIDI::Arpeggiator;
    arpeggiator.setSyncToKeyOn(syncToKeyOn);
    unsigned const s = style;
    // Codes 1 to 5 map to the enum value one above; 0 and anything else give Up.
    arpeggiator.setStyle(s >= 1 && s <= 5 ? static_cast<Arpeggiator::ARPEGGIO_STYLE>(s + 1) : Arpeggiator::Up);
    unsigned const r = rate;
    // 0 is quarter, 1 eighth, and any other code sixteenth notes.
    arpeggiator.setRate(r == 0 ? MIDI::QuarterNote : r == 1 ? MIDI::EighthNote : MIDI::SixteenthNote);
    // Capped at 3 here, while reading text caps the stored value at 2.
    arpeggiator.setOctaveRange(std::min(octaves.load(), 3u));
    arpeggiator.setDuration(std::clamp(gate.load(), 0.0f, 1.0f));
    arpeggiator.setStepLength(stepLength);
    arpeggiator.setPatternLength(patternLength);

    // One snapshot of the flags, so that every step sees the same program.
    unsigned const length = arpeggiator.stepLength();
    std::array<bool, kStepCount> active{};
    for (unsigned i = 0; i < kStepCount; ++i) {
        active[i] = steps[i].active;
    }
    float const accentOff = accentAmount;
    float const staccatoOff = staccatoAmount;
    for (unsigned i = 0; i < length; ++i) {
        // Indices past kStepCount reuse the record's steps modulo kStepCount.
        Step const& from = steps[i % kStepCount];
        Arpeggiator::Step& to = arpeggiator.step(i);
        to.setActive(active[i % kStepCount]);
        // An unaccented step plays at 1 - accentAmount; with the default 0.5 that is half the
        // accented velocity.
        to.setVelocity(from.accent ? 1.0f : 1.0f - accentOff);
        if (from.staccato) {
            to.setDuration(1.0f - staccatoOff);
        } else {
            // Held until just before the next active step (not wrapping to step 0).
            unsigned j = i + 1;
            // Example: length 8 with steps 2 and 3 inactive gives i = 1 a j of 4 and a duration of
            // 2.99 steps. The last active step runs to the end, length - i - 0.01.
            while (j < length && !active[j % kStepCount]) {
                ++j;
            }
            to.setDuration(static_cast<float>(j - i) - 0.01f);
        }
        to.setTranspose(from.transpose);
        to.setProgram(from.program);
    }
}

std::string ArpeggiatorData::serialize() const {
    std::string text;
    text.reserve(256);
    // Floats go through appendFloat and everything else is written as an integer, one value per
    // line.
    auto line = [&text](auto value) {
        if constexpr (std::is_same_v<decltype(value), float>) {
            appendFloat(text, value);
        } else {
            appendInt(text, static_cast<long long>(value));
        }
        text += '\n';
    };
    // Always written as version 2, in kHeaderV2's order.
    line(2);
    line(syncToKeyOn ? 1 : 0);
    line(swing.load());
    line(style.load());
    line(octaves.load());
    line(rate.load());
    line(gate.load());
    line(stepLength.load());
    line(patternLength.load());
    line(accentAmount.load());
    line(staccatoAmount.load());
    // Six fields per step line, in the order readStep reads them: active, transpose, accent,
    // staccato, portamento, program.
    for (Step const& step : steps) {
        appendInt(text, step.active ? 1 : 0);
        text += ',';
        appendInt(text, step.transpose);
        text += ',';
        appendInt(text, step.accent ? 1 : 0);
        text += ',';
        appendInt(text, step.staccato ? 1 : 0);
        text += ',';
        appendInt(text, step.portamento ? 1 : 0);
        text += ',';
        appendInt(text, step.program);
        text += '\n';
    }
    return text;
}

bool ArpeggiatorData::deserialize(std::string_view text) {
    // Only the first line is needed to pick the reader; an empty text fails.
    std::optional<std::string_view> const first = LineReader(text).next();
    if (!first) {
        return false;
    }
    // A first line without a leading integer, or any version other than 1 or 2, fails without
    // touching the record.
    std::optional<long long> const version = leadingInt(*first);
    if (version == 1) {
        return deserialize_v1(text);
    }
    if (version == 2) {
        return deserialize_v2(text);
    }
    return false;
}

namespace {

// Reads the header lines of one version into the record; false when a value does not
// convert or the version line does not match. Sets *complete when the text ended first.
template <std::size_t N>
bool readHeader(ArpeggiatorData& data, LineReader& lines, Field const (&fields)[N], int version,
                bool& textEnded) {
    // A text that ends inside the header is accepted: the fields read so far are set and the rest
    // keep their earlier values.
    textEnded = false;
    for (Field const field : fields) {
        std::optional<std::string_view> const line = lines.next();
        if (!line) {
            textEnded = true;
            return true;
        }
        std::optional<long long> integer;
        std::optional<float> real;
        // A line that fails to convert stops reading with false; values set from earlier lines
        // stay in the record.
        if (isFloatField(field)) {
            real = leadingFloat(*line);
            if (!real) {
                return false;
            }
        } else {
            integer = leadingInt(*line);
            if (!integer) {
                return false;
            }
        }
        switch (field) {
        case Field::Version:
            // The version line is read again here and must equal the version that chose this
            // reader.
            if (*integer != version) {
                return false;
            }
            break;
        case Field::Sync: data.syncToKeyOn = *integer != 0; break;
        case Field::Swing: data.swing = std::clamp(*real, 0.0f, 1.0f); break;
        case Field::Style: data.style = static_cast<unsigned>(clampInt(*integer, 0, 5)); break;
        case Field::Octaves: data.octaves = static_cast<unsigned>(clampInt(*integer, 0, 2)); break;
        case Field::Rate: data.rate = static_cast<unsigned>(clampInt(*integer, 0, 2)); break;
        case Field::Gate: data.gate = std::clamp(*real, 0.0f, 1.0f); break;
        // Version 2 stores lengths as they are, clamped to 2..16.
        case Field::StepLength: data.stepLength = static_cast<unsigned>(clampInt(*integer, 2, 16)); break;
        case Field::PatternLength: data.patternLength = static_cast<unsigned>(clampInt(*integer, 2, 16)); break;
        // Version 1 stores lengths two lower: 14 reads as 16, and anything above 14 also reads as
        // 16.
        case Field::StepLengthMinus2: data.stepLength = static_cast<unsigned>(clampInt(*integer, 0, 14) + 2); break;
        case Field::PatternLengthMinus2:
            data.patternLength = static_cast<unsigned>(clampInt(*integer, 0, 14) + 2);
            break;
        case Field::Accent: data.accentAmount = std::clamp(*real, 0.0f, 1.0f); break;
        case Field::Staccato: data.staccatoAmount = std::clamp(*real, 0.0f, 1.0f); break;
        }
    }
    return true;
}

// One step line: the step is reset, then each field present sets its value.
bool readStep(ArpeggiatorData::Step& step, std::string_view line) {
    // Fields missing from the end of a line keep the reset defaults: "0,5" gives an inactive step
    // transposed by 5, with no flags and program 0.
    step.reset();
    // At most six fields are read; anything after the sixth comma is ignored.
    for (int field = 0; field < 6; ++field) {
        std::size_t const comma = line.find(',');
        std::optional<long long> const value = leadingInt(line.substr(0, comma));
        if (!value) {
            return false;
        }
        switch (field) {
        case 0: step.active = *value != 0; break;
        // Transpose is clamped to 0..12.
        case 1: step.transpose = clampInt(*value, 0, 12); break;
        case 2: step.accent = *value != 0; break;
        case 3: step.staccato = *value != 0; break;
        case 4: step.portamento = *value != 0; break;
        // The program only needs bringing into int range.
        case 5: step.program = clampInt(*value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()); break;
        }
        if (comma == std::string_view::npos) {
            break;
        }
        line.remove_prefix(comma + 1);
    }
    return true;
}

template <std::size_t N>
bool readText(ArpeggiatorData& data, std::string_view text, Field const (&header)[N], int version) {
    LineReader lines(text);
    bool textEnded = false;
    if (!readHeader(data, lines, header, version, textEnded)) {
        return false;
    }
    // A header cut short leaves every step as it was.
    if (textEnded) {
        return true;
    }
    // Lines beyond the last step have no step to fill and are ignored.
    for (ArpeggiatorData::Step& step : data.steps) {
        std::optional<std::string_view> const line = lines.next();
        if (!line) {
            return true;
        }
        if (!readStep(step, *line)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool ArpeggiatorData::deserialize_v1(std::string_view text) { return readText(*this, text, kHeaderV1, 1); }

bool ArpeggiatorData::deserialize_v2(std::string_view text) { return readText(*this, text, kHeaderV2, 2); }

} // namespace Lumora
