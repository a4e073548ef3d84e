/*
 * Tests the plugin audio unit that AudioIO_for_iOS_Plugin builds around a RecordingEngine: its
 * buses and parameter tree, parameter traffic both ways between a TestHost and the engine,
 * overview and tempo queries, replacement of the unit, saving and restoring full state, and
 * factory presets read from a scratch folder. Most tests build a Rig and usually wrap its unit in
 * a TestHost. They then call Rig::pumpMainQueue to run the work the unit posts to the main queue
 * before checking what the host saw. Engine-side changes reach the host only after that pump, so
 * the order of setting a value, pumping and then reading automation matters.
 */
#include "plugin/support/PluginTestSupport.h"

#include <gtest/gtest.h>

#include <boost/filesystem/fstream.hpp>

#include "platform/foundation/Log.h"
#include "platform/foundation/support/ScratchFolder.h"

using namespace PluginTest;
using Lumora::AutomationEventType;
using Lumora::ParameterObserver;
using Platform::ParameterAutomationEventType;
using Platform::TestHost;

// ---- initialization, buses and the parameter tree

TEST(LumoraAudioUnit, BusesFollowTheEnginesChannels) {
    Rig rig;
    ASSERT_NE(rig.unit, nullptr);
    EXPECT_EQ(rig.unit->maximumFramesToRender(), 1024u);
    EXPECT_EQ(rig.unit->inputBusses(), nullptr);
    ASSERT_EQ(rig.unit->outputBusses()->count(), 1u);
    EXPECT_EQ((*rig.unit->outputBusses())[0]->format(), (Platform::AudioFormat{44100.0, 2}));

    // The two arguments are the engine's input and output channel counts, as the checks bear out:
    // one input channel gives an input bus of one channel, and zero outputs gives no unit.
    Rig withInput(1, 2);
    ASSERT_NE(withInput.unit->inputBusses(), nullptr);
    EXPECT_EQ((*withInput.unit->inputBusses())[0]->format().channelCount, 1u);

    // An engine without outputs gets no unit.
    Rig silent(0, 0);
    EXPECT_EQ(silent.unit, nullptr);
    // The audio I/O keeps no unit either, so audioUnit() is null as well.
    EXPECT_EQ(silent.audioIO->audioUnit(), nullptr);
}

TEST(LumoraAudioUnit, EngineTakesTheHostsSampleRateAtAllocation) {
    Rig rig;
    TestHost host(rig.unit);
    // The rate is set before allocate, and allocatedRate then holds 96000 rather than the 44100 of
    // the output bus format.
    ASSERT_TRUE(host.setOutputSampleRate(96000.0));
    ASSERT_TRUE(host.allocate());
    EXPECT_EQ(rig.engine->allocatedRate, 96000.0f);
}

TEST(LumoraAudioUnit, TreeListsTheHostVisibleParametersInIdOrder) {
    Rig rig;
    rig.engine->steps.setNormalizedValue(0.5f, ParameterObserver::Token::Document, AutomationEventType::None);
    Rig second; // a tree is built from the values at its creation
    // Because the test asks for id order, the expected vector below implies that kCutoff < kPan <
    // kSteps < 1100.
    auto const& all = rig.unit->parameterTree()->allParameters();

    std::vector<Platform::ParameterAddress> addresses;
    for (auto const& p : all)
        addresses.push_back(p->address());
    // Master volume is visible; the engine version and audio quality are hidden, as is SECRET.
    EXPECT_EQ(addresses, (std::vector<Platform::ParameterAddress>{kCutoff, kPan, kSteps, 1100}));

    auto* pan = rig.unit->parameterTree()->parameterWithAddress(kPan);
    ASSERT_NE(pan, nullptr);
    EXPECT_EQ(pan->identifier(), "PAN");
    EXPECT_EQ(pan->displayName(), "Pan");
    // The tree takes its range from the engine's normalized min and max rather than from a fixed 0
    // to 1; for pan that span is less than 1.
    EXPECT_EQ(pan->minValue(), rig.engine->pan.normalizedMinValue());
    EXPECT_EQ(pan->maxValue(), rig.engine->pan.normalizedMaxValue());
    EXPECT_LT(pan->maxValue() - pan->minValue(), 1.0f);
    // The flag word is compared as a whole, so any change to the flags set for a visible parameter
    // breaks this check.
    EXPECT_EQ(pan->flags(), 0xD0000000u);
    EXPECT_EQ(pan->unit(), 0u);
    EXPECT_TRUE(pan->valueStrings().empty());
    EXPECT_FLOAT_EQ(pan->value(), rig.engine->pan.normalizedValue());
}

