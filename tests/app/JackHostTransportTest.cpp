// JACK transport as the host that the app's host sync follows: another client, the timebase
// master, states tempo and bars; starting, moving and stopping the transport shows through the
// host procedures, and the driver's own transport calls move it.
#include "app/JackHostTransport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

#include <unistd.h>

#include "common/JackTestClient.h"
#include "platform/audio/JackDriver.h"

namespace {

constexpr double kTempo = 140.0;
constexpr float kBeatsPerBar = 3.0f;
constexpr double kTicksPerBeat = 1920.0;

// The timebase master's bar, beat and tick at a frame, at a constant tempo in 3/4.
void timebase(jack_transport_state_t, jack_nframes_t, jack_position_t* position, int, void*) {
    const double beats = position->frame / static_cast<double>(position->frame_rate) * kTempo / 60.0;
    const double bars = std::floor(beats / kBeatsPerBar);
    const double inBar = beats - bars * kBeatsPerBar;
    position->valid = static_cast<jack_position_bits_t>(position->valid | JackPositionBBT);
    position->bar = static_cast<int32_t>(bars) + 1;
    position->beat = static_cast<int32_t>(std::floor(inBar)) + 1;
    position->tick = static_cast<int32_t>((inBar - std::floor(inBar)) * kTicksPerBeat);
    position->bar_start_tick = bars * kBeatsPerBar * kTicksPerBeat;
    position->beats_per_bar = kBeatsPerBar;
    position->beat_type = 4.0f;
    position->ticks_per_beat = kTicksPerBeat;
    position->beats_per_minute = kTempo;
}

struct HostAnswers {
    bool playing = false;
    double beat = -1.0;
    double tempo = 0.0;
    float numerator = 0.0f;
    uint32_t denominator = 0;
    double downbeat = -1.0;
};

HostAnswers ask(const Platform::InterAppAudio::HostCallbackInfo& host) {
    HostAnswers a;
    bool changed = false;
    host.transportStateProc(host.hostUserData, &a.playing, &changed, nullptr, nullptr, nullptr, nullptr);
    host.beatAndTempoProc(host.hostUserData, &a.beat, &a.tempo);
    host.musicalTimeLocationProc(host.hostUserData, nullptr, &a.numerator, &a.denominator, &a.downbeat);
    return a;
}

} // namespace

TEST(JackHostTransport, HostSyncFollowsJackTransportAndTheDriverMovesIt) {
    JackTest::Server server("corvane-transport-" + std::to_string(getpid()), 48000, 256);
    if (!JackTest::serverAnswers(server.name())) {
        if (JackTest::servicesRequired()) FAIL() << "jackd could not be started: " << server.log();
        GTEST_SKIP() << "jackd could not be started";
    }
    Platform::OutputUnit unit;
    unit.initialize();
    unit.start();
    Platform::JackDriver driver(unit);
    std::string error;
    ASSERT_TRUE(driver.open({"Corvane", server.name(), false}, &error)) << error;
    const auto host = AppShell::jackHostCallbacks(driver);

    jack_client_t* master = JackTest::openClient("master", server.name());
    ASSERT_NE(master, nullptr);
    ASSERT_EQ(jack_set_timebase_callback(master, 0, timebase, nullptr), 0);
    ASSERT_EQ(jack_activate(master), 0);
    EXPECT_FALSE(ask(host).playing);

    // Another program starts the transport: host sync sees it play at the master's tempo and bars.
    jack_transport_start(master);
    ASSERT_TRUE(JackTest::waitFor([&] { return ask(host).playing; }));
    HostAnswers a = ask(host);
    EXPECT_DOUBLE_EQ(a.tempo, kTempo);
    EXPECT_EQ(a.numerator, kBeatsPerBar);
    EXPECT_EQ(a.denominator, 4u);
    EXPECT_GE(a.beat, 0.0);
    EXPECT_LE(a.downbeat, a.beat);
    EXPECT_GT(a.downbeat + kBeatsPerBar, a.beat);

    // Moved to beat 60 (bar 21): the position follows, the bar starts on a multiple of three.
    const auto beat60 = static_cast<jack_nframes_t>(60.0 * 60.0 / kTempo * 48000.0);
    // It rolls on from there with the server's clock, however late the test looks.
    const jack_nframes_t located = jack_frame_time(master);
    jack_transport_locate(master, beat60);
    const auto beatsSinceLocated = [&] { return (jack_frame_time(master) - located) * kTempo / 60.0 / 48000.0; };
    ASSERT_TRUE(JackTest::waitFor([&] {
        const double beat = ask(host).beat;
        return beat >= 60.0 - 1e-6 && beat < 61.0 + beatsSinceLocated();
    })) << ask(host).beat;
    a = ask(host);
    EXPECT_DOUBLE_EQ(std::fmod(a.downbeat, kBeatsPerBar), 0.0);

    // The driver's own calls (the transport panel's stop, rewind and play) move the transport.
    driver.stopTransport();
    ASSERT_TRUE(JackTest::waitFor([&] { return !ask(host).playing; }));
    driver.locateTransport(0);
    driver.startTransport();
    ASSERT_TRUE(JackTest::waitFor([&] { return ask(host).playing && ask(host).beat < 10.0; }));
    jack_client_close(master);
    driver.close();
}

