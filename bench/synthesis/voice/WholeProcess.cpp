// The whole product engine rendering a minute of held notes, as fast as one thread can, the way a
// host would drive it: an audio I/O attached, blocks of 256 frames at 48 kHz. For the engine's
// initialized sound, the start-up sound (the shipped default document, with its chorus and
// reverb) and a heavy sound (every module and effect busy), with 0, 1, 8, 24 and 32 notes held, it
// prints the process CPU time, how many times faster than real time that is, the voice-seconds
// rendered per CPU-second, the CPU time per second of audio (milliseconds), the worst blocks (the
// 99.9th percentile and the maximum of the thread CPU time of one block, as a fraction of the
// block's real-time budget) and the level of the output (RMS and peak over both channels), so that
// a regression in any part of the render path shows without a profiler. Each row renders twice:
// once for the CPU time, once with the clock read around every block for the worst blocks.
//
// The "plug-in" rows render the initialized sound through the LV2 plug-in instead, loaded from
// the build folder's bundle by a lilv host as the LV2 tests load it (the host restores the sound
// as a saved state, sends the notes as MIDI events and runs the worker's requests): what the
// plug-in's shell adds to the engine's cost, row for row against "initial".
//
//   corvane_whole_bench [--seconds S] [--rate R] [--sound initial|default|heavy|plugin] [--notes N]
//                       [--block F | --sweep | --blocks] [--once]
//
// --seconds shortens the render (default 60); --rate renders at R Hz; --sound and --notes pick one
// row of the table, e.g. to run one case under a profiler; --block renders in blocks of F frames
// instead of 256, --sweep in blocks of 32, 64, 128, 256, 512 and 1024 frames in turn, --blocks in
// blocks of 32, 64 and 256 frames, each row also giving its CPU time against the 256-frame row's
// ("vs 256"; scripts/bench-blocks.sh takes the same ratio in instructions under callgrind); --once
// renders each row a single time, without the worst-block figures, so that a profiler's
// instruction counts are those of one render.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/plugin/Lv2WholeProcess.h"
#include "bench/synthesis/voice/WholeProcessResult.h"
#include "engine/audio/SyncInformation.h"
#include "engine/midi/MidiMessage.h"
#include "engine/synth/SynthCommonParameters.h"
#include "synthesis/dsp/noise/XorAddGenerator.h"
#include "synthesis/voice/engine/AudioEngine.h"
#include "tests/synthesis/voice/engine/EngineFixture.h"
#include "tests/synthesis/voice/engine/HeavySound.h"

