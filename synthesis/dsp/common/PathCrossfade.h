#pragma once

namespace Lumora::DSP {

// A switch between two signal paths made without a step: for a fixed number of samples after the
// switch both paths are rendered and the output moves from the old one to the new one along
// Math::smoothStep, so it neither jumps nor turns a corner where the fade starts or ends. The fade
// counts samples, not blocks: it ends at the same sample whatever the block size. Once it has
// arrived only the path it stands on needs rendering.
//
// A switch back while the fade is under way returns from where it stands, at the same pace. The
// first aim, or the next after snapNext, is taken at once: nothing was heard to fade from.
class PathCrossfade {
public:
    // Heads for path B (toB) or path A over frames samples (at once for frames 0).
    void aim(bool toB, unsigned frames);
    void snapNext() { unset_ = true; }

    // Both paths must be rendered for the next samples.
    bool fading() const { return remaining_ > 0; }
    // The path the fade stands on or heads for.
    bool towardsB() const { return toB_; }

    // out = a + (b - a) w over n samples, w moving along the curve; once the fade has arrived, out
    // is the path it arrived at, bit for bit. out may be a or b.
    void mix(float* out, const float* a, const float* b, unsigned n);
    // The weights w of path B over n samples as the fade moves (1 or 0 once it has arrived).
    void weights(float* w, unsigned n);
    // The same for one sample.
    float nextWeight()
    {
        bool arrived = false;
        return remaining_ > 0 ? step(arrived) : (toB_ ? 1.0f : 0.0f);
    }
    // Stands on path B (toB) or A at once, whatever the fade did.
    void stop(bool toB)
    {
        snapNext();
        aim(toB, 0);
    }

private:
    // Moves one sample: the weight of path B there, and whether the fade has arrived with it (its
    // last sample is the new path's own).
    float step(bool& arrived);

    // Where the fade stands on its straight line, 0 at A and 1 at B.
    float position_ = 0.0f;
    float step_ = 0.0f;
    unsigned remaining_ = 0;
    bool toB_ = false;
    bool unset_ = true;
};

} // namespace Lumora::DSP
