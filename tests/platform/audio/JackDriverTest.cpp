#include "platform/audio/JackDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include "common/JackDriverTap.h"
#include "common/JackTestClient.h"

using Platform::JackDriver;
using Platform::OutputUnit;

namespace {

// Readies a unit to be pulled by a driver: slices of at most maximumFrames, rendered by render.
void startUnit(OutputUnit& unit, unsigned maximumFrames, OutputUnit::RenderCallback render) {
    unit.setMaximumFramesPerSlice(maximumFrames);
    unit.setRenderCallback(std::move(render));
    unit.initialize();
    unit.start();
}

// A unit whose left channel holds the velocity of the last note-on that came through the sources
// port and whose right channel that of the virtual input (0 after a note-off), switching at the
// event's own frame: what the recorder hears shows where each event landed.
class LevelUnit {
public:
    explicit LevelUnit(unsigned maximumFrames, float constant = -1.0f) {
        startUnit(unit, maximumFrames, [this, constant](const OutputUnit::RenderCall& call) {
            for (unsigned i = 0; i < call.frames; ++i) {
                for (const auto& e : call.midi) {
                    if (e.sampleTime != call.sampleTime + i) continue;
                    levels[e.port & 1] = (e.status & 0xF0) == 0x90 ? static_cast<float>(e.data2) / 127.0f : 0.0f;
                }
                for (unsigned c = 0; c < 2; ++c) call.channels[c][i] = constant >= 0.0f ? constant : levels[c];
            }
            return true;
        });
    }
    OutputUnit unit;
    float levels[2] = {0.0f, 0.0f};
};

// A unit that counts, for each burst, the events of it reaching it and the notes they leave
// sounding, whatever else (controllers) comes between. A burst carries its number in every event
// (the note-on's velocity, the note-off's and the controller's number), so a burst the server
// delivered late or only in part is told apart from the others.
class BurstCountingUnit {
public:
    static constexpr unsigned kBursts = 20;
    static constexpr unsigned kNotes = 32, kControllers = 2000, kEvents = 2 * kNotes + kControllers;

    BurstCountingUnit() {
        startUnit(unit, 64, [this](const OutputUnit::RenderCall& call) {
            for (const auto& e : call.midi) count(e.status & 0xF0, e.data1, e.data2);
            for (unsigned c = 0; c < 2; ++c) std::fill_n(call.channels[c], call.frames, 0.0f);
            return true;
        });
    }
    // The events of burst b, in the order a sequencer sends them.
    static void send(JackTest::Sender& sender, jack_nframes_t frame, unsigned b) {
        for (unsigned n = 0; n < kNotes; ++n) sender.sendAt(frame, 0x90, note(n), static_cast<uint8_t>(1 + b));
        for (unsigned i = 0; i < kControllers; ++i)
            sender.sendAt(frame, 0xB0, static_cast<uint8_t>(1 + b), static_cast<uint8_t>(i % 128));
        for (unsigned n = 0; n < kNotes; ++n) sender.sendAt(frame, 0x80, note(n), static_cast<uint8_t>(b));
    }
    std::size_t received(unsigned b) const { return received_[b].load(); }
    std::size_t total() const {
        std::size_t sum = 0;
        for (const auto& r : received_) sum += r.load();
        return sum;
    }
    bool whole(unsigned b) const { return received(b) == kEvents; }
    int sounding(unsigned b) const { return sounding_[b].load(); }
    std::size_t strays() const { return strays_.load(); }

    OutputUnit unit;

private:
    static uint8_t note(unsigned n) { return static_cast<uint8_t>(40 + n); }
    void count(uint8_t kind, uint8_t data1, uint8_t data2) {
        const unsigned b = kind == 0x90 ? data2 - 1u : kind == 0xB0 ? data1 - 1u : kind == 0x80 ? data2 : kBursts;
        if (b >= kBursts || (kind != 0xB0 && (data1 < note(0) || data1 >= note(kNotes)))) {
            strays_.fetch_add(1);
            return;
        }
        received_[b].fetch_add(1);
        if (kind == 0xB0) return;
        bool& on = on_[b][data1 - note(0)];
        if (on != (kind == 0x90)) {
            on = !on;
            sounding_[b].fetch_add(on ? 1 : -1);
        }
    }

