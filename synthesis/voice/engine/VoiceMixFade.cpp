#include "synthesis/voice/engine/VoiceMixFade.h"

#include <algorithm>
#include <thread>

#include "engine/math/SmoothStep.h"
#include "synthesis/voice/modules/ModuleCommon.h"

namespace Lumora::Corvane {

void VoiceMixFade::reserve(unsigned maxFrames, float sampleRate)
{
    Module::grow(faded_, maxFrames);
    const unsigned glide = Module::glideFrames(sampleRate);
    tail_.reserve(kTailPeriods * glide, glide);
}

// The settings changed under sounding voices, which then glide from the old ones to the new and
// switch what no glide carries (wave types, filter stages, routes) at once. Rather than let that be
// heard, the mix goes silent at once and what it played last goes on for a glide time, fading out
// (RepeatedTail). Meanwhile the voices glide unheard; the mix fades in as after any load.
void VoiceMixFade::startTailOut()
{
    if (!sounding_.load(std::memory_order_acquire))
        return;
    tail_.start();
    gain_ = 0.0f;
    quietLeft_ = tail_.left();
}

const float* VoiceMixFade::process(const float* mix, unsigned frames, float sampleRate, unsigned soundingVoices)
{
    sounding_.store(soundingVoices > 0, std::memory_order_release);
    renderer_.store(std::this_thread::get_id(), std::memory_order_release);
    if (!fading_) {
        // The mix passes as it is, and a target of 1 is never silent.
        silent_.store(false, std::memory_order_release);
        tail_.keep(mix, frames);
        blocks_.fetch_add(1, std::memory_order_acq_rel);
        return mix;
    }
    const float target = target_;
    // Along the S-curve over the glide time from wherever the fade stands: a straight ramp's
    // corners where it leaves 1 and reaches 0 would click on a low tone.
    const unsigned glide = Module::glideFrames(sampleRate);
    const float step = 1.0f / static_cast<float>(glide);
    if (target == 0.0f)
        quietLeft_ = glide;
    float* faded = Module::grow(faded_, frames);
    for (unsigned i = 0; i < frames; ++i) {
        if (target > gain_ && gain_ == 0.0f && quietLeft_ > 0)
            --quietLeft_;
        else
            gain_ = target > gain_ ? std::min(target, gain_ + step) : std::max(target, gain_ - step);
        faded[i] = Math::smoothStep(gain_) * mix[i];
    }
    tail_.addTo(faded, frames);
    tail_.keep(faded, frames);
    followFade();
    silent_.store(target == 0.0f && gain_ == 0.0f && !tail_.playing(), std::memory_order_release);
    blocks_.fetch_add(1, std::memory_order_acq_rel);
    return faded;
}

bool VoiceMixFade::waitUntilSilent(std::chrono::milliseconds timeout, std::chrono::milliseconds stall) const
{
    if (renderer_.load(std::memory_order_acquire) == std::this_thread::get_id())
        return silent_.load(std::memory_order_acquire) || !sounding_.load(std::memory_order_acquire);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto progress = start;
    unsigned long long blocks = blocks_.load(std::memory_order_acquire);
    while (!silent_.load(std::memory_order_acquire)) {
        if (!sounding_.load(std::memory_order_acquire))
            return true;
        const auto now = Clock::now();
        const unsigned long long b = blocks_.load(std::memory_order_acquire);
        if (b != blocks) {
            blocks = b;
            progress = now;
        }
        if (now - start > timeout || now - progress > stall)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

} // namespace Lumora::Corvane
