/*
 * Tests the settings model against its shared property-list store. The tests cover defaults per
 * device idiom, limits applied to stored values when they are read, setters that store and
 * synchronize before they report, change reports from any thread, and a boot counter shared across
 * processes. Each fixture test gets a fresh scratch home with the idiom variable set to pad, so
 * the shared store starts empty and pad defaults apply unless a test switches to phone. The
 * readings table turns every setting into a double, so readKey serves the default, limit and
 * setter tables alike. RecordingObserver collects reported keys and can run a hook during each
 * report, which lets a test inspect the file while the report is being delivered.
 */
#include "model/framework/Shared_Information.h"
#include "model/settings/Settings.h"

#include "platform/foundation/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Lumora;
using Platform::Value;

namespace {

// Keeps every reported key in order, duplicates included, so tests compare whole sequences;
// onReport, when set, runs inside the report call after the key is recorded.
class RecordingObserver : public Lumora_Setting_Observer {
public:
    void onChangeSettingWithKey(std::string const& key) override {
        keys.push_back(key);
        if (onReport)
            onReport(key);
    }
    std::vector<std::string> keys;
    std::function<void(std::string const&)> onReport;
};

// Each test is a fresh installation: its own data home, so its own shared store.
class SettingsTest : public ::testing::Test {
protected:
    // The idiom is set before any Settings is made because defaults such as keyboardSize and
    // keyboardScrollBarPos differ between pad and phone; the destructor unsets it so later tests
    // start without it.
    SettingsTest() { ::setenv("CORVANE_UI_IDIOM", "pad", 1); }
    ~SettingsTest() override { ::unsetenv("CORVANE_UI_IDIOM"); }

    // Instances made here share one observer, so a test that makes two of them sees reports from
    // both in the same key list.
    std::shared_ptr<Settings> makeSettings() {
        auto settings = Platform::newObject<Settings>();
        settings->setObserver(observer);
        return settings;
    }
    // What another program (or a damaged file) leaves in the shared store.
    void storeFromOutside(char const* key, Value value) {
        // A second UserDefaults on the same file writes behind the Settings object's back, so the
        // value reaches the getter unlimited, as no setter had a chance to clamp it.
        Platform::UserDefaults outside(Shared_Information::sharedAppUserDefaults()->filePath());
        outside.setObject(key, std::move(value));
    }

    ScratchFolder home{true};
    std::shared_ptr<RecordingObserver> observer = std::make_shared<RecordingObserver>();
};

// Non-finite values check that the getters fall back to the default rather than clamping, e.g. a
// NaN tempo reads 120, not 20.
double const notANumber = std::numeric_limits<double>::quiet_NaN();
double const infinity = std::numeric_limits<double>::infinity();

// Every setting as a number, so one table covers them all.
struct Reading {
    char const* key;
    std::function<double(Lumora_Settings&)> read;
};

// Holds one reader per setting in the default table; the first test asserts the sizes match, so a
// new setting needs a row in both. Booleans convert to 0 or 1 and integers widen to double.
std::vector<Reading> const readings{
    {SettingKey::bootCounter, [](Lumora_Settings& s) { return s.bootCounter(); }},
    {SettingKey::convertedVersion, [](Lumora_Settings& s) { return s.convertedVersion(); }},
    {SettingKey::syncMethod, [](Lumora_Settings& s) { return s.syncMethod(); }},
    {SettingKey::tempo, [](Lumora_Settings& s) { return s.tempo(); }},
    {SettingKey::timingShift, [](Lumora_Settings& s) { return s.timingShift(); }},
    {SettingKey::midiOmni, [](Lumora_Settings& s) { return s.midiOmni(); }},
    {SettingKey::midiChannel, [](Lumora_Settings& s) { return s.midiChannel(); }},
    {SettingKey::midiMapTakeover, [](Lumora_Settings& s) { return s.midiMapTakeoverMode(); }},
    {SettingKey::sampleRate, [](Lumora_Settings& s) { return s.sampleRate(); }},
    {SettingKey::audioBufferSize, [](Lumora_Settings& s) { return s.audioBufferSize(); }},
    {SettingKey::backgroundAudio, [](Lumora_Settings& s) { return s.backgroundAudio(); }},
    {SettingKey::useProgListAsFactoryPrisetForAUv3Host,
     [](Lumora_Settings& s) { return s.useProgListAsFactoryPrisetForAUv3Host(); }},
    {SettingKey::includeArpSettingsInSoundFile, [](Lumora_Settings& s) { return s.includeArpSettingsInSoundFile(); }},
    {SettingKey::includeMidiMappingInSoundFile, [](Lumora_Settings& s) { return s.includeMidiMappingInSoundFile(); }},
    {SettingKey::includeMicroTunungInSoundFile, [](Lumora_Settings& s) { return s.includeMicroTunungInSoundFile(); }},
    {SettingKey::linearKnobMode, [](Lumora_Settings& s) { return s.linearKnobMode(); }},
    {SettingKey::keyboardSize, [](Lumora_Settings& s) { return s.keyboardSize(); }},
    {SettingKey::keyboardPianoLayout, [](Lumora_Settings& s) { return s.keyboardPianoLayout(); }},
    {SettingKey::keyboardScrollBarPos, [](Lumora_Settings& s) { return s.keyboardScrollBarPos(); }},
    {SettingKey::keyboardHoldMode, [](Lumora_Settings& s) { return s.keyboardHoldMode(); }},
    {SettingKey::popupInPluginMode, [](Lumora_Settings& s) { return s.popupInPluginMode(); }},
};

// Linear search by key string; an unknown key records a nonfatal failure and returns 0, so a typo
// fails the test instead of being compared as zero.
double readKey(Lumora_Settings& settings, std::string const& key) {
    for (auto const& reading : readings) {
        if (key == reading.key)
            return reading.read(settings);
    }
    ADD_FAILURE() << "no reading for " << key;
    return 0;
}

} // namespace