TEST(LumoraAudioUnit, HostReadsAndTextsGoThroughTheEngine) {
    // A parameter that goes away after the tree was built leaves an address without a parameter.
    auto engine = std::make_unique<RecordingEngine>();
    // Address 20 exists only while transient lives; resetting it after createAudioUnit leaves the
    // address in the tree with nothing behind it.
    auto transient = std::make_unique<Lumora::Parameter_UFloat>(&engine->manager, 20, "Gone", "GONE", 0.5f, 0.0f, 1.0f,
                                                                Lumora::Parameter::Options::None,
                                                                Lumora::SerializeWhat::SoundParameters, 0);
    auto io = std::make_unique<Lumora::AudioIO_for_iOS_Plugin>(engine.get());
    auto unit = io->createAudioUnit(instrumentDescription(), nullptr, nullptr);
    transient.reset();
    {
        TestHost host(unit);
        auto* gone = host.parameter(20);
        ASSERT_NE(gone, nullptr);
        // With no parameter behind the address, the host reads 0 rather than the 0.5 the parameter
        // was built with.
        EXPECT_EQ(gone->value(), 0.0f);
        host.setParameter(20, 0.7f); // nothing to write
        float v = 2.6f;
        // Formatting still turns the given value into text; 2.6 comes out as "3", so it is rounded
        // to a whole number.
        EXPECT_EQ(gone->stringFromValue(&v), "3");

        // Integer parameters show the concrete value of the host's normalized value.
        engine->steps.setNormalizedValue(64.0f / 127.0f, ParameterObserver::Token::Document, AutomationEventType::None);
        // A null value pointer formats the current value: 64/127 normalized maps back to 64.
        EXPECT_EQ(host.parameter(kSteps)->stringFromValue(nullptr), "64");
        float ten = 10.0f / 127.0f;
        // 10/127 gives "10", so the text comes from the value passed in, not from the engine's
        // current 64.
        EXPECT_EQ(host.parameter(kSteps)->stringFromValue(&ten), "10");
        float bottom = host.parameter(kPan)->minValue();
        // Pan's normalized minimum formats as "-10", the concrete bottom of its range.
        EXPECT_EQ(host.parameter(kPan)->stringFromValue(&bottom), "-10");
    }
    unit.reset();
    io.reset();
}

// ---- automation both ways

TEST(LumoraAudioUnit, HostWritesReachTheEngineAndAreNotEchoed) {
    Rig rig;
    TestHost host(rig.unit);
    // Pumping first drains what creating the unit and host posted, so the later check sees only
    // what these writes cause.
    Rig::pumpMainQueue();
    // A write outside render reaches the engine at once, and the tree reads back the same value.
    host.setParameter(kCutoff, 0.2f);
    EXPECT_FLOAT_EQ(rig.engine->cutoff.normalizedValue(), 0.2f);
    EXPECT_FLOAT_EQ(host.parameter(kCutoff)->value(), 0.2f);

    ASSERT_TRUE(host.allocate());
    // A parameter event in a render call is applied during that call, so cutoff already reads 0.4
    // when render returns.
    ASSERT_EQ(host.render(64, {TestHost::Event::parameter(10, kCutoff, 0.4f)}), Platform::AudioUnitStatus::NoError);
    EXPECT_FLOAT_EQ(rig.engine->cutoff.normalizedValue(), 0.4f);
    Rig::pumpMainQueue();
    // Neither host write comes back as automation, even after the main queue runs.
    EXPECT_TRUE(host.automation().empty());
}

