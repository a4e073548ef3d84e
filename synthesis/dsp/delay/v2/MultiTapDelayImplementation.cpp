#include "synthesis/dsp/delay/v2/MultiTapDelayImplementation.h"

#include "platform/vdsp/Vdsp.h"
#include "synthesis/dsp/delay/DelayMath.h"
#include "synthesis/dsp/delay/WideLoops.h"

#include <algorithm>
#include <cmath>

namespace Lumora::DSPv2 {

using DSP::DelayMath::limit;
using DSP::DelayMath::settleGlide;
using DSP::DelayMath::startGlide;
using DSP::DelayMath::stepGlide;

MultiTapDelay::Implementation::Implementation(SAMPLE_SIZE_TYPE sizeType, unsigned tapCount)
    : size_(sampleSizeOf(sizeType))
    , mask_(size_ - 1)
    , buffer_(size_)
    , taps_(tapCount)
    , pointers_(tapCount, nullptr)
{
}

MultiTapDelay::Implementation::~Implementation() = default;

// The taps' scratch buffers are left as they are: processSum writes every sample it reads.
void MultiTapDelay::Implementation::reset()
{
    buffer_.clear();
    write_ = 0;
    for (Tap& tap : taps_) {
        settleGlide(tap.time);
        settleGlide(tap.feedback);
        settleGlide(tap.level);
    }
}

void MultiTapDelay::Implementation::setTap(unsigned tap, unsigned samples, float feedback, float level)
{
    if (tap >= taps_.size())
        return;
    const float size = static_cast<float>(size_);
    taps_[tap].time.target = limit(static_cast<float>(samples) / size, 1.0f / size, 1.0f);
    taps_[tap].feedback.target = limit(feedback, -1.0f, 1.0f);
    taps_[tap].level.target = std::isfinite(level) ? level : 0.0f;
}

// The taps' feedback gains add up inside one loop; when they could add up to unity or more the
// whole set is scaled down to stay below it.
float MultiTapDelay::Implementation::feedbackScale() const
{
    float start = 0.0f;
    float end = 0.0f;
    for (const Tap& tap : taps_) {
        start += std::fabs(tap.feedback.current);
        end += std::fabs(tap.feedback.target);
    }
    const float largest = std::max(start, end);
    return largest > DSP::DelayMath::kMaxLoopGain ? DSP::DelayMath::kMaxLoopGain / largest : 1.0f;
}

void MultiTapDelay::Implementation::process(float* const* tapOutputs, const float* in, unsigned frames)
{
    if (frames == 0)
        return;
    for (Tap& tap : taps_) {
        startGlide(tap.time, frames);
        startGlide(tap.feedback, frames);
        startGlide(tap.level, frames);
    }
    const float fbScale = feedbackScale();
    const bool standing = std::all_of(taps_.begin(), taps_.end(), [](const Tap& tap) {
        return DSP::DelayMath::steady(tap.time) && DSP::DelayMath::steady(tap.feedback) &&
               DSP::DelayMath::steady(tap.level);
    });
    if (standing && taps_.size() <= kMaxSteadyTaps)
        runSteady(tapOutputs, in, frames, fbScale);
    else
        runGliding(tapOutputs, in, 0, frames, fbScale);
    recoverFromNonFinite(tapOutputs, frames);
}

// Frames [from, from + frames) sample by sample, every glide advancing.
void MultiTapDelay::Implementation::runGliding(float* const* tapOutputs, const float* in, unsigned from,
                                              unsigned frames, float fbScale)
{
    const float size = static_cast<float>(size_);
    float* buffer = buffer_.data();
    std::uint32_t w = write_;
    const std::size_t count = taps_.size();
    for (unsigned i = from; i < from + frames; ++i, ++w) {
        float sum = in[i];
        for (std::size_t t = 0; t < count; ++t) {
            Tap& tap = taps_[t];
            stepGlide(tap.time);
            const float y = DSP::DelayMath::readInterpolated(buffer, mask_, w, tap.time.current * size);
            stepGlide(tap.level);
            if (tapOutputs[t] != nullptr)
                tapOutputs[t][i] = y * tap.level.current;
            stepGlide(tap.feedback);
            sum += y * tap.feedback.current * fbScale;
        }
        buffer[w & mask_] = sum;
    }
    buffer_.noteWritten(frames);
    write_ = w & mask_;
}

// Every tap standing still: the same sums in stretches that read before they write (see
// steadyRun), each tap's reads one vector loop, its products added in tap order as above.
void MultiTapDelay::Implementation::runSteady(float* const* tapOutputs, const float* in, unsigned frames,
                                             float fbScale)
{
    const float size = static_cast<float>(size_);
    const std::size_t count = taps_.size();
    DSP::DelayMath::SteadyRead reads[kMaxSteadyTaps];
    for (std::size_t t = 0; t < count; ++t)
        reads[t] = DSP::DelayMath::steadyRead(mask_, taps_[t].time.current * size);
    float* buffer = buffer_.data();
    float sum[kStretch];
    float y[kStretch];
    for (unsigned done = 0; done < frames;) {
        const std::uint32_t w = write_;
        unsigned n = std::min(frames - done, kStretch);
        for (std::size_t t = 0; t < count; ++t)
            n = DSP::DelayMath::steadyRun(reads[t], w, mask_, n);
        if (n == 0) {
            runGliding(tapOutputs, in, done, 1, fbScale);
            ++done;
            continue;
        }
        const float* x = in + done;
        for (unsigned i = 0; i < n; ++i)
            sum[i] = x[i];
        for (std::size_t t = 0; t < count; ++t) {
            DSP::readStanding(buffer + ((w + reads[t].offset) & mask_), reads[t].earlier, reads[t].later, y, n);
            const float level = taps_[t].level.current;
            const float feedback = taps_[t].feedback.current;
            if (float* o = tapOutputs[t]; o != nullptr) {
                o += done;
                for (unsigned i = 0; i < n; ++i)
                    o[i] = y[i] * level;
            }
            for (unsigned i = 0; i < n; ++i)
                sum[i] += y[i] * feedback * fbScale;
        }
        float* written = buffer + w;
        for (unsigned i = 0; i < n; ++i)
            written[i] = sum[i];
        write_ = (w + n) & mask_;
        buffer_.noteWritten(n);
        done += n;
    }
}

// Each glide moves alone, so stepping one through the whole block and then the next leaves each
// where process, which interleaves them sample by sample, does.
void MultiTapDelay::Implementation::idle(unsigned frames)
{
    if (frames == 0)
        return;
    for (Tap& tap : taps_) {
        for (Glide* g : {&tap.time, &tap.feedback, &tap.level}) {
            startGlide(*g, frames);
            DSP::DelayMath::advanceGlide(*g, frames, [](Glide& x) { stepGlide(x); });
        }
    }
}

void MultiTapDelay::Implementation::recoverFromNonFinite(float* const* tapOutputs, unsigned frames)
{
    bool finite = true;
    for (std::size_t t = 0; t < taps_.size() && finite; ++t)
        if (tapOutputs[t] != nullptr)
            finite = DSP::DelayMath::allFinite(tapOutputs[t], frames);
    if (finite)
        return;
    reset();
    for (std::size_t t = 0; t < taps_.size(); ++t)
        if (tapOutputs[t] != nullptr)
            Platform::Vdsp::clear(tapOutputs[t], frames);
}

void MultiTapDelay::Implementation::processSum(float* out, const float* in, unsigned frames)
{
    for (std::size_t t = 0; t < taps_.size(); ++t) {
        if (taps_[t].scratch.size() < frames)
            taps_[t].scratch.resize(frames);
        pointers_[t] = taps_[t].scratch.data();
    }
    process(pointers_.data(), in, frames);
    if (taps_.empty()) {
        Platform::Vdsp::clear(out, frames);
        return;
    }
    Platform::Vdsp::copy(taps_[0].scratch.data(), out, frames);
    for (std::size_t t = 1; t < taps_.size(); ++t)
        Platform::Vdsp::add(out, taps_[t].scratch.data(), out, frames);
}

} // namespace Lumora::DSPv2
