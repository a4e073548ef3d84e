// The app playing live: the real engine behind the JACK driver, fed by a test client's MIDI port
// (found as a MIDI source and routed by the app's own MIDI client) and recorded by another; the
// ALSA fallback into the "null" device; and the program's live mode ending on a signal.
#include "app/LivePlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/AudioIO_for_iOS_App.h"
#include "app/AudioIO_for_iOS_App_Impl.h"
#include "app/support/AppShellTestSupport.h"
#include "common/ChildProgram.h"
#include "common/JackDriverTap.h"
#include "common/JackTestClient.h"
#include "model/core/Lumora_Core.h"
#include "model/core/Lumora_CoreObservers.h"
#include "platform/audio/AlsaDriver.h"
#include "platform/audio/JackDriver.h"
#include "platform/midi/AlsaSequencer.h"
#include "platform/midi/JackMidiSources.h"
#include "synthesis/dsp/common/SignalAnalysis.h"

using namespace AppShellTest;
using AppShell::LivePlayer;

namespace {

std::string unique(const char* what) { return std::string(what) + "-" + std::to_string(getpid()); }

double rmsOf(const std::vector<float>& x, std::size_t from, std::size_t to) {
    return DspTest::rms(x.data() + from, std::min(to, x.size()) - from);
}

// The program's own account of a take (JackTest::DriverTap): the note-on and note-off reach the
// unit at the places in their cycles that the keyboard wrote them at, the note starts on the frame
// the driver delivered its note-on at, sounds at A4 and a sound level, and has faded well after
// the delivered note-off. False, judging nothing, when the server lost an event on the way (a
// cycle it runs again over a late client overwrites the sender's port before the client read it)
// or the tap ended before the release.
bool judgeANoteOnTheDriversStamps(const JackTest::DriverTap& tap, double rate, const JackTest::Sender& keyboard,
                                  std::size_t noteOnIndex) {
    const std::size_t on = tap.find(0x90, 69), off = tap.find(0x80, 69);
    if (on == JackTest::DriverTap::kNone || off == JackTest::DriverTap::kNone) return false;
    EXPECT_TRUE(tap.contiguous());
    EXPECT_EQ(tap.event(on).offset, keyboard.stampedOffset(noteOnIndex));
    EXPECT_EQ(tap.event(off).offset, keyboard.stampedOffset(noteOnIndex + 1));
    const auto& left = tap.channel(0);
    const std::size_t recorded = tap.recorded();
    std::size_t first = 0;
    while (first < recorded && left[first] == 0.0f) ++first;
    if (first == recorded) {
        ADD_FAILURE() << "nothing sounded after the note-on the unit got";
        return true;
    }
    // Silence (exact zeros from the resting chain) up to the event; sound within its first frames.
    const std::ptrdiff_t delivered = tap.indexOf(tap.event(on).sampleTime);
    EXPECT_GE(static_cast<std::ptrdiff_t>(first), delivered);
    EXPECT_LE(static_cast<std::ptrdiff_t>(first), delivered + 8);
    // A note-off the keyboard queued very late can leave the release beyond the tap's end: then
    // only the start was judged, and unless it failed, the take counts for nothing.
    const auto tenth = static_cast<std::size_t>(0.1 * rate);
    const auto released = static_cast<std::size_t>(tap.indexOf(tap.event(off).sampleTime) + static_cast<std::ptrdiff_t>(0.8 * rate));
    if (first + 4 * tenth > recorded || released + tenth > recorded) return ::testing::Test::HasFailure();
    const std::vector<float> note(left.begin() + static_cast<std::ptrdiff_t>(first + tenth),
                                  left.begin() + static_cast<std::ptrdiff_t>(first + 3 * tenth + tenth / 2));
    EXPECT_TRUE(DspTest::allClean(left.data(), recorded));
    EXPECT_GT(DspTest::rms(note), 0.01);
    const double at = DspTest::amplitudeAt(note, 440.0, rate);
    EXPECT_GT(at, 3.0 * DspTest::amplitudeAt(note, 440.0 * std::pow(2.0, 1.0 / 12), rate));
    EXPECT_GT(at, 3.0 * DspTest::amplitudeAt(note, 440.0 / std::pow(2.0, 1.0 / 12), rate));
    // Released: well after the note-off only the tail of the release is left.
    EXPECT_LT(rmsOf(left, released, released + tenth), 0.25 * DspTest::rms(note));
    return true;
}

class LivePlay : public AppShellFixture {
protected:
    // The app through that server only, its outputs left for the test to connect.
    static LivePlayer::Options onServer(const std::string& server, const std::string& client) {
        LivePlayer::Options options;
        options.clientName = client;
        options.jackServer = server;
        options.connectOutputs = false;
        options.allowAlsa = false;
        return options;
    }

