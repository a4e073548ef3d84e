#include "engine/clock/Clock.h"
#include "synthesis/dsp/delay/support/SignalChecks.h"
#include "synthesis/dsp/lfo/LFO.h"
#include "synthesis/dsp/lfo/StepSeqLfoWaveGen.h"
#include "synthesis/dsp/lfo/WaveGenelator.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <vector>

using Lumora::DSP::LFO;

namespace {

// The first sample of a block read alone first, the rest of the block after it, as the voices read a
// shared LFO where a span opens and a later reader reads on.
template <class Add>
void readFirstSampleThenRest(const LFO& lfo, unsigned n, Add add)
{
    add(lfo.level(0));
    add(lfo.level());
    add(lfo.level(n - 1));
    add(lfo.slope().second);
}

constexpr float kRate = 48000.0f;

// Renders whole blocks with running sample times, as an engine does.
std::vector<float> renderRunning(LFO& lfo, std::size_t frames, float shape = 0.0f, unsigned block = 256)
{
    std::vector<float> out(frames);
    for (std::size_t o = 0; o < frames; o += block) {
        const auto n = static_cast<unsigned>(std::min<std::size_t>(block, frames - o));
        lfo.blockProcess(out.data() + o, 128, n, kRate, shape, o);
    }
    return out;
}

std::vector<std::size_t> upwardCrossings(const std::vector<float>& x, float level)
{
    std::vector<std::size_t> at;
    for (std::size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < level && x[i] >= level)
            at.push_back(i);
    return at;
}

// The level of a fresh LFO at one phase.
float levelAt(LFO::WAVEFORM_TYPE type, float shape, float phase)
{
    LFO lfo(type);
    lfo.setPhaseShift(phase);
    return lfo.process(nullptr, 1, kRate, shape, 0).first;
}

} // namespace

TEST(Lfo, FirstSpanOfANewSine)
{
    LFO lfo(LFO::Sine);
    const auto [start, end] = lfo.process(nullptr, 128, kRate, 0.0f, 0);
    EXPECT_FLOAT_EQ(start, 0.0f);
    EXPECT_NEAR(end, 0.0000691f, 0.000001f);
}

TEST(Lfo, WavelengthsInSamples)
{
    for (float seconds : {0.02f, 0.25f, 1.27f}) {
        LFO lfo(LFO::Sine);
        lfo.setWavelength(seconds);
        const auto x = renderRunning(lfo, static_cast<std::size_t>(seconds * kRate * 3.5f));
        const auto at = upwardCrossings(x, 0.5f);
        ASSERT_GE(at.size(), 3u) << seconds;
        for (std::size_t k = 1; k < at.size(); ++k)
            EXPECT_NEAR(static_cast<double>(at[k] - at[k - 1]), seconds * kRate, 2.0) << seconds;
        // A sine starts at 0 and crosses the middle a quarter cycle in.
        EXPECT_NEAR(static_cast<double>(at[0]), seconds * kRate * 0.25, 2.0) << seconds;
    }
}

// A wavelength set between blocks is the one the next block moves by, whatever the LFO moved by
// before: another, the same again, one that holds it (zero, not a number) or one after such a hold.
TEST(Lfo, TheNextBlockMovesByTheWavelengthSetLast)
{
    constexpr float kHold = std::numeric_limits<float>::quiet_NaN();
    const struct Case {
        float before;
        float after;
    } cases[] = {{0.5f, 0.25f}, {0.25f, 0.25f}, {0.25f, 0.5f}, {0.5f, 0.0f}, {0.5f, kHold}, {kHold, 0.5f}, {0.0f, 0.5f}};
    for (const Case& c : cases) {
        LFO lfo(LFO::Sine);
        lfo.setWavelength(c.before);
        lfo.process(nullptr, 64, kRate, 0.0f, 1000);
        lfo.process(nullptr, 64, kRate, 0.0f, 1064);
        const double before = lfo.phase();
        lfo.setWavelength(c.after);
        lfo.process(nullptr, 64, kRate, 0.0f, 1164);
        const double cycles = c.after > 0.0f ? 100.0 / (double(c.after) * kRate) : 0.0;
        EXPECT_NEAR(lfo.phase(), before + cycles, 1e-6) << c.before << " then " << c.after;
    }
}

