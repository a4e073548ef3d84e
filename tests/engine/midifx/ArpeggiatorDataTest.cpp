/*
 * Checks ArpeggiatorData's text form and its conversion into Arpeggiator settings. The text is a
 * version line, ten header fields one per line, then step lines of six comma-separated integers.
 * The tests cover writing the defaults, a round trip, independence from the global locale, reading
 * version 1, clamping, tolerance of blanks and trailing text, partial and overlong texts, and
 * failures that keep the fields already read. A Head struct and a stepLines helper split a record
 * into its header values and its written step lines for comparison.
 */
#include <gtest/gtest.h>

#include <locale>
#include <ostream>
#include <string>

#include "engine/midifx/Arpeggiator.h"
#include "engine/midifx/ArpeggiatorData.h"

using Lumora::ArpeggiatorData;
using Lumora::MIDI::Arpeggiator;

namespace {

std::string defaultStepLines(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) {
        lines += "1,0,0,0,0,0\n";
    }
    return lines;
}

// The version line, the ten default header values and sixteen default step lines.
std::string const kDefaultText = "2\n0\n0\n0\n0\n2\n0.5\n16\n8\n0.5\n0.5\n" + defaultStepLines(16);

// The record's fields ahead of its steps, compared and shown as one.
struct Head {
    bool syncToKeyOn;
    float swing;
    unsigned style, octaves, rate;
    float gate;
    unsigned stepLength, patternLength;
    float accentAmount, staccatoAmount;

    static Head of(ArpeggiatorData const& d) {
        return {d.syncToKeyOn, d.swing, d.style, d.octaves, d.rate, d.gate, d.stepLength, d.patternLength,
                d.accentAmount, d.staccatoAmount};
    }
    // Floats are compared exactly, so expected header values must be ones that survive the text
    // round trip.
    bool operator==(Head const&) const = default;
};

std::ostream& operator<<(std::ostream& out, Head const& h) {
    return out << "{sync " << h.syncToKeyOn << ", swing " << h.swing << ", style " << h.style << ", octaves "
               << h.octaves << ", rate " << h.rate << ", gate " << h.gate << ", step length " << h.stepLength
               << ", pattern length " << h.patternLength << ", accent " << h.accentAmount << ", staccato "
               << h.staccatoAmount << "}";
}

// The step lines of the record's text: everything after its version line and ten fields.
std::string stepLines(ArpeggiatorData const& d) {
    // Skips eleven lines, one version line plus ten header fields, to reach the step lines.
    std::string const text = d.serialize();
    std::size_t at = 0;
    for (int line = 0; line < 11; ++line)
        at = text.find('\n', at) + 1;
    return text.substr(at);
}

class ArpeggiatorDataTest : public ::testing::Test {
protected:
    ArpeggiatorData data;
};

// A decimal comma everywhere a stream would ask the global locale.
struct CommaDecimal : std::numpunct<char> {
    // Installed as the global locale, this makes any stream that follows it write and read a comma
    // as the decimal point.
    char do_decimal_point() const override { return ','; }
};

} // namespace

TEST_F(ArpeggiatorDataTest, DefaultsWriteTheVersion2Text) {
    data.style = 4;
    data.steps[3].program = -2;
    // initialize resets the style and step fields set just before it, so the output equals the
    // default text.
    data.initialize();
    EXPECT_EQ(data.serialize(), kDefaultText);
}

TEST_F(ArpeggiatorDataTest, WrittenTextReadsBackToTheSameRecord) {
    data.syncToKeyOn = true;
    data.swing = 0.3f;
    data.style = 5;
    data.octaves = 2;
    data.rate = 1;
    data.gate = 0.125f;
    data.stepLength = 7;
    data.patternLength = 3;
    data.accentAmount = 1.0f / 3.0f;
    data.staccatoAmount = 0.0f;
    data.steps[0].active = false;
    data.steps[1].transpose = 12;
    data.steps[2].accent = true;
    data.steps[3].staccato = true;
    data.steps[4].portamento = true;
    data.steps[15].program = -7;

    std::string const text = data.serialize();
    // 1/3 is written with six significant digits as 0.333333, and step 0 is written with active as
    // 0.
    std::string const head = "2\n1\n0.3\n5\n2\n1\n0.125\n7\n3\n0.333333\n0\n0,0,0,0,0,0\n1,12,0,0,0,0\n";
    EXPECT_EQ(text.substr(0, head.size()), head);

    ArpeggiatorData copy;
    ASSERT_TRUE(copy.deserialize(text));
    EXPECT_EQ(copy.serialize(), text);
    EXPECT_EQ(copy.steps[15].program, -7);
    EXPECT_TRUE(copy.steps[4].portamento);
}