    // The app playing through a JACK server of the test's own, its driver's cycles going to a tap
    // of tapFrames that outlives the driver.
    struct Playing {
        JackTest::Server& own;
        LaunchedApp& app;
        JackTest::DriverTap& tap;
        LivePlayer& player;
        Platform::JackDriver& driver;
    };
    // Null, the test failed (or skipped, outside CI only, where jackd cannot start), when the app
    // cannot play through a server of that rate and period.
    const Playing* playOnOwnServer(const char* name, unsigned rate, unsigned period, std::size_t tapFrames) {
        own_.emplace(unique((std::string(name) + "-server").c_str()), rate, period);
        if (!JackTest::serverAnswers(own_->name())) {
            if (JackTest::servicesRequired())
                ADD_FAILURE() << "jackd could not be started: " << own_->log();
            else
                [] { GTEST_SKIP() << "jackd could not be started"; }();
            return nullptr;
        }
        LaunchedApp& app = activeApp();
        tap_.emplace(tapFrames);
        player_.emplace(*app.delegate->audioIO());
        std::string message;
        if (player_->start(onServer(own_->name(), unique(name)), message) != LivePlayer::Backend::Jack) {
            ADD_FAILURE() << "not playing through JACK: " << message;
            return nullptr;
        }
        Platform::JackDriver& driver = *player_->jack();
        if (driver.sampleRate() != rate) {
            ADD_FAILURE() << "the driver runs at " << driver.sampleRate() << " Hz, the server at " << rate;
            return nullptr;
        }
        driver.setCycleObserver(&*tap_);
        playing_.emplace(Playing{*own_, app, *tap_, *player_, driver});
        return &*playing_;
    }

    // Waits, the main loop running, until the app's MIDI client has routed the keyboard's port into
    // the driver's MIDI input: it connects every source the server shows.
    bool routed(const JackTest::Sender& keyboard) const {
        const std::string midiIn = playing_->driver.midiInputPortName(Platform::JackDriver::kSourcesPort);
        jack_port_t* port = jack_port_by_name(keyboard.client(), keyboard.portName().c_str());
        return JackTest::waitFor([&] {
            Platform::RunLoop::main().runOnce();
            return jack_port_connected_to(port, midiIn.c_str()) != 0;
        });
    }

    enum class Loss { Stopped, Killed };

    // The test's own server lost (stopped, or killed: it tells its clients nothing) and started
    // again at rate and period: the player's line when it is back. None, the test failed, where the
    // driver never noticed the loss or the server did not come back.
    std::optional<std::string> restartServer(Loss loss, unsigned rate, unsigned period) {
        Playing& p = *playing_;
        if (loss == Loss::Killed)
            p.own.kill();
        else
            p.own.stop();
        if (!JackTest::waitFor([&] { return p.driver.serverLost(); })) {
            ADD_FAILURE() << "the driver never noticed the server's loss";
            return std::nullopt;
        }
        // The player's poll closes the lost client before a server of the same name runs again.
        EXPECT_NE(p.player.poll().find("went away"), std::string::npos);
        if (!p.own.start(rate, period)) {
            ADD_FAILURE() << "the server did not start again: " << p.own.log();
            return std::nullopt;
        }
        std::string line;
        if (!JackTest::waitFor([&] {
                Platform::RunLoop::main().runOnce();
                line = p.player.poll();
                return line.find("is back") != std::string::npos;
            }, std::chrono::seconds(30))) {
            ADD_FAILURE() << "the player never said the server is back";
            return std::nullopt;
        }
        return line;
    }

    // The player goes before the fixture's tear-down ends the app it plays, then the tap and the server.
    void TearDown() override {
        playing_.reset();
        player_.reset();
        tap_.reset();
        own_.reset();
        AppShellFixture::TearDown();
    }

private:
    std::optional<JackTest::Server> own_;
    std::optional<JackTest::DriverTap> tap_;
    std::optional<LivePlayer> player_;
    std::optional<Playing> playing_;
};

} // namespace