TEST(Lfo, ShapesAtKnownPhases)
{
    struct Case {
        LFO::WAVEFORM_TYPE type;
        float shape;
        float phase;
        float level;
    };
    const Case cases[] = {
        {LFO::Sine, 0.0f, 0.25f, 0.5f},        {LFO::Sine, 0.0f, 0.5f, 1.0f},
        {LFO::Sine, 1.0f, 0.4f, 1.0f},         {LFO::Sine, 1.0f, 0.1f, 0.0f},
        {LFO::TriangleSaw, 0.5f, 0.25f, 0.5f}, {LFO::TriangleSaw, 0.5f, 0.5f, 1.0f},
        {LFO::TriangleSaw, 0.0f, 0.25f, 0.75f}, {LFO::TriangleSaw, 1.0f, 0.25f, 0.25f},
        {LFO::SpikeSaw, 0.0f, 0.05f, 0.5f},    {LFO::SpikeSaw, 0.0f, 0.5f, 0.0f},
        {LFO::Rectangle, 0.5f, 0.25f, 1.0f},   {LFO::Rectangle, 0.5f, 0.75f, 0.0f},
        {LFO::SawTriSqu, 0.0f, 0.25f, 0.75f},  {LFO::SawTriSqu, 0.25f, 0.25f, 0.625f},
        {LFO::SawTriSqu, 0.5f, 0.25f, 0.5f},   {LFO::SawTriSqu, 1.0f, 0.75f, 0.0f},
        {LFO::UsawTriDsawPls, 0.0f, 0.25f, 0.25f}, {LFO::UsawTriDsawPls, 0.25f, 0.75f, 0.5f},
        {LFO::UsawTriDsawPls, 0.6f, 0.5f, 0.7f},   {LFO::UsawTriDsawPls, 0.6f, 0.95f, 0.03f},
        {LFO::UsawTriDsawPls, 1.0f, 0.05f, 1.0f},  {LFO::UsawTriDsawPls, 1.0f, 0.5f, 0.0f},
        {LFO::UsawTriDsawSquRnd, 0.6f, 0.25f, 0.85f}, {LFO::UsawTriDsawSquRnd, 0.6f, 0.75f, 0.15f},
        // A negative shift counts back from the end of the cycle.
        {LFO::TriangleSaw, 1.0f, -0.25f, 0.75f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(levelAt(c.type, c.shape, c.phase), c.level, 1e-5f)
            << "type " << c.type << " shape " << c.shape << " phase " << c.phase;
}

TEST(Lfo, EveryShapeStaysBetweenZeroAndOne)
{
    for (unsigned t = 0; t < LFO::WaveformCount; ++t) {
        for (float shape : {-1.0f, 0.0f, 0.3f, 0.55f, 0.8f, 1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN()}) {
            LFO lfo(static_cast<LFO::WAVEFORM_TYPE>(t));
            lfo.setWavelength(0.01f);
            lfo.setPhaseShift(-0.3f);
            const auto x = renderRunning(lfo, 2000, shape, 100);
            for (float v : x)
                ASSERT_TRUE(SignalChecks::isClean(v) && v >= 0.0f && v <= 1.0f) << t << " " << shape << " " << v;
        }
    }
}

TEST(Lfo, FollowsTheClockAcrossSkippedBlocks)
{
    Lumora::Clock clock;
    LFO everyBlock(LFO::Sine), sometimes(LFO::Sine), mirrored(LFO::Sine);
    for (LFO* l : {&everyBlock, &sometimes, &mirrored})
        l->setWavelength(0.37f);
    mirrored.setPhaseShift(0.5f);
    constexpr unsigned block = 192;
    for (int b = 0; b < 400; ++b) {
        clock.internalSync_pre({4, 4}, 120.0, b == 0);
        const std::uint64_t t = clock.sampleTime();
        everyBlock.blockProcess(nullptr, 128, block, kRate, 0.0f, t);
        mirrored.blockProcess(nullptr, 128, block, kRate, 0.0f, t);
        EXPECT_NEAR(everyBlock.level() + mirrored.level(), 1.0f, 1e-4f) << b;
        if (b % 7 == 0) {
            sometimes.blockProcess(nullptr, 128, block, kRate, 0.0f, t);
            EXPECT_NEAR(sometimes.level(), everyBlock.level(), 1e-4f) << b;
            EXPECT_NEAR(sometimes.slope().second, everyBlock.slope().second, 1e-4f) << b;
        }
        clock.internalSync_post(block, kRate);
    }
    EXPECT_EQ(clock.sampleTime(), 400u * block);
}

TEST(Lfo, LevelsPerSpan)
{
    LFO lfo(LFO::TriangleSaw);
    lfo.setWavelength(0.01f); // 480 samples
    std::vector<float> out(300);
    lfo.blockProcess(out.data(), 128, 300, kRate, 0.5f, 0);
    EXPECT_FLOAT_EQ(lfo.level(299), out[299]); // end of the third span, 44 samples long
    EXPECT_FLOAT_EQ(lfo.slope().second, out[299]);
    EXPECT_FLOAT_EQ(lfo.level(), out[0]);
    for (unsigned i : {0u, 60u, 127u, 128u, 200u, 256u, 280u})
        EXPECT_NEAR(lfo.level(i), out[i], 1e-6f) << i;
    // Without a buffer the spans' levels are the same.
    LFO bare(LFO::TriangleSaw);
    bare.setWavelength(0.01f);
    bare.blockProcess(nullptr, 128, 300, kRate, 0.5f, 0);
    for (unsigned i : {0u, 127u, 128u, 299u})
        EXPECT_FLOAT_EQ(bare.level(i), lfo.level(i)) << i;
}

// Advancing an LFO whose inner levels nobody reads must leave it exactly where rendering it
// would, block sizes above, at and below the span included, and answer the same level (the last
// of blockProcess, the first of process), so that read-backs, sweeps and the phase a voice later
// finds are bit for bit those of a rendered LFO. Every shape, the stateful ones included, in spans
// of 128 samples and in whole blocks.
TEST(Lfo, AdvanceEndsWhereRenderingEnds)
{
    const unsigned blocks[] = {32, 256, 1, 128, 300, 129, 4096, 64, 17};
    unsigned span = 128;
    enum class Mode { Rendered, Advanced, AdvancedLeavingEnd, RenderedSpan, AdvancedToStart, AdvancedLeavingStart };
    struct Run {
        std::vector<float> levels;
        float phase;
        float cycle;
    };
    const auto run = [&](LFO::WAVEFORM_TYPE type, Mode mode) {
        LFO lfo(type);
        lfo.setWavelength(0.011f); // 528 samples: cycles end inside blocks and spans
        lfo.setPhaseShift(-0.3f);
        std::srand(11); // the random shapes draw from the shared generator
        Run r;
        std::uint64_t time = 1000;
        for (int round = 0; round < 6; ++round) {
            for (unsigned n : blocks) {
                switch (mode) {
                case Mode::Rendered:
                    lfo.blockProcess(nullptr, span, n, kRate, 0.0f, time);
                    r.levels.push_back(lfo.slope().second);
                    break;
                case Mode::Advanced:
                    r.levels.push_back(lfo.advance(span, n, kRate, 0.0f, time));
                    EXPECT_EQ(lfo.slope().second, r.levels.back());
                    break;
                case Mode::AdvancedLeavingEnd: {
                    // The level left at the end, worked out by its reader or by a read of the LFO.
                    const LFO::EndPoint end = lfo.advanceLeavingEnd(span, n, kRate, 0.0f, time);
                    r.levels.push_back(lfo.levelAt(end));
                    if (n % 2 == 0 && lfo.waveGenelator()->pure()) {
                        EXPECT_EQ(lfo.level(n / 3), r.levels.back()); // every level reads the end
                    }
                    EXPECT_EQ(lfo.slope().second, r.levels.back());
                    break;
                }
                case Mode::RenderedSpan:
                    r.levels.push_back(lfo.process(nullptr, n, kRate, 0.0f, time).first);
                    break;
                case Mode::AdvancedToStart:
                    r.levels.push_back(lfo.advanceToStart(n, kRate, 0.0f, time));
                    EXPECT_EQ(lfo.level(), r.levels.back());
                    break;
                case Mode::AdvancedLeavingStart: {
                    // The start left, worked out by its reader, or by a read of the LFO first.
                    const LFO::EndPoint start = lfo.advanceLeavingStart(n, kRate, 0.0f, time);
                    const float read = n % 2 == 0 ? lfo.level() : lfo.levelAt(start);
                    r.levels.push_back(n % 2 == 0 ? lfo.levelAt(start) : lfo.level());
                    EXPECT_EQ(read, r.levels.back());
                    break;
                }
                }
                time += n;
            }
        }
        r.phase = lfo.phase();
        r.cycle = lfo.cycleNumber();
        return r;
    };
    const std::pair<Mode, Mode> pairs[] = {{Mode::Rendered, Mode::Advanced},
                                           {Mode::Rendered, Mode::AdvancedLeavingEnd},
                                           {Mode::RenderedSpan, Mode::AdvancedToStart},
                                           {Mode::RenderedSpan, Mode::AdvancedLeavingStart}};
    for (unsigned spanLength : {128u, 0u}) {
        span = spanLength;
        for (unsigned t = 0; t < LFO::WaveformCount; ++t) {
            const auto type = static_cast<LFO::WAVEFORM_TYPE>(t);
            for (const auto& [reference, cheap] : pairs) {
                const Run expected = run(type, reference);
                const Run actual = run(type, cheap);
                EXPECT_EQ(actual.levels, expected.levels) << "type " << t << ", span " << span;
                EXPECT_EQ(actual.phase, expected.phase) << "type " << t << ", span " << span;
                EXPECT_EQ(actual.cycle, expected.cycle) << "type " << t << ", span " << span;
            }
        }
    }
}

// A short block whose start (or start and end) is worked out only when read must read as the
// rendered block does, whether the start is read at once, late (after the end) or never, and
// leave the phase where rendering leaves it. An end left unworked reads the same from its end
// point, asked before or after the LFO's own reads. Every shape; the stateful ones render as
// before.
TEST(Lfo, StartOnReadReadsAsTheRenderedBlock)
{
    const unsigned blocks[] = {32, 1, 128, 64, 17, 100, 2};
    enum class Mode { Rendered, StartOnRead, LevelsOnRead };
    struct Run {
        std::vector<float> levels;
        float phase;
        float cycle;
    };
    const auto run = [&](LFO::WAVEFORM_TYPE type, Mode mode) {
        LFO lfo(type);
        lfo.setWavelength(0.011f); // 528 samples: cycles end inside blocks
        lfo.setPhaseShift(-0.3f);
        std::srand(11);
        Run r;
        std::uint64_t time = 1000;
        for (int round = 0; round < 8; ++round) {
            for (unsigned n : blocks) {
                LFO::EndPoint left;
                switch (mode) {
                case Mode::Rendered:
                    lfo.blockProcess(nullptr, 128, n, kRate, 0.0f, time);
                    left.level = lfo.slope().second;
                    break;
                case Mode::StartOnRead:
                    left.level = lfo.processStartOnRead(n, kRate, 0.0f, time);
                    break;
                case Mode::LevelsOnRead:
                    left = lfo.processLeavingLevels(n, kRate, 0.0f, time);
                    break;
                }
                const bool endFirst = (round + n) % 3 != 0;
                if (endFirst)
                    r.levels.push_back(lfo.levelAt(left));
                // The start is read in some blocks only: first through each reader in turn.
                std::vector<float> read;
                switch ((round + n) % 5) {
                case 0:
                    read.push_back(lfo.level());
                    break;
                case 1:
                    read.push_back(lfo.level(n / 2));
                    read.push_back(lfo.level());
                    break;
                case 2:
                    read.push_back(lfo.slope().first);
                    read.push_back(lfo.slope().second);
                    break;
                case 3:
                    readFirstSampleThenRest(lfo, n, [&](float level) { read.push_back(level); });
                    break;
                default:
                    break; // never read
                }
                if (!endFirst)
                    r.levels.push_back(lfo.levelAt(left));
                r.levels.insert(r.levels.end(), read.begin(), read.end());
                time += n;
            }
        }
        r.phase = lfo.phase();
        r.cycle = lfo.cycleNumber();
        return r;
    };
    for (unsigned t = 0; t < LFO::WaveformCount; ++t) {
        const auto type = static_cast<LFO::WAVEFORM_TYPE>(t);
        const Run expected = run(type, Mode::Rendered);
        for (const Mode mode : {Mode::StartOnRead, Mode::LevelsOnRead}) {
            const Run actual = run(type, mode);
            EXPECT_EQ(actual.levels, expected.levels) << "type " << t;
            EXPECT_EQ(actual.phase, expected.phase) << "type " << t;
            EXPECT_EQ(actual.cycle, expected.cycle) << "type " << t;
        }
    }
}

// A group's blocks left by leaveBlocks, or every other one by each LFO's own leave, read, bit for bit, as
// the same blocks run one LFO at a time
// (processLeavingLevels where the start is kept, advanceLeavingEnd where not): over a seeded walk of
// block lengths with longer blocks taken the other ways between, the sample rate changed now and then,
// wavelengths (NaN, infinite, zero among them), shifts and restarts moved between blocks, a member moved
// alone (at the group's rate or its own), a clock that goes back, and reads in any order or none (the end
// point taken as a value or through the record). Every shape; the stateful ones render as before. The first
// four shapes are pure, so their group of four takes the four-lane step.
TEST(Lfo, LeftBlocksReadAsBlocksRunOneByOne)
{
    struct Run {
        std::vector<std::uint32_t> bits;
        void add(float v) { bits.push_back(std::bit_cast<std::uint32_t>(v)); }
    };
    constexpr float kOddValues[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                    0.0f, -0.5f};
    const auto run = [&](bool grouped) {
        std::array<std::unique_ptr<LFO>, LFO::WaveformCount> lfos;
        std::array<LFO*, LFO::WaveformCount> group{};
        for (unsigned t = 0; t < LFO::WaveformCount; ++t) {
            lfos[t] = std::make_unique<LFO>(static_cast<LFO::WAVEFORM_TYPE>(t));
            lfos[t]->setWavelength(0.003f * float(t + 1)); // cycles of 144 samples and up end inside blocks
            group[t] = lfos[t].get();
        }
        std::srand(7); // the random shapes draw from the shared generator
        std::uint32_t seed = 12345;
        const auto next = [&seed](std::uint32_t range) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % range;
        };
        Run r;
        std::uint64_t time = 500;
        for (int b = 0; b < 3000; ++b) {
            const unsigned n = next(8) == 0 ? 129 + next(172) : 1 + next(128);
            const bool keepStart = next(2) == 0;
            // Now and then a block at another rate, for which the increments are worked out anew.
            const float rate = next(40) == 0 ? kRate * (next(2) == 0 ? 0.5f : 2.0f) : kRate;
            std::vector<LFO::EndPoint> answered(lfos.size());
            if (n > 128) {
                const unsigned how = next(3);
                for (auto& lfo : lfos) {
                    if (how == 0)
                        lfo->blockProcess(nullptr, 128, n, rate, 0.0f, time);
                    else if (how == 1)
                        lfo->advanceLeavingEnd(128, n, rate, 0.0f, time);
                    else
                        lfo->processStartOnRead(n, rate, 0.0f, time);
                }
            } else if (grouped && b % 2 == 0) {
                LFO::leaveBlocks(group.data(), group.size(), n, rate, time, keepStart);
            } else if (grouped) {
                for (auto& lfo : lfos)
                    lfo->leave(n, rate, time, keepStart);
            } else {
                for (std::size_t i = 0; i < lfos.size(); ++i)
                    answered[i] = keepStart ? lfos[i]->processLeavingLevels(n, rate, 0.0f, time)
                                            : lfos[i]->advanceLeavingEnd(128, n, rate, 0.0f, time);
            }
            for (std::size_t i = 0; i < lfos.size(); ++i) {
                LFO& lfo = *lfos[i];
                if (n <= 128 && next(2) == 0) {
                    const bool asValue = next(2) == 0; // leaves the record unwritten
                    r.add(lfo.levelAt(!grouped ? answered[i] : asValue ? lfo.endPoint() : lfo.leftEnd()));
                }
                switch (next(7)) {
                case 0:
                    r.add(lfo.level());
                    break;
                case 1:
                    r.add(lfo.level(next(n)));
                    break;
                case 2:
                    r.add(lfo.slope().first);
                    r.add(lfo.slope().second);
                    break;
                case 3: // moved before any read: the block reads as it was left
                    lfo.setPhaseShift(next(4) == 0 ? kOddValues[next(4)] : float(next(1000)) / 500.0f - 1.0f);
                    r.add(lfo.level(next(n)));
                    break;
                case 4:
                    lfo.restart();
                    r.add(lfo.slope().second);
                    break;
                case 5:
                    readFirstSampleThenRest(lfo, n, [&](float level) { r.add(level); });
                    break;
                default:
                    break; // never read
                }
                if (next(16) == 0)
                    lfo.setWavelength(next(3) == 0 ? kOddValues[next(4)] : 0.001f + float(next(1000)) / 1000.0f);
                // Moved alone, so that the group's next block finds it elsewhere in time, or at a
                // rate of its own.
                if (next(24) == 0)
                    r.add(lfo.advanceToStart(1, next(2) == 0 ? rate : 2.0f * rate, 0.0f, time + next(n)));
                r.add(lfo.phase());
                r.add(lfo.cycleNumber());
            }
            time = next(200) == 0 ? time / 2 : time + n;
        }
        return r;
    };
    const Run expected = run(false);
    const Run actual = run(true);
    ASSERT_EQ(actual.bits.size(), expected.bits.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < expected.bits.size(); ++i)
        differing += actual.bits[i] != expected.bits[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "of " << expected.bits.size();
}

// The end point a block left reads as the level worked out for it, whether or not a level of the
// block was read first (the first read works the end out and keeps it), for every way a block
// leaves its levels unworked.
TEST(Lfo, TheEndPointReadsTheSameAfterALevelWasRead)
{
    for (unsigned t = 0; t < LFO::WaveformCount; ++t)
        for (int way = 0; way < 4; ++way)
            for (int read = 0; read < 3; ++read) {
                LFO untouched(static_cast<LFO::WAVEFORM_TYPE>(t)), touched(static_cast<LFO::WAVEFORM_TYPE>(t));
                float ends[2];
                int k = 0;
                for (LFO* lfo : {&untouched, &touched}) {
                    std::srand(3); // the random shapes draw from the shared generator
                    lfo->setWavelength(0.0031f);
                    LFO* group[] = {lfo};
                    for (int b = 0; b < 5; ++b) {
                        if (way == 0)
                            LFO::leaveBlocks(group, 1, 100, kRate, 200 + 100 * b, true);
                        else if (way == 1)
                            LFO::leaveBlocks(group, 1, 100, kRate, 200 + 100 * b, false);
                        else if (way == 2)
                            lfo->processLeavingLevels(100, kRate, 0.0f, 200 + 100 * b);
                        else
                            lfo->advanceLeavingEnd(128, 100, kRate, 0.0f, 200 + 100 * b);
                    }
                    if (lfo == &touched)
                        (void)(read == 0 ? lfo->level() : read == 1 ? lfo->level(37) : lfo->slope().first);
                    ends[k++] = lfo->levelAt(lfo->leftEnd());
                }
                EXPECT_EQ(std::bit_cast<std::uint32_t>(ends[1]), std::bit_cast<std::uint32_t>(ends[0]))
                    << "waveform " << t << ", way " << way << ", read " << read;
            }
}

TEST(Lfo, RestartAndClockReset)
{
    LFO lfo(LFO::TriangleSaw);
    lfo.setPhaseShift(0.25f);
    lfo.process(nullptr, 64, kRate, 1.0f, 1000);
    lfo.process(nullptr, 64, kRate, 1.0f, 30000); // well into the cycle
    EXPECT_GT(lfo.phase(), 0.1f);
    lfo.restart();
    EXPECT_FLOAT_EQ(lfo.process(nullptr, 1, kRate, 1.0f, 30000).first, 0.25f); // the shift alone

    lfo.process(nullptr, 64, kRate, 1.0f, 40000);
    EXPECT_FLOAT_EQ(lfo.process(nullptr, 1, kRate, 1.0f, 10).first, 0.25f); // clock went back
}

TEST(Lfo, SteppedShapesChangeOncePerCycleAndRunWithoutABuffer)
{
    LFO random(LFO::Random);
    random.setWavelength(0.01f); // 480 samples per cycle
    std::set<float> values;
    for (std::uint64_t t = 0; t < 480 * 20; t += 96) {
        random.process(nullptr, 96, kRate, 0.0f, t);
        values.insert(random.slope().second);
        ASSERT_GE(random.slope().second, 0.0f);
        ASSERT_LT(random.slope().second, 1.0f);
    }
    EXPECT_GE(values.size(), 15u);
    EXPECT_LE(values.size(), 21u);

    // Smoothing with a shape above 0 approaches each step gradually, buffer or not.
    LFO steps(LFO::StepSeq);
    static_cast<Lumora::DSP::StepSeqLfoWaveGen*>(steps.waveGenelator())->setSteps({0.0f, 1.0f});
    steps.setWavelength(0.01f);
    std::vector<float> out(480);
    steps.process(out.data(), 480, kRate, 0.0f, 0);
    EXPECT_EQ(out[479], 0.0f); // the held value 0 until the next cycle starts
    steps.process(out.data(), 480, kRate, 0.1f, 480);
    // The first smoothed sample moves by 1 - c = exp(-2 pi shape) of the step.
    EXPECT_NEAR(out[0], std::exp(-2.0f * 3.14159265f * 0.1f), 1e-5f);
    EXPECT_LT(out[1], 1.0f);
    EXPECT_NEAR(out[479], 1.0f, 1e-3f);
    for (std::size_t i = 1; i < out.size(); ++i)
        ASSERT_GE(out[i], out[i - 1]);

    LFO stepsBare(LFO::StepSeq);
    static_cast<Lumora::DSP::StepSeqLfoWaveGen*>(stepsBare.waveGenelator())->setSteps({0.0f, 1.0f});
    stepsBare.setWavelength(0.01f);
    stepsBare.process(nullptr, 480, kRate, 0.0f, 0);
    const auto [first, last] = stepsBare.process(nullptr, 480, kRate, 0.1f, 480);
    EXPECT_NEAR(first, out[0], 1e-6f);
    EXPECT_NEAR(last, out[479], 1e-5f);
}

TEST(Lfo, RandomHalvesRedrawAtEachHalfCycle)
{
    LFO lfo(LFO::UsawTriDsawSquRnd);
    lfo.setWavelength(0.01f);
    std::set<float> values;
    for (std::uint64_t t = 0; t < 480 * 10; t += 60) {
        lfo.process(nullptr, 60, kRate, 1.0f, t);
        values.insert(lfo.slope().first);
    }
    EXPECT_GE(values.size(), 18u);
    EXPECT_LE(values.size(), 21u);
}

TEST(LfoRobustness, DegenerateTimingHoldsTheLevel)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float wavelength : {0.0f, -1.0f, nan, inf, 1.0e-30f}) {
        for (float rate : {0.0f, nan, kRate}) {
            LFO lfo(LFO::Sine);
            lfo.setWavelength(wavelength);
            lfo.setPhaseShift(wavelength); // NaN and infinities in the shift too
            std::vector<float> out(300);
            for (std::uint64_t t = 0; t < 3000; t += 300) {
                lfo.blockProcess(out.data(), 128, 300, rate, 0.0f, t);
                for (float v : out)
                    ASSERT_TRUE(SignalChecks::isClean(v) && v >= 0.0f && v <= 1.0f) << wavelength << " " << rate;
            }
        }
    }
    LFO unknown(static_cast<LFO::WAVEFORM_TYPE>(42));
    EXPECT_EQ(unknown.waveGenelator()->type(), LFO::Sine);
}