TEST_F(SettingsTest, AFreshStoreAnswersEveryDefaultForPadAndPhone) {
    struct Default {
        char const* key;
        double pad, phone;
    };
    // The pad column is read in this fixture's fresh home; the phone column is read from the same
    // store after the pad instance is released and the idiom changed.
    Default const defaults[] = {
        {SettingKey::bootCounter, 1, 2},   // this creation counted (the phone's is the second)
        {SettingKey::convertedVersion, 0, 0},
        {SettingKey::syncMethod, 0, 0},
        {SettingKey::tempo, 120, 120},
        {SettingKey::timingShift, 0, 0},
        {SettingKey::midiOmni, 1, 1},
        {SettingKey::midiChannel, 0, 0},
        {SettingKey::midiMapTakeover, 0, 0},
        {SettingKey::sampleRate, 44100, 44100},
        {SettingKey::audioBufferSize, 512, 512},
        {SettingKey::backgroundAudio, 0, 0},
        {SettingKey::useProgListAsFactoryPrisetForAUv3Host, 0, 0},
        {SettingKey::includeArpSettingsInSoundFile, 1, 1},
        {SettingKey::includeMidiMappingInSoundFile, 0, 0},
        {SettingKey::includeMicroTunungInSoundFile, 0, 0},
        {SettingKey::linearKnobMode, 1, 1},
        {SettingKey::keyboardSize, 50, 45},
        {SettingKey::keyboardPianoLayout, 1, 1},
        {SettingKey::keyboardScrollBarPos, 2, 1},
        {SettingKey::keyboardHoldMode, 0, 0},
        {SettingKey::popupInPluginMode, 1, 1},
    };
    // Keeps this table and readings from drifting apart; without it a newly added setting could go
    // untested here.
    ASSERT_EQ(std::size(defaults), readings.size());

    auto pad = makeSettings();
    for (auto const& d : defaults)
        EXPECT_EQ(readKey(*pad, d.key), d.pad) << d.key;
    EXPECT_EQ(pad->curSndPresetDir(), "");
    EXPECT_TRUE(pad->unusedMidiInPorts().empty());
    // The registered defaults hold 23 keys, two more than the 21 readings, so the count catches a
    // default added or dropped elsewhere.
    EXPECT_EQ(pad->defaultSettings().size(), 23u);

    // Defaults are registered, never stored: only the boot counter is in the file, from the model's
    // first tick on.
    Platform::UserDefaults file(Shared_Information::sharedAppUserDefaults()->filePath());
    // Empty even though creation already incremented the counter, so the increment stays in memory
    // until the deferred write.
    EXPECT_TRUE(file.dictionaryRepresentation().empty());
    pad->writeDeferred();
    auto stored = file.dictionaryRepresentation();
    EXPECT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.count(SettingKey::bootCounter), 1u);

    // The phone instance reads the same store the pad instance counted in, which is why its
    // bootCounter is 2.
    pad.reset();
    ::setenv("CORVANE_UI_IDIOM", "phone", 1);
    auto phone = makeSettings();
    for (auto const& d : defaults)
        EXPECT_EQ(readKey(*phone, d.key), d.phone) << d.key;
}

