#include "engine/voice/Portamentor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Lumora {

namespace {

// The block's length in reference blocks: 1 exactly for 256 frames at 44.1 kHz, 1 also where the
// rate is unusable, +inf for a block too long to count.
double referenceBlocksIn(unsigned frames, float sampleRate) {
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate)) {
        return 1.0;
    }
    return static_cast<double>(frames) * Portamentor::kReferenceRate /
           (static_cast<double>(Portamentor::kReferenceFrames) * static_cast<double>(sampleRate));
}

} // namespace

Portamentor::~Portamentor() = default;

float Portamentor::coefficientFor(float amount) {
    const float c = 1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * amount * amount);
    return std::clamp(c, 0.0f, 1.0f);
}

void Portamentor::start(float coefficient, float fromHz) {
    coefficient_ = std::isnan(coefficient) ? 0.0f : std::clamp(coefficient, 0.0f, 1.0f);
    frequency_ = fromHz;
}

float Portamentor::glide(float targetHz, unsigned frames, float sampleRate) {
    if (referenceBlocksIn(frames, sampleRate) == 1.0) {
        return stepOnce(targetHz);
    }
    // Arrived (to a float's precision): nothing to work out until the target moves.
    if (static_cast<float>(frequency_) == targetHz) {
        return targetHz;
    }
    const double target = targetHz;
    frequency_ = target + (frequency_ - target) * blockCoefficient(frames, sampleRate);
    return static_cast<float>(frequency_);
}

double Portamentor::blockCoefficient(unsigned frames, float sampleRate) {
    if (coefficient_ != blockCoefficientFor_ || frames != blockFrames_ || !(sampleRate == blockRate_)) {
        blockCoefficientFor_ = coefficient_;
        blockFrames_ = frames;
        blockRate_ = sampleRate;
        // c in (0, 1): 0 frames keep f (k = 1), a block too long to count lands on the target (k = 0).
        blockCoefficient_ = std::pow(static_cast<double>(coefficient_), referenceBlocksIn(frames, sampleRate));
    }
    return blockCoefficient_;
}

} // namespace Lumora
