/*
 * Tests of the synth engine driven through the test instrument. Each case builds a SynthRig, or a
 * bare TestSynth with test audio I/Os, sets parameters through the engine, renders blocks, and
 * then checks what the instrument was given, what MIDI came out and what notifications were
 * queued. Queued notifications are read only after rig.notes.dispatch(), so every check of them
 * follows a dispatch. Table-driven cases build a fresh rig for each row, so no setting carries
 * over from one row to the next.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/synth/SynthTestSupport.h"
#include "platform/foundation/RenderThread.h"

using namespace Lumora;
using namespace SynthTest;
using Common = iSynthAudioEngine::SynthCommonParameters::Common;
using SynthMaster = iSynthAudioEngine::SynthCommonParameters::Master;
using EngineMaster = iAudioEngine::CommonParameters::Master;

namespace {

struct SynthEngine : ::testing::Test {
    // Declared before the two references below; members are initialized in declaration order, so
    // rig.engine already exists when they bind.
    SynthRig rig;
    TestSynth& engine = rig.engine;
    Testing::TestInstrument& synth = rig.engine.synth;

    // Takes a concrete value, not a normalized one; the two helpers below write 1.0 for on and 0.0
    // for off.
    void set(int id, float concrete) { engine.set(id, concrete); }
    void holdKey(bool on) { set(Common::KeyboardHold, on ? 1.0f : 0.0f); }
    void arpeggiate(bool on) { set(Common::Arpeggiator, on ? 1.0f : 0.0f); }
};

} // namespace

// Each row lists a parameter's id, names, type, concrete range and default, and its option and
// serialize bits, compared as raw integers.
TEST_F(SynthEngine, CommonParametersAreMadeOnAttachWithTheirTable) {
    struct Row {
        int id;
        const char* name;
        const char* key;
        Parameter::Type type;
        float min, max, def;
        uint32_t options, what;
    };
    using T = Parameter::Type;
    // The test instrument holds 24 voices and starts with 8.
    const Row rows[] = {
        {2110, "Master Transpose", "MASTER_TRANSPOSE", T::SInt, -12, 12, 0, 0, 0x100},
        {2111, "Master Tune", "MASTER_TUNE", T::SFloat, -1, 1, 0, 0, 0x100},
        {2120, "Maximum Polyphony", "MASTER_MAX_POLYPHONY", T::UInt, 1, 24, 8, 0, 0x100},
        {2200, "Volume", "COMMON_VOLUME", T::UFloat, 0, 1, 0.5f, 0, 0x10100},
        {2210, "Portamento", "COMMON_PORTAMENTO", T::UFloat, 0, 1, 0, 0, 0x10100},
        {2211, "Octave", "COMMON_OCTAVE", T::SInt, -2, 2, 0, 0, 0x10100},
        {2220, "Pitch Bend Range (-)", "COMMON_PB_NEGATIVE", T::UInt, 0, 11, 1, 0, 0x10100},
        {2221, "Pitch Bend Range (+)", "COMMON_PB_POSITIVE", T::UInt, 0, 11, 1, 0, 0x10100},
        {2230, "MonoMode", "COMMON_MONOMODE", T::UInt, 0, 2, 0, 0, 0x10100},
        {3000, "Arpeggiator", "COMMON_ARPEGGIATOR", T::Bool, 0, 1, 0, 0, 0x40000},
        {2001, "Keyboard Hold", "KEYBOARD_HOLD", T::Bool, 0, 1, 0, 0x1c00, 0},
    };
    for (const Row& r : rows) {
        // With eleven rows, the trace names the serialized key of the row that failed.
        SCOPED_TRACE(r.key);
        Parameter* p = engine.manager.getParameter(r.id);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->displayName(), r.name);
        EXPECT_EQ(p->serializedName(), r.key);
        EXPECT_EQ(p->type(), r.type);
        EXPECT_FLOAT_EQ(p->concreteValue(), r.def);
        // The range is stored normalized; converting each bound back by the parameter's type gives
        // the concrete values the table lists, e.g. 1 to 24 for Maximum Polyphony, where 24 is the
        // instrument's capacity.
        EXPECT_FLOAT_EQ(Parameter::normalizedToConcreteValue(r.type, p->normalizedMinValue()), r.min);
        EXPECT_FLOAT_EQ(Parameter::normalizedToConcreteValue(r.type, p->normalizedMaxValue()), r.max);
        EXPECT_EQ(static_cast<uint32_t>(p->options()), r.options);
        EXPECT_EQ(static_cast<uint32_t>(p->serializeWhat()), r.what);
        EXPECT_EQ(p->notifyInterval(), 0u);
    }
    // Capability flags the engine reports once attached.
    EXPECT_TRUE(engine.supportsTimingShift());
    EXPECT_TRUE(engine.supportsNoteInput());
    EXPECT_TRUE(engine.supportsTuning());
    EXPECT_TRUE(engine.hasArpeggiator());
}

// A bare engine has no parameters; the first audio I/O makes them, and a second remakes them at
// their defaults.
TEST(SynthEngineAttach, ParametersWaitForAnAudioIOAndASecondOneRemakesThemAtDefaults) {
    TestSynth engine;
    EXPECT_EQ(engine.commonParameters(), nullptr);
    EXPECT_EQ(engine.manager.getParameter(Common::Volume), nullptr);

    EngineTest::TestAudioIO first(&engine);
    ASSERT_NE(engine.commonParameters(), nullptr);
    engine.set(Common::Volume, 0.9f);
    engine.set(SynthMaster::Transpose, 3);

    EngineTest::TestAudioIO second(&engine);
    // Volume was set to 0.9 and transpose to 3 under the first I/O; both are back at their
    // defaults of 0.5 and 0.
    EXPECT_FLOAT_EQ(engine.param(Common::Volume).concreteValue(), 0.5f);
    EXPECT_FLOAT_EQ(engine.param(SynthMaster::Transpose).concreteValue(), 0.0f);
    // The map holds exactly 3 + 11 entries after the second attach, a count that rules out a
    // second copy of each parameter.
    EXPECT_EQ(engine.manager.getParameterMap().size(), 3u + 11u);
}

TEST_F(SynthEngine, CommonParametersReachTheInstrumentEveryBlock) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, float>> settings;
        std::function<void(const iInstrument&)> check;
    };
    // Worked values: transpose 5 plus octave -1 times 12 is -7; a master and common volume of 0.5
    // each give 0.5² × 0.5² = 0.0625.
    const Case cases[] = {
        {"transpose 5 and octave -1 give -7 semitones",
         {{SynthMaster::Transpose, 5}, {Common::Octave, -1}},
         [](const iInstrument& i) { EXPECT_EQ(i.transpose(), -7); }},
        {"octave +2 and transpose -12 give +12",
         {{SynthMaster::Transpose, -12}, {Common::Octave, 2}},
         [](const iInstrument& i) { EXPECT_EQ(i.transpose(), 12); }},
        {"master 0.5 and common 0.5 give a volume of 0.0625",
         {{EngineMaster::MasterVolume, 0.5f}, {Common::Volume, 0.5f}},
         [](const iInstrument& i) { EXPECT_FLOAT_EQ(i.volume(), 0.0625f); }},
        {"tune", {{SynthMaster::Tune, -0.5f}}, [](const iInstrument& i) { EXPECT_FLOAT_EQ(i.tune(), -0.5f); }},
        {"polyphony", {{SynthMaster::MaxPolyphony, 3}},
         [](const iInstrument& i) { EXPECT_EQ(i.maxPolyphony(), 3u); }},
        {"mono legato", {{Common::MonoMode, 2}},
         [](const iInstrument& i) { EXPECT_EQ(i.monoMode(), VoiceAllocator::MonoMode::MonoLegato); }},
        {"mono", {{Common::MonoMode, 1}},
         [](const iInstrument& i) { EXPECT_EQ(i.monoMode(), VoiceAllocator::MonoMode::Mono); }},
        {"quality 0 is eco", {{EngineMaster::AudioQuality, 0}},
         [](const iInstrument& i) { EXPECT_EQ(i.audioQuality(), AudioQuality::Eco); }},
        {"quality 2 is high", {{EngineMaster::AudioQuality, 2}},
         [](const iInstrument& i) { EXPECT_EQ(i.audioQuality(), AudioQuality::High); }},
        {"portamento without the arpeggiator glides into overlapping notes",
         {{Common::Portamento, 0.25f}},
         [](const iInstrument& i) {
             EXPECT_EQ(i.portamentoMode(), iInstrument::PORTAMENTO_LEGATO);
             EXPECT_FLOAT_EQ(i.portamento(), 0.25f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One render pushes the settings into the instrument before the check reads them.
        SynthRig fresh;
        for (const auto& [id, value] : c.settings) fresh.engine.set(id, value);
        fresh.render();
        c.check(fresh.engine.synth);
    }

    // Each block takes the values as they are now.
    set(SynthMaster::Transpose, 2);
    // The shared rig then shows that each block takes the parameter values as they stand at that
    // block, not the first values it saw.
    rig.render();
    EXPECT_EQ(synth.transpose(), 2);
    set(SynthMaster::Transpose, -3);
    rig.render();
    EXPECT_EQ(synth.transpose(), -3);
}

// A block that finds no parameter changed since the last push keeps the settings it pushed; a
// seeded walk of changes from a screen and from inside a render call, arpeggiator steps and new
// parameter blocks, each block checked against the settings worked out from the parameters anew.
TEST(SynthEngineSettings, EveryBlockHoldsTheSettingsOfTheParametersAsTheyStand) {
    // The parameters the walk changes at random; each one feeds a setting checked after every
    // block.
    const int ids[] = {SynthMaster::Transpose, SynthMaster::Tune,     SynthMaster::MaxPolyphony,
                       Common::Volume,         Common::Portamento,    Common::Octave,
                       Common::MonoMode,       Common::Arpeggiator,   EngineMaster::MasterVolume,
                       EngineMaster::AudioQuality};
    SynthRig rig;
    TestSynth& engine = rig.engine;
    const Testing::TestInstrument& synth = engine.synth;
    // A fixed seed keeps the walk reproducible, so the block number in a failure trace replays the
    // same sequence.
    std::mt19937 random(35);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> left(SynthTest::kFrames);
    std::vector<float> right(SynthTest::kFrames);
    const std::vector<float*> outputs{left.data(), right.data()};
    for (int block = 0; block < 600; ++block) {
        SCOPED_TRACE(block);
        // Zero to three parameter changes per block, so some blocks find nothing changed and must
        // keep what was pushed before.
        const int changes = static_cast<int>(random() % 4);
        for (int c = 0; c < changes; ++c) {
            Parameter& p = engine.param(ids[random() % std::size(ids)]);
            const float value = unit(random);
            // About one change in three is made inside a render-thread scope with the host token,
            // as a host automating during a render call; the rest come from a view controller.
            if (random() % 3 == 0) {
                Platform::RenderThread::Scope inside;
                p.setNormalizedValue(value, ParameterObserver::Token::Host, AutomationEventType::SetValue);
            } else {
                p.setNormalizedValue(value, ParameterObserver::Token::ViewController, AutomationEventType::SetValue);
            }
        }
        // About one block in five sets every step's portamento flag to the same value, so step 0
        // stands for all steps in the check below.
        if (random() % 5 == 0) {
            const bool glides = random() % 2 == 0;
            for (auto& step : engine.arpeggiatorData().steps) step.portamento = glides;
        }
        // About one block in sixty replaces the audio I/O, which remakes the parameter blocks at
        // their defaults.
        if (random() % 60 == 0) {
            // New parameter blocks at their defaults, as a second audio I/O makes them.
            rig.io = std::make_unique<EngineTest::TestAudioIO>(&engine);
        }
        // Block length runs from 1 to kFrames frames, so single-frame blocks are exercised too.
        rig.io->renderBlock({}, outputs, 1 + static_cast<unsigned>(random() % SynthTest::kFrames), SynthTest::kRate,
                            MidiBlock(0), {});

        auto concrete = [&](int id) { return engine.param(id).concreteValue(); };
        auto integer = [&](int id) { return static_cast<int>(concrete(id)); };
        // Both volumes are clamped to [0, 1] and squared; the exact comparison requires the
        // instrument's volume to equal m² × v², e.g. 0.25 for m = 1 and v = 0.5.
        const float m = std::clamp(engine.param(EngineMaster::MasterVolume).normalizedValue(), 0.0f, 1.0f);
        const float v = std::clamp(engine.param(Common::Volume).normalizedValue(), 0.0f, 1.0f);
        EXPECT_EQ(synth.volume(), m * m * v * v);
        // Octave counts in twelves: transpose -12 with octave +2 gives +12.
        EXPECT_EQ(synth.transpose(), integer(SynthMaster::Transpose) + 12 * integer(Common::Octave));
        EXPECT_EQ(synth.tune(), concrete(SynthMaster::Tune));
        // Polyphony is capped at the instrument's capacity, so a parameter value above it still
        // yields the capacity.
        EXPECT_EQ(synth.maxPolyphony(), std::min(static_cast<unsigned>(integer(SynthMaster::MaxPolyphony)),
                                                 synth.polyphonicCapacity()));
        // Mono mode is clamped to 0..2 before it is compared as the enum's integer.
        EXPECT_EQ(static_cast<int>(synth.monoMode()), std::clamp(integer(Common::MonoMode), 0, 2));
        const int quality = integer(EngineMaster::AudioQuality);
        // Only qualities 1 and 2 map straight through; every other value is expected to come out
        // as Eco.
        EXPECT_EQ(synth.audioQuality(),
                  quality == 1 || quality == 2 ? static_cast<AudioQuality>(quality) : AudioQuality::Eco);
        // With the arpeggiator on, the mode is always-glide and the time is the parameter only
        // when the steps are marked, else zero; with it off, overlapping notes glide by the
        // parameter.
        if (engine.param(Common::Arpeggiator).normalizedValue() > 0.0f) {
            EXPECT_EQ(synth.portamentoMode(), iInstrument::PORTAMENTO_ALWAYS);
            EXPECT_EQ(synth.portamento(),
                      engine.arpeggiatorData().steps[0].portamento ? concrete(Common::Portamento) : 0.0f);
        } else {
            EXPECT_EQ(synth.portamentoMode(), iInstrument::PORTAMENTO_LEGATO);
            EXPECT_EQ(synth.portamento(), concrete(Common::Portamento));
        }
    }
}

TEST_F(SynthEngine, PitchBendRangeIsTheParameterPlusOneSemitone) {
    // Status 0xE0 with both data bytes at zero is a pitch bend fully down.
    const MidiMessage fullDown(0xE0, 0, 0);
    rig.render({fullDown});
    // Default range: 2 semitones down from A4.
    EXPECT_NEAR(synth.noteNumberToHz(69), 440.0 * std::exp2(-2.0 / 12.0), 0.01);
    set(Common::PitchBendNegative, 11);
    rig.render();
    // The maximum of 11 gives 12 semitones, one octave below 440 Hz.
    EXPECT_NEAR(synth.noteNumberToHz(69), 220.0, 0.01);
}

// The portamento parameter alone does not make arpeggiated steps glide; marking the steps does,
// and turning the arpeggiator off returns to legato at the same time.
TEST_F(SynthEngine, UnderTheArpeggiatorOnlyStepsMarkedForPortamentoGlide) {
    set(Common::Portamento, 0.4f);
    arpeggiate(true);
    rig.render();
    EXPECT_EQ(synth.portamentoMode(), iInstrument::PORTAMENTO_ALWAYS);
    EXPECT_FLOAT_EQ(synth.portamento(), 0.0f);

    for (auto& step : engine.arpeggiatorData().steps) step.portamento = true;
    rig.render();
    EXPECT_FLOAT_EQ(synth.portamento(), 0.4f);

    arpeggiate(false);
    rig.render();
    EXPECT_EQ(synth.portamentoMode(), iInstrument::PORTAMENTO_LEGATO);
    EXPECT_FLOAT_EQ(synth.portamento(), 0.4f);
}

TEST_F(SynthEngine, KeyHolderKeepsReleasedKeysAndReportsThem) {
    // With hold on, the note-on passes through but the note-off is kept back, so the voice stays
    // active and a NoteHeld notification names the key.
    holdKey(true);
    std::vector<MidiMessage> out = rig.render({noteOn(60)});
    EXPECT_EQ(countStatus(out, 0x90), 1);
    out = rig.render({noteOff(60)});
    EXPECT_EQ(countStatus(out, 0x80), 0);
    EXPECT_EQ(synth.numOfActiveVoices(), 1u);
    rig.notes.dispatch();
    EXPECT_EQ(rig.notes.paramsOf(iAudioEngine::NoteHeld), std::vector<int>{60});

    // Releasing hold sends the kept note-off exactly once within ten blocks, frees the voice and
    // clears the holder's notes.
    holdKey(false);
    int noteOffs = 0;
    for (int block = 0; block < 10; ++block) noteOffs += countStatus(rig.render(), 0x80);
    EXPECT_EQ(noteOffs, 1);
    EXPECT_EQ(synth.numOfActiveVoices(), 0u);
    rig.notes.dispatch();
    EXPECT_EQ(rig.notes.paramsOf(iAudioEngine::NoteReleased), std::vector<int>{60});
    EXPECT_TRUE(engine.keyboardHolder().heldNotes().empty());
}

// Keys go in as 60 then 64, and the arpeggiator's first two note-ons must follow that order.
TEST_F(SynthEngine, ArpeggiatorPlaysHeldKeysOnTheSwingClock) {
    arpeggiate(true);
    int noteOns = 0;
    std::vector<int> notes;
    // The output of each render is scanned at the start of the next pass, so the first block's
    // MIDI is counted too.
    std::vector<MidiMessage> out = rig.render({noteOn(60), noteOn(64)});
    // 120 beats per minute: a sixteenth is 6000 frames, so 400 blocks hold four of them.
    for (int block = 0; block < 400; ++block) {
        for (const MidiMessage& m : out) {
            if (m.kind() == 0x90) {
                ++noteOns;
                notes.push_back(m.data1());
            }
        }
        out = rig.render();
    }
    EXPECT_GE(noteOns, 3);
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes[0], 60);
    EXPECT_EQ(notes[1], 64);
    rig.notes.dispatch();
    // At least three groove-sixteenth notifications over the run tie the notes to the swing clock.
    EXPECT_GE(rig.notes.paramsOf(iAudioEngine::GrooveSixteenthTick).size(), 3u);
}

// Hold and the arpeggiator both keep note 60 after its note-off; controller 123 must clear both,
// so nothing plays in the 200 blocks that follow.
TEST_F(SynthEngine, AllNotesOffReachesTheMidiEffectsAndTheInstrument) {
    holdKey(true);
    arpeggiate(true);
    rig.render({noteOn(60)});
    rig.render({noteOff(60)});
    for (int block = 0; block < 20; ++block) rig.render();
    ASSERT_FALSE(engine.keyboardHolder().heldNotes().empty());
    ASSERT_FALSE(engine.arpeggiator().heldKeys().empty());

    rig.render({MidiMessage(0xB0, 123, 0)});
    EXPECT_TRUE(engine.keyboardHolder().heldNotes().empty());
    EXPECT_TRUE(engine.arpeggiator().heldKeys().empty());
    EXPECT_EQ(engine.arpeggiator().soundingNoteCount(), 0u);
    // Nothing plays again afterwards.
    int noteOns = 0;
    for (int block = 0; block < 200; ++block) noteOns += countStatus(rig.render(), 0x90);
    EXPECT_EQ(noteOns, 0);
    EXPECT_EQ(synth.numOfActiveVoices(), 0u);
}

TEST_F(SynthEngine, AllNotesOffWithoutEffectsReleasesTheVoices) {
    // Two voices sound with no MIDI effects on; controller 120 releases them, and after ten blocks
    // the output peak is exactly zero.
    rig.render({noteOn(60), noteOn(67)});
    EXPECT_EQ(synth.numOfActiveVoices(), 2u);
    rig.render({MidiMessage(0xB0, 120, 0)});
    for (int block = 0; block < 10; ++block) rig.render();
    EXPECT_EQ(synth.numOfActiveVoices(), 0u);
    EXPECT_EQ(rig.peak(), 0.0f);
}

TEST(SynthEngineClock, TimingShiftMovesTheSwingClockGrid) {
    // The block of each of the first groove sixteenths, for a shift of 0 and of +0.5.
    auto grooveTickBlocks = [](float shift) {
        SynthRig rig;
        rig.engine.setTimingShift(shift);
        std::vector<int> blocks;
        for (int block = 0; block < 300 && blocks.size() < 3; ++block) {
            rig.render();
            rig.notes.dispatch();
            if (!rig.notes.paramsOf(iAudioEngine::GrooveSixteenthTick).empty()) blocks.push_back(block);
            // Clearing what was received after each block ties every tick to the block it arrived
            // in.
            rig.notes.received.clear();
        }
        return blocks;
    };
    const std::vector<int> plain = grooveTickBlocks(0.0f);
    const std::vector<int> late = grooveTickBlocks(0.5f);
    ASSERT_EQ(plain.size(), 3u);
    ASSERT_EQ(late.size(), 3u);
    // A sixteenth is 93.75 blocks of 64 frames at 120 beats per minute and 48 kHz; half the
    // shift range is a tenth of a beat, 37.5 blocks.
    EXPECT_NEAR(plain[1] - plain[0], 94, 1);
    // The shifted grid lands about 37.5 blocks after the unshifted one, compared at the second
    // tick.
    EXPECT_NEAR(late[1] - plain[1], 37.5, 1);
}

// A DC voice at a fixed volume gives a flat block only if the volume does not glide up from zero
// on the first block; the second block must hold the same level.
TEST(SynthEngineVolume, TheFirstBlockAfterAllocationStartsAtTheSetVolumeWithoutAGlide) {
    SynthTest::SynthRig rig;
    rig.render({SynthTest::noteOn(60)});
    const float first = rig.left.front();
    EXPECT_GT(first, 0.0f);
    for (float v : rig.left) {
        EXPECT_FLOAT_EQ(v, first) << "a DC voice at a steady volume gives a flat block";
    }
    rig.render();
    EXPECT_FLOAT_EQ(rig.left.front(), first);
}

// A plug-in host writes its control values for the first run after activating, and a host may
// restore a state between the two: a volume set after the allocation is the first block's too.
// Later changes glide as before.
TEST(SynthEngineVolume, AVolumeSetBeforeTheFirstBlockIsTakenWithoutAGlide) {
    SynthTest::SynthRig rig;
    // Set after the rig's allocation but before the first render.
    rig.engine.set(EngineMaster::MasterVolume, 0.1f);
    rig.render({SynthTest::noteOn(60)});
    const float first = rig.left.front();
    EXPECT_GT(first, 0.0f);
    for (float v : rig.left) {
        ASSERT_FLOAT_EQ(v, first) << "a DC voice at a steady volume gives a flat block";
    }
    SynthTest::SynthRig reference;
    reference.engine.set(EngineMaster::MasterVolume, 0.1f);
    // The reference allocates again after the volume is set, so its first block shows the level
    // that volume would have had it preceded the allocation.
    reference.engine.allocateRenderResources(SynthTest::kRate);
    reference.render({SynthTest::noteOn(60)});
    EXPECT_FLOAT_EQ(first, reference.left.front()) << "as if the volume had been set before the allocation";

    // A later change glides: the next block starts within 0.1% of the old level and ends above it.
    rig.engine.set(EngineMaster::MasterVolume, 0.2f);
    rig.render();
    EXPECT_NEAR(rig.left.front(), first, 1e-3f * first) << "a later change glides from where it stood";
    EXPECT_GT(rig.left.back(), rig.left.front());
}

// Render resources allocated again (a host that reactivates) with nothing changed before the next
// block: that block starts at the volume as it stands, and a change after it glides as ever.
TEST(SynthEngineVolume, AChangeAfterAReactivationWithoutOneGlides) {
    SynthTest::SynthRig rig;
    rig.render({SynthTest::noteOn(60)});
    // A second allocation with no change before the next block; that block settles at the
    // unchanged volume.
    rig.engine.allocateRenderResources(SynthTest::kRate);
    rig.render({SynthTest::noteOn(60)});
    const float steady = rig.left.back();
    ASSERT_GT(steady, 0.0f);
    // A change after the reactivation still glides: the block starts near the steady level and
    // ends elsewhere.
    rig.engine.set(EngineMaster::MasterVolume, 0.2f);
    rig.render();
    EXPECT_NEAR(rig.left.front(), steady, 1e-3f * steady) << "the change glides from where the volume stood";
    EXPECT_NE(rig.left.back(), rig.left.front());
}