namespace {

using Lumora::Corvane::AudioEngine;
using WholeProcess::processCpuSeconds;
using WholeProcess::Result;
using WholeProcess::takeWorstBlocks;
using WholeProcess::threadCpuSeconds;
using Lumora::Corvane::Instrument;
using Token = Lumora::ParameterObserver::Token;

constexpr float kDefaultRate = 48000.0f;
constexpr unsigned kDefaultBlock = 256;
constexpr double kSilenceSeconds = 0.5;

enum class Sound { Initial, Default, Heavy, Plugin };

const char* soundName(Sound s) {
    switch (s) {
    case Sound::Initial: return "initial";
    case Sound::Default: return "default";
    case Sound::Heavy: return "heavy";
    case Sound::Plugin: return "plug-in";
    }
    return "";
}

void setConcrete(Lumora::Parameter& p, float value) { p.setConcreteValue(value, Token::Mixed); }

// timeBlocks: read the thread's CPU clock around every block for the worst-block figures. The
// reads are system calls of about a microsecond, as much as an idle 32-frame block costs, so the
// total CPU time is taken from a run without them.
void allowEveryVoice(AudioEngine& engine) {
    if (auto* common = engine.commonParameters()) {
        setConcrete(common->master.maxPolyphony, static_cast<float>(Instrument::kVoiceCapacity));
    }
}

// The start-up sound: the default document the plug-in and the app load when they start.
const std::string& startupSound() {
    static const std::string text = [] {
        std::ifstream in(CORVANE_LV2_BUNDLE "/Framework.framework/Data/Sound/Default.corvane_snd", std::ios::binary);
        std::string read{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (read.empty()) {
            std::fprintf(stderr, "the bundle holds no default sound (build the target CorvaneLv2Bundle)\n");
            std::exit(1);
        }
        return read;
    }();
    return text;
}

// The whole state of the engine's initialized sound, every voice allowed, as a host saves it.
std::string initializedSoundState() {
    auto engine = std::make_unique<AudioEngine>(AudioEngine::Config{}, "Corvane", 2);
    auto io = std::make_unique<EngineTest::SilentAudioIO>(engine.get());
    allowEveryVoice(*engine);
    return engine->serialize(Lumora::SerializeWhat::FullState, Lumora::SerializeWhere::PluginHostState);
}

Result run(Sound sound, unsigned notes, double seconds, unsigned block, float rate, bool timeBlocks) {
    if (sound == Sound::Plugin) {
        static std::string const state = initializedSoundState();
        return WholeProcess::renderPlugin(state, rate, notes, seconds, block, timeBlocks);
    }
    auto engine = std::make_unique<AudioEngine>(AudioEngine::Config{}, "Corvane", 2);
    auto io = std::make_unique<EngineTest::SilentAudioIO>(engine.get());
    engine->setMaximumFramesToRender(block);
    engine->allocateRenderResources(rate);
    if (sound == Sound::Default) {
        engine->deserialize(Lumora::SerializeWhat::FullState, startupSound(), Lumora::SerializeWhere::Document);
    }
    allowEveryVoice(*engine);
    if (sound == Sound::Heavy) {
        EngineTest::makeHeavySound(*engine);
    }
    Lumora::DSP::sharedGenerator.store(Lumora::DSP::XorAddGenerator());

    std::vector<float> left(block);
    std::vector<float> right(block);
    const std::vector<float*> outputs{left.data(), right.data()};
    Lumora::SyncInformation sync;
    const Lumora::MidiBlock none;

    const auto silence = static_cast<uint64_t>(kSilenceSeconds * rate);
    for (uint64_t done = 0; done < silence; done += block) {
        io->renderBlock({}, outputs, static_cast<unsigned>(std::min<uint64_t>(block, silence - done)), rate, none,
                        sync);
    }

    Lumora::MidiBlock chord;
    for (unsigned i = 0; i < notes; ++i) {
        chord.emplace_back(0x90, 36 + static_cast<int>((i * 7) % 60), 100);
    }

    // The output is kept (written into memory touched up front) and measured after the clock
    // stops, so that the timing holds the render alone.
    const auto frames = static_cast<uint64_t>(seconds * rate);
    std::vector<float> keptLeft(frames);
    std::vector<float> keptRight(frames);

    std::vector<double> blockCpu;
    if (timeBlocks) {
        blockCpu.reserve(frames / block + 1);
    }
    const double start = processCpuSeconds();
    for (uint64_t done = 0; done < frames; done += block) {
        const auto n = static_cast<unsigned>(std::min<uint64_t>(block, frames - done));
        if (timeBlocks) {
            const double blockStart = threadCpuSeconds();
            io->renderBlock({}, outputs, n, rate, done == 0 ? chord : none, sync);
            blockCpu.push_back((threadCpuSeconds() - blockStart) * static_cast<double>(rate) / n);
        } else {
            io->renderBlock({}, outputs, n, rate, done == 0 ? chord : none, sync);
        }
        std::memcpy(keptLeft.data() + done, left.data(), n * sizeof(float));
        std::memcpy(keptRight.data() + done, right.data(), n * sizeof(float));
    }
    Result r;
    r.cpuSeconds = processCpuSeconds() - start;
    r.voices = static_cast<int>(engine->instrument().numOfActiveVoices());
    takeWorstBlocks(blockCpu, r);

    const double l = EngineTest::rms(keptLeft);
    const double rr = EngineTest::rms(keptRight);
    r.rms = std::sqrt(0.5 * (l * l + rr * rr));
    r.peak = std::max(EngineTest::peak(keptLeft), EngineTest::peak(keptRight));
    io.reset();
    return r;
}

struct Options {
    double seconds = 60.0;
    float rate = kDefaultRate;
    std::vector<Sound> sounds{Sound::Initial, Sound::Default, Sound::Heavy, Sound::Plugin};
    std::vector<unsigned> notes{0, 1, 8, 24, 32};
    std::vector<unsigned> blocks{kDefaultBlock};
    bool worstBlocks = true;
    // Each row's CPU time against the row of 256-frame blocks rendered just before it.
    bool againstWhole = false;
};

[[noreturn]] void usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s [--seconds S] [--rate R] [--sound initial|default|heavy|plugin] [--notes N] "
                 "[--block F | --sweep | --blocks] [--once]\n",
                 program);
    std::exit(2);
}