// One LFO read at shifted phases must answer exactly what LFOs moved in step with it, each with
// its own shift, answer: shifts of either sign, beyond a cycle and not numbers, shapes, across
// cycle ends, blocks of 0 and one sample and a clock that goes back. One moved and read at all
// the shifts in one call (the sine's own path, any other generator's) answers the same, and its
// record reads the start.
TEST(Lfo, ShiftedStartReadsAsShiftedLfo)
{
    const float shifts[] = {0.0f, -0.0f, 0.45f, -0.3f, 1.7f, -2.25f, 0.999999f, NAN, INFINITY};
    constexpr unsigned kShifts = std::size(shifts);
    const unsigned blocks[] = {32, 1, 0, 128, 300, 64, 17, 4096};
    for (LFO::WAVEFORM_TYPE type : {LFO::Sine, LFO::TriangleSaw, LFO::SawTriSqu}) {
        LFO lead(type);
        LFO together(type);
        std::vector<std::unique_ptr<LFO>> alone;
        for (float shift : shifts) {
            alone.push_back(std::make_unique<LFO>(type));
            alone.back()->setPhaseShift(shift);
        }
        std::uint64_t time = 1000;
        for (int round = 0; round < 4; ++round) {
            if (round == 3)
                time = 20; // the clock went back
            const float shape = 0.3f * static_cast<float>(round);
            for (unsigned n : blocks) {
                lead.setWavelength(round == 1 ? 0.013f : 0.011f);
                const float start = lead.advanceToStart(n, kRate, shape, time);
                together.setWavelength(round == 1 ? 0.013f : 0.011f);
                float levels[kShifts];
                together.advanceToShiftedStarts(n, kRate, shape, time, shifts, levels, kShifts);
                EXPECT_EQ(std::bit_cast<std::uint32_t>(together.level()), std::bit_cast<std::uint32_t>(start));
                for (std::size_t i = 0; i < alone.size(); ++i) {
                    alone[i]->setWavelength(round == 1 ? 0.013f : 0.011f);
                    const float expected = alone[i]->advanceToStart(n, kRate, shape, time);
                    const float got = lead.startLevelShiftedBy(shifts[i], shape);
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(expected))
                        << "type " << type << " shift " << shifts[i] << " block " << n << " round " << round;
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(levels[i]), std::bit_cast<std::uint32_t>(expected))
                        << "together: type " << type << " shift " << shifts[i] << " block " << n << " round " << round;
                }
                time += n;
            }
        }
    }
}

