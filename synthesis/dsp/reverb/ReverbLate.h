#pragma once

#include "synthesis/dsp/common/LineBuffer.h"
#include "synthesis/dsp/common/SettingsKey.h"
#include "synthesis/dsp/delay/DelayMath.h"
#include "synthesis/dsp/delay/OnePoleLpf.h"
#include "synthesis/dsp/reverb/ReverbOutput.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Lumora::DSPv2 {

// The late tail: four delay lines of mutually prime-ish lengths, each with a gain that makes it
// lose 60 dB over the decay time and a damping low pass, mixed back into each other through an
// orthogonal (Hadamard) matrix so that the energy spreads without growing.
class ReverbLate {
public:
    static constexpr std::uint32_t kLineSize = 65536;
    static constexpr std::array<float, 4> kLineRatios{1.0f, 0.81649f, 0.7071f, 0.63245f};

    // Four lanes, one per line: the steady loop does for all four lines at once what the sample
    // loop does for each, the same operations in the same order on every lane.
    using Lanes = float __attribute__((vector_size(16)));

    struct Glide {
        float target = 0.0f;
        float current = 0.0f;
        float step = 0.0f;
    };
    struct Line {
        DSP::LineBuffer buffer;
        // Writing starts at index 0 after a clear (see LineBuffer::clear).
        std::uint32_t write = 0;
        Glide time{0.5f, 0.5f, 0.0f};
    };
    // A line's part in a steady stretch: the cells its first sample reads (offset ahead of the write
    // index), their weights and its gain, and where its damped reads go.
    struct SteadyLine {
        std::uint32_t offset;
        const float* cells;
        float earlier;
        float later;
        float gain;
        float* out;
    };

    ReverbLate(bool highPass, bool lowPass, std::size_t reserve);

    // taps: the four early tap signals, tap i feeding line i.
    void process(const float* const* taps, unsigned frames, float d, float g, float brightness, float level,
                 float highPassFrequency, float lowPassFrequency);
    // Whether a block of this length and these settings after this one would find every glide
    // standing still on its targets and the output level standing (runHeld).
    bool holds(unsigned frames, float level) const { return settled_ && frames == settledFrames_ && output_.holds(level); }
    // process where holds(frames, level) held after the last block of the same d, g and brightness.
    // Answers false where the block started the lines again from silence (see process), after
    // which they no longer hold.
    bool runHeld(const float* const* taps, unsigned frames, float level, float highPassFrequency,
                 float lowPassFrequency);
    void reset();
    // Room for blocks of up to frames, and each line's part in use made resident (see
    // DSP::LineBuffer::populate). Not while rendering.
    void reserve(unsigned frames);
    // Rooms of at most d samples from now on: each line keeps only as much of its past as such a
    // room reads, the shortest power of two that holds it, and writes round that part alone (the
    // rest of its memory is never touched); a longer room is taken as the longest the lines hold.
    // Clears the lines. Not while rendering.
    void fitRoom(float d);
    // A block of silent taps while every line and filter holds zeros: the glides, the damping and
    // the output stage move exactly as process would move them, and nothing is written.
    void idle(unsigned frames, float d, float g, float brightness, float level, float highPassFrequency,
              float lowPassFrequency);

    const float* output() const { return out_.data(); }
    const Line& line(unsigned i) const { return lines_[i]; }
    const Glide& gain(unsigned i) const { return gains_[i]; }
    // Whether the last block left every glide where it found it. A glide's float steps rarely sum
    // to its distance, so after a change the glides keep closing in over a few blocks; once a
    // block moves none, further blocks of that length with the same settings move none either.
    bool glidesHeld() const { return glidesHeld_; }

private:
    // The longest stretch a steady block runs as one set of vector loops.
    static constexpr unsigned kStretch = 128;

