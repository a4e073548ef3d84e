#pragma once

// What a JackDriver handed its server, on the driver's own timeline: the samples of its ports and
// the MIDI events its unit got, each at the unit's sample time, from the cycle after record() on.
// A live test judges the program against these stamps when the server's cannot be trusted: on a
// loaded machine the server skips and delays cycles (xruns), a late client reads a later frame
// time, and a recording then shows stale or silent blocks at the wrong frames. Header-only.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <jack/types.h>

#include "platform/audio/JackDriver.h"

namespace JackTest {

class DriverTap : public Platform::JackDriver::CycleObserver {
public:
    struct Event {
        uint64_t sampleTime = 0;
        jack_nframes_t offset = 0;        // where in the driver's cycle
        jack_nframes_t serverFrame = 0;   // as the driver read the server's clock in its cycle
        uint8_t status = 0, data1 = 0, data2 = 0;
    };
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Given to a driver with JackDriver::setCycleObserver; it must outlive the driver's client.
    explicit DriverTap(std::size_t capacityFrames) {
        for (auto& c : channels_) c.assign(capacityFrames, 0.0f);
        cycles_.assign(capacityFrames / 16 + 1, Cycle{});
    }
    DriverTap(const DriverTap&) = delete;
    DriverTap& operator=(const DriverTap&) = delete;

    // Starts a recording with the next cycle, dropping the last one (any thread).
    void record() { requests_.fetch_add(1, std::memory_order_acq_rel); }
    // The frames recorded since record() (0 until its first cycle has run).
    std::size_t recorded() const { return started() ? recorded_.load(std::memory_order_acquire) : 0; }
    bool full() const { return recorded() == channels_[0].size(); }
    // The unit's timeline ran on without a break, as it does while the driver stays open.
    bool contiguous() const { return contiguous_.load(std::memory_order_acquire); }
    uint64_t firstSampleTime() const { return firstSampleTime_; }
    const std::vector<float>& channel(unsigned c) const { return channels_[c]; }
    // The recording's index of a sample time (may lie outside it).
    std::ptrdiff_t indexOf(uint64_t sampleTime) const { return static_cast<std::ptrdiff_t>(sampleTime - firstSampleTime_); }

    // The driver's cycles up to the one that holds the index ran on consecutive server frames.
    bool consecutiveThrough(std::size_t index) const {
        const std::size_t n = cycleCount_.load(std::memory_order_acquire);
        for (std::size_t i = 1; i < n && cycles_[i - 1].index <= index; ++i)
            if (cycles_[i].serverFrame - cycles_[i - 1].serverFrame != cycles_[i].index - cycles_[i - 1].index)
                return false;
        return true;
    }

    std::size_t eventCount() const { return started() ? events_.load(std::memory_order_acquire) : 0; }
    const Event& event(std::size_t i) const { return eventStore_[i]; }
    // The first event recorded with this status and first data byte; kNone if none came.
    std::size_t find(uint8_t status, uint8_t data1) const {
        for (std::size_t i = 0; i < eventCount(); ++i)
            if (eventStore_[i].status == status && eventStore_[i].data1 == data1) return i;
        return kNone;
    }

    void cycleRendered(const Platform::JackDriver::CycleReport& cycle) override {
        const unsigned requested = requests_.load(std::memory_order_acquire);
        if (requested != served_.load(std::memory_order_relaxed)) {
            recorded_.store(0, std::memory_order_relaxed);
            events_.store(0, std::memory_order_relaxed);
            cycleCount_.store(0, std::memory_order_relaxed);
            contiguous_.store(true, std::memory_order_relaxed);
            firstSampleTime_ = cycle.sampleTime;
            armed_ = true;
            served_.store(requested, std::memory_order_release);
        }
        if (!armed_) return;
        const std::size_t at = recorded_.load(std::memory_order_relaxed);
        if (at == channels_[0].size()) return;
        if (cycle.sampleTime != firstSampleTime_ + at) {
            contiguous_.store(false, std::memory_order_release);
            return;
        }
        if (const std::size_t c = cycleCount_.load(std::memory_order_relaxed); c < cycles_.size()) {
            cycles_[c] = Cycle{at, cycle.serverFrame};
            cycleCount_.store(c + 1, std::memory_order_release);
        }
        std::size_t n = events_.load(std::memory_order_relaxed);
        for (const auto& e : cycle.midi) {
            if (n == eventStore_.size()) break;
            const auto offset = static_cast<jack_nframes_t>(e.sampleTime - cycle.sampleTime);
            eventStore_[n++] = Event{e.sampleTime, offset, cycle.serverFrame + offset, e.status, e.data1, e.data2};
        }
        events_.store(n, std::memory_order_release);
        const std::size_t frames = std::min<std::size_t>(cycle.frames, channels_[0].size() - at);
        for (unsigned c = 0; c < channels_.size(); ++c)
            std::copy_n(cycle.output[c], frames, channels_[c].data() + at);
        recorded_.store(at + frames, std::memory_order_release);
    }

private:
    bool started() const {
        const unsigned served = served_.load(std::memory_order_acquire);
        return served != 0 && served == requests_.load(std::memory_order_acquire);
    }

    std::array<std::vector<float>, Platform::OutputUnit::kChannelCount> channels_;
    std::array<Event, 256> eventStore_{};
    struct Cycle {
        std::size_t index = 0;
        jack_nframes_t serverFrame = 0;
    };
    std::vector<Cycle> cycles_;
    std::atomic<std::size_t> cycleCount_{0};
    std::atomic<unsigned> requests_{0};
    std::atomic<unsigned> served_{0};
    std::atomic<std::size_t> recorded_{0};
    std::atomic<std::size_t> events_{0};
    std::atomic<bool> contiguous_{true};
    uint64_t firstSampleTime_ = 0;
    bool armed_ = false;   // the process thread's alone
};

} // namespace JackTest