// A shifted read takes the generator's phase as the shifted sum's remainder in [0, 1): a seeded walk
// of clock times and wavelengths, read at shifts of either sign within a cycle and beyond it, and at
// shifts that bring the sum to a whole cycle or just short of one, must give the level of that
// remainder worked out with a plain truncation, bit for bit.
TEST(Lfo, ShiftedReadsTakeTheSumsRemainder)
{
    auto remainder = [](float phase, float shift) {
        const double v = static_cast<double>(std::isfinite(shift) ? shift : 0.0f) + phase;
        double phi = v - std::trunc(v);
        if (phi < 0.0)
            phi += 1.0;
        const float shifted = static_cast<float>(phi);
        return shifted >= 1.0f ? 0.0f : shifted;
    };
    std::uint32_t seed = 0x5EEDu;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (LFO::WAVEFORM_TYPE type : {LFO::Sine, LFO::TriangleSaw, LFO::SawTriSqu}) {
        LFO lfo(type);
        std::uint64_t time = 0;
        for (int step = 0; step < 4000; ++step) {
            lfo.setWavelength(0.01f + 2.0f * next());
            time += static_cast<std::uint64_t>(1 + next() * 3000.0f);
            lfo.advanceToStart(1, kRate, 0.0f, time);
            const float phase = lfo.phase();
            const float shifts[] = {2.0f * next() - 1.0f, 0.999f * next(), -0.999f * next(), 1.0f - phase,
                                    -phase, std::nextafter(1.0f - phase, 0.0f), 6.0f * next() - 3.0f, -1.0f, 1.0f};
            for (float shift : shifts) {
                const float expected =
                    lfo.waveGenelator()->startLevel(0.0f, lfo.cycleNumber(), remainder(phase, shift));
                ASSERT_EQ(std::bit_cast<std::uint32_t>(lfo.startLevelShiftedBy(shift, 0.0f)),
                          std::bit_cast<std::uint32_t>(expected))
                    << "type " << type << " phase " << phase << " shift " << shift;
            }
        }
    }
}

