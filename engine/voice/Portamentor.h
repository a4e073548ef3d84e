#pragma once

#include <limits>

namespace Lumora {

// Glide state of one voice: a one-pole approach of the voice's frequency towards the note's
// target, advanced once per block. The coefficient c is the share of the remaining distance kept
// over a reference block of 256 frames at 44.1 kHz; a block of another length keeps
// c ^ (its seconds / the reference's), so a glide takes the same time whatever the blocks it is
// rendered in, and a block split in two glides as the whole block does.
class Portamentor {
public:
    // The block the coefficient is the step of.
    static constexpr unsigned kReferenceFrames = 256;
    static constexpr double kReferenceRate = 44100.0;

    Portamentor() = default;
    virtual ~Portamentor();

    // c = 1 - exp(-2 pi p^2), limited to [0, 1]; 0 jumps to the target at once, and at p = 1
    // each reference block keeps 99.8 % of the remaining distance.
    static float coefficientFor(float amount);

    // Starts a glide with coefficient c (not a number: no glide) from the given frequency.
    void start(float coefficient, float fromHz);
    // No glide: the next step lands on its target.
    void disable() { coefficient_ = 0.0f; }

    // One step over a block of the given frames at the given rate: f := target + (f - target) k,
    // with k = c ^ (frames / rate / reference seconds). A block of the reference length, no glide
    // (c = 0) and a held glide (c = 1) take f := target (1 - c) + c f in floats; a rate that is not
    // a positive finite number counts as the reference's. Returns the new frequency.
    // Inline: most voices do not glide, and their step is a few multiplications.
    float advance(float targetHz, unsigned frames, float sampleRate) {
        // No glide (the usual voice) first: it needs no block length.
        if (coefficient_ <= 0.0f || coefficient_ >= 1.0f) {
            return stepOnce(targetHz);
        }
        return glide(targetHz, frames, sampleRate);
    }

    // targetHz when a step towards it would keep the frequency exactly where it is, a positive
    // finite number, for every block length and rate: without a glide (c = 0) the frequency stands
    // on that target, as target (1 - c) + c f then gives. NaN otherwise.
    float landedOn(float targetHz) const {
        return coefficient_ == 0.0f && frequency_ == static_cast<double>(targetHz) && targetHz > 0.0f &&
                       targetHz < std::numeric_limits<float>::infinity()
                   ? targetHz
                   : std::numeric_limits<float>::quiet_NaN();
    }

    float coefficient() const { return coefficient_; }
    float frequency() const { return static_cast<float>(frequency_); }

private:
    // f := target (1 - c) + c f in floats.
    float stepOnce(float targetHz) {
        const float f = targetHz * (1.0f - coefficient_) + coefficient_ * static_cast<float>(frequency_);
        frequency_ = f;
        return f;
    }
    // advance for c in (0, 1).
    float glide(float targetHz, unsigned frames, float sampleRate);
    // k for a block of the given frames and rate, worked out again only when they or c change.
    double blockCoefficient(unsigned frames, float sampleRate);

    float coefficient_ = 0.0f;
    // Hz. Kept in double: over short blocks a step can be smaller than half a float's unit of the
    // frequency, and a float glide would stop short of its target.
    double frequency_ = 0.0;
    // The k last worked out, and the c, frames and rate it was worked out for (c < 0: none).
    double blockCoefficient_ = 1.0;
    float blockCoefficientFor_ = -1.0f;
    unsigned blockFrames_ = 0;
    float blockRate_ = 0.0f;
};

} // namespace Lumora