// A JACK cycle longer than the unit's largest slice is rendered as several slices at once: each
// reads the transport at its own first frame and carries the host time of that frame, so host
// and Link sync move on within the cycle instead of standing at its start.
TEST(JackHostTransport, SlicesOfALongCycleReadTheirOwnBeatAndHostTime) {
    constexpr unsigned kPeriod = 2048;
    JackTest::Server server("corvane-slices-" + std::to_string(getpid()), 48000, kPeriod);
    if (!JackTest::serverAnswers(server.name())) {
        if (JackTest::servicesRequired()) FAIL() << "jackd could not be started: " << server.log();
        GTEST_SKIP() << "jackd could not be started";
    }
    Platform::OutputUnit unit;
    ASSERT_TRUE(unit.setMaximumFramesPerSlice(kPeriod / 2));
    Platform::JackDriver driver(unit);
    const auto host = AppShell::jackHostCallbacks(driver);
    struct Slice {
        uint64_t sampleTime;
        uint64_t hostTime;
        bool playing;
        double beat;
    };
    std::vector<Slice> slices(4096);
    std::atomic<size_t> count{0};
    unit.setRenderCallback([&](const Platform::OutputUnit::RenderCall& call) {
        const size_t i = count.load(std::memory_order_relaxed);
        if (i < slices.size()) {
            const HostAnswers a = ask(host);
            slices[i] = {call.sampleTime, call.hostTime, a.playing, a.beat};
            count.store(i + 1, std::memory_order_release);
        }
        return true;
    });
    unit.initialize();
    unit.start();
    std::string error;
    ASSERT_TRUE(driver.open({"Corvane", server.name(), false}, &error)) << error;

    jack_client_t* master = JackTest::openClient("master", server.name());
    ASSERT_NE(master, nullptr);
    ASSERT_EQ(jack_set_timebase_callback(master, 0, timebase, nullptr), 0);
    ASSERT_EQ(jack_activate(master), 0);
    jack_transport_start(master);
    const size_t rollingFrom = count.load();
    ASSERT_TRUE(JackTest::waitFor([&] { return count.load(std::memory_order_acquire) > rollingFrom + 40; }));
    driver.close();
    jack_client_close(master);

    const double beatsPerFrame = kTempo / 60.0 / 48000.0;
    int pairs = 0;
    for (size_t i = 1; i < count.load(); ++i) {
        const Slice& a = slices[i - 1];
        const Slice& b = slices[i];
        // The second slice of a cycle follows the first one directly.
        if (b.sampleTime % kPeriod == 0 || !a.playing || !b.playing) continue;
        ++pairs;
        EXPECT_NEAR(b.beat - a.beat, (kPeriod / 2) * beatsPerFrame, 1e-9);
        EXPECT_NEAR(double(b.hostTime - a.hostTime), (kPeriod / 2) / 48000.0 * 1e9, 1000.0);
    }
    EXPECT_GT(pairs, 10);
}
