#pragma once

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "synthesis/voice/engine/RepeatedTail.h"

namespace Lumora::Corvane {

// Fades the voice mix out while a sound is being loaded and back in once it is, so that a load
// under held notes never switches the sound with a step: the settings a glide can't carry (filter
// stages, routes, wave types) change while the voices are silent. The effects keep running over
// the faded mix, so their tails go on.
//
// Threads: hold/release and waitUntilSilent on the thread that loads (the render thread itself
// between blocks); process on the render thread, which never waits for the loader.
class VoiceMixFade {
public:
    // Asks the render thread to fade the voices out (holds nest) or, once the last hold is
    // released, back in, after a glide time of silence more.
    void hold() { holds_.fetch_add(1, std::memory_order_acq_rel); }
    void release() { holds_.fetch_sub(1, std::memory_order_acq_rel); }
    // The loading thread, holding: the voices were not faded out before the load changes the
    // settings (the render thread itself loads between blocks, or the wait gave up). The next block
    // fades out what the mix played last instead, the voices silent meanwhile (RepeatedTail).
    void loadUnfaded() { unfadedLoads_.fetch_add(1, std::memory_order_acq_rel); }

    // After hold(): waits until the render thread has faded the voices out, at most timeout. Returns
    // at once when no voice sounded in the last block or when this thread rendered it (a load
    // handed to the render thread between blocks: no block can come while it waits), and gives up
    // when no block is rendered for stall (nothing renders). Answers whether the voices are silent.
    bool waitUntilSilent(std::chrono::milliseconds timeout, std::chrono::milliseconds stall) const;

    // Render thread, before the voices render: whether this block fades out or in. A release
    // counts from the next block on, whose voices all read the settings the load left.
    void beginBlock()
    {
        target_ = holds_.load(std::memory_order_acquire) > 0 ? 0.0f : 1.0f;
        const unsigned unfaded = unfadedLoads_.load(std::memory_order_acquire);
        if (unfaded != seenUnfadedLoads_) {
            seenUnfadedLoads_ = unfaded;
            startTailOut();
        }
        followFade();
    }
    // Render thread: the voice mix as it should be heard, mix itself while no fade is under way (or
    // a fade buffer otherwise); soundingVoices is how many voices the block rendered.
    const float* process(const float* mix, unsigned frames, float sampleRate, unsigned soundingVoices);
    void reserve(unsigned maxFrames, float sampleRate);

    // Where the fade stands, 0 (silent) to 1; the mix is scaled by Math::smoothStep of it.
    float gain() const { return gain_; }
    // Render thread, after beginBlock: the mix fades out or in during this block. The voices then
    // read their settings every block, so that the settings a load left in silence are heard from
    // the first block of the fade-in, not a control span later.
    // Every sounding voice asks, block after block: the answer is kept where the fade moves.
    bool fading() const { return fading_; }

    // Render thread: no hold asked for and the mix passing unfaded, as after the last block. A
    // block may then go without process: the voices' sounding state process left is still true
    // (no voice sounds in a block that skips it), which is all a loader's wait needs to answer.
    bool settled() const { return gain_ == 1.0f && target_ == 1.0f && holds_.load(std::memory_order_acquire) == 0; }

private:
    void followFade() { fading_ = gain_ != 1.0f || target_ != 1.0f || tail_.playing(); }
    void startTailOut();

    std::atomic<int> holds_{0};
    std::atomic<bool> silent_{false};
    std::atomic<bool> sounding_{false};
    std::atomic<unsigned long long> blocks_{0};
    // The thread that rendered the last block.
    std::atomic<std::thread::id> renderer_{};
    static_assert(std::atomic<std::thread::id>::is_always_lock_free);
    float gain_ = 1.0f;
    float target_ = 1.0f;
    bool fading_ = false;
    // Samples the mix stays silent after the last hold is released before it fades in: a load
    // first resets the settings to their defaults and the voices may have read those, so they
    // glide from there to the loaded settings, unheard, before the mix returns.
    unsigned quietLeft_ = 0;
    std::vector<float> faded_;
    // What the mix played last, in glide times: a period of the lowest notes fits.
    static constexpr unsigned kTailPeriods = 4;
    RepeatedTail tail_;
    std::atomic<unsigned> unfadedLoads_{0};
    unsigned seenUnfadedLoads_ = 0;
};

} // namespace Lumora::Corvane