TEST(LumoraAudioUnit, EngineChangesReachTheHostAsAutomation) {
    Rig rig;
    TestHost host(rig.unit);
    ASSERT_TRUE(host.allocate());
    host.setSampleTime(0);
    ASSERT_EQ(host.render(64), Platform::AudioUnitStatus::NoError);
    // renderTime is the host time at the start of the 64-frame render; the three gesture events
    // below are stamped with it.
    std::uint64_t const renderTime = host.hostTime() - 64;
    Rig::pumpMainQueue();
    // Clearing drops anything the render or pump produced, so only events from the changes below
    // are counted.
    host.clearAutomation();

    using Token = ParameterObserver::Token;
    Lumora::Parameter& cutoff = rig.engine->cutoff;
    // A begin, update and end gesture from the view controller become Touch, Value and Release for
    // the host.
    cutoff.setNormalizedValue(0.5f, Token::ViewController, AutomationEventType::BeginGesture);
    cutoff.setNormalizedValue(0.6f, Token::ViewController, AutomationEventType::UpdateGesture);
    cutoff.setNormalizedValue(0.6f, Token::ViewController, AutomationEventType::EndGesture);
    // Neither a hidden parameter nor a change made by the host travels back.
    rig.engine->secret.setNormalizedValue(0.9f, Token::ViewController, AutomationEventType::None);
    // This host-token write adds no event, but it changes the value the echoes read, since they
    // run after it.
    cutoff.setNormalizedValue(0.1f, Token::Host, AutomationEventType::None);
    Rig::pumpMainQueue();

    auto const events = host.automation();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].eventType, ParameterAutomationEventType::Touch);
    EXPECT_EQ(events[1].eventType, ParameterAutomationEventType::Value);
    EXPECT_EQ(events[2].eventType, ParameterAutomationEventType::Release);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i].address, Platform::ParameterAddress{kCutoff});
        EXPECT_TRUE(events[i].timed);
        EXPECT_EQ(events[i].hostTime, renderTime);
    }
    // The echo reads the value when it runs on the main queue.
    EXPECT_FLOAT_EQ(events[0].value, 0.1f);
    EXPECT_FALSE(events[3].timed);
    // The host's parameter ends at 0.1, the last value set on the engine.
    EXPECT_FLOAT_EQ(host.parameter(kCutoff)->value(), 0.1f);

    host.clearAutomation();
    // One SetValue from the document becomes a Touch followed by a Release, and the Release
    // carries the value.
    cutoff.setNormalizedValue(0.8f, Token::Document, AutomationEventType::SetValue);
    Rig::pumpMainQueue();
    auto const oneShot = host.automation();
    ASSERT_EQ(oneShot.size(), 2u);
    EXPECT_EQ(oneShot[0].eventType, ParameterAutomationEventType::Touch);
    EXPECT_EQ(oneShot[1].eventType, ParameterAutomationEventType::Release);
    EXPECT_FLOAT_EQ(oneShot[1].value, 0.8f);
}

TEST(LumoraAudioUnit, EchoesPostedForAGoneUnitDoNothing) {
    auto rig = std::make_unique<Rig>();
    // This change posts one echo to the main queue; the audio I/O and unit are destroyed before it
    // runs.
    rig->engine->cutoff.setNormalizedValue(0.3f, ParameterObserver::Token::ViewController, AutomationEventType::None);
    rig->audioIO.reset();
    rig->unit.reset();
    // The pump still runs that single posted task, which must find no unit and do nothing.
    EXPECT_EQ(Rig::pumpMainQueue(), 1u);
}

// ---- overview, tempo proposals, replacing the unit

TEST(LumoraAudioUnit, OverviewTakesTheFirstImportantParameters) {
    Rig rig;
    // Before any important parameters are set, the overview is empty.
    EXPECT_TRUE(rig.unit->parametersForOverviewWithCount(4).empty());
    rig.engine->manager.setImportantParameters({kSteps, kCutoff, kPan});
    // A count below the list length takes the first entries in the manager's order, not in address
    // order.
    EXPECT_EQ(rig.unit->parametersForOverviewWithCount(2),
              (std::vector<Platform::ParameterAddress>{kSteps, kCutoff}));
    // A count above the list length yields all three.
    EXPECT_EQ(rig.unit->parametersForOverviewWithCount(10).size(), 3u);
    // A negative count yields an empty list.
    EXPECT_TRUE(rig.unit->parametersForOverviewWithCount(-1).empty());
}