    void startBlock(unsigned frames, float d, float g, float brightness);
    // Sets the targets worked out last and starts every glide over the block.
    void startGlides(unsigned frames);
    // Hands the damping filters their coefficients for a brightness, when it moves. Inline: it
    // mostly stands still, and the test is all a block pays then.
    void setDamping(float brightness)
    {
        if (dampingKey_.changed({brightness}))
            applyDamping(brightness);
    }
    void applyDamping(float brightness);
    // Flushes denormals in the feedback to zero; answers whether it is all finite.
    bool settleFeedback();
    // The end of a block: an overflow in the feedback restarts the lines and mutes the block.
    // Answers whether the block ended without one.
    bool finishBlock(unsigned frames);
    // Whether every line's time and gain stands still over the block (see DelayMath::steady).
    bool standing() const;
    // Whether every glide's target is the one worked out last (a glide's start may have put 0 in
    // place of a denormal one).
    bool onTargets() const;
    // A line's read of a delay in the part in use (mask), see DelayMath::steadyReadWithin.
    static DSP::DelayMath::SteadyRead readWithin(std::uint32_t mask, float delaySamples)
    {
        return DSP::DelayMath::steadyReadWithin(kLineSize - 1, mask, delaySamples);
    }
    void runGliding(const float* const* taps, unsigned from, unsigned frames);
    // Keeps each line's steady read of its time (see DelayMath::steadyRead) and its gain, as the
    // lines stand now, and the longest stretch those reads allow, for runSteady.
    void holdSteady();
    void runSteady(const float* const* taps, unsigned frames);
    // After a steady block that ran as one stretch: its cells moved on for the next (see keptBlocks_).
    void keepStretch(unsigned frames);
    static float lanesStep(Lanes u, Lanes keep, Lanes& state, Lanes& feedback);
    // The lines' time and gain targets for a room of d samples and a decay factor g, worked out
    // again only for a new d or g; answers whether they were. Inline: they mostly stand still,
    // and the test is all a block pays then.
    bool workOutTargets(float d, float g)
    {
        if (!targetsKey_.changed({d, g}))
            return false;
        deriveTargets(d, g);
        return true;
    }
    void deriveTargets(float d, float g);
    // Feeds the damped line outputs r through the matrix into the feedback; answers the output.
    float mix(const float (&r)[4]);
    // Whether no glide moved since before (times, then gains); the snapshot is taken by glideValues.
    std::array<float, 8> glideValues() const;
    void noteGlidesHeld(const std::array<float, 8>& before);

    std::vector<float> out_;
    std::array<float, 4> feedback_{};
    std::array<Line, 4> lines_;
    // The part of each line in use (see fitRoom), as a mask of the write index, and the most
    // samples a line's time may take.
    std::uint32_t ringMask_ = kLineSize - 1;
    float longest_ = static_cast<float>(kLineSize);
    std::array<Glide, 4> gains_{};
    bool glidesHeld_ = false;
    // What the loops multiply their output by this block (see ReverbOutput::producerLevel).
    float level_ = 1.0f;
    std::array<PerSampleDSP::OnePoleLpf, 4> damping_;
    ReverbOutput output_;
    DSP::SettingsKey<2> targetsKey_;
    DSP::SettingsKey<1> dampingKey_;
    std::array<float, 4> timeTargets_{};
    std::array<float, 4> gainTargets_{};
    // Whether the last block found every glide standing still on its target (see process), with
    // its length; until the targets move, an idle block or a reset.
    bool settled_ = false;
    unsigned settledFrames_ = 0;
    // What holdSteady kept: the lines as they stand, their cells and outputs placed per stretch.
    std::array<SteadyLine, 4> steadyLines_{};
    unsigned steadyStretch_ = 1;
    // A steady block of keptFrames_ that ran as one stretch leaves its lines' cells moved on by it
    // for the next, and how many more blocks of that length may run so before a line's writes or
    // reads would pass its end (0 once anything else moves the lines or their reads).
    unsigned keptBlocks_ = 0;
    unsigned keptFrames_ = 0;
};

} // namespace Lumora::DSPv2
