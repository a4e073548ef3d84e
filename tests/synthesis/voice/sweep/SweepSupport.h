#pragma once

// What the parameter sweep and the random sounds share: the rates and block sizes every value
// meets, the engine's settings as a space of values, a sound with every module and effect in the
// signal path, and the measure of a render: finite, and bounded.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/parameter/Parameter.h"
#include "engine/parameter/ParameterManager.h"
#include "engine/parameter/Serializer.h"
#include "tests/common/FloatTraps.h"
#include "tests/synthesis/voice/engine/EngineFixture.h"

namespace Sweep {

using EngineTest::EngineRig;
using EngineTest::Stereo;
using Lumora::Parameter;

constexpr float kRates[] = {22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f};
constexpr unsigned kBlocks[] = {1, 17, 64, 256, 4096};
constexpr unsigned kCombinations = 5;
static_assert(std::size(kRates) == kCombinations && std::size(kBlocks) == kCombinations);

// Each value is rendered once at every rate, rate k with block (k + shift) mod 5: every value meets
// every rate and every block size once, and values of different shifts meet all 25 pairs.
inline unsigned blockIndexFor(unsigned rateIndex, unsigned shift) { return (rateIndex + shift) % kCombinations; }

// The sweep's master volume: MASTER_VOLUME 1/8 and COMMON_VOLUME 1/2 give the engine's gain
// 2 m^2 c^2 = 1/128, so a render stays far from the output's clip at +-1 and its level says how
// large the signal grew before the volume.
constexpr float kSweepMasterVolume = 0.125f;

// The bound on the signal before the master volume, in full scales. A voice peaks near 1 (its
// oscillators, sub and noise add up to about 2, and the filter's resonance and low boost and the
// resonator's feedback raise that a few times at most); the chord and the effects' wet signals at
// unity send add a few of those. The delay's loop gain stops at 0.999 and the reverbs' below 1, so
// a tone on one of their resonances could build up further only over seconds, far longer than
// these renders. The sweep and the random sounds peak below 8; 64 (36 dB above full scale) leaves
// room for what they do not draw, and a signal that runs away passes it.
constexpr double kPreVolumeBound = 64.0;

// The engine's output gain for the volume parameters' normalized values.
inline double outputGain(float master, float common)
{
    return 2.0 * double(master) * master * common * common;
}

// A parameter the render thread reads: every one but the read-backs it writes (hidden from the
// host and stored nowhere).
inline bool isSetting(const Parameter& p)
{
    return !(p.hasOption(Parameter::Options::HiddenFromHost) && p.serializeWhat() == Lumora::SerializeWhat::None);
}

inline bool isInteger(const Parameter& p)
{
    return p.type() == Parameter::Type::SInt || p.type() == Parameter::Type::UInt ||
           p.type() == Parameter::Type::Bool;
}

// The normalized values a parameter is swept over: every value of an integer or switch, and for
// a continuous one its minimum, maximum, default and the quarters between.
inline std::vector<float> sweptValues(const Parameter& p)
{
    const float low = p.normalizedMinValue();
    const float high = p.normalizedMaxValue();
    std::vector<float> values;
    if (isInteger(p)) {
        for (long k = std::lround(low * 127.0f); k <= std::lround(high * 127.0f); ++k)
            values.push_back(static_cast<float>(k) / 127.0f);
        if (p.type() == Parameter::Type::Bool)
            values = {0.0f, 1.0f};
        return values;
    }
    for (int q = 0; q <= 4; ++q)
        values.push_back(low + (high - low) * static_cast<float>(q) / 4.0f);
    if (std::find(values.begin(), values.end(), p.defaultValue()) == values.end())
        values.push_back(p.defaultValue());
    return values;
}

// The end of the range farther from v: what a value is moved to and back from while notes sound.
inline float contrastOf(const Parameter& p, float v)
{
    const float low = p.normalizedMinValue();
    const float high = p.normalizedMaxValue();
    return v - low >= high - v ? low : high;
}

inline void setNormalized(Parameter& p, float v)
{
    p.setNormalizedValue(v, Lumora::ParameterObserver::Token::Mixed, Lumora::AutomationEventType::None);
}

// Settings that put the voice's modules in the signal path, so that no setting of theirs is swept
// where nothing hears it: pitch modulation, the sub, wave modulation, noise, the resonator fed by
// both with its modulation, and a driven resonant filter moving with envelope, LFO and keyboard.
// Concrete values. Detune stays off: it triples the oscillators' cost and has its own sweep.
inline const std::vector<std::pair<const char*, float>>& voicePaths()
{
    static const std::vector<std::pair<const char*, float>> sound = {
        {"PITCH_ENV_DEPTH", 0.2f},      {"PITCH_LFO_DEPTH", 0.2f},     {"OSC_SUB_LEVEL", 0.5f},
        {"OSC_WAVE_ENV", 0.3f},         {"OSC_WAVE_LFO", 0.3f},        {"NOISE_TYPE", 3.0f},
        {"NOISE_LEVEL", 0.4f},          {"RESONATOR_WETOSC", 0.5f},    {"RESONATOR_WETNOISE", 0.5f},
        {"RESONATOR_FEEDBACK", 0.6f},   {"RESONATOR_PITCH_ENV", 0.3f}, {"RESONATOR_PITCH_LFO", 0.2f},
        {"RESONATOR_ENV_DEPTH", 0.2f},  {"RESONATOR_LFO_DEPTH", 0.2f}, {"FILTER_FREQ", 0.7f},
        {"FILTER_RESO", 0.4f},          {"FILTER_DRIVE", 0.5f},        {"FILTER_ENV_DEPTH", 0.3f},
        {"FILTER_LFO_DEPTH", 0.2f},     {"FILTER_KEY", 0.3f},
    };
    return sound;
}

// Frequency modulation in the oscillators' path, with its envelope and LFO: its settings are heard.
inline const std::vector<std::pair<const char*, float>>& frequencyModulation()
{
    static const std::vector<std::pair<const char*, float>> sound = {
        {"OSC_MOD_DEPTH", 0.5f}, {"OSC_MOD_ENV_DEPTH", 0.4f}, {"OSC_MOD_LFO_DEPTH", 0.3f}};
    return sound;
}

// The effects' own paths besides their sends: chorus spread, the delay's time modulation and its
// modulated, driven filter.
inline const std::vector<std::pair<const char*, float>>& effectPaths()
{
    static const std::vector<std::pair<const char*, float>> sound = {
        {"CHORUS_SPREAD", 0.5f},   {"DELAY_TIME_MOD_DEPTH", 0.2f}, {"DELAY_FLT_WET", 0.5f},
        {"DELAY_FLT_DRIVE", 0.3f}, {"DELAY_FLT_MODDEPTH", 0.3f},
    };
    return sound;
}

// The sends of the effect chain: at 0, and with no note, the chain rests.
inline const std::vector<std::pair<const char*, float>>& effectSends()
{
    static const std::vector<std::pair<const char*, float>> sends = {
        {"CHORUS_WET", 0.5f}, {"DELAY_SEND", 0.4f}, {"REVERB_SEND", 0.4f}};
    return sends;
}

// How a render measured: whether every sample was finite and normal (or 0), and its largest level
// before the master volume.
struct Measure {
    bool clean = true;
    double preVolumePeak = 0.0;
    bool silent = true;