TEST(LumoraAudioUnit, TempoMayBeProposedOnlyWithoutAHostContext) {
    RecordingEngine engine;
    Lumora::AudioIO_for_iOS_Plugin io(&engine);
    EXPECT_TRUE(io.isPlugin());
    EXPECT_EQ(io.syncMethod(), Lumora::SyncMethod::Host);
    // The sync method is Host, yet a tempo may be proposed while no host musical context has been
    // seen.
    EXPECT_TRUE(io.canProposeBpm());
    io.proposeBpm(100.0); // no unit yet: nothing

    auto unit = io.createAudioUnit(instrumentDescription(), nullptr, nullptr);
    // A new unit starts with 0 bpm for internal sync; a proposal made once the unit exists reaches
    // it.
    EXPECT_EQ(unit->bpmForInternalSync(), 0.0);
    io.proposeBpm(128.0);
    EXPECT_EQ(unit->bpmForInternalSync(), 128.0);
    {
        TestHost host(unit);
        ASSERT_TRUE(host.allocate());
        // After a render with a musical context, tempo can no longer be proposed; a later render
        // without one allows it again.
        host.setMusicalContext(TestHost::MusicalContext{});
        ASSERT_EQ(host.render(32), Platform::AudioUnitStatus::NoError);
        EXPECT_FALSE(io.canProposeBpm());
        host.setMusicalContext(std::nullopt);
        ASSERT_EQ(host.render(32), Platform::AudioUnitStatus::NoError);
        EXPECT_TRUE(io.canProposeBpm());
    }
    // Runs what the renders posted before the unit and io go out of scope.
    Rig::pumpMainQueue();
}

