/*
 * Tests the arpeggiator and its note quantizer by running them block by block on the support
 * header's clock at 120 beats per minute and 48 kHz, then checking which notes come out, in what
 * order, at which sample and with which velocity. ArpRun owns the clock and feeds each block's
 * input to Arpeggiator::process with the groove clock. It records each note-on as a PlayedNote and
 * closes it at the matching note-off. A SoundingNotes tracker follows what still sounds. The
 * Quantizer tests call schedule, process and dispose directly on a bare clock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "MidiFxTestSupport.h"
#include "engine/midifx/Arpeggiator.h"
#include "engine/midifx/ArpeggiatorData.h"
#include "engine/midifx/Quantizer.h"

using namespace MidiFxTest;
using Lumora::ArpeggiatorData;
using Lumora::MIDI::Arpeggiator;
using Lumora::MIDI::Quantizer;

namespace {

// A note as the instrument hears it: where it starts and ends, in samples.
struct PlayedNote {
    int note = 0;
    int velocity = 0;
    uint64_t start = 0;
    // UINT64_MAX marks a note still sounding; record relies on it to find the entry a note-off
    // closes.
    uint64_t end = UINT64_MAX;
};

// Runs an arpeggiator block by block on the groove clock, recording every note it plays.
class ArpRun {
public:
    // The arpeggiator is held by reference, so it must outlive the run; swing goes to the clock,
    // not to the arpeggiator.
    explicit ArpRun(Arpeggiator& arp, unsigned blockSize = 64, double swing = 0.0)
        : arp_(arp), clocks_(blockSize, 120.0, 48000.0f, swing) {}

    // record must come before clocks_.end(), because end advances blockStartSample, which record
    // uses to stamp the notes of this block.
    MidiQueue block(MidiQueue const& in = {}) {
        Lumora::Clock const& groove = clocks_.begin();
        MidiQueue out = arp_.process(in, groove);
        record(out);
        clocks_.end();
        return out;
    }
    void blocks(int count) {
        for (int i = 0; i < count; ++i) {
            block();
        }
    }
    // Runs blocks until the given sample time.
    void until(uint64_t sample) {
        // Stops at the first block starting at or past sample; from zero with 64-sample blocks,
        // until(8 * kSixteenth) runs 48000 / 64 = 750 blocks.
        while (clocks_.blockStartSample() < sample) {
            block();
        }
    }

    std::vector<int> notes() const {
        std::vector<int> n;
        for (PlayedNote const& p : played) {
            n.push_back(p.note);
        }
        return n;
    }

    std::vector<PlayedNote> played;
    SoundingNotes sounding;
    ClockRun& clocks() { return clocks_; }

private:
    // A note-off closes every open entry with that note number on any channel; entries already
    // closed by an earlier note-off are left alone, so a repeated note closes only its latest
    // start.
    void record(MidiQueue const& out) {
        sounding.apply(out);
        for (MidiMessage const& m : out) {
            if (m.kind() == 0x80) {
                for (PlayedNote& p : played) {
                    if (p.note == m.data1() && p.end == UINT64_MAX) {
                        p.end = clocks_.blockStartSample();
                    }
                }
            } else if (m.kind() == 0x90) {
                // The start is the block's start sample, so recorded timing is only as fine as the
                // block size.
                played.push_back(PlayedNote{m.data1(), m.data2(), clocks_.blockStartSample()});
            }
        }
    }

    Arpeggiator& arp_;
    ClockRun clocks_;
};

// Works on a copy and truncates to at most n; a shorter vector is returned whole.
std::vector<int> firstN(std::vector<int> v, std::size_t n) {
    v.resize(std::min(v.size(), n));
    return v;
}

// 120 beats per minute at 48 kHz: a sixteenth note lasts 6000 samples.
constexpr uint64_t kSixteenth = 6000;

} // namespace

struct OrderCase {
    Arpeggiator::ARPEGGIO_STYLE style;
    // UINT32_MAX is the value setStyle leaves when it resets the length, as the style-switch test
    // checks.
    unsigned patternLength;
    std::vector<int> expected;
};

class ArpeggiatorOrderTest : public ::testing::TestWithParam<OrderCase> {};

// Keys 60 and 64 with octave range 1 give the candidates 60, 64, 72 and 76; a pattern length of 3
// cuts Up to 60, 64, 72 before it repeats.
TEST_P(ArpeggiatorOrderTest, PlaysTheHeldKeysAndTheirOctavesInOrder) {
    OrderCase const& c = GetParam();
    Arpeggiator arp(16);
    arp.setSyncToKeyOn(true);
    arp.setStyle(c.style);
    arp.setPatternLength(c.patternLength);
    arp.setOctaveRange(1);
    // Programs used by the programmed order, one per step.
    int const programs[8] = {0, 3, -1, -4, 7, -9, 1, -2};
    // Only the Programmed row's expectation depends on these; the other styles' expected orders
    // ignore the step programs.
    for (unsigned i = 0; i < 8; ++i) {
        arp.step(i).setProgram(programs[i]);
    }
    ArpRun run(arp);
    run.block(queue({on(60), on(64)}));
    // Eight sixteenths are 48000 samples, enough for the eight notes compared.
    run.until(8 * kSixteenth);
    EXPECT_EQ(firstN(run.notes(), 8), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ArpeggiatorOrderTest,
    ::testing::Values(OrderCase{Arpeggiator::Up, UINT32_MAX, {60, 64, 72, 76, 60, 64, 72, 76}},
                      OrderCase{Arpeggiator::Up, 3, {60, 64, 72, 60, 64, 72, 60, 64}},
                      OrderCase{Arpeggiator::Down, UINT32_MAX, {76, 72, 64, 60, 76, 72, 64, 60}},
                      OrderCase{Arpeggiator::UpDown, UINT32_MAX, {60, 64, 72, 76, 76, 72, 64, 60}},
                      OrderCase{Arpeggiator::DownUp, UINT32_MAX, {76, 72, 64, 60, 60, 64, 72, 76}},
                      OrderCase{Arpeggiator::Programmed, UINT32_MAX, {60, 76, 76, 60, 76, 60, 64, 72}}));

TEST(ArpeggiatorTest, RandomOrderPlaysEveryCandidateAndNothingElse) {
    Arpeggiator arp(16);
    arp.setStyle(Arpeggiator::Random);
    arp.setOctaveRange(1);
    ArpRun run(arp);
    run.block(queue({on(60), on(64)}));
    // 64 sixteenths give room for every candidate to be drawn; at least 60 notes must sound.
    run.until(64 * kSixteenth);
    std::vector<int> const notes = run.notes();
    std::set<int> const heard(notes.begin(), notes.end());
    EXPECT_EQ(heard, (std::set<int>{60, 64, 72, 76}));
    EXPECT_GE(run.played.size(), 60u);
}

// 127 plus an octave is above 127, so each octave copy falls back to the key itself and every step
// plays 127.
TEST(ArpeggiatorTest, OctaveCopiesAbove127FallBackToTheKeyAndCollapse) {
    Arpeggiator arp(16);
    arp.setSyncToKeyOn(true);
    arp.setOctaveRange(2);
    ArpRun run(arp);
    run.block(queue({on(127)}));
    run.until(4 * kSixteenth);
    EXPECT_EQ(firstN(run.notes(), 4), (std::vector<int>{127, 127, 127, 127}));
}

TEST(ArpeggiatorTest, StyleSwitchForgetsThePatternLengthAndBadStylesAreIgnored) {
    Arpeggiator arp(16);
    arp.setPatternLength(5);
    // 9 is outside the styles used here, so setStyle ignores it and keeps both the style and the
    // length.
    arp.setStyle(static_cast<Arpeggiator::ARPEGGIO_STYLE>(9));
    EXPECT_EQ(arp.style(), Arpeggiator::Up);
    EXPECT_EQ(arp.patternLength(), 5u);
    arp.setStyle(Arpeggiator::Down);
    EXPECT_EQ(arp.patternLength(), UINT32_MAX);
    arp.setStyle(Arpeggiator::Random);
    arp.setPatternLength(5);
    // Random refuses a pattern length and keeps UINT32_MAX.
    EXPECT_EQ(arp.patternLength(), UINT32_MAX);
}

TEST(ArpeggiatorTest, SettersClampTheirValues) {
    Arpeggiator arp(16);
    arp.setOctaveRange(12);
    EXPECT_EQ(arp.octaveRange(), 8u);
    arp.setDuration(-1.0f);
    EXPECT_EQ(arp.duration(), 0.0f);
    arp.setStepLength(0);
    EXPECT_EQ(arp.stepLength(), 1u);
    arp.setStepLength(40);
    EXPECT_EQ(arp.stepLength(), 16u);
    arp.setStepLength(4);
    // With a step length of 4, step(5) is the same object as step(1), so step indices wrap by the
    // step length.
    EXPECT_EQ(&arp.step(5), &arp.step(1));
    arp.step(0).setVelocity(-2.0f);
    arp.step(0).setDuration(-2.0f);
    EXPECT_EQ(arp.step(0).velocity(), 0.0f);
    EXPECT_EQ(arp.step(0).duration(), 0.0f);
}

// Each sixteenth step must sound, whatever the block size, also when the same note is
// still sounding from the step before (one key, gate 1).
class ArpeggiatorBlockSizeTest : public ::testing::TestWithParam<unsigned> {};

// Grid points are counted from isTriggered_16 and each note-on is subtracted, so a final zero
// means one note per sixteenth. Every block size here is below 6000 samples, so a block holds at
// most one grid point.
TEST_P(ArpeggiatorBlockSizeTest, EveryStepSoundsWithOneKeyAndFullGate) {
    ArpeggiatorData data;
    data.gate = 1.0f;
    Arpeggiator arp(16);
    data.setupArpeggiator(arp);
    ArpRun run(arp, GetParam());

    // The first block is a grid point and plays the key at once.
    EXPECT_EQ(noteOnNumbers(run.block(queue({on(60)}))).size(), 1u);
    int steps = 0;
    while (run.clocks().blockStartSample() < 200 * kSixteenth) {
        // The loop is written out instead of using run.block so the groove clock can be read
        // before process.
        Lumora::Clock const& groove = run.clocks().begin();
        steps += groove.isTriggered_16() ? 1 : 0;
        MidiQueue const out = arp.process({}, groove);
        run.sounding.apply(out);
        // A repeated note ends before it starts again, within the block.
        for (std::size_t i = 0; i + 1 < out.size(); ++i) {
            if (out[i].kind() == 0x90) {
                EXPECT_NE(out[i + 1].kind(), 0x80) << "a note-on followed by its own note-off";
            }
        }
        steps -= static_cast<int>(noteOnNumbers(out).size());
        run.clocks().end();
    }
    EXPECT_EQ(steps, 0) << "grid steps without a note";
    EXPECT_EQ(run.sounding.doubleStarts, 0);
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, ArpeggiatorBlockSizeTest, ::testing::Values(64u, 512u, 1024u));

TEST(ArpeggiatorTest, GateAndDurationSetTheNoteLength) {
    struct Case {
        float duration;
        double beats;  // expected length in beats
    } const cases[] = {{0.99f, 0.25 * 0.99 * 0.5}, {2.99f, 0.5 + 0.25 * 0.99 * 0.5}, {0.0f, 0.0}};
    for (Case const& c : cases) {
        Arpeggiator arp(16);
        arp.setSyncToKeyOn(true);
        arp.setDuration(0.5f);
        arp.setStepLength(4);
        arp.step(0).setDuration(c.duration);
        for (unsigned i = 1; i < 4; ++i) {
            // With steps 1 to 3 off and a step length of 4, only one note sounds per 24000
            // samples.
            arp.step(i).setActive(false);
        }
        ArpRun run(arp, 64);
        run.block(queue({on(60)}));
        run.until(8 * kSixteenth);
        ASSERT_GE(run.played.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            PlayedNote const& p = run.played[i];
            // 24000 samples per beat at 120 beats per minute and 48 kHz.
            double const lengthSamples = c.beats * 24000.0;
            // The note-off comes at the first block start at or after the note's end.
            EXPECT_GE(static_cast<double>(p.end - p.start), lengthSamples - 1.0) << c.duration;
            // A note-off can land up to one 64-sample block late; taking the maximum with 1 lets a
            // zero-length note last up to 65 samples.
            EXPECT_LE(static_cast<double>(p.end - p.start), std::max(lengthSamples, 1.0) + 64.0) << c.duration;
        }
        // One note per bar of four sixteenths.
        EXPECT_EQ(run.played[1].start - run.played[0].start, 4 * kSixteenth) << c.duration;
    }
}

TEST(ArpeggiatorTest, AccentsAndVelocityFactorsScaleTheKeyVelocity) {
    ArpeggiatorData data;
    data.accentAmount = 0.5f;
    data.steps[0].accent = true;
    data.syncToKeyOn = true;
    Arpeggiator arp(16);
    data.setupArpeggiator(arp);

    ArpRun run(arp);
    run.block(queue({on(60, 100)}));
    run.until(2 * kSixteenth);
    ASSERT_GE(run.played.size(), 2u);
    EXPECT_EQ(run.played[0].velocity, 100);  // accented step
    // Accent amount 0.5 leaves the unaccented step at 100 × (1 − 0.5) = 50.
    EXPECT_EQ(run.played[1].velocity, 50);   // 1 - accent amount

    // A factor of 0.5 on velocity 1 still plays, at velocity 1.
    Arpeggiator soft(16);
    soft.setSyncToKeyOn(true);
    soft.step(0).setVelocity(0.5f);
    ArpRun softRun(soft);
    softRun.block(queue({on(60, 1)}));
    ASSERT_FALSE(softRun.played.empty());
    // 1 × 0.5 would round below 1, and the note still plays at velocity 1.
    EXPECT_EQ(softRun.played[0].velocity, 1);
}

TEST(ArpeggiatorTest, SwingFromTheGrooveClockDelaysTheOffBeatSixteenth) {
    for (double swing : {0.0, 1.0}) {
        Arpeggiator arp(16);
        ArpRun run(arp, 64, swing);
        run.block(queue({on(60)}));
        run.until(5 * kSixteenth);
        ASSERT_GE(run.played.size(), 3u);
        EXPECT_EQ(run.played[0].start, 0u);
        // Full swing moves the second sixteenth of each eighth from 1/4 to 1/3 beat.
        double const expected = swing == 0.0 ? 0.25 * 24000.0 : 24000.0 / 3.0;
        EXPECT_GE(static_cast<double>(run.played[1].start), expected) << swing;
        EXPECT_LT(static_cast<double>(run.played[1].start), expected + 64.0) << swing;
        // The third note falls on the eighth at 12000 samples, which swing leaves in place.
        EXPECT_GE(run.played[2].start, 2 * kSixteenth) << swing;
        EXPECT_LT(run.played[2].start, 2 * kSixteenth + 64) << swing;
    }
}

TEST(ArpeggiatorTest, KeyOnSyncPlaysAtOnceOnlyCloseAfterAGridPoint) {
    struct Case {
        uint64_t pressAt;  // samples
        uint64_t firstStep;
    } const cases[] = {{1024, 1024}, {4096, 6016}};  // a quarter step is 1500 samples; blocks of 64
    for (Case const& c : cases) {
        Arpeggiator arp(16);
        arp.setSyncToKeyOn(true);
        ArpRun run(arp, 64);
        run.until(c.pressAt);
        run.block(queue({on(60)}));
        run.until(c.firstStep + 64);
        ASSERT_FALSE(run.played.empty());
        EXPECT_EQ(run.played[0].start, c.firstStep) << c.pressAt;
        // After its first step the arpeggiator stands on step 1 in both cases.
        EXPECT_EQ(arp.currentStepNumber(), 1u);
    }
}

TEST(ArpeggiatorTest, ReleasingAllKeysStopsStepsAndTheLastNoteEndsByItsLength) {
    Arpeggiator arp(16);
    ArpRun run(arp, 64);
    run.block(queue({on(60), on(64)}));
    run.until(3 * kSixteenth);
    std::size_t const played = run.played.size();
    run.block(queue({off(60), off(64)}));  // absorbed: the arpeggiator held them
    run.until(10 * kSixteenth);
    // No note-on follows the release, although seven more sixteenths pass.
    EXPECT_EQ(run.played.size(), played);
    EXPECT_TRUE(run.sounding.keys.empty());
    EXPECT_EQ(arp.soundingNoteCount(), 0u);
}

TEST(ArpeggiatorTest, NoteOffsOfKeysNotHeldAndOtherMessagesPassThrough) {
    Arpeggiator arp(16);
    ArpRun run(arp, 64);
    MidiQueue const out = run.block(queue({cc(1, 3), off(50), on(60)}));
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[0], cc(1, 3));
    EXPECT_EQ(out[1], off(50));
}

TEST(ArpeggiatorTest, RewindEndsEverySoundingNote) {
    Arpeggiator arp(16);
    arp.setDuration(1.0f);
    arp.step(0).setDuration(8.0f);  // long notes
    ArpRun run(arp, 64);
    run.block(queue({on(60)}));
    run.until(kSixteenth / 2);
    ASSERT_EQ(arp.soundingNoteCount(), 1u);
    // begin(true) starts a restarted block, which per the test's name makes the arpeggiator end
    // every sounding note.
    Lumora::Clock const& groove = run.clocks().begin(true);
    MidiQueue const out = arp.process({}, groove);
    run.clocks().end();
    // The restart ends the note and, being a grid point, plays the first step again.
    ASSERT_GE(out.size(), 1u);
    EXPECT_EQ(out[0], off(60));
}

TEST(ArpeggiatorTest, SwitchingOnTakesOverKeysAndSwitchingOffHandsThemBack) {
    Arpeggiator arp(16);
    arp.activate(false);
    ArpRun run(arp, 64);
    run.block();
    // While off, keys pass through and sound as played.
    EXPECT_EQ(run.block(queue({on(60), on(64)})), queue({on(60), on(64)}));

    arp.activate(true);
    // The switch takes effect in the block after activate.
    MidiQueue const taken = run.block();
    // The keys' own notes end first; then the arpeggiator plays them.
    ASSERT_GE(taken.size(), 2u);
    EXPECT_EQ(taken[0], off(60, 100));
    EXPECT_EQ(taken[1], off(64, 100));
    // Runs past three sixteenths so the arpeggio has notes sounding before it is switched off.
    run.until(3 * kSixteenth + 128);
    EXPECT_FALSE(run.sounding.keys.empty());

    arp.activate(false);
    MidiQueue const handed = run.block();
    // Sounding arpeggio notes end, then the keys still down sound again.
    ASSERT_GE(handed.size(), 3u);
    EXPECT_EQ(handed[0].kind(), 0x80);
    EXPECT_EQ(handed[handed.size() - 2], on(60));
    EXPECT_EQ(handed[handed.size() - 1], on(64));
    // The held keys on channel 0 sound again as plain notes.
    EXPECT_EQ(run.sounding.keys, (std::set<std::pair<int, int>>{{0, 60}, {0, 64}}));

    run.block(queue({off(60), off(64)}));
    EXPECT_TRUE(run.sounding.keys.empty());
    EXPECT_EQ(run.sounding.doubleStarts, 0);
}

TEST(ArpeggiatorTest, AllNotesOffEndsSoundingNotesAndForgetsHeldKeys) {
    Arpeggiator arp(16);
    arp.setDuration(1.0f);
    arp.step(0).setDuration(4.0f);
    ArpRun run(arp, 64);
    run.block(queue({on(60), on(64)}));
    run.until(kSixteenth / 2);
    ASSERT_GT(arp.soundingNoteCount(), 0u);

    // Held keys are forgotten at once, but the note-off for the sounding note comes in the next
    // block, after that block's own messages.
    arp.allNotesOff();
    EXPECT_TRUE(arp.heldKeys().empty());
    MidiQueue const out = run.block(queue({cc(123, 0)}));
    // Only 60 sounds half a sixteenth in, because the Up order plays it first.
    EXPECT_EQ(out, queue({cc(123, 0), off(60)}));
    std::size_t const played = run.played.size();
    run.until(16 * kSixteenth);
    EXPECT_EQ(run.played.size(), played) << "notes played on after all notes off";
    EXPECT_TRUE(run.sounding.keys.empty());

    // The keys' later note-offs are not held any more and pass through.
    EXPECT_EQ(run.block(queue({off(60)})), queue({off(60)}));
}

TEST(ArpeggiatorTest, AllNotesOffWhileOffForgetsTheKeysItWouldTakeOver) {
    Arpeggiator arp(16);
    arp.activate(false);
    ArpRun run(arp, 64);
    run.block(queue({on(60)}));
    arp.allNotesOff();
    arp.activate(true);
    run.until(8 * kSixteenth);
    // After allNotesOff there is no key left to take over, so only the pass-through note at sample
    // 0 remains.
    EXPECT_TRUE(run.played.size() == 1u && run.played[0].start == 0u) << "only the key's own note";
}

TEST(QuantizerTest, ARepeatedNoteEndsAndStartsAgainInTheSameBlock) {
    Quantizer quantizer;
    ClockRun clocks(64);
    // Arguments are channel, note, velocity, a grid rate and a length; rate 0 starts the note in
    // the next processed block.
    quantizer.schedule(0, 60, 90, 0, 10.0);
    MidiQueue first = quantizer.process(clocks.begin());
    clocks.end();
    EXPECT_EQ(first, queue({on(60, 90)}));

    quantizer.schedule(0, 60, 70, 0, 10.0);
    quantizer.schedule(0, 60, 20, 0, 10.0);  // the first request of a block stays
    MidiQueue second = quantizer.process(clocks.begin());
    clocks.end();
    // The old note ends before the same note starts again, within one block.
    EXPECT_EQ(second, queue({off(60, 90), on(60, 70)}));
    EXPECT_EQ(quantizer.soundingCount(), 1u);

    // dispose ends every sounding note and returns the note-offs.
    EXPECT_EQ(quantizer.dispose(), queue({off(60)}));
    EXPECT_EQ(quantizer.soundingCount(), 0u);
}

TEST(QuantizerTest, GridRatesWaitForTheirGridPoint) {
    Quantizer quantizer;
    ClockRun clocks(64);
    clocks.begin();
    clocks.end();
    // Beat 0 has already passed in the first block, so the note waits for the quarter at 24000.
    quantizer.schedule(0, 62, 100, 1, 0.5);  // next quarter note
    int blocks = 0;
    while (quantizer.soundingCount() == 0 && blocks < 1000) {
        quantizer.process(clocks.begin());
        clocks.end();
        ++blocks;
    }
    // The first block past beat 1 (24000 samples) starts it.
    EXPECT_EQ(clocks.blockStartSample(), 24000u + 64u);
}

namespace {
// The messages as (status, note, velocity) words, in order of their words: the table does not keep
// the order notes were asked in.
std::vector<long> sortedWords(MidiQueue const& midi) {
    std::vector<long> words;
    for (MidiMessage const& m : midi)
        words.push_back((long{m.status()} << 16) | (long{m.data1()} << 8) | m.data2());
    std::sort(words.begin(), words.end());
    return words;
}
} // namespace

// More keys than any arpeggio holds, across channels: every note starts once with its own velocity
// and ends with the table's disposal, however far into the tables the keys lie.
TEST(QuantizerTest, EveryKeyOfAFullTableStartsAndEnds) {
    Quantizer quantizer;
    ClockRun clocks(64);
    MidiQueue starts;
    MidiQueue ends;
    for (int channel = 0; channel < 16; ++channel) {
        for (int note = 20; note < 60; ++note) {
            // Gives velocities in 1 to 127; channel 2, note 30 gives 1 + 44 % 127 = 45. 16
            // channels times 40 notes makes 640 scheduled notes.
            int const velocity = 1 + (channel * 7 + note) % 127;
            quantizer.schedule(channel, note, velocity, 0, 10.0);
            starts.push_back(on(note, velocity, channel));
            // Disposal is expected to end each note with velocity 0.
            ends.push_back(off(note, 0, channel));
        }
    }
    EXPECT_EQ(sortedWords(quantizer.process(clocks.begin())), sortedWords(starts));
    clocks.end();
    EXPECT_EQ(quantizer.soundingCount(), 640u);
    EXPECT_EQ(sortedWords(quantizer.dispose()), sortedWords(ends));
    EXPECT_EQ(quantizer.soundingCount(), 0u);
}