    std::array<std::atomic<std::size_t>, kBursts> received_{};
    std::array<std::atomic<int>, kBursts> sounding_{};
    std::atomic<std::size_t> strays_{0};
    bool on_[kBursts][kNotes] = {};
};

// The first recorded index at which the channel is no longer silent.
std::ptrdiff_t onset(const std::vector<float>& channel, std::size_t recorded) {
    for (std::size_t i = 0; i < recorded; ++i)
        if (channel[i] != 0.0f) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

std::string unique(const char* what) { return std::string(what) + "-" + std::to_string(getpid()); }

class JackDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = JackTest::defaultServer();
        if (!JackTest::serverAnswers(server)) {
            if (JackTest::servicesRequired()) FAIL() << "no JACK server answers, and the services are required";
            GTEST_SKIP() << "no JACK server is running";
        }
    }
    std::string server;
};

} // namespace

// Two senders, one into the port that MIDI sources connect to and one into "Virtual Midi Input",
// send note-ons inside a server block; the unit is pulled in slices of 64 frames while the server
// runs larger blocks. Each note starts at its own frame, on its own channel.
//
// As the driver stamped it (JackTest::DriverTap), on every take: each event reaches the unit at
// the place in its cycle that its sender wrote it at, and the unit's level changes there. Through
// the server, on a take without an xrun: another client's recording changes level at the frames
// the senders stamped. A loaded server skips and delays cycles (a late client reads a later
// cycle's frame time) and may lose a sender's event; such a take says nothing of the driver.
TEST(JackDriverFrames, NotesStartAtTheirEventsFrameThroughBothMidiInputs) {
    // A server of its own with a long period, which a late client misses less often, so that
    // takes without an xrun come sooner.
    JackTest::Server own(unique("corvane-frames"), 48000, 1024);
    const std::string server = own.name();
    REQUIRE_JACK_SERVER(server);
    JackTest::DriverTap tap(48000);   // outlives the driver's client
    LevelUnit level(64);
    JackDriver driver(level.unit);
    std::string error;
    ASSERT_TRUE(driver.open({unique("corvane-driver"), server, false}, &error)) << error;
    driver.setCycleObserver(&tap);
    EXPECT_EQ(driver.midiInputPortName(JackDriver::kVirtualInputPort),
              driver.clientName() + ":" + JackDriver::kVirtualInputName);

    JackTest::Sender sources, others;
    JackTest::Recorder recorder;
    ASSERT_TRUE(sources.open(unique("corvane-sources"), server));
    ASSERT_TRUE(others.open(unique("corvane-others"), server));
    ASSERT_TRUE(recorder.open(unique("corvane-recorder"), server, 48000 / 4));
    ASSERT_TRUE(driver.connect(sources.portName(), driver.midiInputPortName(JackDriver::kSourcesPort)));
    ASSERT_TRUE(driver.connect(others.portName(), driver.midiInputPortName(JackDriver::kVirtualInputPort)));
    for (unsigned c = 0; c < 2; ++c) ASSERT_TRUE(driver.connect(driver.outputPortName(c), recorder.portName(c)));
    const jack_nframes_t period = driver.bufferSize();
    ASSERT_GT(period, 64u);
    ASSERT_LE(8 * period, 48000u / 4);

    // A take starts with both channels silent: note-offs are sent until the driver shows it.
    const auto silence = [&] {
        for (int attempt = 0; attempt < 20; ++attempt) {
            tap.record();
            for (auto [sender, key] : {std::pair{&sources, 60}, std::pair{&others, 64}}) {
                const std::size_t sent = sender->sentCount();
                sender->sendAt(sender->now(), 0x80, static_cast<uint8_t>(key), 0);
                if (!sender->waitUntilSent(sent + 1)) return false;
            }
            if (!JackTest::waitFor([&] { return tap.recorded() >= 4 * period; })) return false;
            if (tap.channel(0)[tap.recorded() - 1] == 0.0f && tap.channel(1)[tap.recorded() - 1] == 0.0f) return true;
        }
        return false;
    };
    struct Note {
        JackTest::Sender& sender;
        unsigned channel;
        uint8_t key;
        jack_nframes_t after;   // frames after the recording's start
        jack_nframes_t stamped = 0, offset = 0;
    };
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::steady_clock::now() - start; };
    std::size_t takes = 0, judged = 0;
    bool throughTheServer = false;
    while (!throughTheServer && elapsed() < (judged == 0 ? std::chrono::seconds(60) : std::chrono::seconds(15))) {
        ++takes;
        SCOPED_TRACE("take " + std::to_string(takes));
        ASSERT_TRUE(silence());
        tap.record();
        const uint64_t xruns = recorder.xruns();
        recorder.record();
        ASSERT_TRUE(JackTest::waitFor([&] { return recorder.recorded() > 0; }));
        // Off every slice boundary, and meant to be queued before their blocks; a loaded machine
        // may queue them late, and then each goes out at the start of a later block: what counts
        // is where each sender really wrote it.
        Note notes[] = {{sources, 0, 60, 4 * period + 37}, {others, 1, 64, 6 * period + period - 5}};
        for (Note& note : notes) {
            const std::size_t index = note.sender.sentCount();
            note.sender.sendAt(recorder.startFrame() + note.after, 0x90, note.key, 127);
            ASSERT_TRUE(note.sender.waitUntilSent(index + 1));
            note.stamped = note.sender.stampedFrame(index);
            note.offset = note.sender.stampedOffset(index);
        }
        ASSERT_TRUE(recorder.waitUntilFull());
        // An xrun comes to the clients' notice a little after its cycle.
        const jack_nframes_t settled = recorder.frameOf(recorder.recorded() - 1) + 48000 / 4;
        ASSERT_TRUE(JackTest::waitFor([&] { return static_cast<int32_t>(sources.now() - settled) > 0; }));
        bool clean = recorder.xruns() == xruns && recorder.consecutive();

        // The tap runs on past both notes, or fills without one the server lost.
        const auto past = [&](const Note& note) {
            const std::size_t event = tap.find(0x90, note.key);
            return event != JackTest::DriverTap::kNone &&
                   static_cast<std::ptrdiff_t>(tap.recorded()) > tap.indexOf(tap.event(event).sampleTime) + period;
        };
        ASSERT_TRUE(JackTest::waitFor([&] { return tap.full() || std::all_of(std::begin(notes), std::end(notes), past); }));
        bool delivered = true;
        for (const Note& note : notes) {
            const std::size_t event = tap.find(0x90, note.key);
            if (event == JackTest::DriverTap::kNone) {
                delivered = false;
                continue;
            }
            const auto at = tap.indexOf(tap.event(event).sampleTime);
            EXPECT_EQ(tap.event(event).offset, note.offset);
            EXPECT_EQ(onset(tap.channel(note.channel), tap.recorded()), at);
            EXPECT_FLOAT_EQ(tap.channel(note.channel)[tap.recorded() - 1], 1.0f);
            clean = clean && tap.consecutiveThrough(static_cast<std::size_t>(at)) && tap.event(event).serverFrame == note.stamped;
            // The recording must hold the note's start.
            clean = clean && static_cast<int32_t>(recorder.frameOf(recorder.recorded() - 1) - note.stamped) > 0;
        }
        if (!delivered) continue;
        ++judged;
        if (HasFailure()) return;
        if (!clean) continue;
        for (const Note& note : notes) {
            const auto heard = onset(recorder.channel(note.channel), recorder.recorded());
            ASSERT_GE(heard, 0);
            EXPECT_EQ(recorder.frameOf(static_cast<std::size_t>(heard)), note.stamped);
        }
        throughTheServer = true;
    }
    ASSERT_GT(judged, 0u) << "the server lost an event of every take of " << takes;
    if (!throughTheServer)
        std::cout << "no take of " << takes << " ran without an xrun: judged on the driver's stamps alone\n";
    EXPECT_GT(driver.cycles(), 0u);
    driver.close();
    EXPECT_FALSE(driver.isOpen());
}

