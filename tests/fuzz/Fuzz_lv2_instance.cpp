// The LV2 plug-in as a host drives it, with whatever a host or a saved session may hand it: an
// instance at a sample rate, then state restores (the engine's text, a factory preset's number and
// name), control port values (NaN, infinities and huge numbers among them), cycles of any length
// with MIDI of any bytes and host positions of any values, reactivation, the worker's requests and
// state saves. The instance is loaded through the LV2 tests' lilv host from the build's bundle.
// Any arithmetic that makes a NaN or an infinity during a run traps, and every output sample must
// be finite and within the clip.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "AnyNumber.h"
#include "plugin/lv2/support/Lv2TestHost.h"
#include "tests/common/FloatTraps.h"
#include "tests/common/TestIsolation.h"

namespace {

constexpr char const* kLumoraData = "urn:corvane:lv2:Corvane:state#LumoraData";
constexpr char const* kFactoryPreset = "urn:corvane:lv2:Corvane:state#factoryPreset";
constexpr char const* kFactoryPresetName = "urn:corvane:lv2:Corvane:state#factoryPresetName";
constexpr char const* kAtomString = "http://lv2plug.in/ns/ext/atom#String";
constexpr char const* kAtomInt = "http://lv2plug.in/ns/ext/atom#Int";

constexpr double kRates[] = {22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 8000.0, 384000.0};
// Enough for envelopes and glides to move, few enough for many runs a second.
constexpr std::uint32_t kMaxRenderedFrames = 1u << 14;

// A float as a host may write one into a port or an atom, around the ports' and positions' ranges.
float anyNumber(FuzzedDataProvider& in)
{
    return ::anyNumber(in, -200.0f, 400.0f);
}

Lv2Test::Event anyEvent(FuzzedDataProvider& in, std::uint32_t frame)
{
    if (in.ConsumeIntegralInRange(0, 3) != 0) {
        Lv2Test::Event e;
        e.frame = frame;
        const std::size_t length = in.ConsumeIntegralInRange<std::size_t>(1, in.ConsumeBool() ? 3 : 24);
        e.midi = in.ConsumeBytes<std::uint8_t>(length);
        if (e.midi.empty())
            e.midi = {0x90, 60, 100};
        return e;
    }
    // The atom's bar is a long and its beat unit an int: whole numbers of their ranges (a double
    // holds every long up to 2^53 exactly).
    const double bpm = anyNumber(in);
    const double speed = anyNumber(in);
    const auto bar = static_cast<double>(in.ConsumeIntegralInRange<std::int64_t>(-(1LL << 53), 1LL << 53));
    Lv2Test::Event e = Lv2Test::Event::time(frame, bpm, speed, bar, anyNumber(in));
    e.beatsPerBar = anyNumber(in);
    e.beatUnit = in.ConsumeIntegral<std::int32_t>();
    e.positionFrame = in.ConsumeIntegral<std::int64_t>();
    return e;
}

class Session {
public:
    Session(Lv2Test::World& world, FuzzedDataProvider& in)
        : in_(in), instance_(world, kRates[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kRates) - 1)]),
          controls_(instance_.controlSymbols())
    {
    }

    void play()
    {
        std::uint32_t rendered = 0;
        while (in_.remaining_bytes() > 0 && rendered < kMaxRenderedFrames) {
            switch (in_.ConsumeIntegralInRange(0, 9)) {
            case 0: restore(); break;
            case 1:
            case 2:
            case 3:
                if (!controls_.empty())
                    instance_.setControl(controls_[in_.ConsumeIntegralInRange<std::size_t>(0, controls_.size() - 1)],
                                         anyNumber(in_));
                break;
            case 4: instance_.reactivate(); break;
            case 5:
                instance_.runWorker();
                instance_.saveProperties();
                break;
            default: rendered += run(); break;
            }
        }
        run();
    }

private:
    void restore()
    {
        std::map<std::string, Lv2Test::Instance::Property> properties;
        if (in_.ConsumeBool()) {
            std::string text = in_.ConsumeRandomLengthString(4096);
            if (in_.ConsumeBool())
                text.push_back('\0');
            properties[kLumoraData] = {kAtomString, text};
        }
        if (in_.ConsumeBool()) {
            const std::int32_t number = in_.ConsumeIntegralInRange(-2, 40);
            properties[kFactoryPreset] = {kAtomInt, std::string(reinterpret_cast<const char*>(&number), sizeof number)};
            properties[kFactoryPresetName] = {kAtomString, in_.ConsumeRandomLengthString(64) + '\0'};
        }
        instance_.restoreProperties(properties);
    }

    // One cycle: events in frame order (a position or MIDI at any frame of it).
    std::uint32_t run()
    {
        const std::uint32_t frames = in_.ConsumeIntegralInRange<std::uint32_t>(0, Lv2Test::Instance::kMaxFrames);
        std::vector<Lv2Test::Event> events;
        std::uint32_t frame = 0;
        for (int n = in_.ConsumeIntegralInRange(0, 8); n > 0 && frames > 0; --n) {
            frame = in_.ConsumeIntegralInRange(frame, frames - 1);
            events.push_back(anyEvent(in_, frame));
        }
        {
            FloatTraps traps;
            instance_.run(frames, events);
        }
        for (std::uint32_t i = 0; i < frames; ++i)
            if (!(std::fabs(instance_.left()[i]) <= 1.0f) || !(std::fabs(instance_.right()[i]) <= 1.0f))
                std::abort();
        return frames;
    }

    FuzzedDataProvider& in_;
    Lv2Test::Instance instance_;
    std::vector<std::string> controls_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Documents, settings and temporary files go to folders of this process.
    static Lv2Test::World* const world = [] {
        TestIsolation::useTestDataHome();
        Lv2Test::useProgramTemporaryFolder();
        return new Lv2Test::World;
    }();
    FuzzedDataProvider in(data, size);
    Session session(*world, in);
    session.play();
    return 0;
}
