/*
 * Holds the unit's configuration, listeners and channel buffers, and renders blocks by clearing
 * the buffers, advancing the sample timeline and running the installed callback. setSampleRate and
 * setMaximumFramesPerSlice are refused once initialize has sized the buffers, while
 * changeDeviceSampleRate may change the rate at any time and tells the stream-format listeners.
 * start needs initialize first, and setRenderCallback is refused while the unit runs.
 */
#include "platform/audio/OutputUnit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace Platform {

bool OutputUnit::setSampleRate(double rate) {
    if (initialized_ || !std::isfinite(rate) || rate <= 0.0) {
        return false;
    }
    sampleRate_ = rate;
    return true;
}

// Unlike setSampleRate it ignores initialized_; the stream-format listeners run on the caller's
// thread before it returns true.
bool OutputUnit::changeDeviceSampleRate(double rate) {
    if (!std::isfinite(rate) || rate <= 0.0) {
        return false;
    }
    sampleRate_.store(rate, std::memory_order_release);
    notifyPropertyChanged(Property::StreamFormat);
    return true;
}

bool OutputUnit::setClientSampleRate(double rate) {
    if (!std::isfinite(rate) || rate <= 0.0) {
        return false;
    }
    clientSampleRate_.store(rate, std::memory_order_release);
    return true;
}

void OutputUnit::addPropertyListener(Property property, PropertyListener listener) {
    std::lock_guard lock(listenerLock_);
    listeners_.emplace_back(property, std::move(listener));
}

void OutputUnit::removePropertyListeners() {
    std::lock_guard lock(listenerLock_);
    listeners_.clear();
}

void OutputUnit::notifyPropertyChanged(Property property) {
    // A listener may reconfigure the unit (and so add or remove listeners): call copies.
    std::vector<PropertyListener> matching;
    {
        std::lock_guard lock(listenerLock_);
        for (const auto& [p, listener] : listeners_) {
            if (p == property) {
                matching.push_back(listener);
            }
        }
    }
    for (const auto& listener : matching) {
        listener(property);
    }
}

bool OutputUnit::setMaximumFramesPerSlice(unsigned frames) {
    if (initialized_ || frames == 0) {
        return false;
    }
    maximumFrames_ = frames;
    return true;
}

bool OutputUnit::setRenderCallback(RenderCallback callback) {
    if (isRunning()) {
        return false;
    }
    callback_ = std::move(callback);
    return true;
}

bool OutputUnit::initialize() {
    if (initialized_) {
        return true;
    }
    // Each channel gets maximumFrames_ zeros, so render never grows a buffer: the default maximum
    // of 1024 holds 1024 floats per channel.
    for (auto& buffer : buffers_) {
        buffer.assign(maximumFrames_, 0.0f);
    }
    sampleTime_ = 0;
    initialized_ = true;
    return true;
}

void OutputUnit::uninitialize() {
    stop();
    initialized_ = false;
}

bool OutputUnit::start() {
    if (!initialized_) {
        return false;
    }
    running_.store(true, std::memory_order_release);
    return true;
}

void OutputUnit::stop() {
    running_.store(false, std::memory_order_release);
}

uint64_t OutputUnit::hostTimeNow() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

uint64_t OutputUnit::hostTimeAfter(uint64_t hostTime, unsigned frames, double sampleRate) {
    // Truncates toward zero: 512 frames at 48000 Hz add 10,666,666 ns.
    return hostTime + (sampleRate > 0.0 ? static_cast<uint64_t>(frames * 1e9 / sampleRate) : 0);
}

OutputUnit::Status OutputUnit::render(unsigned frames, std::span<const MidiEvent> midi, uint64_t hostTime) {
    if (!initialized_) {
        return Status::NotInitialized;
    }
    // A frame count of 0 also lands here, so every accepted block has at least one frame and fits
    // the buffers.
    if (frames == 0 || frames > maximumFrames_) {
        return Status::TooManyFrames;
    }
    RenderCall call;
    call.sampleTime = sampleTime_;
    call.hostTime = hostTime != 0 ? hostTime : hostTimeNow();
    call.frames = frames;
    call.midi = midi;
    for (unsigned c = 0; c < kChannelCount; ++c) {
        std::fill_n(buffers_[c].begin(), frames, 0.0f);
        call.channels[c] = buffers_[c].data();
    }
    // The timeline advances before the callback checks, so a missing or failing callback still
    // moves the next block's sampleTime on by frames.
    sampleTime_ += frames;

    if (!callback_) {
        return Status::NoCallback;
    }
    if (!callback_(call)) {
        // The callback may have written part of the block before failing; zeroing again leaves
        // pure silence.
        for (auto& buffer : buffers_) {
            std::fill_n(buffer.begin(), frames, 0.0f);
        }
        return Status::CallbackFailed;
    }
    return Status::Ok;
}

} // namespace Platform
