/*
 * Exercises the plug-in's render path as a host drives it: a host call is cut into engine cycles
 * at event times and at the engine's cycle size, MIDI and parameter events are filtered and
 * delivered, refused calls leave buffers and engine untouched, and host musical context and
 * transport become the engine's sync information. Further tests cover program changes handed to
 * the main thread and state restores racing a render. RenderFixture gives each test a fresh Rig
 * and TestHost with render resources allocated. Tests read back engine().cycles, where each entry
 * records one cycle's frame count, MIDI, cutoff at its start and clock. As the expectations show,
 * cycles write increasing marks (1.0, then 2.0) into the output, so runs() turns an output channel
 * back into cycle boundaries.
 */
#include "plugin/support/PluginTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "plugin/audiounit/PluginRenderBlock.h"

using namespace PluginTest;
using Platform::TestHost;
namespace Status = Platform::AudioUnitStatus;

namespace {

// The frames of channel 0 that carry each cycle's mark, as (mark, count) runs.
std::vector<std::pair<float, unsigned>> runs(std::vector<float> const& samples) {
    std::vector<std::pair<float, unsigned>> out;
    for (float s : samples) {
        // A run starts whenever the value changes, compared exactly, so a value coming back later
        // opens a new run: {1,1,2,1} gives (1,2), (2,1), (1,1).
        if (out.empty() || out.back().first != s)
            out.emplace_back(s, 0);
        ++out.back().second;
    }
    return out;
}

// rig must stay declared before host, because host's initializer reads rig.unit and members are
// built in declaration order.
struct RenderFixture : ::testing::Test {
    Rig rig;
    TestHost host{rig.unit};

    // An ASSERT failure here stops the test before its body runs, so no test renders without
    // resources.
    void SetUp() override { ASSERT_TRUE(host.allocate()); }
    RecordingEngine& engine() { return *rig.engine; }
};

} // namespace

TEST_F(RenderFixture, CallWithoutEventsIsOneCycleAtOffsetZero) {
    // A nonzero sample time shows that the single cycle still starts at frame 0 of the buffer.
    host.setSampleTime(5000);
    ASSERT_EQ(host.render(256), Status::NoError);
    ASSERT_EQ(engine().cycles.size(), 1u);
    EXPECT_EQ(engine().cycles[0].frames, 256u);
    EXPECT_EQ(runs(host.output(0)), (std::vector<std::pair<float, unsigned>>{{1.0f, 256}}));
    EXPECT_EQ(runs(host.output(1)), (std::vector<std::pair<float, unsigned>>{{1.0f, 256}}));
}

TEST_F(RenderFixture, CallIsSplitAtEventsAndEachMessageReachesOneCycle) {
    host.setSampleTime(1000);
    // Event times are frames within the call. The events at 0 are applied before the first
    // stretch, and the three at 100 cause a single split, so the cycles are 100 and 256 − 100 =
    // 156 frames.
    ASSERT_EQ(host.render(256, {TestHost::Event::parameter(0, kCutoff, 0.1f), TestHost::Event::midi(0, 0x90, 60, 100),
                                TestHost::Event::midi(100, 0x80, 60, 0), TestHost::Event::parameter(100, kCutoff, 0.9f),
                                TestHost::Event::midi(100, 0x90, 64, 90)}),
              Status::NoError);

    auto const& cycles = engine().cycles;
    ASSERT_EQ(cycles.size(), 2u);
    EXPECT_EQ(cycles[0].frames, 100u);
    EXPECT_EQ(cycles[1].frames, 156u);
    // Each message reaches only the cycle that begins at its frame, and keeps the order the host
    // sent.
    EXPECT_EQ(cycles[0].midi, (std::vector<MidiMessage>{MidiMessage(0x90, 60, 100)}));
    EXPECT_EQ(cycles[1].midi, (std::vector<MidiMessage>{MidiMessage(0x80, 60, 0), MidiMessage(0x90, 64, 90)}));
    // Parameter events take effect before the stretch that starts at their time.
    EXPECT_FLOAT_EQ(cycles[0].cutoffAtStart, 0.1f);
    EXPECT_FLOAT_EQ(cycles[1].cutoffAtStart, 0.9f);
    EXPECT_EQ(runs(host.output(0)), (std::vector<std::pair<float, unsigned>>{{1.0f, 100}, {2.0f, 156}}));
}