// 32 notes, 2000 controller messages and the 32 notes' ends, all at one frame of one cycle, as a
// sequencer sweeping a controller sends them: every event reaches the unit and no note is left
// sounding, with nothing dropped.
TEST_F(JackDriverTest, NoteOffsBehindAControllerBurstInOneCycleReachTheUnit) {
    using Unit = BurstCountingUnit;
    Unit counting;
    JackDriver driver(counting.unit);
    std::string error;
    ASSERT_TRUE(driver.open({unique("corvane-burst"), server, false}, &error)) << error;
    ASSERT_GE(driver.midiCapacity(), Unit::kEvents);
    JackTest::Sender sender;
    ASSERT_TRUE(sender.open(unique("corvane-burst-sender"), server, Unit::kEvents));
    ASSERT_TRUE(driver.connect(sender.portName(), driver.midiInputPortName(JackDriver::kSourcesPort)));

    // A server running late clients on a loaded machine (an xrun) can lose a burst, deliver it
    // after the next was sent, or hand the driver a port another client was still writing. Such a
    // burst is sent again, under a new number.
    std::array<uint64_t, Unit::kBursts> xrunsBefore{};
    unsigned bursts = 0;
    auto anyWhole = [&] {
        for (unsigned b = 0; b < bursts; ++b)
            if (counting.whole(b)) return true;
        return false;
    };
    while (bursts < Unit::kBursts && !anyWhole()) {
        const unsigned b = bursts++;
        xrunsBefore[b] = driver.xruns();
        // Far enough ahead that the whole burst waits in the queue before its cycle comes.
        const std::size_t sent = sender.sentCount();
        const jack_nframes_t frame = sender.now() + 16 * driver.bufferSize();
        Unit::send(sender, frame, b);
        ASSERT_TRUE(sender.waitUntilSent(sent + Unit::kEvents));
        if (b == 0) {
            EXPECT_EQ(sender.stampedFrame(0), sender.stampedFrame(255));
        }
        const uint64_t cycles = driver.cycles();
        JackTest::waitFor([&] { return counting.whole(b) || driver.cycles() > cycles + 4; });
    }
    // Whatever is still on its way arrives, and an xrun comes to the driver's notice, within a few
    // cycles.
    std::size_t total = counting.total();
    for (int settled = 0; settled < 3;) {
        const uint64_t cycles = driver.cycles();
        ASSERT_TRUE(JackTest::waitFor([&] { return driver.cycles() > cycles + 4; }));
        const std::size_t now = counting.total();
        settled = now == total ? settled + 1 : 0;
        total = now;
    }
    const uint64_t xruns = driver.xruns();

    EXPECT_TRUE(anyWhole()) << "none of " << bursts << " bursts arrived whole";
    for (unsigned b = 0; b < bursts; ++b) {
        SCOPED_TRACE(testing::Message() << "burst " << b << " of " << bursts);
        EXPECT_LE(counting.received(b), Unit::kEvents);
        if (counting.whole(b)) {
            EXPECT_EQ(counting.sounding(b), 0);
        }
        // An xrun may come to notice after the next burst went out: only a burst after which none
        // came at all is held to arriving whole.
        if (xruns == xrunsBefore[b]) {
            EXPECT_TRUE(counting.whole(b)) << counting.received(b);
        }
    }
    EXPECT_EQ(counting.strays(), 0u);
    EXPECT_EQ(driver.droppedMidi(), 0u);
    driver.close();
}

