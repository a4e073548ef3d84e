#include "synthesis/voice/engine/RepeatedTail.h"

#include <algorithm>

#include "engine/math/SmoothStep.h"

namespace Lumora::Corvane {

void RepeatedTail::reserve(unsigned history, unsigned fade)
{
    history = std::max(history, kShortestPeriod + kMatch);
    ring_.assign(history, 0.0f);
    played_.assign(history, 0.0f);
    next_ = 0;
    fade_ = fade;
    left_ = 0;
}

void RepeatedTail::keep(const float* out, unsigned frames)
{
    const auto length = static_cast<unsigned>(ring_.size());
    if (frames >= length) {
        std::copy(out + frames - length, out + frames, ring_.begin());
        next_ = 0;
        return;
    }
    const unsigned first = std::min(frames, length - next_);
    std::copy(out, out + first, ring_.begin() + next_);
    std::copy(out + first, out + frames, ring_.begin());
    next_ = (next_ + frames) % length;
}

void RepeatedTail::start()
{
    if (ring_.empty() || fade_ == 0)
        return;
    std::copy(ring_.begin() + next_, ring_.end(), played_.begin());
    std::copy(ring_.begin(), ring_.begin() + next_, played_.end() - next_);
    period_ = period();
    at_ = static_cast<float>(played_.size()) - period_;
    left_ = fade_;
}

// Sample n after the end goes on as sample n after the end a period earlier: the smaller the
// difference of the last samples from those a period before them, the smoother each repeat joins
// the one before. The best whole lag is refined by the vertex of the parabola through its
// mismatch and its neighbours'.
float RepeatedTail::period() const
{
    const auto longest = static_cast<unsigned>(played_.size()) - kMatch - 1;
    unsigned best = kShortestPeriod;
    double least = mismatch(best);
    for (unsigned lag = kShortestPeriod + 1; lag <= longest; ++lag) {
        const double m = mismatch(lag);
        if (m < least) {
            least = m;
            best = lag;
        }
    }
    if (best == kShortestPeriod || best == longest)
        return static_cast<float>(best);
    const double before = mismatch(best - 1);
    const double after = mismatch(best + 1);
    const double curve = before - 2.0 * least + after;
    const double shift = curve > 0.0 ? 0.5 * (before - after) / curve : 0.0;
    return static_cast<float>(best + std::clamp(shift, -0.5, 0.5));
}

double RepeatedTail::mismatch(unsigned lag) const
{
    const float* end = played_.data() + played_.size();
    double sum = 0.0;
    for (unsigned j = 1; j <= kMatch; ++j) {
        const double d = double{*(end - j)} - *(end - j - lag);
        sum += d * d;
    }
    return sum;
}

void RepeatedTail::addTo(float* out, unsigned frames)
{
    // Read between samples, the read stays before the last one: past it, the same place a period
    // earlier.
    const float last = static_cast<float>(played_.size() - 1);
    const float fade = static_cast<float>(fade_);
    for (unsigned i = 0; i < frames && left_ > 0; ++i, --left_) {
        if (at_ >= last)
            at_ -= period_;
        const auto k = static_cast<unsigned>(at_);
        const float u = at_ - static_cast<float>(k);
        const float sample = played_[k] + u * (played_[k + 1] - played_[k]);
        out[i] += Math::smoothStep(static_cast<float>(left_) / fade) * sample;
        at_ += 1.0f;
    }
}

} // namespace Lumora::Corvane