TEST_F(SettingsTest, StoredValuesReadWithinTheirLimits) {
    struct Case {
        char const* key;
        Value stored;
        double reads;
    };
    // Limits shown by the rows: keyboardSize 30 to 100, midiChannel 0 to 15, timingShift -1 to 1,
    // tempo 20 to 999. keyboardScrollBarPos accepts only 1 or 2, other values reading 2. A
    // sampleRate that is not positive, not finite or huge (1e300) reads 44100. A non-positive
    // buffer size reads 512. syncMethod saturates at 4294967295 for 2^40, 1.9 truncates to 1, and
    // the string NO reads false.
    Case const cases[] = {
        {SettingKey::keyboardSize, Value(10.0), 30},
        {SettingKey::keyboardSize, Value(500.0), 100},
        {SettingKey::keyboardSize, Value(64.5), 64.5},
        {SettingKey::keyboardSize, Value(notANumber), 50},   // the pad's default
        {SettingKey::keyboardScrollBarPos, Value(0), 2},
        {SettingKey::keyboardScrollBarPos, Value(7), 2},
        {SettingKey::keyboardScrollBarPos, Value(1), 1},
        {SettingKey::keyboardScrollBarPos, Value(2), 2},
        {SettingKey::midiChannel, Value(20), 15},
        {SettingKey::midiChannel, Value(-3), 0},
        {SettingKey::midiChannel, Value(9), 9},
        {SettingKey::timingShift, Value(1.5), 1},
        {SettingKey::timingShift, Value(-2.0), -1},
        {SettingKey::timingShift, Value(-0.25), -0.25},
        {SettingKey::timingShift, Value(notANumber), 0},
        {SettingKey::tempo, Value(133.5), 133.5},
        {SettingKey::tempo, Value(5.0), 20},
        {SettingKey::tempo, Value(5000.0), 999},
        {SettingKey::tempo, Value(notANumber), 120},
        {SettingKey::tempo, Value(-infinity), 120},
        {SettingKey::sampleRate, Value(48000.0), 48000},
        {SettingKey::sampleRate, Value(0.0), 44100},
        {SettingKey::sampleRate, Value(-1.0), 44100},
        {SettingKey::sampleRate, Value(infinity), 44100},
        {SettingKey::sampleRate, Value(1e300), 44100},
        {SettingKey::audioBufferSize, Value(256), 256},
        {SettingKey::audioBufferSize, Value(0), 512},
        {SettingKey::audioBufferSize, Value(-5), 512},
        {SettingKey::syncMethod, Value(-1), 0},
        {SettingKey::syncMethod, Value(std::int64_t{1} << 40), 4294967295.0},
        {SettingKey::keyboardHoldMode, Value(1.9), 1},
        {SettingKey::midiOmni, Value(false), 0},
        {SettingKey::midiOmni, Value("NO"), 0},
        {SettingKey::linearKnobMode, Value(0), 0},
        {SettingKey::popupInPluginMode, Value(Platform::Array{}), 0},   // the wrong kind reads NO
    };
    // One instance reads every case, so getters must not cache: each outside write has to show in
    // the next call, including several rows for the same key.
    auto settings = makeSettings();
    for (auto const& c : cases) {
        // Printing the stored value as property-list text tells apart failing rows that share a
        // key.
        SCOPED_TRACE(std::string(c.key) + " = " + Platform::PropertyListText::writeValue(c.stored));
        storeFromOutside(c.key, c.stored);
        EXPECT_FLOAT_EQ(readKey(*settings, c.key), c.reads);
        // The stored value itself is left as it is.
        auto kept = Shared_Information::sharedAppUserDefaults()->objectForKey(c.key);
        ASSERT_TRUE(kept);
        EXPECT_EQ(Platform::PropertyListText::writeValue(*kept), Platform::PropertyListText::writeValue(c.stored));
    }

    storeFromOutside(SettingKey::unusedMidiInPorts,
                     Platform::Array{Value(5), Value("not an id"), Value(3e10), Value(-7)});
    // The string entry is dropped, 3e10 saturates to the int32 maximum and negatives are kept,
    // leaving three ports.
    EXPECT_EQ(settings->unusedMidiInPorts(), (std::vector<std::int32_t>{5, 2147483647, -7}));
    // A non-list value reads as an empty port list, and a number under the directory key reads as
    // the empty string; neither fails.
    storeFromOutside(SettingKey::unusedMidiInPorts, Value("not a list"));
    EXPECT_TRUE(settings->unusedMidiInPorts().empty());
    storeFromOutside(SettingKey::curSndPresetDir, Value(12));
    EXPECT_EQ(settings->curSndPresetDir(), "");
}