// Events cut short of the data bytes their status needs are dropped, as malformed ones are: a note-on
// without its velocity is no note-off, a bend without its high byte no bend fully down. The whole
// events around them reach the unit.
TEST_F(JackDriverTest, EventsCutShortAreDropped) {
    std::array<std::array<std::atomic<int>, 3>, 32> seen{};
    std::atomic<std::size_t> count{0};
    OutputUnit unit;
    startUnit(unit, 64, [&](const OutputUnit::RenderCall& call) {
        for (const auto& e : call.midi) {
            const std::size_t n = count.load();
            if (n < seen.size()) {
                seen[n][0] = e.status;
                seen[n][1] = e.data1;
                seen[n][2] = e.data2;
            }
            count.store(n + 1);
        }
        return true;
    });
    JackDriver driver(unit);
    std::string error;
    ASSERT_TRUE(driver.open({unique("corvane-short"), server, false}, &error)) << error;
    JackTest::Sender sender;
    ASSERT_TRUE(sender.open(unique("corvane-short-sender"), server));
    ASSERT_TRUE(driver.connect(sender.portName(), driver.midiInputPortName(JackDriver::kSourcesPort)));

    const int expected[4][3] = {{0x90, 60, 100}, {0xE0, 0, 64}, {0xC0, 5, 0}, {0x80, 60, 0}};
    auto isWhole = [&](std::size_t i) {
        for (const auto& e : expected)
            if (seen[i][0].load() == e[0] && seen[i][1].load() == e[1] && seen[i][2].load() == e[2])
                return true;
        return false;
    };
    // A server running a late client again on a loaded machine (an xrun) can hand the driver the
    // sender's buffer twice or not at all: an attempt that an xrun came to is made again. Whatever
    // the server does, nothing cut short gets through.
    bool clean = false;
    for (int attempt = 0; attempt < 20 && !clean; ++attempt) {
        SCOPED_TRACE(testing::Message() << "attempt " << attempt);
        // Another client running late keeps the server in xruns for a while: an attempt waits (a
        // second at most) for eight cycles without one.
        JackTest::waitFor(
            [&] {
                const uint64_t xrunsBefore = driver.xruns();
                const uint64_t cycles = driver.cycles();
                JackTest::waitFor([&] { return driver.cycles() > cycles + 8; }, std::chrono::milliseconds(200));
                return driver.xruns() == xrunsBefore;
            },
            std::chrono::seconds(1));
        count.store(0);
        const uint64_t xruns = driver.xruns();
        const std::size_t sent = sender.sentCount();
        const jack_nframes_t frame = sender.now() + 8 * driver.bufferSize();
        sender.sendAt(frame, 0x90, 60, 100);
        sender.sendAt(frame, 0x90, 60, 0, 2);     // a note-on without its velocity
        sender.sendAt(frame, 0xE0, 0, 0, 2);      // a bend without its high byte
        sender.sendAt(frame, 0xB0, 7, 0, 2);      // a controller without its value
        sender.sendAt(frame, 0xC0, 0, 0, 1);      // a program change without its number
        sender.sendAt(frame + 1, 0xE0, 0, 64);
        sender.sendAt(frame + 1, 0xC0, 5, 0, 2);  // whole: a program change has one data byte
        sender.sendAt(frame + 2, 0x80, 60, 0);
        ASSERT_TRUE(sender.waitUntilSent(sent + 8));
        JackTest::waitFor([&] { return count.load() >= 4; }, std::chrono::seconds(5));
        // What is still on its way arrives, and an xrun comes to the driver's notice, within a few
        // cycles.
        const uint64_t cycles = driver.cycles();
        ASSERT_TRUE(JackTest::waitFor([&] { return driver.cycles() > cycles + 8; }));
        const std::size_t received = count.load();
        for (std::size_t i = 0; i < std::min(received, seen.size()); ++i)
            EXPECT_TRUE(isWhole(i)) << i << ": " << seen[i][0].load() << " " << seen[i][1].load() << " "
                                    << seen[i][2].load();
        clean = driver.xruns() == xruns;
        if (!clean)
            continue;
        ASSERT_EQ(received, 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(seen[i][0].load(), expected[i][0]) << i;
            EXPECT_EQ(seen[i][1].load(), expected[i][1]) << i;
            EXPECT_EQ(seen[i][2].load(), expected[i][2]) << i;
        }
    }
    EXPECT_TRUE(clean) << "an xrun came to every attempt";
    driver.close();
}