// The sine's shifted starts at shape 0, which advanceToShiftedStarts works out without the generator's
// clamps, are the generator's levels for an LFO moved alone, bit for bit, and the LFO ends on the same
// phase and cycle: a seeded walk of blocks of 0 to 128 samples, wavelengths, a clock that goes back now
// and then, and shifts within a cycle each way and beyond, either zero among them and shifts that bring
// the sum to a whole cycle, just short of one, or just below 0.
TEST(Lfo, SineShiftedStartsAtShapeZeroReadAsTheGenerators)
{
    std::uint32_t seed = 4242;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    LFO together(LFO::Sine);
    LFO alone(LFO::Sine);
    std::uint64_t time = 500;
    for (int step = 0; step < 20000; ++step) {
        if (next() < 0.02f) {
            const float wavelength = 0.01f + 3.0f * next();
            together.setWavelength(wavelength);
            alone.setWavelength(wavelength);
        }
        if (next() < 0.005f)
            time = static_cast<std::uint64_t>(next() * 1000.0f);
        const auto n = static_cast<unsigned>(next() * 129.0f);
        alone.advanceToStart(n, kRate, 0.0f, time);
        const float phase = alone.phase();
        const float shifts[] = {0.0f, -0.0f, 2.0f * next() - 1.0f, 1.0f - phase, -phase,
                                std::nextafter(1.0f - phase, 0.0f), std::nextafter(-phase, -1.0f),
                                6.0f * next() - 3.0f};
        constexpr unsigned kShifts = std::size(shifts);
        float got[kShifts];
        together.advanceToShiftedStarts(n, kRate, 0.0f, time, shifts, got, kShifts);
        for (unsigned i = 0; i < kShifts; ++i)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(got[i]),
                      std::bit_cast<std::uint32_t>(alone.startLevelShiftedBy(shifts[i], 0.0f)))
                << "step " << step << " shift " << shifts[i];
        ASSERT_EQ(std::bit_cast<std::uint32_t>(together.phase()), std::bit_cast<std::uint32_t>(phase));
        ASSERT_EQ(std::bit_cast<std::uint32_t>(together.cycleNumber()),
                  std::bit_cast<std::uint32_t>(alone.cycleNumber()));
        time += n;
    }
}