// The live tests play on JACK servers of their own: the app connects every MIDI port it finds, so
// on a server shared with other tests it would also play their notes.

// A note-on from another program's MIDI port starts the engine's note on the event's frame, at
// its pitch and a sound level; after the note-off and the release it fades away.
//
// The server's timing is not the program's: on a loaded machine, or a virtual one whose dummy
// server reports xruns with no client at all, cycles are skipped or run late, and a client run
// late reads a later cycle's frame time, so a recording can show the note cycles away from its
// frame. Every take is therefore judged on the driver's own stamps (what it handed the server, at
// the frames it delivered the events at), and the way through the server (the keyboard's frame
// is the one the note starts on in another client's recording) on a take without an xrun, played
// again while time allows until one comes.
TEST_F(LivePlay, ANoteFromAJackMidiPortSoundsAtItsFrameAndPitch) {
    constexpr unsigned kRate = 48000;
    const Playing* playing = playOnOwnServer("corvane-live", kRate, 1024, 2 * kRate);
    if (!playing)
        return;
    auto& [own, app, tap, player, driver] = *playing;
    const std::string server = own.name();

    JackTest::Sender keyboard;
    JackTest::Recorder recorder;
    ASSERT_TRUE(keyboard.open(unique("corvane-live-keyboard"), server));
    // Long enough for the note's start, short enough to pass without an xrun now and then.
    ASSERT_TRUE(recorder.open(unique("corvane-live-recorder"), server, kRate / 4));
    for (unsigned c = 0; c < 2; ++c) ASSERT_TRUE(driver.connect(driver.outputPortName(c), recorder.portName(c)));
    ASSERT_TRUE(routed(keyboard)) << "the keyboard's port was not routed into the app";

    // The main loop runs meanwhile, as in the program, for the model's timer. A take starts from
    // exact silence: the effect chain rests once a second of its output is zeros.
    const std::size_t second = kRate;
    const auto rests = [&] {
        tap.record();
        return TestWait::pumpUntil([&] {
            const std::size_t n = tap.recorded();
            if (n >= second && DspTest::peak(tap.channel(0).data() + n - second, second) == 0.0 &&
                DspTest::peak(tap.channel(1).data() + n - second, second) == 0.0)
                return true;
            if (tap.full()) tap.record();
            return false;
        }, std::chrono::seconds(30));
    };
    // Takes are played until one passes through the server without an xrun, or time is up; a
    // take the server lost an event of says nothing and is played again, for a minute at most.
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::steady_clock::now() - start; };
    std::size_t takes = 0, judged = 0;
    bool throughTheServer = false;
    while (!throughTheServer && (judged == 0 ? elapsed() < std::chrono::seconds(60) : elapsed() < std::chrono::seconds(15))) {
        ++takes;
        SCOPED_TRACE("take " + std::to_string(takes));
        ASSERT_TRUE(rests()) << "the sound never came to rest";
        tap.record();
        const uint64_t xruns = recorder.xruns();
        recorder.record();
        ASSERT_TRUE(JackTest::waitFor([&] { return recorder.recorded() > 0; }));
        // Asked for a few blocks ahead, but a loaded machine may queue it late: the frame the
        // keyboard really stamped is the one it went out at. The note-off is timed from it.
        keyboard.sendAt(recorder.startFrame() + 8 * driver.bufferSize() + 51, 0x90, 69, 100);
        ASSERT_TRUE(keyboard.waitUntilSent(2 * takes - 1));
        const jack_nframes_t noteOn = keyboard.stampedFrame(2 * takes - 2);
        keyboard.sendAt(noteOn + static_cast<jack_nframes_t>(0.4 * kRate), 0x80, 69, 0);
        ASSERT_TRUE(recorder.waitUntilFull());
        // An xrun comes to the clients' notice a little after its cycle: the recording is judged
        // only once the server's clock is a quarter second past it.
        const jack_nframes_t settled = recorder.frameOf(recorder.recorded() - 1) + kRate / 4;
        ASSERT_TRUE(JackTest::waitFor([&] { return static_cast<int32_t>(keyboard.now() - settled) > 0; }));
        const bool clean = recorder.xruns() == xruns && recorder.consecutive();
        ASSERT_TRUE(keyboard.waitUntilSent(2 * takes));
        ASSERT_TRUE(TestWait::pumpUntil([&] {
            const std::size_t off = tap.find(0x80, 69);
            return tap.full() || (off != JackTest::DriverTap::kNone &&
                                  static_cast<std::ptrdiff_t>(tap.recorded()) > tap.indexOf(tap.event(off).sampleTime) + kRate);
        }, std::chrono::seconds(30)));

        if (!judgeANoteOnTheDriversStamps(tap, kRate, keyboard, 2 * takes - 2)) continue;
        ++judged;
        if (HasFailure()) return;
        const JackTest::DriverTap::Event& delivered = tap.event(tap.find(0x90, 69));
        const auto& left = recorder.channel(0);
        // Through the server, judged on a take without an xrun that holds the note's start: it
        // starts on the keyboard's frame in another client's recording as well.
        if (!clean || !tap.consecutiveThrough(static_cast<std::size_t>(tap.indexOf(delivered.sampleTime))) ||
            static_cast<int32_t>(noteOn + 8 - recorder.frameOf(left.size() - 1)) >= 0)
            continue;
        const auto first = std::find_if(left.begin(), left.end(), [](float x) { return x != 0.0f; });
        ASSERT_NE(first, left.end()) << "nothing sounded in the recording";
        const jack_nframes_t onset = recorder.frameOf(static_cast<std::size_t>(first - left.begin()));
        EXPECT_EQ(delivered.serverFrame, noteOn);
        EXPECT_GE(onset, noteOn);
        EXPECT_LE(onset, noteOn + 8);
        EXPECT_TRUE(DspTest::allClean(left));
        throughTheServer = true;
    }
    ASSERT_GT(judged, 0u) << "the server lost an event of every take of " << takes;
    if (!throughTheServer)
        std::cout << "no take of " << takes << " ran without an xrun: judged on the driver's stamps alone\n";
    player.stop();
}

