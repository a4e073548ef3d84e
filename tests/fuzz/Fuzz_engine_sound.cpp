// A whole sound and a MIDI stream, rendered through the product engine as a shell drives it: every
// setting from the input (through a document's text, as a normalized value or as a concrete one,
// NaN, infinities and huge numbers among them), the arpeggiator's settings and a micro-tuning
// table, then blocks of any length up to the maximum with MIDI, settings changed between blocks,
// host positions and tempi. Any arithmetic that makes a NaN or an infinity traps, and every output
// sample must be finite and within the clip.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "AnyNumber.h"
#include "engine/parameter/NumberText.h"
#include "tests/common/FloatTraps.h"
#include "tests/synthesis/voice/engine/EngineFixture.h"

namespace {

using Lumora::Parameter;

constexpr float kRates[] = {22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f, 8000.0f, 384000.0f};
constexpr unsigned kMaxFrames = 4096;
// Enough for every envelope and glide to move, few enough for many runs a second.
constexpr unsigned kMaxRenderedFrames = 1u << 14;

// A value as stored texts and hosts may give it, around the normalized range.
float anyNumber(FuzzedDataProvider& in)
{
    return ::anyNumber(in, -2.0f, 3.0f);
}

// The text of a number, beyond the float range too.
std::string numberText(FuzzedDataProvider& in)
{
    constexpr const char* kTexts[] = {"1e308", "-1e308", "1e-308", "nan", "inf", "-inf", "x"};
    const unsigned pick = in.ConsumeIntegralInRange<unsigned>(0, 2 * std::size(kTexts));
    if (pick < std::size(kTexts))
        return kTexts[pick];
    return Lumora::NumberText::fixed6(anyNumber(in));
}

void setValue(FuzzedDataProvider& in, Parameter& p)
{
    using Token = Lumora::ParameterObserver::Token;
    if (in.ConsumeBool())
        p.setNormalizedValue(anyNumber(in), Token::Host, Lumora::AutomationEventType::None);
    else
        p.setConcreteValue(anyNumber(in), Token::Document);
}

class Session {
public:
    Session(FuzzedDataProvider& in)
        : in_(in),
          rate_(kRates[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kRates) - 1)]),
          maxFrames_(in.ConsumeIntegralInRange<unsigned>(1, kMaxFrames)),
          engine_(Lumora::Corvane::AudioEngine::Config{}, "Corvane", 2),
          io_(&engine_),
          left_(maxFrames_),
          right_(maxFrames_),
          outputs_{left_.data(), right_.data()}
    {
        Lumora::DSP::sharedGenerator.store(Lumora::DSP::XorAddGenerator());
        engine_.setMaximumFramesToRender(maxFrames_);
        engine_.allocateRenderResources(rate_);
        for (const auto& [id, p] : engine_.parameterManager().getParameterMap())
            settings_.push_back(p);
    }

    // The sound: a document with some settings in text, the others set one by one, and a tuning.
    void loadSound()
    {
        std::string parameters = "Corvane\tversion:2\n";
        std::vector<Parameter*> set;
        for (Parameter* p : settings_) {
            switch (in_.ConsumeIntegralInRange(0, 2)) {
            case 0: parameters += p->serializedName() + "\t" + numberText(in_) + "\n"; break;
            case 1: set.push_back(p); break;
            default: break;
            }
        }
        std::string tuning = "1\n";
        for (int i = 0; i < 12; ++i)
            tuning += std::to_string(in_.ConsumeIntegralInRange(-200, 200)) + ":" + numberText(in_) + "\n";
        // The arpeggiator: sync, swing, style, octaves, rate, gate, the two lengths, the accent and
        // staccato amounts, then a line of switches, transposition and program for each step.
        std::string arpeggiator = "2\n";
        for (int field = 0; field < 10; ++field)
            arpeggiator += (in_.ConsumeBool() ? numberText(in_) : std::to_string(in_.ConsumeIntegralInRange(-2, 20))) + "\n";
        for (int step = 0; step < 16; ++step) {
            for (int field = 0; field < 6; ++field)
                arpeggiator += std::to_string(in_.ConsumeIntegralInRange(-2, 20)) + (field < 5 ? "," : "\n");
        }
        engine_.deserialize(Lumora::SerializeWhat::FullState,
                            "[[Arpeggiator]]\n" + arpeggiator + "[[MicroTuning]]\n" + tuning + "[[Parameters]]\n" +
                                parameters,
                            Lumora::SerializeWhere::Document);
        for (Parameter* p : set)
            setValue(in_, *p);
    }

    void play()
    {
        unsigned rendered = 0;
        while (in_.remaining_bytes() > 0 && rendered < kMaxRenderedFrames) {
            switch (in_.ConsumeIntegralInRange(0, 7)) {
            case 0:
            case 1:
            case 2: {
                const int status = in_.ConsumeIntegralInRange(0x80, 0xFF);
                midi_.emplace_back(status, in_.ConsumeIntegral<uint8_t>(), in_.ConsumeIntegral<uint8_t>());
                break;
            }
            case 3:
                if (!settings_.empty())
                    setValue(in_, *settings_[in_.ConsumeIntegralInRange<std::size_t>(0, settings_.size() - 1)]);
                break;
            case 4:
                sync_.state = in_.ConsumeIntegralInRange(0, 3);
                sync_.tempo = in_.ConsumeBool() ? anyNumber(in_) : in_.ConsumeFloatingPointInRange(1.0, 2000.0);
                sync_.beatPosition = in_.ConsumeBool() ? anyNumber(in_) : in_.ConsumeFloatingPointInRange(-8.0, 1e6);
                sync_.barStartPosition = in_.ConsumeBool() ? anyNumber(in_) : sync_.beatPosition;
                sync_.timeSignature = {in_.ConsumeIntegral<uint32_t>(), in_.ConsumeIntegral<uint32_t>()};
                break;
            case 5:
                engine_.allNoteOff();
                break;
            default:
                rendered += render(in_.ConsumeIntegralInRange(0u, maxFrames_));
                break;
            }
        }
        render(maxFrames_);
    }

private:
    unsigned render(unsigned frames)
    {
        {
            FloatTraps traps;
            io_.renderBlock({}, outputs_, frames, rate_, midi_, sync_);
        }
        midi_.clear();
        for (unsigned i = 0; i < frames; ++i)
            if (!(std::fabs(left_[i]) <= 1.0f) || !(std::fabs(right_[i]) <= 1.0f))
                std::abort();
        return frames;
    }

    FuzzedDataProvider& in_;
    float rate_;
    unsigned maxFrames_;
    Lumora::Corvane::AudioEngine engine_;
    EngineTest::SilentAudioIO io_;
    std::vector<Parameter*> settings_;
    std::vector<float> left_;
    std::vector<float> right_;
    std::vector<float*> outputs_;
    Lumora::MidiBlock midi_;
    Lumora::SyncInformation sync_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    Session session(in);
    session.loadSound();
    session.play();
    return 0;
}
