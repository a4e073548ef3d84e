#pragma once

#include <vector>

namespace Lumora::Corvane {

// What a mix played last, kept so that it can go on for a moment after the mix itself must stop:
// the last stretch whose end best matches its start (a period of the tone, found by comparing the
// last samples with those a lag earlier) is played over and over, fading out along the S-curve.
// It starts where the mix stopped, at the slope and curvature it had there, so a sound whose
// voices are cut off between two blocks fades out as if they had gone on.
//
// Render thread only; sized by reserve, it allocates nothing afterwards.
class RepeatedTail {
public:
    // Keeps history samples of the mix, fades out over fade samples.
    void reserve(unsigned history, unsigned fade);
    // Takes a block of the mix as it was heard.
    void keep(const float* out, unsigned frames);
    // Starts the fade-out from the end of what was kept.
    void start();
    // Adds the fade-out to the next frames samples of out, as far as it goes.
    void addTo(float* out, unsigned frames);
    bool playing() const { return left_ > 0; }
    // Samples of the fade-out still to come.
    unsigned left() const { return left_; }

private:
    // The lag, at least kShortestPeriod, whose kMatch samples before the end best match the last
    // ones, refined between whole samples: a tone's period is rarely a whole number of them.
    float period() const;
    double mismatch(unsigned lag) const;

    static constexpr unsigned kMatch = 32;
    static constexpr unsigned kShortestPeriod = 32;

    // A ring of the last samples, next_ the oldest; copied in order, oldest first, at start.
    std::vector<float> ring_;
    unsigned next_ = 0;
    std::vector<float> played_;
    // Where the fade-out reads played_, between samples.
    float at_ = 0.0f;
    float period_ = 1.0f;
    unsigned fade_ = 0;
    unsigned left_ = 0;
};

} // namespace Lumora::Corvane