namespace {

// What the model hands its screens: the engine's processed MIDI, on the main loop's timer.
struct ScreenMidi : Lumora_Midi_Observer {
    explicit ScreenMidi(std::shared_ptr<Lumora_Core> core) : core(std::move(core)) { this->core->addMidiObserver(this); }
    ~ScreenMidi() override { core->removeMidiObserver(this); }
    ScreenMidi(const ScreenMidi&) = delete;
    ScreenMidi& operator=(const ScreenMidi&) = delete;
    void receiveMidi(Lumora::MidiMessage const* message) override { seen.push_back(*message); }
    bool saw(int kind, int data1) const {
        return std::any_of(seen.begin(), seen.end(), [&](const auto& m) { return m.kind() == kind && m.data1() == data1; });
    }
    std::shared_ptr<Lumora_Core> core;
    std::vector<Lumora::MidiMessage> seen;
};

} // namespace

// Whether the tap holds what a judgement needs, the main loop running meanwhile (the sources
// follow the server's ports there). A full tap or a stalled driver gives up.
template <typename Condition>
bool tapUntil(const JackTest::DriverTap& tap, Condition condition) {
    return TestWait::pumpUntil([&] { return condition() || tap.full(); }, std::chrono::seconds(30)) && condition();
}

// A note held on the driver's own stamps that then goes the way of a note-off: sounding, past its
// attack, up to the All Notes Off that the driver handed the unit for the vanished keyboard, and
// faded soon after it. Waits, the main loop running, until the tap holds half a second past it.
void expectReleasedOnTheDriversStamps(const JackTest::DriverTap& tap, double rate, double soundLevel) {
    ASSERT_TRUE(tapUntil(tap, [&] {
        const std::size_t release = tap.find(0xB0, 123);
        return release != JackTest::DriverTap::kNone &&
               static_cast<double>(tap.recorded()) > static_cast<double>(tap.indexOf(tap.event(release).sampleTime)) + rate / 2;
    })) << "the driver never handed the unit All Notes Off";
    const std::size_t release = tap.find(0xB0, 123);
    const auto& left = tap.channel(0);
    const auto tenth = static_cast<std::size_t>(0.1 * rate);
    const auto released = static_cast<std::size_t>(tap.indexOf(tap.event(release).sampleTime));
    ASSERT_GE(released, tenth);
    ASSERT_LE(released + 4 * tenth, tap.recorded());
    const double held = rmsOf(left, released - tenth, released);
    EXPECT_GT(held, soundLevel);
    EXPECT_LT(rmsOf(left, released + 2 * tenth, released + 3 * tenth), 0.25 * held);
    EXPECT_TRUE(DspTest::allClean(left.data(), tap.recorded()));
}