TEST_F(SettingsTest, SettersStoreAndSynchronizeBeforeTheyReport) {
    struct Setter {
        char const* key;
        std::function<void(Lumora_Settings&)> set;
        double reads;
        bool reports;
    };
    // reports false marks the setters that only store: convertedVersion and timingShift still
    // cause the store's TimingShift report but no second one. Limits show in reads: channel 20
    // reads 15, size 10 reads 30, scroll position 5 reads 2.
    Setter const setters[] = {
        {SettingKey::convertedVersion, [](Lumora_Settings& s) { s.setConvertedVersion(2); }, 2, false},
        {SettingKey::syncMethod, [](Lumora_Settings& s) { s.setSyncMethod(3); }, 3, true},
        {SettingKey::tempo, [](Lumora_Settings& s) { s.setTempo(97.25); }, 97.25, true},
        {SettingKey::timingShift, [](Lumora_Settings& s) { s.setTimingShift(0.25f); }, 0.25, false},
        {SettingKey::midiOmni, [](Lumora_Settings& s) { s.setMidiOmni(false); }, 0, true},
        {SettingKey::midiChannel, [](Lumora_Settings& s) { s.setMidiChannel(20); }, 15, true},
        {SettingKey::midiMapTakeover, [](Lumora_Settings& s) { s.setMidiMapTakeoverMode(1); }, 1, true},
        {SettingKey::sampleRate, [](Lumora_Settings& s) { s.setSampleRate(48000.0f); }, 48000, true},
        {SettingKey::audioBufferSize, [](Lumora_Settings& s) { s.setAudioBufferSize(256); }, 256, true},
        {SettingKey::backgroundAudio, [](Lumora_Settings& s) { s.setBackgroundAudio(true); }, 1, true},
        {SettingKey::useProgListAsFactoryPrisetForAUv3Host,
         [](Lumora_Settings& s) { s.setUseProgListAsFactoryPrisetForAUv3Host(true); }, 1, true},
        {SettingKey::includeArpSettingsInSoundFile,
         [](Lumora_Settings& s) { s.setIncludeArpSettingsInSoundFile(false); }, 0, true},
        {SettingKey::includeMidiMappingInSoundFile,
         [](Lumora_Settings& s) { s.setIncludeMidiMappingInSoundFile(true); }, 1, true},
        {SettingKey::includeMicroTunungInSoundFile,
         [](Lumora_Settings& s) { s.setIncludeMicroTunungInSoundFile(true); }, 1, true},
        {SettingKey::linearKnobMode, [](Lumora_Settings& s) { s.setLinearKnobMode(false); }, 0, true},
        {SettingKey::keyboardSize, [](Lumora_Settings& s) { s.setKeyboardSize(10.0f); }, 30, true},
        {SettingKey::keyboardPianoLayout, [](Lumora_Settings& s) { s.setKeyboardPianoLayout(false); }, 0, true},
        {SettingKey::keyboardScrollBarPos, [](Lumora_Settings& s) { s.setKeyboardScrollBarPos(5); }, 2, true},
        {SettingKey::keyboardHoldMode, [](Lumora_Settings& s) { s.setKeyboardHoldMode(1); }, 1, true},
        {SettingKey::popupInPluginMode, [](Lumora_Settings& s) { s.setPopupInPluginMode(false); }, 0, true},
    };
    auto settings = makeSettings();
    std::string const path = Shared_Information::sharedAppUserDefaults()->filePath();
    for (auto const& setter : setters) {
        SCOPED_TRACE(setter.key);
        // Cleared per setter so each expected sequence covers exactly one call.
        observer->keys.clear();
        bool onDiskWhenReported = false;
        // Only the setter's own key is inspected, which skips the store's TimingShift report.
        // Opening a fresh UserDefaults on the path during the report proves the value reached the
        // file before notification, not merely memory.
        observer->onReport = [&](std::string const& key) {
            if (key != setter.key)
                return;
            Platform::UserDefaults other(path);   // as another program reads the file
            onDiskWhenReported = other.objectForKey(setter.key).has_value();
        };
        setter.set(*settings);
        EXPECT_FLOAT_EQ(readKey(*settings, setter.key), setter.reads);
        // The store's change always reaches the observer as "TimingShift"; the setter then
        // reports its own key, except the silent ones.
        std::vector<std::string> expected{SettingKey::timingShift};
        if (setter.reports)
            expected.push_back(setter.key);
        // Order matters: the store's report comes first, then the setter's key.
        EXPECT_EQ(observer->keys, expected);
        if (setter.reports) {
            EXPECT_TRUE(onDiskWhenReported);
        }
    }
    // The hook captures setter and onDiskWhenReported by reference, which end with the loop, so it
    // must not run after it.
    observer->onReport = nullptr;

    // The keyboard size is limited before it is stored, the MIDI channel only when read.
    Platform::UserDefaults file(path);
    // keyboardSize was written as 30 and scroll position 5 as 2, while midiChannel keeps the raw
    // 20 and only the getter limits it to 15.
    EXPECT_EQ(file.doubleForKey(SettingKey::keyboardSize), 30.0);
    EXPECT_EQ(file.integerForKey(SettingKey::midiChannel), 20);
    EXPECT_EQ(file.integerForKey(SettingKey::keyboardScrollBarPos), 2);

    observer->keys.clear();
    settings->setCurSndPresetDir("User:/Bass");
    settings->setUnusedMidiInPorts({-12, 99});
    EXPECT_EQ(settings->curSndPresetDir(), "User:/Bass");
    EXPECT_EQ(settings->unusedMidiInPorts(), (std::vector<std::int32_t>{-12, 99}));
    // Each setter causes one store report, but only the port list reports its own key; the preset
    // directory setter is silent.
    EXPECT_EQ(observer->keys, (std::vector<std::string>{SettingKey::timingShift, SettingKey::timingShift,
                                                        SettingKey::unusedMidiInPorts}));
}