// A block left with its start kept answers, through startPoint, the start advanceLeavingStart answers,
// and reads as that block: every shape (the stateful ones work their levels out at once), blocks of 0
// to 128 samples, wavelengths and a clock that goes back now and then, in a seeded walk.
TEST(Lfo, ALeftStartReadsAsTheStartLeft)
{
    std::uint32_t seed = 99;
    const auto next = [&seed](std::uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (unsigned t = 0; t < LFO::WaveformCount; ++t) {
        const auto type = static_cast<LFO::WAVEFORM_TYPE>(t);
        LFO left(type);
        LFO started(type);
        std::uint64_t time = 100;
        for (int b = 0; b < 2000; ++b) {
            const unsigned n = next(16) == 0 ? 0 : 1 + next(128);
            if (next(20) == 0) {
                const float wavelength = 0.002f + float(next(1000)) / 400.0f;
                left.setWavelength(wavelength);
                started.setWavelength(wavelength);
            }
            std::srand(static_cast<unsigned>(b)); // the random shapes draw from the shared generator
            left.leave(n, kRate, time, true);
            const float got = left.levelAt(left.startPoint());
            std::srand(static_cast<unsigned>(b));
            const float expected = started.levelAt(started.advanceLeavingStart(n, kRate, 0.0f, time));
            ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(expected))
                << "type " << t << " block " << b << " of " << n;
            if (next(3) == 0) {
                ASSERT_EQ(std::bit_cast<std::uint32_t>(left.level()), std::bit_cast<std::uint32_t>(started.level()))
                    << "type " << t << " block " << b;
            }
            time = next(100) == 0 ? time / 3 : time + n;
        }
    }
}