// A keyboard program that vanishes with a key down (killed, unplugged) never sends its note-off:
// the note is released all the same, and the screens hear All Notes Off to darken its key.
TEST_F(LivePlay, ANoteOfAKeyboardThatVanishesMidNoteIsReleased) {
    constexpr unsigned kRate = 48000;
    const Playing* playing = playOnOwnServer("corvane-vanish", kRate, 256, 30 * kRate);
    if (!playing)
        return;
    auto& [own, app, tap, player, driver] = *playing;
    const std::string server = own.name();
    ScreenMidi screen(app.delegate->core());

    auto keyboard = std::make_unique<JackTest::Sender>();
    ASSERT_TRUE(keyboard->open(unique("corvane-vanishing-keyboard"), server));
    const std::string keyboardName = keyboard->portName();
    ASSERT_TRUE(routed(*keyboard));

    tap.record();
    ASSERT_TRUE(JackTest::sendUntilReceived(
        *keyboard, {{0x90, 69, 100}}, [&] { return tap.find(0x90, 69) != JackTest::DriverTap::kNone; },
        [&] { return driver.cycles(); }));
    // Held past its attack, then the keyboard's client is gone; the sources follow on the main loop.
    const std::ptrdiff_t on = tap.indexOf(tap.event(tap.find(0x90, 69)).sampleTime);
    ASSERT_TRUE(tapUntil(tap, [&] { return static_cast<std::ptrdiff_t>(tap.recorded()) > on + kRate * 35 / 100; }));
    keyboard.reset();
    ASSERT_TRUE(TestWait::pumpUntil([&] { return player.midiSources()->source(keyboardName) == nullptr; }));
    expectReleasedOnTheDriversStamps(tap, kRate, 0.01);

    // Screens: the model's timer tells them, after the note itself.
    EXPECT_TRUE(TestWait::pumpUntil([&] { return screen.saw(0xB0, 123); }));
    EXPECT_TRUE(screen.saw(0x90, 69));
    player.stop();
}

// The same with the keyboard program killed outright (SIGKILL, as a crash or an unplugged device
// leaves it): the server may still list its port for a moment after it can no longer be
// connected, and the note is released all the same.
TEST_F(LivePlay, ANoteOfAKeyboardProgramKilledMidNoteIsReleased) {
    constexpr unsigned kRate = 48000;
    const Playing* playing = playOnOwnServer("corvane-kill", kRate, 256, 30 * kRate);
    if (!playing)
        return;
    auto& [own, app, tap, player, driver] = *playing;
    const std::string server = own.name();

    // jack_midiseq loops 20 s: it starts a note every second from 0.5 s to 9.5 s (E4 upwards) and
    // holds them all to 19.5 s, so that whenever the app connects its port, a note soon sounds
    // and is held until the keyboard is killed.
    std::vector<std::string> sequence{"jack_midiseq", unique("corvane-killed-keyboard"), "960000"};
    for (unsigned n = 0; n < 10; ++n) {
        const unsigned start = (2 * n + 1) * kRate / 2;
        sequence.insert(sequence.end(), {std::to_string(start), std::to_string(64 + n), std::to_string(936000 - start)});
    }
    const std::string keyboardPort = sequence[1] + ":out";
    const auto sounding = [&] {
        for (std::size_t i = 0; i < tap.eventCount(); ++i)
            if ((tap.event(i).status & 0xF0) == 0x90 && tap.event(i).data2 > 0) return true;
        return false;
    };

    tap.record();
    const pid_t keyboard = TestProcess::start({"jack_midiseq", sequence, {{"JACK_DEFAULT_SERVER", server}}});
    ASSERT_GT(keyboard, 0);
    // Past the attack before it is killed.
    const bool sounded = tapUntil(tap, sounding);
    const std::ptrdiff_t attacked = sounded ? static_cast<std::ptrdiff_t>(tap.recorded()) + kRate * 3 / 10 : 0;
    const bool held = sounded && tapUntil(tap, [&] { return static_cast<std::ptrdiff_t>(tap.recorded()) > attacked; });
    ::kill(keyboard, SIGKILL);
    ::waitpid(keyboard, nullptr, 0);
    ASSERT_TRUE(held) << "the keyboard program's notes never sounded";
    ASSERT_TRUE(TestWait::pumpUntil([&] { return player.midiSources()->source(keyboardPort) == nullptr; }));
    expectReleasedOnTheDriversStamps(tap, kRate, 0.002);   // velocity 64 with the default sound is quiet
    if (HasFatalFailure()) return;
    // A note the app heard start was still held when the keyboard was killed.
    std::array<int, 128> down{};
    for (std::size_t i = 0; i < tap.find(0xB0, 123); ++i) {
        const auto& e = tap.event(i);
        if ((e.status & 0xF0) == 0x90 && e.data2 > 0) down[e.data1] = 1;
        else if ((e.status & 0xF0) == 0x80 || (e.status & 0xF0) == 0x90) down[e.data1] = 0;
    }
    ASSERT_TRUE(std::any_of(down.begin(), down.end(), [](int d) { return d != 0; }));
    player.stop();
}