TEST_F(SettingsTest, AnyChangeOfTheDefaultsReportsTheTimingShiftOnTheChangingThread) {
    auto settings = makeSettings();
    std::thread::id reportedOn;
    observer->onReport = [&](std::string const&) { reportedOn = std::this_thread::get_id(); };
    // A write to an unrelated defaults store on a worker thread is enough to cause a report, and
    // the observer records the worker's thread id.
    std::thread other([] {
        // Another store of the process, for example the app's own defaults.
        ScratchFolder folder;
        Platform::UserDefaults(folder / "own.defaults").setBool("restoreLastState", false);
    });
    // Taken before join, because after join get_id returns a default-constructed id that would
    // never match.
    auto otherId = other.get_id();
    other.join();
    EXPECT_EQ(observer->keys, std::vector<std::string>{SettingKey::timingShift});
    EXPECT_EQ(reportedOn, otherId);

    // With no observer nothing is reported; a vanished observer is not called.
    observer->keys.clear();
    // An empty observer is accepted and the following report is dropped.
    settings->setObserver({});
    settings->setTempo(100);
    EXPECT_TRUE(observer->keys.empty());
    settings->setObserver(observer);
    // The test drops its only pointer to the observer; it then checks only that setTempo still
    // stores and reads back 110.
    observer.reset();
    settings->setTempo(110);
    EXPECT_EQ(settings->tempo(), 110);
}