    void add(const Stereo& out, double gain)
    {
        clean = clean && EngineTest::allClean(out.left) && EngineTest::allClean(out.right);
        const double peak = std::max(EngineTest::peak(out.left), EngineTest::peak(out.right));
        silent = silent && peak == 0.0;
        preVolumePeak = std::max(preVolumePeak, gain > 0.0 ? peak / gain : 0.0);
    }
    // Within the bound: below it before the volume, and never at the clip, which would hide an
    // infinity (the gains the tests use, 1/128 at most, keep a bounded signal at half the clip).
    bool bounded(double gain) const { return preVolumePeak <= kPreVolumeBound && preVolumePeak * gain < 1.0; }
};

// An engine at one rate and block size, set back to its start between cases: every setting at
// its default (those that a sound's initialization skips too), the arpeggiator's and the
// micro-tuning's too, no note, effects cleared.
class Rig {
public:
    Rig(float rate, unsigned block) : rig_(block, true, rate), block_(block) {}

    EngineRig& rig() { return rig_; }
    unsigned block() const { return block_; }
    float rate() const { return rig_.rate(); }
    Lumora::ParameterManager& manager() { return rig_.engine().parameterManager(); }
    Parameter& parameter(const char* key) { return *manager().getParameter(std::string(key)); }

    void restart()
    {
        // As a host starts a new run: voices end at once, effects start from silence, and the
        // first block takes the volume it finds.
        rig_.engine().deallocateRenderResources();
        rig_.engine().allocateRenderResources(rig_.rate());
        rig_.engine().reset();
        rig_.engine().initialize(Lumora::SerializeWhat::FullState, Lumora::SerializeWhere::Document);
        for (auto& [id, p] : manager().getParameterMap())
            if (isSetting(*p))
                setNormalized(*p, p->defaultValue());
        setNormalized(parameter("MASTER_VOLUME"), kSweepMasterVolume);
        Lumora::DSP::sharedGenerator.store(Lumora::DSP::XorAddGenerator());
    }

    double gain()
    {
        return outputGain(parameter("MASTER_VOLUME").normalizedValue(), parameter("COMMON_VOLUME").normalizedValue());
    }

    // Sets each concrete value unless it is the parameter kept out.
    void apply(const std::vector<std::pair<const char*, float>>& values, const Parameter* except, bool zero = false)
    {
        for (const auto& [key, value] : values) {
            Parameter& p = parameter(key);
            if (&p != except)
                p.setConcreteValue(zero ? 0.0f : value, Lumora::ParameterObserver::Token::Mixed);
        }
    }

    // A render in the rig's blocks, or in one block of frames (up to the rig's block size).
    Stereo render(uint64_t frames, const std::vector<EngineTest::Event>& events = {})
    {
        FloatTraps traps;
        return rig_.render(frames, block_, events);
    }
    Stereo renderBlock(unsigned frames, const std::vector<EngineTest::Event>& events)
    {
        FloatTraps traps;
        return rig_.render(frames, frames, events);
    }

private:
    EngineRig rig_;
    unsigned block_;
};

} // namespace Sweep