// A note held when the server dies (killed: it tells its clients nothing) used to sound on once a
// server ran again, its note-off gone with the dead server, until that key's note-off came. The
// first cycle after the return releases it.
TEST_F(LivePlay, ANoteHeldWhenTheServerDiesIsReleasedWhenItComesBack) {
    constexpr unsigned kRate = 48000;
    const Playing* playing = playOnOwnServer("corvane-dying", kRate, 256, 30 * kRate);
    if (!playing)
        return;
    auto& [own, app, tap, player, driver] = *playing;   // the tap outlives the player's driver
    Lumora::AudioIO_for_iOS_App& io = *app.delegate->audioIO();

    // Held past its attack; the recording goes on across the loss, the unit's time standing still
    // while nothing renders.
    tap.record();
    io.impl().didReceiveMidi(0x90, 69, 100, Lumora::MidiPortSetting::VirtualDestination);
    ASSERT_TRUE(tapUntil(tap, [&] { return tap.recorded() > kRate / 2; }));
    ASSERT_TRUE(restartServer(Loss::Killed, kRate, 256));
    expectReleasedOnTheDriversStamps(tap, kRate, 0.01);
    player.stop();
}

namespace {

// Makes the server report xruns to its clients: a client of its own sleeps through a few periods
// in one process callback.
bool provokeAnXrun(const std::string& server, const Platform::JackDriver& driver) {
    jack_client_t* late = JackTest::openClient(unique("corvane-late"), server);
    if (late == nullptr) return false;
    std::atomic<bool> sleepOnce{false};
    jack_set_process_callback(late, [](jack_nframes_t, void* flag) {
        if (static_cast<std::atomic<bool>*>(flag)->exchange(false))
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return 0;
    }, &sleepOnce);
    const uint64_t before = driver.xruns();
    bool provoked = jack_activate(late) == 0;
    for (int attempt = 0; provoked && attempt < 10 && driver.xruns() == before; ++attempt) {
        sleepOnce = true;
        JackTest::waitFor([&] { return driver.xruns() > before; }, std::chrono::seconds(2));
    }
    jack_client_close(late);
    return provoked && driver.xruns() > before;
}

} // namespace

// The line of a server's return names the new server's period and the xruns since the return. It
// used to repeat the count from before the loss and, back at another rate, ask the server for the
// settings' 512 frames, for all its clients.
TEST_F(LivePlay, TheReturnLineNamesTheNewServersPeriodAndOnlyItsOwnXruns) {
    const Playing* playing = playOnOwnServer("corvane-returning", 48000, 256, 16);
    if (!playing)
        return;
    auto& [own, app, tap, player, driver] = *playing;
    ASSERT_TRUE(provokeAnXrun(own.name(), driver)) << "the server reported no xrun";
    const uint64_t before = driver.xruns();

    const std::optional<std::string> back = restartServer(Loss::Stopped, 44100, 1024);
    ASSERT_TRUE(back);
    const std::string& line = *back;
    EXPECT_NE(line.find("44100 Hz, 1024 frames, "), std::string::npos) << line;
    const std::size_t frames = line.find(" frames, ");
    ASSERT_NE(frames, std::string::npos) << line;
    EXPECT_LT(std::stoull(line.substr(frames + 9)), before) << line;
    JackTest::Recorder other;
    ASSERT_TRUE(other.open(unique("corvane-returning-other"), own.name(), 16));
    EXPECT_EQ(jack_get_buffer_size(other.client()), 1024u);
    player.stop();
}