// A source unplugged while it holds notes (in a patchbay, or by the app's routing) never sends
// their ends: undoing a connection to either MIDI input has the next cycle lead with All Notes Off
// on every channel, as a source that leaves does, whoever undoes it and however many other sources
// stay connected. Making a connection releases nothing, and neither does undoing one that carries
// no MIDI to the driver (its own audio output, or between two other clients).
TEST_F(JackDriverTest, UndoingAConnectionToAMidiInputReleasesAllNotes) {
    std::atomic<int> allNotesOff{0};
    OutputUnit unit;
    startUnit(unit, 64, [&](const OutputUnit::RenderCall& call) {
        for (const auto& e : call.midi)
            if ((e.status & 0xF0) == 0xB0 && e.data1 == 123) allNotesOff.fetch_add(1);
        return true;
    });
    JackDriver driver(unit);
    std::string error;
    ASSERT_TRUE(driver.open({unique("corvane-unplug"), server, false}, &error)) << error;
    JackTest::Sender sender, other;
    ASSERT_TRUE(sender.open(unique("corvane-unplug-sender"), server));
    ASSERT_TRUE(other.open(unique("corvane-unplug-other"), server));
    JackTest::Recorder recorder;
    ASSERT_TRUE(recorder.open(unique("corvane-unplug-recorder"), server, 1024));
    const std::string sources = driver.midiInputPortName(JackDriver::kSourcesPort);
    const std::string virtualInput = driver.midiInputPortName(JackDriver::kVirtualInputPort);

    struct Case {
        const char* what;
        std::string from, to;
        jack_client_t* undoer;  // nullptr: the driver undoes it
        bool releases;
    };
    const Case cases[] = {
        {"a source undone by its own program", sender.portName(), sources, sender.client(), true},
        {"the virtual input undone by the driver", sender.portName(), virtualInput, nullptr, true},
        {"a source undone in a patchbay", sender.portName(), sources, recorder.client(), true},
        {"the driver's audio output", driver.outputPortName(0), recorder.portName(0), recorder.client(), false},
        {"between two other clients", "system:capture_1", recorder.portName(1), sender.client(), false},
    };
    const auto waitCycles = [&](uint64_t n) {
        const uint64_t cycles = driver.cycles();
        return JackTest::waitFor([&] { return driver.cycles() > cycles + n; }, std::chrono::seconds(5));
    };
    // Another source stays connected throughout.
    ASSERT_TRUE(driver.connect(other.portName(), sources));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(driver.connect(c.from, c.to));
        ASSERT_TRUE(waitCycles(4));
        EXPECT_EQ(allNotesOff.exchange(0), 0) << "making the connection";
        if (c.undoer != nullptr) {
            ASSERT_EQ(jack_disconnect(c.undoer, c.from.c_str(), c.to.c_str()), 0);
        } else {
            ASSERT_TRUE(driver.disconnect(c.from, c.to));
        }
        if (c.releases) {
            EXPECT_TRUE(JackTest::waitFor([&] { return allNotesOff.load() >= 16; }, std::chrono::seconds(5)));
        }
        ASSERT_TRUE(waitCycles(8));
        EXPECT_EQ(allNotesOff.exchange(0), c.releases ? 16 : 0);
    }
    driver.close();
}