Options parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--seconds") == 0 && hasValue) {
            o.seconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--sound") == 0 && hasValue) {
            const std::string name = argv[++i];
            if (name == "initial") o.sounds = {Sound::Initial};
            else if (name == "default") o.sounds = {Sound::Default};
            else if (name == "heavy") o.sounds = {Sound::Heavy};
            else if (name == "plugin") o.sounds = {Sound::Plugin};
            else usage(argv[0]);
        } else if (std::strcmp(argv[i], "--notes") == 0 && hasValue) {
            const int n = std::atoi(argv[++i]);
            if (n < 0 || n > 128) usage(argv[0]);
            o.notes = {static_cast<unsigned>(n)};
        } else if (std::strcmp(argv[i], "--block") == 0 && hasValue) {
            const int f = std::atoi(argv[++i]);
            if (f < 1 || f > 4096) usage(argv[0]);
            o.blocks = {static_cast<unsigned>(f)};
        } else if (std::strcmp(argv[i], "--rate") == 0 && hasValue) {
            o.rate = static_cast<float>(std::atof(argv[++i]));
            if (!(o.rate >= 8000.0f && o.rate <= 384000.0f)) usage(argv[0]);
        } else if (std::strcmp(argv[i], "--sweep") == 0) {
            o.blocks = {32, 64, 128, 256, 512, 1024};
        } else if (std::strcmp(argv[i], "--blocks") == 0) {
            o.blocks = {256, 32, 64};
            o.againstWhole = true;
        } else if (std::strcmp(argv[i], "--once") == 0) {
            o.worstBlocks = false;
        } else {
            usage(argv[0]);
        }
    }
    if (!(o.seconds > 0.0) || o.seconds > 3600.0) {
        std::fprintf(stderr, "--seconds must lie in (0, 3600]\n");
        std::exit(2);
    }
    return o;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    const double seconds = options.seconds;
    std::printf("Corvane whole process: %.1f s at %.0f Hz, one thread, max polyphony %u\n", seconds,
                static_cast<double>(options.rate), Instrument::kVoiceCapacity);
    std::printf("%-8s %5s %6s %6s %9s %10s %12s %9s %8s %8s %8s %9s %9s%s\n", "sound", "notes", "block", "voices",
                "cpu s", "x realtime", "voice-s/cpu", "% core", "ms/s", "p99.9 %", "max %", "rms", "peak",
                options.againstWhole ? "   vs 256" : "");
    for (Sound sound : options.sounds) {
        for (unsigned notes : options.notes) {
            double wholeCpu = 0.0;
            for (unsigned block : options.blocks) {
                Result r = run(sound, notes, seconds, block, options.rate, false);
                if (options.worstBlocks) {
                    const Result timed = run(sound, notes, seconds, block, options.rate, true);
                    r.blockP999 = timed.blockP999;
                    r.blockMax = timed.blockMax;
                }
                const double cpu = std::max(r.cpuSeconds, 1e-9);
                if (block == kDefaultBlock) {
                    wholeCpu = cpu;
                }
                const double voiceSeconds = static_cast<double>(std::min(notes, Instrument::kVoiceCapacity)) * seconds;
                const std::string voices = r.voices < 0 ? "-" : std::to_string(r.voices);
                std::printf("%-8s %5u %6u %6s %9.4f %10.1f %12.1f %9.4f %8.3f %8.2f %8.2f %9.4f %9.4f", soundName(sound),
                            notes, block, voices.c_str(), r.cpuSeconds, seconds / cpu, voiceSeconds / cpu,
                            100.0 * r.cpuSeconds / seconds, 1000.0 * r.cpuSeconds / seconds, 100.0 * r.blockP999,
                            100.0 * r.blockMax, r.rms, r.peak);
                if (options.againstWhole) {
                    std::printf(" %8.3f", wholeCpu > 0.0 ? cpu / wholeCpu : 0.0);
                }
                std::printf("\n");
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