TEST_F(RenderFixture, EventsOutsideTheCallAreTakenAtItsNearestFrame) {
    host.setSampleTime(1000);
    // A ramp takes its end value at once; one before the call applies before the first stretch.
    ASSERT_EQ(host.render(128, {TestHost::Event::ramp(-40, kCutoff, 0.3f, 64), TestHost::Event::midi(-5, 0x90, 1, 1),
                                TestHost::Event::midi(64, 0x90, 2, 1), TestHost::Event::midi(500, 0x90, 3, 1),
                                TestHost::Event::parameter(900, kCutoff, 0.7f)}),
              Status::NoError);
    auto const& cycles = engine().cycles;
    // Trace: the ramp at −40 and the MIDI at −5 land on frame 0. The MIDI at 64 splits there. The
    // MIDI at 500 and the parameter at 900 both lie past the 128-frame call and land on its last
    // frame, 127. So 64 + 63 + 1 = 128.
    ASSERT_EQ(cycles.size(), 3u);
    EXPECT_EQ(cycles[0].frames, 64u);
    // 63 and not 64: the late events sit on frame 127, the call's last, which leaves a one-frame
    // final cycle.
    EXPECT_EQ(cycles[1].frames, 63u);
    EXPECT_EQ(cycles[2].frames, 1u);
    EXPECT_FLOAT_EQ(cycles[0].cutoffAtStart, 0.3f);
    EXPECT_FLOAT_EQ(cycles[2].cutoffAtStart, 0.7f);
    EXPECT_EQ(cycles[0].midi, (std::vector<MidiMessage>{MidiMessage(0x90, 1, 1)}));
    EXPECT_EQ(cycles[1].midi, (std::vector<MidiMessage>{MidiMessage(0x90, 2, 1)}));
    EXPECT_EQ(cycles[2].midi, (std::vector<MidiMessage>{MidiMessage(0x90, 3, 1)}));
}

TEST_F(RenderFixture, ACallWithoutAUsableSampleTimeStillRendersItsEvents) {
    Platform::AudioBufferList list;
    list.numberBuffers = 2;
    Platform::RenderEvent note;
    note.eventSampleTime = 10;
    note.length = 3;
    note.data = {0x90, 60, 1};
    Platform::RenderActionFlags flags = 0;
    // A NaN sample time leaves no timeline, yet the note at frame 10 still opens a second cycle
    // and reaches it.
    Platform::AudioTimeStamp timestamp{std::nan(""), 1};
    ASSERT_EQ(host.unit().renderBlock()(flags, timestamp, 64, 0, list, &note, nullptr), Status::NoError);
    ASSERT_EQ(engine().cycles.size(), 2u);
    EXPECT_EQ(engine().cycles[1].midi.size(), 1u);
}

TEST_F(RenderFixture, UnknownAddressesAndOtherEventKindsAreSkipped) {
    TestHost::Event sysex = TestHost::Event::midi(10, 0xF0, 1, 2);
    sysex.type = Platform::RenderEventType::MIDISysEx;
    // Address 4242 names no parameter of the unit.
    ASSERT_EQ(host.render(64, {TestHost::Event::parameter(0, 4242, 0.5f), sysex}), Status::NoError);
    // Two cycles even though nothing is delivered: the skipped sysex at frame 10 still ends a
    // stretch.
    ASSERT_EQ(engine().cycles.size(), 2u);
    EXPECT_TRUE(engine().cycles[1].midi.empty());
}