TEST_F(ArpeggiatorDataTest, NumbersIgnoreTheProcessLocale) {
    // std::locale takes ownership of the facet; the old global locale is restored before the
    // checks so later tests see it.
    std::locale const previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    data.gate = 0.75f;
    std::string const text = data.serialize();
    bool const read = data.deserialize("2\n0\n0.25\n");
    std::locale::global(previous);
    // Even under the comma locale, the gate is written as 0.75 and "0.25" is read as 0.25.
    EXPECT_NE(text.find("\n0.75\n"), std::string::npos);
    EXPECT_TRUE(read);
    EXPECT_FLOAT_EQ(data.swing, 0.25f);
}

TEST_F(ArpeggiatorDataTest, ReadsEachFormOfItsText) {
    // Each text is read into a record whose sync and swing were set first, so that a text without
    // them shows that they are kept; steps lists the step lines the record then writes first.
    struct Case {
        char const* why;
        char const* text;
        Head head;
        char const* steps;
    } const cases[] = {
        {"version 1: no sync or swing, lengths stored minus two", "1\n2\n1\n0\n0.25\n14\n0\n0.1\n0.2\n0,3\n",
         {true, 0.5f, 2, 1, 0, 0.25f, 16, 2, 0.1f, 0.2f}, "0,3,0,0,0,0\n1,0,0,0,0,0\n"},
        {"every value clamped into its range",
         "2\n5\n-1\n9\n7\n-4\n3.5\n99\n1\n-0.5\n2e3\n1,15\n1,-3\n7,2,9,-1,4,-123456\n",
         {true, 0.0f, 5, 2, 0, 1.0f, 16, 2, 0.0f, 1.0f}, "1,12,0,0,0,0\n1,0,0,0,0,0\n1,2,1,1,1,-123456\n"},
        {"blanks, signs and trailing text around numbers", " 2\r\n +1\n 0.25x\n3 styles\n",
         {true, 0.25f, 3, 0, 2, 0.5f, 16, 8, 0.5f, 0.5f}, "1,0,0,0,0,0\n"},
        {"numbers beyond what the types hold",
         "2\n99999999999999999999999\n1e400\n-99999999999999999999999\n0\n0\n1e-400\n",
         {true, 1.0f, 0, 0, 0, 0.0f, 16, 8, 0.5f, 0.5f}, "1,0,0,0,0,0\n"},
    };
    for (Case const& c : cases) {
        ArpeggiatorData record;
        record.syncToKeyOn = true;
        record.swing = 0.5f;
        ASSERT_TRUE(record.deserialize(c.text)) << c.why;
        EXPECT_EQ(Head::of(record), c.head) << c.why;
        EXPECT_EQ(stepLines(record).substr(0, std::string(c.steps).size()), c.steps) << c.why;
    }
}

TEST_F(ArpeggiatorDataTest, AShortStepLineResetsTheRestOfItsStep) {
    data.steps[0].transpose = 5;
    data.steps[0].accent = true;
    data.steps[0].program = 3;
    // The step line "0" sets active to false, and the fields it leaves out go back to 0, not to
    // their old values.
    ASSERT_TRUE(data.deserialize("2\n0\n0\n0\n0\n2\n0.5\n16\n8\n0.5\n0.5\n0"));
    EXPECT_FALSE(data.steps[0].active);
    EXPECT_EQ(data.steps[0].transpose, 0);
    EXPECT_FALSE(data.steps[0].accent);
    EXPECT_EQ(data.steps[0].program, 0);
}

TEST_F(ArpeggiatorDataTest, MissingLinesKeepTheirFieldsAndExtraLinesAreIgnored) {
    data.steps[2].transpose = 7;
    data.stepLength = 5;
    // The text ends after the style line: the rest keeps its values.
    ASSERT_TRUE(data.deserialize("2\n1\n0.5\n3"));
    EXPECT_EQ(data.style, 3u);
    EXPECT_EQ(data.stepLength, 5u);
    EXPECT_EQ(data.steps[2].transpose, 7);

    // Twenty step lines: the four beyond the sixteenth have no step and are skipped.
    std::string text = "2\n0\n0\n0\n0\n2\n0.5\n16\n8\n0.5\n0.5\n" + defaultStepLines(15) + "1,4\n";
    text += "0,1\n0,2\nnot a step\n0,3\n";
    ASSERT_TRUE(data.deserialize(text));
    EXPECT_EQ(data.steps[15].transpose, 4);
    EXPECT_TRUE(data.steps[15].active);
    EXPECT_EQ(data.steps[2].transpose, 0);
}