TEST_F(SettingsTest, EveryCreationCountsOneBootInEitherProgram) {
    auto first = makeSettings();
    EXPECT_EQ(first->bootCounter(), 1u);
    // The first instance reads 2, so the counter is read from the store, not cached per instance.
    auto second = makeSettings();
    EXPECT_EQ(first->bootCounter(), 2u);
    first->writeDeferred();   // the model's tick

    // The other program starts, counts its boot and changes the tempo; this one sees both.
    pid_t child = ::fork();
    // The forked child opens the same data home, so its Settings uses the same file. It exits 0
    // only if its creation counted boot 3, which needs the parent's two boots on disk, hence
    // writeDeferred above; _exit skips the parent's exit handlers and destructors.
    if (child == 0) {
        auto theirs = Platform::newObject<Settings>();
        theirs->setTempo(87);
        ::_exit(theirs->bootCounter() == 3 ? 0 : 1);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The child's boot and tempo are seen without an explicit reload, and incBootCounter returns
    // the new value 4.
    EXPECT_EQ(first->bootCounter(), 3u);
    EXPECT_EQ(first->tempo(), 87);
    EXPECT_EQ(first->incBootCounter(), 4u);
}

TEST_F(SettingsTest, SettingsThatAreGoneHearNothing) {
    auto settings = makeSettings();
    settings.reset();
    observer->keys.clear();
    // The change comes after the only Settings is destroyed; an empty key list shows its
    // subscription to the store ended with it.
    Shared_Information::sharedAppUserDefaults()->setInteger("anything", 1);
    EXPECT_TRUE(observer->keys.empty());
}

// Not a fixture test, so it sets and unsets the idiom itself and has no scratch home or shared
// store.
TEST(SettingsWithoutStore, AnswersZeroWithinLimitsAndOnlyReports) {
    ::setenv("CORVANE_UI_IDIOM", "phone", 1);
    // Settings can be passed as a Lumora_Settings, so this is the base type with no store: getters
    // limit a zero, so keyboardSize reads 30, while sampleRate and bufferSize stay 0.
    auto settings = Platform::newObject<Lumora_Settings>();
    ASSERT_TRUE(settings);
    auto observer = std::make_shared<RecordingObserver>();
    settings->setObserver(observer);
    EXPECT_EQ(settings->bootCounter(), 0u);
    EXPECT_EQ(settings->incBootCounter(), 1u);   // counted, but nowhere kept
    EXPECT_EQ(settings->bootCounter(), 0u);
    EXPECT_FALSE(settings->midiOmni());
    EXPECT_EQ(settings->midiChannel(), 0);
    EXPECT_EQ(settings->timingShift(), 0.0f);
    EXPECT_EQ(settings->keyboardSize(), 30.0f);
    // Zero lies outside 1 or 2 and reads 2 even under the phone idiom, whose default is 1.
    EXPECT_EQ(settings->keyboardScrollBarPos(), 2u);
    EXPECT_EQ(settings->sampleRate(), 0.0f);
    EXPECT_EQ(settings->audioBufferSize(), 0u);
    EXPECT_EQ(settings->tempo(), 20.0);   // zero lies below the clock's range
    EXPECT_EQ(settings->curSndPresetDir(), "");
    // Setters here only report: channel 4 is not kept, and timingShift stays silent as in the
    // setter table, so only the channel key is recorded.
    settings->setMidiChannel(4);
    settings->setTimingShift(0.5f);
    EXPECT_EQ(settings->midiChannel(), 0);
    EXPECT_EQ(observer->keys, std::vector<std::string>{SettingKey::midiChannel});
    // defaultSettings still follows the idiom, giving the phone's 45 even though the getter above
    // answers 30.
    EXPECT_EQ(settings->defaultSettings().at(SettingKey::keyboardSize), Value(45.0f));
    ::unsetenv("CORVANE_UI_IDIOM");
}