// A host's MIDI that no message can be made of is dropped, never completed with zeros: a note-on
// cut short would end the note it names, a bend cut short would bend fully down.
TEST_F(RenderFixture, MessagesCutShortOrWithoutValuesAreDropped) {
    // The event is built whole and then its length is shortened, so the bytes past the length
    // exist but must be ignored.
    const auto cut = [](std::uint8_t status, std::uint8_t data1, std::uint16_t length) {
        TestHost::Event e = TestHost::Event::midi(0, status, data1, 0);
        e.length = length;
        return e;
    };
    // Each event is dropped for a different reason. A note-on, bend or controller lacks its last
    // byte, a program change has length 1, one event has length 0, two have a data byte with bit 7
    // set, and the last starts with 0x3C, which is not a status byte.
    ASSERT_EQ(host.render(64, {cut(0x90, 60, 2), cut(0xE0, 0, 2), cut(0xB0, 64, 2), cut(0xC0, 5, 1),
                               cut(0x90, 60, 0), TestHost::Event::midi(0, 0x90, 0xFF, 0x7F),
                               TestHost::Event::midi(0, 0xE0, 0x00, 0xFF), TestHost::Event::midi(0, 0x3C, 0x40, 0x00)}),
              Status::NoError);
    // All events sit at frame 0, so one cycle, and it carries none of them.
    ASSERT_EQ(engine().cycles.size(), 1u);
    EXPECT_TRUE(engine().cycles[0].midi.empty());

    // Whole messages still pass, those of two bytes among them.
    ASSERT_EQ(host.render(64, {cut(0xD0, 40, 2), TestHost::Event::midi(0, 0x90, 60, 100),
                               TestHost::Event::midi(0, 0xE0, 0, 64)}),
              Status::NoError);
    // Channel pressure needs only two bytes, so the cut one passes, and its unused third byte
    // reads as 0.
    EXPECT_EQ(engine().cycles.back().midi,
              (std::vector<MidiMessage>{MidiMessage(0xD0, 40, 0), MidiMessage(0x90, 60, 100), MidiMessage(0xE0, 0, 64)}));
}