namespace {

// Plays a held A4 on the app's virtual input and answers the frequency of what the driver handed
// the server by zero crossings, checking on the way that it is A4 and not a semitone off at the
// server's rate.
double pitchOfA4(Lumora::AudioIO_for_iOS_App& io, const Platform::JackDriver& driver, JackTest::DriverTap& tap) {
    const double rate = driver.sampleRate();
    const auto length = static_cast<std::size_t>(rate * 0.8);
    tap.record();
    io.impl().didReceiveMidi(0x90, 69, 100, Lumora::MidiPortSetting::VirtualDestination);
    EXPECT_TRUE(TestWait::pumpUntil([&] { return tap.recorded() >= length; }, std::chrono::seconds(30)));
    io.impl().didReceiveMidi(0x80, 69, 0, Lumora::MidiPortSetting::VirtualDestination);
    EXPECT_TRUE(tap.contiguous());
    const std::vector<float>& all = tap.channel(0);
    EXPECT_TRUE(DspTest::allClean(all.data(), length));
    // Past the attack.
    const std::vector<float> held(all.begin() + static_cast<std::ptrdiff_t>(rate * 0.2),
                                  all.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_GT(DspTest::rms(held), 0.01);
    const double at = DspTest::amplitudeAt(held, 440.0, rate);
    EXPECT_GT(at, 3.0 * DspTest::amplitudeAt(held, 440.0 * std::pow(2.0, 1.0 / 12), rate));
    EXPECT_GT(at, 3.0 * DspTest::amplitudeAt(held, 440.0 / std::pow(2.0, 1.0 / 12), rate));
    return DspTest::zeroCrossingFrequency(held, rate);
}

} // namespace

// The whole app on a server of its own: the server is restarted at another rate and then given a
// larger buffer than the app's slices under it, and the app plays A4 at its pitch at each rate
// and buffer size.
TEST_F(LivePlay, TheAppKeepsItsPitchThroughAServerRateAndBufferSizeChange) {
    const Playing* playing = playOnOwnServer("corvane-rate", 44100, 256, 48000);
    if (!playing)
        return;
    auto& [own, app, tap, player, driver] = *playing;
    Lumora::AudioIO_for_iOS_App& io = *app.delegate->audioIO();
    EXPECT_NEAR(pitchOfA4(io, driver, tap), 440.0, 440.0 * 0.01);

    ASSERT_TRUE(restartServer(Loss::Stopped, 48000, 256));
    ASSERT_EQ(driver.sampleRate(), 48000.0);
    EXPECT_EQ(io.sampleRate(), 48000.0f);
    EXPECT_NEAR(pitchOfA4(io, driver, tap), 440.0, 440.0 * 0.01);

    {
        JackTest::Recorder other;
        ASSERT_TRUE(other.open(unique("corvane-rate-bufsize"), own.name(), 16));
        ASSERT_EQ(jack_set_buffer_size(other.client(), 1024), 0);
    }
    ASSERT_TRUE(JackTest::waitFor([&] { return driver.bufferSize() == 1024; }));
    EXPECT_NEAR(pitchOfA4(io, driver, tap), 440.0, 440.0 * 0.01);
    EXPECT_EQ(driver.sampleRate(), 48000.0);
    player.stop();
}

// Without a JACK server the player says so in one line; with ALSA allowed it plays into ALSA
// (here the "null" device, which plays nowhere) without an error.
TEST_F(LivePlay, WithoutAJackServerItFallsBackToAlsaOrSaysWhy) {
    LaunchedApp& app = activeApp();
    LivePlayer player(*app.delegate->audioIO());
    LivePlayer::Options options;
    options.jackServer = unique("corvane-no-server");
    options.allowAlsa = false;
    std::string message;
    EXPECT_EQ(player.start(options, message), LivePlayer::Backend::None);
    EXPECT_NE(message.find("no JACK server is running"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos);

    options.allowAlsa = true;
    options.alsaDevice = "null";
    ASSERT_EQ(player.start(options, message), LivePlayer::Backend::Alsa) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos);
    // MIDI through the sequencer where the machine has one; else the line says why there is none.
    if (::access(Platform::AlsaSequencer::kDevice, F_OK) == 0) {
        EXPECT_NE(message.find("MIDI through the ALSA sequencer"), std::string::npos) << message;
        EXPECT_TRUE(player.sequencer() && player.sequencer()->isOpen());
    } else {
        EXPECT_NE(message.find("no MIDI input: no ALSA sequencer (/dev/snd/seq is missing)"), std::string::npos)
            << message;
        EXPECT_EQ(player.sequencer(), nullptr);
    }
    Platform::AlsaDriver& alsa = *player.alsa();
    const auto written = alsa.framesWritten();
    ASSERT_TRUE(JackTest::waitFor([&] { return alsa.framesWritten() > written + 4 * alsa.periodFrames(); }));
    EXPECT_EQ(alsa.lastError(), 0);
    EXPECT_NE(player.describe().find("ALSA"), std::string::npos);
    player.stop();
    EXPECT_EQ(player.backend(), LivePlayer::Backend::None);
}

namespace {

std::filesystem::path builtProgram() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "app/Corvane.app/Corvane";
}

// Runs the built program headless with the environment given; its exit status, -1 when it had
// not ended within a minute (then it is killed), -3 when it ended before the last signal, -4 when
// it could not be started. Once its log says it plays it gets the signals, half a second apart.
// ignoreHangUp starts it as nohup does.
int runProgram(const std::string& log, const std::vector<std::pair<std::string, std::string>>& environment,
               const std::vector<int>& signals, bool ignoreHangUp = false) {
    TestProcess::Launch launch{builtProgram(), {"Corvane", "--headless"}, environment, log};
    launch.ignoreHangUp = ignoreHangUp;
    const pid_t child = TestProcess::start(launch);
    if (child <= 0) return -4;
    int status = 0;
    std::size_t sent = 0;
    int sinceSignal = 0;
    for (int i = 0; i < 1200; ++i) {
        if (::waitpid(child, &status, WNOHANG) == child) {
            if (sent < signals.size()) return -3;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        }
        if (sent < signals.size() && ++sinceSignal >= 10 &&
            readFile(log).find("playing through") != std::string::npos) {
            ::kill(child, signals[sent++]);
            sinceSignal = 0;
        }
        ::usleep(50000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
}

} // namespace

// With no server and no device the program ends at once with one line and status 3; with a
// server it plays until SIGTERM and then ends cleanly, leaving the state backup.
TEST_F(LivePlay, TheProgramPlaysLiveUntilTerminatedAndEndsAtOnceWithNothingToPlayThrough) {
    if (!std::filesystem::exists(builtProgram())) GTEST_SKIP() << "Corvane is not built";
    ScratchFolder state;
    const std::string log = state.path() + "/log.txt";
    const std::vector<std::pair<std::string, std::string>> isolated{
        {"CORVANE_STATE_HOME", state.path() + "/state"}, {"CORVANE_ALSA_DEVICE", "corvane-no-such-pcm"}};

    auto nowhere = isolated;
    nowhere.emplace_back("JACK_DEFAULT_SERVER", unique("corvane-nobody"));
    EXPECT_EQ(runProgram(log, nowhere, {}), 3) << readFile(log);
    EXPECT_NE(readFile(log).find("Corvane: not playing live: no JACK server is running"), std::string::npos)
        << readFile(log);

    const std::string server = JackTest::defaultServer();
    if (!JackTest::serverAnswers(server)) {
        if (JackTest::servicesRequired()) FAIL() << "no JACK server answers, and the services are required";
        GTEST_SKIP() << "no JACK server is running";
    }
    auto live = isolated;
    live.emplace_back("CORVANE_JACK_CLIENT", unique("corvane-program"));
    live.emplace_back("CORVANE_JACK_CONNECT", "0");
    // Closing the terminal it runs in (SIGHUP) ends it as SIGTERM does; under nohup a hang-up is
    // ignored and it plays on until terminated.
    struct Ending {
        const char* what;
        std::vector<int> signals;
        bool nohup;
    };
    for (const Ending& ending : {Ending{"SIGTERM", {SIGTERM}, false}, Ending{"SIGHUP", {SIGHUP}, false},
                                 Ending{"SIGHUP under nohup, then SIGTERM", {SIGHUP, SIGTERM}, true}}) {
        SCOPED_TRACE(ending.what);
        std::filesystem::remove_all(state.path() + "/state");
        EXPECT_EQ(runProgram(log, live, ending.signals, ending.nohup), 0) << readFile(log);
        EXPECT_NE(readFile(log).find("stopped"), std::string::npos) << readFile(log);
        EXPECT_TRUE(std::filesystem::exists(state.path() + "/state/full_state_backup"));
    }
}
