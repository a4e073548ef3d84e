#pragma once

#include "synthesis/dsp/common/SettingsKey.h"
#include "synthesis/dsp/delay/v2/Delay.h"
#include "synthesis/dsp/shaper/StereoAmp.h"

#include <array>
#include <memory>
#include <vector>

namespace Lumora::DSPv2 {

// Three all-passes per channel, of lengths that differ between left and right by the stereo
// width, turn the one reverberated signal into two decorrelated ones.
class ReverbDiffuser {
public:
    ReverbDiffuser(bool dryMix, std::size_t reserve);
    ~ReverbDiffuser();
    ReverbDiffuser(const ReverbDiffuser&) = delete;
    ReverbDiffuser& operator=(const ReverbDiffuser&) = delete;

    // d: samples the sound needs to cross the room. early and late are mono; dryL and dryR the
    // pre-filtered input, used with the dry-mix ability only.
    void process(float* outL, float* outR, const float* early, const float* late, const float* dryL,
                 const float* dryR, unsigned frames, float d, float stereoWidth, float dryLevel);
    // process at the lengths the all-passes were last set for.
    void run(float* outL, float* outR, const float* early, const float* late, const float* dryL, const float* dryR,
             unsigned frames, float dryLevel);
    void reset();
    // Room for blocks of up to frames, and each all-pass's part in use made resident (see
    // Delay::populate). Not while rendering.
    void reserve(unsigned frames);
    // A block of silence while every all-pass holds zeros: the settings move exactly as process
    // would move them, and nothing is written.
    void idle(unsigned frames, float d, float stereoWidth, float dryLevel);
    // Rooms of at most d samples at this stereo width from now on: each all-pass keeps only the
    // part of its line that its longest length reads (see Delay::keepDelaysUpTo). Clears them.
    void fitRoom(float d, float stereoWidth);

    // Lengths in samples the all-passes move to: left A1 A2 A3, then right B1 B2 B3.
    std::array<unsigned, 6> lengths() const { return lengths_; }
    // Whether an all-pass is still moving to its length.
    bool moving() const { return moving_; }

private:
    // Inline: the room and width mostly stand still, and the test is all a block pays then.
    void setLengths(float d, float stereoWidth)
    {
        if (lengthsKey_.changed({d, stereoWidth}))
            applyLengths(d, stereoWidth);
    }
    void applyLengths(float d, float stereoWidth);
    // Moves each all-pass a block's way towards its length.
    void moveLengths(unsigned frames)
    {
        if (moving_)
            slewLengths(frames);
    }
    void slewLengths(unsigned frames);
    void placeAt(std::size_t i, float samples);
    void growBuffers(unsigned frames);
    // The all-passes' lengths for a room of d samples and a stereo width: none longer for a
    // smaller room.
    static std::array<unsigned, 6> lengthsFor(float d, float stereoWidth);

    bool dryMix_;
    std::vector<float> mixL_, mixR_, sum_;
    std::array<std::unique_ptr<Delay>, 6> allPasses_;
    std::array<unsigned, 6> lengths_{};
    // Where each all-pass stands, in samples. The lengths move in whole steps of the room (see
    // lengthsFor), by up to hundreds of samples; an all-pass taken there within one block swept
    // what it holds through in a few samples, which broke the sound up. From where they stand they
    // move kSlew samples a sample; the first lengths after a reset are taken at once.
    std::array<float, 6> standing_{};
    bool placed_ = false;
    bool moving_ = false;
    // The room and width the all-passes were last set for; their settings stay until these move
    // (a reset keeps them, but forgets these all the same).
    DSP::SettingsKey<2> lengthsKey_;
    DSP::StereoAmp dryAmp_;
    // The two chains as the last block's one pass left them, for the blocks of its length that
    // follow run; let go before anything else touches the all-passes.
    std::unique_ptr<Delay::KeptPair> kept_;
};

} // namespace Lumora::DSPv2