// Every status byte, every length up to three and data bytes either side of bit 7: a channel
// message reaches the engine whole, with the very bytes the host sent, or not at all; nothing
// without a status byte does. System messages are not judged beyond arriving with their status.
TEST_F(RenderFixture, EveryStatusAndLengthIsDeliveredWholeOrNotAtAll) {
    // 0x7F is the highest valid data byte and 0x80 the lowest invalid one, so each side of bit 7
    // is covered.
    std::uint8_t const values[] = {0x00, 0x40, 0x7F, 0x80, 0xFF};
    int wrong = 0;
    for (unsigned status = 0; status < 256; ++status) {
        // 0x80 to 0xEF are channel messages, and 0xF0 and above are system messages.
        bool const channel = status >= 0x80 && status < 0xF0;
        unsigned const kind = status & 0xF0;
        // Program change (0xC0) and channel pressure (0xD0) carry one data byte, and all other
        // channel kinds carry two.
        unsigned const needed = (kind == 0xC0 || kind == 0xD0) ? 2 : 3;
        for (std::uint16_t length = 0; length <= 3; ++length) {
            for (std::uint8_t d1 : values) {
                for (std::uint8_t d2 : values) {
                    TestHost::Event e = TestHost::Event::midi(0, static_cast<std::uint8_t>(status), d1, d2);
                    e.length = length;
                    // Each combination is its own 16-frame call with its event at frame 0, so
                    // cycles.back() is that call's only cycle: 256 × 4 × 5 × 5 = 25600 calls in
                    // all.
                    ASSERT_EQ(host.render(16, {e}), Status::NoError);
                    auto const& got = engine().cycles.back().midi;
                    // System messages fall through to this default: at most one message, whose
                    // status is checked below if present.
                    bool ok = got.size() <= 1;
                    if (status < 0x80 || length == 0) {
                        ok = got.empty();
                    } else if (channel) {
                        bool const whole = length >= needed && d1 < 0x80 && (needed < 3 || d2 < 0x80);
                        // A note-on at velocity 0 is taken as the note-off it stands for.
                        unsigned const expected = kind == 0x90 && d2 == 0 ? status - 0x10 : status;
                        // For two-byte kinds, data2 is not compared.
                        ok = whole ? got.size() == 1 && unsigned(got[0].status()) == expected && got[0].data1() == d1 &&
                                         (needed < 3 || got[0].data2() == d2)
                                   : got.empty();
                    } else if (!got.empty()) {
                        ok = unsigned(got[0].status()) == status;
                    }
                    // Every failure is counted, but only the first ten are reported, so one fault
                    // does not flood the log.
                    if (!ok && ++wrong <= 10) {
                        ADD_FAILURE() << std::hex << "status " << status << " length " << length << " data " << int(d1)
                                      << " " << int(d2) << ": " << got.size() << " messages";
                    }
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(RenderFixture, RefusedCallsTouchNeitherBuffersNorEngine) {
    // 1025 is one frame more than the 1024 the unit accepts by default.
    EXPECT_EQ(host.render(1025), Status::TooManyFramesToProcess);
    // The −99 still in the output shows the refused call wrote nothing.
    EXPECT_EQ(host.output(0)[0], -99.0f);

    // The internal block itself refuses too, for hosts that call it directly.
    Platform::AudioBufferList list;
    list.numberBuffers = 2;
    // 2048 floats give valid storage for the oversized frame count. Both channels point at the
    // same storage.
    std::vector<float> big(2048);
    for (unsigned c = 0; c < 2; ++c)
        list.buffers[c].data = big.data();
    Platform::RenderActionFlags flags = 0;
    auto internal = rig.unit->internalRenderBlock();
    EXPECT_EQ(internal(flags, {}, 2048, 0, list, nullptr, nullptr), Status::TooManyFramesToProcess);

    // A list whose buffer count differs from the bus's channels.
    list.numberBuffers = 1;
    // The bus has two channels, so a one-buffer list is a parameter error.
    EXPECT_EQ(internal(flags, {}, 64, 0, list, nullptr, nullptr), Status::ParameterError);
    // Neither refused call ran a cycle.
    EXPECT_TRUE(engine().cycles.empty());

    host.deallocate();
    list.numberBuffers = 2;
    // After deallocate, a correct list is refused as Uninitialized because render resources are
    // gone.
    EXPECT_EQ(internal(flags, {}, 64, 0, list, nullptr, nullptr), Status::Uninitialized);
}

TEST_F(RenderFixture, BuffersWithoutDataRenderIntoTheUnitsBuffer) {
    // With unitBuffers set, the list's buffers carry no data pointers, and the host reads back the
    // unit's own buffers.
    ASSERT_EQ(host.render(200, {}, /*unitBuffers=*/true), Status::NoError);
    EXPECT_EQ(runs(host.output(1)), (std::vector<std::pair<float, unsigned>>{{1.0f, 200}}));
    ASSERT_EQ(host.render(0), Status::NoError);
    // A zero-frame call succeeds but runs no cycle, so the count stays at the earlier 1.
    EXPECT_EQ(engine().cycles.size(), 1u);
}

// The stereo call without a list answers as render does with a list of the two channels.
TEST_F(RenderFixture, ChannelsRenderAsAListOfThemWould) {
    // A context is set so that the poll count below can be checked.
    host.setMusicalContext(TestHost::MusicalContext{});
    std::vector<float> left(300, -99.0f);
    std::vector<float> right(300, -99.0f);
    // The buffers are 300 frames long, so the 44 frames past the call can show they were left
    // untouched.
    ASSERT_EQ(rig.unit->renderChannels(256, left.data(), right.data()), Status::NoError);
    ASSERT_EQ(engine().cycles.size(), 1u);
    EXPECT_EQ(engine().cycles[0].frames, 256u);
    EXPECT_EQ(runs(left), (std::vector<std::pair<float, unsigned>>{{1.0f, 256}, {-99.0f, 44}}));
    EXPECT_EQ(runs(right), (std::vector<std::pair<float, unsigned>>{{1.0f, 256}, {-99.0f, 44}}));
    // One poll for one call, as with a render through a list.
    EXPECT_EQ(host.musicalContextPolls(), 1);

    // Refused as render refuses: too many frames, and no buffer before render resources.
    EXPECT_EQ(rig.unit->renderChannels(1025, left.data(), right.data()), Status::TooManyFramesToProcess);
    host.deallocate();
    EXPECT_EQ(rig.unit->renderChannels(64, left.data(), right.data()), Status::Uninitialized);
    EXPECT_EQ(engine().cycles.size(), 1u);
    // Neither refused call wrote past what the first call left.
    EXPECT_EQ(left[256], -99.0f);
}

TEST(PluginRenderBlock, ChannelsOfAUnitWithInputTakeTheListsWay) {
    Rig rig(2, 2);
    TestHost host(rig.unit);
    ASSERT_TRUE(host.allocate());
    std::vector<float> left(32), right(32);
    // Without a host to pull from, there is no input to render over.
    EXPECT_EQ(rig.unit->renderChannels(32, left.data(), right.data()), Status::NoConnection);
    // A failed input pull runs no cycle.
    EXPECT_TRUE(rig.engine->cycles.empty());
}

TEST(PluginRenderBlock, ALargerHostMaximumRunsCyclesOfTheEnginesSize) {
    Rig rig;
    TestHost host(rig.unit);
    // The host maximum of 4096 is larger than the engine's cycle of 1024, so one call runs several
    // cycles.
    ASSERT_TRUE(rig.unit->setMaximumFramesToRender(4096));
    ASSERT_TRUE(host.allocate());
    ASSERT_EQ(host.render(3000, {TestHost::Event::midi(0, 0x90, 60, 100)}), Status::NoError);
    auto const& cycles = rig.engine->cycles;
    // 3000 = 1024 + 1024 + 952. The note at frame 0 reaches only the first cycle.
    ASSERT_EQ(cycles.size(), 3u);
    EXPECT_EQ(cycles[0].frames, 1024u);
    EXPECT_EQ(cycles[1].frames, 1024u);
    EXPECT_EQ(cycles[2].frames, 952u);
    EXPECT_EQ(cycles[0].midi.size(), 1u);
    EXPECT_TRUE(cycles[1].midi.empty());
    // Three runs show that each cycle wrote its own mark.
    EXPECT_EQ(runs(host.output(0)).size(), 3u);
}

TEST(PluginRenderBlock, InputIsPulledAndRenderedInPlace) {
    Rig rig(2, 2);
    TestHost host(rig.unit);
    ASSERT_NE(rig.unit->inputBusses(), nullptr);
    ASSERT_TRUE(host.allocate());
    ASSERT_EQ(host.render(32, {}, /*unitBuffers=*/true), Status::NoError);
    // The input is pulled once for the call, and the engine sees both pulled channels.
    EXPECT_EQ(host.inputPulls(), 1);
    ASSERT_EQ(rig.engine->inputsSeen.size(), 2u);
    EXPECT_EQ(rig.engine->inputsSeen[0][0], 1.0f);
    EXPECT_EQ(rig.engine->inputsSeen[1][31], 2.0f);
    // Output shows the cycle's mark over the same buffers that held the input.
    EXPECT_EQ(host.output(0)[31], 1.0f);

    // A host that gives no input answers "no connection" and nothing is rendered.
    Platform::AudioBufferList list;
    list.numberBuffers = 2;
    Platform::RenderActionFlags flags = 0;
    // A direct call with no host to pull input from fails, and the cycle count stays at the one
    // from the earlier call.
    EXPECT_EQ(rig.unit->internalRenderBlock()(flags, {}, 32, 0, list, nullptr, nullptr), Status::NoConnection);
    EXPECT_EQ(rig.engine->cycles.size(), 1u);
}

// ---- musical context and transport

TEST_F(RenderFixture, HostContextIsPolledOncePerCall) {
    host.setMusicalContext(TestHost::MusicalContext{});
    ASSERT_EQ(host.render(256, {TestHost::Event::midi(10, 0x90, 1, 1), TestHost::Event::midi(20, 0x90, 2, 1)}),
              Status::NoError);
    // Events at 10 and 20 give three cycles (10, 10 and 236 frames), yet each holder is polled
    // only once.
    EXPECT_EQ(engine().cycles.size(), 3u);
    EXPECT_EQ(host.musicalContextPolls(), 1);
    EXPECT_EQ(host.transportPolls(), 1);
}

TEST(PluginSyncInformation, FollowsTheHostOnlyWhileItsTransportMoves) {
    // Per case: what the host's blocks answer (context, transportAnswers, flags, numerator,
    // denominator), then the expected state, tempo, beat, bar start and signature.
    struct Case {
        char const* name;
        bool context;
        bool transportAnswers;
        std::uint64_t flags;
        double numerator;
        std::int64_t denominator;
        int state;
        double tempo;
        double beat;
        double bar;
        std::uint32_t num;
        std::uint32_t den;
    };
    // The rows show the rules. The state is 2 only when both holders answer and the Moving flag is
    // set, otherwise 0. Beat and bar start follow the host only in state 2. The tempo falls back
    // to the 133 passed in only without a context. A zero numerator or denominator, or no context,
    // gives 4/4.
    Case const cases[] = {
        {"playing", true, true, Platform::TransportStateFlags::Moving, 3, 4, 2, 90.0, 17.5, 15.0, 3, 4},
        {"stopped", true, true, 0, 3, 4, 0, 90.0, 0.0, 0.0, 3, 4},
        {"no transport", true, false, Platform::TransportStateFlags::Moving, 3, 4, 0, 90.0, 0.0, 0.0, 3, 4},
        {"seven eighths", true, true, Platform::TransportStateFlags::Moving, 7, 8, 2, 90.0, 17.5, 15.0, 7, 8},
        {"zero numerator", true, true, Platform::TransportStateFlags::Moving, 0, 8, 2, 90.0, 17.5, 15.0, 4, 4},
        {"zero denominator", true, true, Platform::TransportStateFlags::Moving, 7, 0, 2, 90.0, 17.5, 15.0, 4, 4},
        {"no context", false, true, Platform::TransportStateFlags::Moving, 3, 4, 0, 133.0, 0.0, 0.0, 4, 4},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        HostMusicalContextInfo context;
        context.initWithBlock([&](double* tempo, double* num, std::int64_t* den, double* beat, std::int64_t*, double* bar) {
            *tempo = 90.0;
            *num = c.numerator;
            *den = c.denominator;
            *beat = 17.5;
            *bar = 15.0;
            return c.context;
        });
        HostTransportStateInfo transport;
        transport.initWithBlock([&](std::uint64_t* flags, double*, double*, double*) {
            *flags = c.flags;
            return c.transportAnswers;
        });
        context.poll();
        transport.poll();
        // Both holders must be polled first, since makeSyncInformation reads the answers the last
        // poll stored.
        Lumora::SyncInformation sync = Lumora::PluginRender::makeSyncInformation(context, transport, 133.0);
        EXPECT_EQ(sync.state, c.state);
        EXPECT_EQ(sync.tempo, c.tempo);
        EXPECT_EQ(sync.beatPosition, c.beat);
        EXPECT_EQ(sync.barStartPosition, c.bar);
        EXPECT_EQ(sync.timeSignature.numerator, c.num);
        EXPECT_EQ(sync.timeSignature.denominator, c.den);
    }
}

TEST(PluginSyncInformation, HoldersForgetAnswersWhenTheHostStopsAnswering) {
    bool answer = true;
    HostMusicalContextInfo context;
    context.initWithBlock([&](double* tempo, double*, std::int64_t*, double*, std::int64_t*, double*) {
        *tempo = 100.0;
        return answer;
    });
    // Before any poll there is no answer.
    EXPECT_FALSE(context.success());
    EXPECT_TRUE(context.poll());
    EXPECT_EQ(context.currentTempo(), 100.0);
    answer = false;
    EXPECT_FALSE(context.poll());
    // A failed poll clears the stored tempo to 0 rather than keeping 100.
    EXPECT_EQ(context.currentTempo(), 0.0);
    context.resetWithBlock(nullptr);
    // With no block at all, poll reports failure.
    EXPECT_FALSE(context.poll());
}

TEST_F(RenderFixture, EngineClockFollowsTheHostAndEachCycleStartsWhereItStands) {
    host.setMusicalContext(TestHost::MusicalContext{120.0, 4.0, 4, 8.0, 0, 8.0});
    host.setTransport(TestHost::Transport{Platform::TransportStateFlags::Moving});
    ASSERT_EQ(host.render(512, {TestHost::Event::midi(441, 0x90, 60, 1)}), Status::NoError);
    auto const& cycles = engine().cycles;
    ASSERT_EQ(cycles.size(), 2u);
    EXPECT_DOUBLE_EQ(cycles[0].bpm, 120.0);
    // The first cycle starts at the host's beat, 8.0.
    EXPECT_DOUBLE_EQ(cycles[0].beatPosition, 8.0);
    // 441 frames at 44100 Hz and 120 beats per minute are 0.02 beats.
    EXPECT_NEAR(cycles[1].beatPosition, 8.02, 1e-9);

    // Stopped: the host's tempo, the engine's own clock from zero.
    host.setTransport(TestHost::Transport{0});
    host.setMusicalContext(TestHost::MusicalContext{150.0, 3.0, 4, 30.0, 0, 27.0});
    ASSERT_EQ(host.render(64), Status::NoError);
    EXPECT_DOUBLE_EQ(cycles.back().bpm, 150.0);
    // With the transport stopped, the tempo follows the host but the beat restarts at 0 on the
    // engine's own clock.
    EXPECT_DOUBLE_EQ(cycles.back().beatPosition, 0.0);

    // No context: the proposed tempo.
    rig.audioIO->proposeBpm(97.0);
    host.setMusicalContext(std::nullopt);
    ASSERT_EQ(host.render(64), Status::NoError);
    EXPECT_DOUBLE_EQ(cycles.back().bpm, 97.0);
    EXPECT_EQ(cycles.back().timeSignature.numerator, 4u);
}

TEST_F(RenderFixture, AHostTimelineTheClockCannotCountIsTreatedAsStopped) {
    double const inf = std::numeric_limits<double>::infinity();
    struct Case {
        char const* name;
        double beat;
        double downbeat;
    };
    Case const cases[] = {
        {"beat not a number", std::nan(""), 8.0},   {"downbeat not a number", 9.0, std::nan("")},
        {"infinite beat", inf, 8.0},                {"infinite downbeat", 9.0, -inf},
        {"beat beyond any timeline", 1e300, 0.0},   {"downbeat beyond any timeline", 9.0, -1e18},
    };
    // The transport moves in every case, so only the unusable positions make the timeline count as
    // stopped.
    host.setTransport(TestHost::Transport{Platform::TransportStateFlags::Moving});
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        host.setMusicalContext(TestHost::MusicalContext{110.0, 4.0, 4, c.beat, 0, c.downbeat});
        ASSERT_EQ(host.render(64), Status::NoError);
        // The host's tempo and the engine's own clock (running on from zero), as for a standing
        // transport.
        EXPECT_DOUBLE_EQ(engine().cycles.back().bpm, 110.0);
        double const beat = engine().cycles.back().beatPosition;
        // Each 64-frame call at 110 beats per minute and 44100 Hz adds about 0.00266 beats, so six
        // calls stay near 0.016, well under the 0.1 bound.
        EXPECT_TRUE(std::isfinite(beat) && beat >= 0.0 && beat < 0.1) << beat;
    }
    // A usable timeline is followed again.
    host.setMusicalContext(TestHost::MusicalContext{110.0, 4.0, 4, 9.0, 0, 8.0});
    ASSERT_EQ(host.render(64), Status::NoError);
    // A usable beat of 9.0 is taken from the host again, not from the running clock.
    EXPECT_DOUBLE_EQ(engine().cycles.back().beatPosition, 9.0);
}

// Positions count beats of the signature's note value, as the engine's clock reads them, so a bar
// is numerator beats long whatever the denominator: 6/8 bars are six eighths, 3/2 bars three halves.
TEST(PluginSyncInformation, AdvancingCarriesTheBarStartAcrossBarLines) {
    struct Case {
        std::uint32_t numerator, denominator;
        double beat, barStart;
        unsigned seconds;
        double movedBeat, movedBarStart;
    };
    // One second at 60 beats per minute is one beat.
    Case const cases[] = {
        {4, 4, 7.5, 4.0, 1, 8.5, 8.0},  {7, 8, 3.0, 0.0, 1, 4.0, 0.0}, {7, 8, 6.5, 0.0, 1, 7.5, 7.0},
        {6, 8, 2.5, 0.0, 1, 3.5, 0.0},  {6, 8, 5.5, 0.0, 1, 6.5, 6.0}, {3, 2, 2.5, 0.0, 1, 3.5, 3.0},
        {3, 2, 2.5, 0.0, 4, 6.5, 6.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.numerator << "/" << c.denominator << " from beat " << c.beat);
        Lumora::SyncInformation sync;
        sync.state = 2;
        sync.tempo = 60.0;
        sync.timeSignature = {c.numerator, c.denominator};
        sync.beatPosition = c.beat;
        sync.barStartPosition = c.barStart;
        // Trace: in 7/8, from 6.5 one beat gives 7.5, which passes the bar line at 7, so the bar
        // start moves to 7.0. In 3/2 over four seconds, 2.5 becomes 6.5, past the lines at 3 and
        // 6, so the bar start is 6.0.
        Lumora::SyncInformation const moved =
            Lumora::PluginRender::advancedSyncInformation(sync, 48000 * c.seconds, 48000.0f);
        EXPECT_DOUBLE_EQ(moved.beatPosition, c.movedBeat);
        EXPECT_DOUBLE_EQ(moved.barStartPosition, c.movedBarStart);
        // In state 0 the position does not advance.
        sync.state = 0;
        EXPECT_DOUBLE_EQ(Lumora::PluginRender::advancedSyncInformation(sync, 48000, 48000.0f).beatPosition, c.beat);
    }
}

// ---- program changes

// The render call only leaves the program in the engine's atomics: it posts nothing (which would
// allocate and lock), and the main thread's tick loads it.
TEST_F(RenderFixture, AReceivedProgramChangeIsLoadedOnceByTheMainThreadsTick) {
    // Draining the queue first means the count checked later covers only what these calls posted.
    Rig::pumpMainQueue();
    ASSERT_EQ(host.render(256, {TestHost::Event::midi(0, 0xC0, 5, 0), TestHost::Event::midi(100, 0xC0, 7, 0)}),
              Status::NoError);
    // The program change at frame 100 splits the call.
    EXPECT_EQ(engine().cycles.size(), 2u);
    ASSERT_EQ(host.render(64), Status::NoError);
    EXPECT_EQ(Rig::pumpMainQueue(), 0u);
    EXPECT_TRUE(engine().isProgramChangeReceived());
    // Only the last program of the call, 7, is held, overwriting 5.
    EXPECT_EQ(engine().receivedProgram(), 7);
    Platform::RunLoop::main().runFor(std::chrono::milliseconds(100));
    // Running the main loop lets its tick load the program, which clears the received flag.
    EXPECT_FALSE(engine().isProgramChangeReceived());
}

// ---- restores while rendering

TEST(PluginRenderBlock, RestoresNeverRunUnderARenderCall) {
    Rig rig;
    TestHost host(rig.unit);
    ASSERT_TRUE(host.allocate());
    rig.engine->cutoff.setNormalizedValue(0.25f, Lumora::ParameterObserver::Token::ViewController, {});
    Platform::Dictionary low = rig.unit->fullState();
    rig.engine->cutoff.setNormalizedValue(0.75f, Lumora::ParameterObserver::Token::ViewController, {});
    // low and high are full states that differ only in cutoff, 0.25 against 0.75.
    Platform::Dictionary high = rig.unit->fullState();

    std::atomic<bool> done{false};
    // Restores alternate between the two states on another thread while this thread keeps
    // rendering.
    std::thread restorer([&] {
        for (int i = 0; i < 50; ++i)
            rig.unit->setFullState(i % 2 ? &high : &low);
        done = true;
    });
    int calls = 0;
    // Rendering continues until the restorer finishes and at least ten calls have run.
    while (!done || calls < 10) {
        ASSERT_EQ(host.render(64), Platform::AudioUnitStatus::NoError);
        for (float s : host.output(0))
            ASSERT_TRUE(s == 0.0f || s >= 1.0f);
        ++calls;
    }
    restorer.join();
    // The last restore has i = 49, which is odd, so high is the state in force at the end.
    EXPECT_FLOAT_EQ(rig.engine->cutoff.normalizedValue(), 0.75f);
}
