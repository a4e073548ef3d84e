#pragma once

#include <memory>

namespace Lumora::DSPv2 {

// The library's stereo reverb: pre-filter, mono feed with pre-delay, early reflections, a
// four-line feedback delay network for the tail and an output diffuser that decorrelates left
// and right, sized from a room size in metres and a decay time in seconds. Which optional
// filters and mixes exist is fixed at construction by Ability flags. Only the wet signal is
// produced.
class Reverb {
public:
    enum Ability : unsigned {
        PreHighPass = 0x1,
        PreLowPass = 0x2,
        PreDelay = 0x4,
        EarlyHighPass = 0x10,
        EarlyLowPass = 0x20,
        LateHighPass = 0x100,
        LateLowPass = 0x200,
        DryMix = 0x1000,
    };

    // Written by the owner between blocks; the reverb only reads it. Frequencies are normalized
    // (1 = Nyquist).
    struct Parameters {
        float preHighPass = 0.0f;
        float preLowPass = 1.0f;
        float preDelay = 0.0f;     // seconds
        float roomSize = 100.0f;   // metres
        float decayTime = 1.0f;    // seconds to fall by 60 dB
        float stereoWidth = 1.0f;  // factor
        float lateBrightness = 0.5f; // 0 dark .. 1 undamped
        float dryLevel = 0.5f;
        float earlyLevel = 0.0f;
        float earlyHighPass = 0.0f;
        float earlyLowPass = 1.0f;
        float lateLevel = 0.0f;
        float lateHighPass = 0.0f;
        float lateLowPass = 1.0f;
    };

    class Implementation;

    // abilities: Ability flags combined with OR.
    explicit Reverb(unsigned abilities);
    virtual ~Reverb();
    Reverb(const Reverb&) = delete;
    Reverb& operator=(const Reverb&) = delete;

    // Outputs may be the inputs.
    void process(float* outL, float* outR, const float* inL, const float* inR, unsigned frames, float sampleRate);
    // process for a block of the length and sample rate of the last one, param not written since
    // that block: where every stage held its settings after it, runs each at what it holds, as
    // process would, and answers true; otherwise does nothing and answers false.
    bool continueHeld(float* outL, float* outR, const float* inL, const float* inR, unsigned frames,
                      float sampleRate);
    void reset();
    // Rooms of at most largestRoom metres and pre-delays of at most longestPreDelay seconds, at
    // this sample rate and the stereo width param holds now: every line keeps only the part of
    // its memory that such settings read and writes round that part alone, the rest never
    // touched (a larger setting is heard as the largest the lines hold). Clears the reverb's
    // state. Not while rendering.
    void fitLines(float largestRoom, float longestPreDelay, float sampleRate);
    // Work buffers for blocks of up to maxFrames, and every line's part in use made resident in one
    // or two calls (see DSP::LineBuffer::populate), so that the first blocks take no page faults
    // there; after fitLines, which moves the part of a line in use. Nothing else changes. Not while
    // rendering.
    void reserve(unsigned maxFrames);
    // A block of silent input while every line and filter holds zeros (nothing but silence has
    // gone in since construction or the last reset): every setting and glide moves exactly as
    // in process, whose output would be zeros, and no signal is computed, which costs a small
    // part of a processed block.
    void idle(unsigned frames, float sampleRate);

    const Implementation& implementation() const { return *impl_; }
    // Whether the last block moved none of the tail's glides (see ReverbLate::glidesHeld) and left
    // the diffuser's lengths standing: over silence, more blocks of that length with the same
    // parameters would change nothing.
    bool glidesHeld() const;

    Parameters param;

private:
    std::unique_ptr<Implementation> impl_;
};

} // namespace Lumora::DSPv2