// The timing a tracer reads: the last callback's time is one the worst callback bounds, and the
// driver says whether the server runs it realtime as another client of the server hears it.
TEST_F(JackDriverTest, ReportsItsCallbackTimesAndWhetherItRunsRealtime) {
    LevelUnit level(64, 0.5f);
    JackDriver driver(level.unit);
    EXPECT_FALSE(driver.realtime());
    std::string error;
    ASSERT_TRUE(driver.open({unique("corvane-timing"), server, false}, &error)) << error;
    // The server's clock counts microseconds: a callback may take less than one.
    ASSERT_TRUE(JackTest::waitFor([&] { return driver.lastCallbackNanos() > 0; }));
    EXPECT_LE(driver.lastCallbackNanos(), driver.worstCallbackNanos());
    jack_client_t* other = JackTest::openClient(unique("corvane-timing-probe"), server);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(driver.realtime(), jack_is_realtime(other) != 0);
    jack_client_close(other);
    driver.close();
    EXPECT_FALSE(driver.realtime());
}

// Closing never cuts a render off: libjack cancels the process thread when the client is
// deactivated, wherever it is, and a client that runs late (on a loaded machine) is still in its
// render then. A unit whose render takes longer than the period is closed under again and again;
// every render it began, it finished.
TEST_F(JackDriverTest, ClosingLetsARenderUnderWayFinish) {
    std::atomic<int> begun{0}, finished{0};
    OutputUnit unit;
    startUnit(unit, 4096, [&](const OutputUnit::RenderCall& call) {
        ++begun;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
        while (std::chrono::steady_clock::now() < until) {
        }
        for (unsigned c = 0; c < 2; ++c) std::fill_n(call.channels[c], call.frames, 0.0f);
        ++finished;
        return true;
    });
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        JackDriver driver(unit);
        std::string error;
        ASSERT_TRUE(driver.open({unique("corvane-closing"), server, false}, &error)) << error;
        const int before = begun.load();
        ASSERT_TRUE(JackTest::waitFor([&] { return begun.load() > before + 2; }));
        driver.close();
        EXPECT_EQ(finished.load(), begun.load());
    }
}