TEST(LumoraAudioUnit, AReplacedOrOrphanedUnitRendersSilence) {
    Rig rig;
    // first keeps the old unit alive after the audio I/O replaces it with second.
    auto first = rig.unit;
    TestHost oldHost(first);
    ASSERT_TRUE(oldHost.allocate());
    auto second = rig.audioIO->createAudioUnit(instrumentDescription(), nullptr, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(rig.audioIO->audioUnit(), second);

    // The replaced unit still renders without error, but it writes silence, never calls the engine
    // and saves no LumoraData.
    ASSERT_EQ(oldHost.render(64), Platform::AudioUnitStatus::NoError);
    EXPECT_EQ(oldHost.output(0)[0], 0.0f);
    EXPECT_TRUE(rig.engine->cycles.empty());
    EXPECT_FALSE(first->fullState().count("LumoraData"));

    TestHost newHost(second);
    ASSERT_TRUE(newHost.allocate());
    ASSERT_EQ(newHost.render(64), Platform::AudioUnitStatus::NoError);
    // The current unit renders through the engine, whose first sample here is 1.0.
    EXPECT_EQ(newHost.output(0)[0], 1.0f);

    // The host may hold a unit after the audio I/O is gone.
    rig.audioIO.reset();
    ASSERT_EQ(newHost.render(64), Platform::AudioUnitStatus::NoError);
    // Once the audio I/O is gone, the unit renders silence and host writes no longer reach the
    // engine, whose cutoff stays at 0.5.
    EXPECT_EQ(newHost.output(0)[63], 0.0f);
    newHost.setParameter(kCutoff, 0.9f);
    EXPECT_FLOAT_EQ(rig.engine->cutoff.normalizedValue(), 0.5f);
    rig.unit.reset();
}

// ---- state

TEST(LumoraAudioUnit, FullStateRoundTrips) {
    Rig rig;
    TestHost host(rig.unit);
    using Token = ParameterObserver::Token;
    rig.engine->cutoff.setNormalizedValue(0.125f, Token::ViewController, AutomationEventType::None);
    rig.engine->steps.setNormalizedValue(100.0f / 127.0f, Token::ViewController, AutomationEventType::None);
    // The saved state holds the engine's text under LumoraData, with CUTOFF in it, beside base
    // keys such as type.
    Platform::Dictionary saved = host.saveState();
    ASSERT_TRUE(saved.at("LumoraData").isString());
    EXPECT_NE(saved.at("LumoraData").string()->find("CUTOFF"), std::string::npos);
    EXPECT_TRUE(saved.count("type"));
    // The document variant gives the same dictionary that the host saves.
    EXPECT_EQ(rig.unit->fullStateForDocument(), saved);

    rig.engine->cutoff.setNormalizedValue(0.9f, Token::ViewController, AutomationEventType::None);
    rig.engine->steps.setNormalizedValue(0.0f, Token::ViewController, AutomationEventType::None);
    // Echoes of the changes made after saving are pumped and cleared, so the later check sees only
    // what the restore posts.
    Rig::pumpMainQueue();
    host.clearAutomation();

    host.restoreState(&saved);
    EXPECT_FLOAT_EQ(rig.engine->cutoff.normalizedValue(), 0.125f);
    EXPECT_FLOAT_EQ(rig.engine->steps.normalizedValue(), 100.0f / 127.0f);
    // A restore is the host's own change: nothing goes back to it.
    Rig::pumpMainQueue();
    EXPECT_TRUE(host.automation().empty());
}

TEST(LumoraAudioUnit, StateWithoutLumoraDataGoesToTheBase) {
    Rig rig;
    TestHost host(rig.unit);
    // A state with only the base parameters dictionary, keyed by address text, goes to the base
    // restore; "10" reaches cutoff.
    Platform::Dictionary generic{{"parameters", Platform::Value(Platform::Dictionary{{"10", Platform::Value(0.625)}})}};
    host.restoreState(&generic);
    EXPECT_FLOAT_EQ(rig.engine->cutoff.normalizedValue(), 0.625f);
    // A null state leaves every value as it was.
    host.restoreState(nullptr);
    EXPECT_FLOAT_EQ(rig.engine->cutoff.normalizedValue(), 0.625f);
}

TEST(LumoraAudioUnit, UnreadableStatesFailWithoutHarm) {
    Rig rig;
    TestHost host(rig.unit);
    rig.engine->cutoff.setNormalizedValue(0.33f, ParameterObserver::Token::ViewController, AutomationEventType::None);
    Platform::Value const bad[] = {Platform::Value(""), Platform::Value("no parts at all"), Platform::Value(42),
                                   Platform::Value(Platform::Array{})};
    for (Platform::Value const& value : bad) {
        Platform::ScopedLogCapture log;
        Platform::Dictionary state{{"LumoraData", value},
                                   {"parameters", Platform::Value(Platform::Dictionary{{"10", Platform::Value(1.0)}})}};
        // Each unreadable LumoraData fails the whole restore: the parameters entry beside it is
        // not applied, cutoff stays at 0.33, and setFullState is logged.
        host.restoreState(&state);
        EXPECT_FLOAT_EQ(rig.engine->cutoff.normalizedValue(), 0.33f);
        EXPECT_TRUE(log.contains("setFullState")) << log.text();
    }
    // Data holding the text of a state restores like a string.
    Platform::Dictionary saved = host.saveState();
    std::string const& text = *saved.at("LumoraData").string();
    rig.engine->cutoff.setNormalizedValue(0.0f, ParameterObserver::Token::ViewController, AutomationEventType::None);
    // The same text given as Data bytes restores just like the string.
    Platform::Dictionary asData{{"LumoraData", Platform::Value(Platform::Data(text.begin(), text.end()))}};
    host.restoreState(&asData);
    EXPECT_FLOAT_EQ(rig.engine->cutoff.normalizedValue(), 0.33f);

    // A state text is read up to kMaximumStateBytes long, as a string or as data; a longer one is
    // no state of the unit, however readable.
    std::size_t const most = Lumora_iOS_AudioUnit::kMaximumStateBytes;
    // longest pads the saved text with newlines to exactly kMaximumStateBytes; for example, a
    // 40-byte text with a limit of 100 gets 60 newlines, and the second candidate is one byte
    // over.
    std::string const longest = text + std::string(most - text.size(), '\n');
    for (bool const asBytes : {false, true}) {
        for (std::string const& candidate : {longest, longest + "\n"}) {
            rig.engine->cutoff.setNormalizedValue(0.0f, ParameterObserver::Token::ViewController, AutomationEventType::None);
            Platform::ScopedLogCapture log;
            Platform::Value const value =
                asBytes ? Platform::Value(Platform::Data(candidate.begin(), candidate.end())) : Platform::Value(candidate);
            // At the limit, restoreState returns true and cutoff returns to 0.33; one byte over,
            // it returns false, cutoff stays 0 and setFullState is logged.
            EXPECT_EQ(rig.unit->restoreState(value), candidate.size() <= most);
            EXPECT_FLOAT_EQ(rig.engine->cutoff.normalizedValue(), candidate.size() <= most ? 0.33f : 0.0f);
            EXPECT_EQ(log.contains("setFullState"), candidate.size() > most) << log.text();
        }
    }
}

// ---- factory presets

namespace {

// Makes Factory, User and Program folders in a scratch folder, writes two factory sound files, and
// builds a Rig over that folder for each test.
struct PresetFixture : ::testing::Test {
    ScratchFolder folder;
    std::unique_ptr<Rig> rig;

    void SetUp() override {
        for (char const* sub : {"Factory", "User", "Program"})
            boost::filesystem::create_directories(folder / sub);
        // Two factory sounds that differ in their cutoff.
        RecordingEngine writer;
        // Both sounds come from one writer with only cutoff changed, so cutoff shows which preset
        // was loaded.
        for (auto [name, value] : {std::pair{"Alpha", 0.2f}, std::pair{"Beta", 0.8f}}) {
            writer.cutoff.setNormalizedValue(value, ParameterObserver::Token::Document, AutomationEventType::None);
            boost::filesystem::ofstream file(folder / ("Factory/" + std::string(name) + ".corvane_snd"));
            file << writer.serialize(Lumora::SerializeWhat::SoundPreset, Lumora::SerializeWhere::Document);
        }
        // The Rig is built only after the files are written.
        rig = std::make_unique<Rig>(0, 2, folder.path());
    }
    // The Rig is destroyed before the scratch folder it reads from.
    void TearDown() override { rig.reset(); }
};

} // namespace

TEST_F(PresetFixture, FactoryPresetsAreTheFactorySoundsByNumber) {
    // Factory presets are numbered from 0, Alpha then Beta.
    auto presets = rig->unit->factoryPresets();
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0], (Platform::AudioUnitPreset{0, "Alpha"}));
    EXPECT_EQ(presets[1], (Platform::AudioUnitPreset{1, "Beta"}));
}