TEST_F(ArpeggiatorDataTest, BadTextsAnswerFalseKeepingWhatWasReadBefore) {
    struct Case {
        char const* text;
        char const* why;
    } const cases[] = {
        {"", "no line at all"},
        {"x\n0\n", "version not a number"},
        {"3\n0\n", "unknown version"},
        {"\n", "empty version line"},
        {"2\n1\n0.4\nfast\n", "style not a number"},
        {"2\n1\n0.4\n2\n0\n2\nnan\n", "gate not a number"},
        {"2\n1\n0.4\n2\n0\n2\n0.5\n16\n8\n0.5\n0.5\n1,2\n1,x\n", "step field not a number"},
    };
    for (Case const& c : cases) {
        ArpeggiatorData record;
        EXPECT_FALSE(record.deserialize(c.text)) << c.why;
    }
    // Fields read before the bad value stay read.
    ASSERT_FALSE(data.deserialize(cases[6].text));
    EXPECT_TRUE(data.syncToKeyOn);
    EXPECT_FLOAT_EQ(data.swing, 0.4f);
    EXPECT_EQ(data.steps[0].transpose, 2);
    EXPECT_EQ(data.steps[1].transpose, 0);  // reset before its bad field
    // deserialize_v1 rejects a text whose version line is 2.
    EXPECT_FALSE(data.deserialize_v1(kDefaultText)) << "the version line must match its reader";
}

TEST_F(ArpeggiatorDataTest, SetupTurnsTheRecordIntoArpeggiatorSettings) {
    Arpeggiator arp(16);
    data.syncToKeyOn = true;
    data.style = 7;  // out of range: plays up
    data.rate = 1;
    data.octaves = 9;
    data.gate = 2.0f;
    data.stepLength = 8;
    data.patternLength = 5;
    data.accentAmount = 0.25f;
    data.staccatoAmount = 0.75f;
    for (unsigned i = 0; i < 16; ++i) {
        data.steps[i].active = (i == 0 || i == 3 || i == 7);
    }
    data.steps[3].accent = true;
    data.steps[5].staccato = true;
    data.steps[7].transpose = 5;
    data.steps[7].program = -1;
    // Settings in this setup are out of range: style 7, octaves 9 and gate 2.0; they come out as
    // Up, 3 octaves and a duration of 1.0.
    data.setupArpeggiator(arp);

    EXPECT_TRUE(arp.syncToKeyOn());
    EXPECT_EQ(arp.style(), Arpeggiator::Up);
    EXPECT_EQ(arp.rate(), Lumora::MIDI::EighthNote);
    EXPECT_EQ(arp.octaveRange(), 3u);
    EXPECT_EQ(arp.duration(), 1.0f);
    EXPECT_EQ(arp.stepLength(), 8u);
    EXPECT_EQ(arp.patternLength(), 5u);
    // Each note lasts until just before the next active step, without wrapping.
    EXPECT_FLOAT_EQ(arp.step(0).duration(), 2.99f);
    EXPECT_FLOAT_EQ(arp.step(3).duration(), 3.99f);
    EXPECT_FLOAT_EQ(arp.step(7).duration(), 0.99f);
    // With the staccato amount at 0.75, step 5 lasts 0.25; the unaccented step 0 plays at 0.75
    // with the accent amount 0.25, and the accented step 3 plays at 1.0.
    EXPECT_FLOAT_EQ(arp.step(5).duration(), 0.25f);  // staccato
    EXPECT_FALSE(arp.step(1).active());
    EXPECT_FLOAT_EQ(arp.step(3).velocity(), 1.0f);
    EXPECT_FLOAT_EQ(arp.step(0).velocity(), 0.75f);
    EXPECT_EQ(arp.step(7).transpose(), 5);
    EXPECT_EQ(arp.step(7).program(), -1);

    struct StyleCase {
        unsigned style;
        Arpeggiator::ARPEGGIO_STYLE expected;
    } const styles[] = {{0, Arpeggiator::Up},         {1, Arpeggiator::Down},   {2, Arpeggiator::UpDown},
                        {3, Arpeggiator::DownUp},     {4, Arpeggiator::Random}, {5, Arpeggiator::Programmed},
                        {6, Arpeggiator::Up}};
    // Styles 0 to 5 map in order, and any style beyond them plays Up.
    for (StyleCase const& s : styles) {
        data.style = s.style;
        data.setupArpeggiator(arp);
        EXPECT_EQ(arp.style(), s.expected) << s.style;
    }
    // Rates beyond the last play it.
    struct RateCase {
        unsigned rate;
        Lumora::MIDI::QUANTIZATION_RATE expected;
    } const rates[] = {{0, Lumora::MIDI::QuarterNote},
                       {1, Lumora::MIDI::EighthNote},
                       {2, Lumora::MIDI::SixteenthNote},
                       {5, Lumora::MIDI::SixteenthNote}};
    for (RateCase const& r : rates) {
        data.rate = r.rate;
        data.setupArpeggiator(arp);
        EXPECT_EQ(arp.rate(), r.expected) << r.rate;
    }
}