// Without a server the driver answers at once with one line that says how to get one.
TEST(JackDriverWithoutServer, OpenFailsQuicklyWithAReason) {
    OutputUnit unit;
    JackDriver driver(unit);
    std::string error;
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(driver.open({"Corvane", unique("corvane-nobody"), true}, &error));
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
    EXPECT_NE(error.find("no JACK server is running"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(driver.poll(), JackDriver::PollResult::Closed);
}

// A server of the test's own is stopped under the driver and started again at another rate and
// then given a smaller buffer: the driver notices the loss, comes back on its own, tells the unit
// the new rate before it renders, and plays on through the buffer-size change without a gap.
TEST(JackDriverServerChanges, SurvivesALostServerAndFollowsItsRateAndBufferSize) {
    JackTest::Server own(unique("corvane-own"), 44100, 256);
    REQUIRE_JACK_SERVER(own.name());
    JackTest::DriverTap tap(48000);   // outlives the driver's client
    LevelUnit level(1024, 0.25f);
    JackDriver driver(level.unit);
    driver.setCycleObserver(&tap);
    std::string error;
    ASSERT_TRUE(driver.open({"Corvane", own.name(), false}, &error)) << error;
    EXPECT_EQ(level.unit.sampleRate(), 44100.0);
    EXPECT_EQ(driver.poll(), JackDriver::PollResult::Running);

    own.stop();
    ASSERT_TRUE(JackTest::waitFor([&] { return driver.serverLost(); }));
    EXPECT_EQ(driver.poll(), JackDriver::PollResult::Lost);
    EXPECT_EQ(driver.poll(), JackDriver::PollResult::StillLost);

    ASSERT_TRUE(own.start(48000, 256)) << own.log();
    ASSERT_TRUE(JackTest::waitFor([&] { return driver.poll() == JackDriver::PollResult::Reconnected; }));
    EXPECT_EQ(level.unit.sampleRate(), 48000.0);
    EXPECT_EQ(driver.sampleRate(), 48000.0);

    // What the driver hands the server from before the change to well after it: the unit's
    // level throughout, on an unbroken timeline (the server's own dropouts are not the driver's).
    tap.record();
    ASSERT_TRUE(JackTest::waitFor([&] { return tap.recorded() > 0; }));
    {
        JackTest::Recorder other;
        ASSERT_TRUE(other.open("other", own.name(), 16));
        ASSERT_EQ(jack_set_buffer_size(other.client(), 64), 0);
    }
    ASSERT_TRUE(JackTest::waitFor([&] { return driver.bufferSize() == 64; }));
    ASSERT_TRUE(JackTest::waitFor([&] { return tap.full(); }));
    EXPECT_TRUE(tap.contiguous());
    const auto& left = tap.channel(0);
    EXPECT_EQ(std::count(left.begin(), left.end(), 0.25f), static_cast<std::ptrdiff_t>(left.size()));
    EXPECT_EQ(driver.poll(), JackDriver::PollResult::Running);
}

// A control program restarting the server: the new one answers before the drivers poll. The
// first driver to open again must not leave the other's lost client to libjack, which deletes the
// lost clients of a process when another of its clients opens.
TEST(JackDriverServerChanges, SurvivesAServerRestartedBeforeItsNextPoll) {
    JackTest::Server own(unique("corvane-quick"), 48000, 256);
    REQUIRE_JACK_SERVER(own.name());
    JackTest::DriverTap tap(4800);   // outlives the driver's client
    LevelUnit level(1024, 0.5f);
    JackDriver driver(level.unit);
    driver.setCycleObserver(&tap);
    LevelUnit otherLevel(1024, 0.125f);
    JackDriver other(otherLevel.unit);
    std::string error;
    ASSERT_TRUE(driver.open({"Corvane", own.name(), false}, &error)) << error;
    ASSERT_TRUE(other.open({"Corvane-other", own.name(), false}, &error)) << error;

    ASSERT_TRUE(own.start(48000, 256)) << own.log();   // stops the running server first
    ASSERT_TRUE(JackTest::waitFor([&] { return driver.serverLost() && other.serverLost(); }));
    // Meanwhile the lost client answers as if closed.
    EXPECT_TRUE(driver.ports(false, 0).empty());
    EXPECT_TRUE(driver.outputPortName(0).empty());
    EXPECT_FALSE(driver.transportMoving());

    EXPECT_EQ(other.poll(), JackDriver::PollResult::Lost);
    ASSERT_TRUE(JackTest::waitFor([&] { return other.poll() == JackDriver::PollResult::Reconnected; }));
    EXPECT_TRUE(driver.serverLost());
    EXPECT_EQ(driver.poll(), JackDriver::PollResult::Lost);
    ASSERT_TRUE(JackTest::waitFor([&] { return driver.poll() == JackDriver::PollResult::Reconnected; }));

    tap.record();
    ASSERT_TRUE(JackTest::waitFor([&] { return tap.full(); }));
    const auto& left = tap.channel(0);
    EXPECT_EQ(std::count(left.begin(), left.end(), 0.5f), static_cast<std::ptrdiff_t>(left.size()));
    EXPECT_EQ(driver.poll(), JackDriver::PollResult::Running);
    EXPECT_EQ(other.poll(), JackDriver::PollResult::Running);
}

// A server's name may be of any length: ours carry the test's pid, so their length changes from
// run to run, and at 24 and 40 characters the probe of a started server (jack_lsp then) aborted
// on every look, so that the server seemed never to start. Every length from 16 to 48, and the
// next two a 16-byte allocation step further.
TEST(JackDriverServerChanges, AServerStartsAndTakesTheDriverWhateverTheLengthOfItsName) {
    std::vector<std::size_t> lengths;
    for (std::size_t length = 16; length <= 48; ++length) lengths.push_back(length);
    lengths.insert(lengths.end(), {56u, 72u});
    for (std::size_t length : lengths) {
        std::string name = "cl" + std::to_string(getpid()) + "-";
        name.resize(length, 'x');
        SCOPED_TRACE(name);
        JackTest::Server own(name, 48000, 256);
        ASSERT_TRUE(JackTest::serverAnswers(own.name())) << own.log();
        LevelUnit level(1024, 0.5f);
        JackDriver driver(level.unit);
        std::string error;
        ASSERT_TRUE(driver.open({unique("corvane-length-driver"), own.name(), false}, &error)) << error;
        EXPECT_EQ(driver.poll(), JackDriver::PollResult::Running);
    }
}

// A second program asking for a name the server has already (a second Corvane) plays beside the
// first under the name with "-2", the third with "-3"; after the server's restart each asks for
// the name it had, whichever comes back first. It used to be refused ("status 33").
TEST(JackDriverServerChanges, DriversOfOneNamePlayBesideEachOtherUnderNamesOfTheirOwn) {
    JackTest::Server own(unique("corvane-names"), 48000, 256);
    REQUIRE_JACK_SERVER(own.name());
    LevelUnit levels[3] = {LevelUnit(1024, 0.25f), LevelUnit(1024, 0.5f), LevelUnit(1024, 0.75f)};
    std::vector<std::unique_ptr<JackDriver>> drivers;
    for (LevelUnit& level : levels) {
        drivers.push_back(std::make_unique<JackDriver>(level.unit));
        std::string error;
        ASSERT_TRUE(drivers.back()->open({"Corvane", own.name(), false}, &error)) << error;
    }
    const std::string names[3] = {"Corvane", "Corvane-2", "Corvane-3"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(drivers[i]->clientName(), names[i]);
    EXPECT_EQ(drivers[1]->outputPortName(0), "Corvane-2:out_1");

    own.stop();
    ASSERT_TRUE(own.start(48000, 256)) << own.log();
    for (int i : {2, 1, 0}) {
        ASSERT_TRUE(JackTest::waitFor([&] { return drivers[i]->poll() == JackDriver::PollResult::Reconnected; }));
        EXPECT_EQ(drivers[i]->clientName(), names[i]);
    }
    // Each plays its own sound, from the cycle the server has made the connection in on (a
    // loaded server may take a few).
    JackTest::Recorder recorder;
    ASSERT_TRUE(recorder.open("recorder", own.name(), 4800));
    ASSERT_TRUE(drivers[1]->connect(drivers[1]->outputPortName(0), recorder.portName(0)));
    ASSERT_TRUE(drivers[2]->connect(drivers[2]->outputPortName(0), recorder.portName(1)));
    ASSERT_TRUE(JackTest::waitFor([&] {
        return jack_port_connected(jack_port_by_name(recorder.client(), recorder.portName(0).c_str())) > 0 &&
               jack_port_connected(jack_port_by_name(recorder.client(), recorder.portName(1).c_str())) > 0;
    }));
    recorder.record();
    ASSERT_TRUE(recorder.waitUntilFull());
    for (auto [c, level] : {std::pair{0u, 0.5f}, std::pair{1u, 0.75f}}) {
        const auto& heard = recorder.channel(c);
        const auto connected = std::find(heard.begin(), heard.end(), level);
        ASSERT_NE(connected, heard.end()) << "channel " << c << " never heard its driver";
        EXPECT_EQ(std::count(heard.begin(), connected, 0.0f), connected - heard.begin());
        EXPECT_EQ(std::count(connected, heard.end(), level), heard.end() - connected);
    }
}

// The app's buffer size asks the server for its period, for every client of it; a period the
// server cannot run is refused with the reason, and the period stays.
TEST(JackDriverServerChanges, AskingForABufferSizeChangesTheServersPeriodOrSaysWhyNot) {
    JackTest::Server own(unique("corvane-period"), 48000, 256);
    REQUIRE_JACK_SERVER(own.name());
    LevelUnit level(1024, 0.25f);
    JackDriver driver(level.unit);
    std::string error;
    ASSERT_TRUE(driver.open({"Corvane", own.name(), false}, &error)) << error;
    EXPECT_EQ(driver.bufferSize(), 256u);
    JackTest::Recorder other;
    ASSERT_TRUE(other.open("other", own.name(), 16));

    EXPECT_TRUE(driver.requestBufferSize(128, &error)) << error;
    EXPECT_EQ(driver.bufferSize(), 128u);
    EXPECT_EQ(jack_get_buffer_size(other.client()), 128u);

    EXPECT_FALSE(driver.requestBufferSize(1u << 20, &error));
    EXPECT_NE(error.find("refused a buffer of 1048576 frames; it plays 128 frames"), std::string::npos) << error;
    EXPECT_EQ(driver.bufferSize(), 128u);
}