TEST_F(PresetFixture, OnlyAMatchingPresetIsLoaded) {
    Lumora::Parameter& cutoff = rig->engine->cutoff;
    cutoff.setNormalizedValue(0.5f, ParameterObserver::Token::ViewController, AutomationEventType::None);
    // A number that does not match the name, a negative number, or a name with no file each leave
    // cutoff unchanged and set no current preset.
    for (Platform::AudioUnitPreset const& wrong : {Platform::AudioUnitPreset{1, "Alpha"}, Platform::AudioUnitPreset{-1, "Alpha"},
                                                   Platform::AudioUnitPreset{2, "Gamma"}}) {
        rig->unit->setCurrentPreset(wrong);
        EXPECT_FLOAT_EQ(cutoff.normalizedValue(), 0.5f) << wrong.name;
    }
    EXPECT_FALSE(rig->unit->currentPreset().has_value());

    // Both number and name match Beta, so its cutoff of 0.8 loads and it becomes the current
    // preset.
    rig->unit->setCurrentPreset(Platform::AudioUnitPreset{1, "Beta"});
    EXPECT_FLOAT_EQ(cutoff.normalizedValue(), 0.8f);
    EXPECT_EQ(rig->unit->currentPreset(), (Platform::AudioUnitPreset{1, "Beta"}));
}
