// The app's start-up and life cycle: the launch in its order, the default preset, the one-time
// conversion of old-version presets, the state backup, a failed open, the Audiobus registration
// by component type, and the rule that stops audio in the background.
#include "app/support/AppShellTestSupport.h"

#include "app/TransportPanel.h"
#include "platform/audio/InterAppAudio.h"
#include "platform/audio/OutputUnit.h"
#include "app/StateLocations.h"
#include "platform/foundation/Containers.h"
#include "platform/foundation/PartialFile.h"
#include "platform/ui/Window.h"

#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace AppShellTest;
using Platform::AudioComponents::kOutputType;

namespace {

// The parameter every test writes and reads back; serialized sounds hold it as the key, a tab and
// six decimals, which is the text the tests search for.
constexpr char const* kDrift = "PITCH_DRIFT";
// The drift of the sound a launch starts with when no preset or state backup sets it, so a value
// equal to it means that nothing was restored.
constexpr float kDefaultDrift = 0.25f;

// Each test drives the app through this fixture's launch(), quit(), defaults and file helpers; a
// launch is checked through the returned app's launched flag, delegate and engine.
class AppLaunch : public AppShellFixture {};

} // namespace

// Sample rate and buffer size go into the shared defaults before the launch, so the open audio I/O
// can be checked to take them: 48000 and 512 here.
TEST_F(AppLaunch, LaunchBuildsTheAppOpensAudioWithTheStoredFormatAndStartsItWhenActive) {
    sharedDefaults()->setDouble("sampleRate", 48000.0);
    sharedDefaults()->setInteger("audioBufferSize", 512);
    auto& app = launch();
    ASSERT_TRUE(app.launched);

    auto& delegate = *app.delegate;
    ASSERT_TRUE(delegate.core());
    ASSERT_NE(delegate.audioIO(), nullptr);
    EXPECT_EQ(delegate.audioEngine(), delegate.core()->audioEngine());
    EXPECT_EQ(delegate.audioIO()->config().name, "Corvane Test");
    EXPECT_EQ(delegate.audioIO()->config().subtype, Platform::fourCharCode("crvt"));
    EXPECT_EQ(delegate.audioIO()->config().version, 3u);
    EXPECT_TRUE(delegate.audioIO()->isOpen());
    EXPECT_EQ(delegate.audioIO()->sampleRate(), 48000.0f);
    EXPECT_EQ(delegate.audioIO()->bufferSize(), 512u);
    // Opening does not start audio: becoming active does.
    EXPECT_FALSE(delegate.audioIO()->isRunning());

    // No default preset in the framework: the sound starts initialized.
    EXPECT_EQ(app.presetName(), "initialized");
    // Conversion is recorded as done even with no old presets to convert, so a later launch skips
    // it (see the conversion test below).
    EXPECT_EQ(appDefaults()->integerForKey("convertedVersion"), 2);
    EXPECT_TRUE(appDefaults()->boolForKey("restoreLastState"));

    ASSERT_TRUE(delegate.window());
    EXPECT_EQ(delegate.window()->bounds().size.width, AppShell::Application::mainScreenBounds().size.width);
    EXPECT_EQ(delegate.window()->backgroundColor(), Platform::Color::whiteColor());

    // Only this call starts audio, after the window and state are already set up.
    app.application->becomeActive();
    EXPECT_TRUE(delegate.audioIO()->isRunning());
    quit();
}

TEST_F(AppLaunch, TheFrameworksDefaultPresetIsTheSoundAtLaunch) {
    {
        // The first launch only makes the framework's default file: drift 0.8, serialized as a
        // sound preset, where the second launch looks for its default.
        auto& first = launch();
        ASSERT_TRUE(first.launched);
        first.set(kDrift, 0.8f);
        writeFile(framework / "Data/Sound/Default.corvane_snd",
                  first.engine().serialize(Lumora::SerializeWhat::SoundPreset, Lumora::SerializeWhere::Document));
        quit();
    }
    // With restoring off, only the framework preset can decide the second launch's sound, not any
    // state the first one left.
    appDefaults()->setBool("restoreLastState", false);
    auto& app = launch();
    ASSERT_TRUE(app.launched);
    EXPECT_EQ(app.presetName(), "Default");
    EXPECT_FLOAT_EQ(app.value(kDrift), 0.8f);
}

TEST_F(AppLaunch, OldVersionPresetsAreConvertedAtTheFirstLaunchAndAgainOnlyWhenAsked) {
    std::string const documents = Platform::Containers::documents();
    // An earlier version kept the body of the parameter text only.
    writeFile(documents + "/program/Bass/Old Bass.corvane", "Corvane\tversion:2\nPITCH_DRIFT\t0.900000\n");
    std::string const converted =
        Shared_Information::soundUserDataDirectoryPath() + "/(Old Version Presets)/Bass/Old Bass.corvane_snd";

    auto& first = launch();
    ASSERT_TRUE(first.launched);
    // conversionCount is the number of presets converted during that launch: one old preset here,
    // so 1.
    EXPECT_EQ(first.delegate->conversionCount(), 1);
    ASSERT_TRUE(boost::filesystem::exists(converted));
    EXPECT_NE(readFile(converted).find("PITCH_DRIFT\t0.900000"), std::string::npos);
    // The conversion passes every old preset through the engine; the app still starts with its
    // own sound, not with the last converted one.
    EXPECT_FLOAT_EQ(first.value(kDrift), kDefaultDrift);
    EXPECT_EQ(appDefaults()->integerForKey("convertedVersion"), 2);
    quit();

    // With the converted file gone, the second launch still converts nothing: the stored converted
    // version, not the output file, decides whether conversion runs.
    boost::filesystem::remove(converted);
    auto& second = launch();
    ASSERT_TRUE(second.launched);
    EXPECT_EQ(second.delegate->conversionCount(), 0);
    EXPECT_FALSE(boost::filesystem::exists(converted));
    quit();

    // The request flag forces one more conversion and is cleared by it, so the fourth launch
    // converts nothing again.
    appDefaults()->setBool("convertOldVersionPresets", true);
    auto& third = launch();
    ASSERT_TRUE(third.launched);
    EXPECT_EQ(third.delegate->conversionCount(), 1);
    EXPECT_TRUE(boost::filesystem::exists(converted));
    EXPECT_FALSE(appDefaults()->boolForKey("convertOldVersionPresets"));
    quit();

    auto& fourth = launch();
    EXPECT_EQ(fourth.delegate->conversionCount(), 0);
}

TEST_F(AppLaunch, EnteringTheBackgroundWritesTheBackupThatTheNextLaunchRestores) {
    auto& app = launch();
    ASSERT_TRUE(app.launched);
    app.application->becomeActive();
    app.set(kDrift, 0.7f);
    app.application->enterBackground();
    EXPECT_FALSE(app.delegate->audioIO()->isRunning());
    std::string const backup = readFile(backupPath());
    EXPECT_NE(backup.find("PITCH_DRIFT\t0.700000"), std::string::npos);
    // No temporary ".writing" file may be left beside the backup once it is written.
    EXPECT_FALSE(boost::filesystem::exists(backupPath() + ".writing"));
    // Termination saves nothing more.
    app.set(kDrift, 0.1f);
    quit();
    // The later change to 0.1 does not reach the file: the backup still holds 0.7.
    EXPECT_EQ(readFile(backupPath()), backup);

    auto& restored = launch();
    ASSERT_TRUE(restored.launched);
    EXPECT_FLOAT_EQ(restored.value(kDrift), 0.7f);
    quit();

    // With restoring off, the backup that would give 0.7 is ignored and the default drift comes
    // back.
    appDefaults()->setBool("restoreLastState", false);
    auto& fresh = launch();
    ASSERT_TRUE(fresh.launched);
    EXPECT_FLOAT_EQ(fresh.value(kDrift), kDefaultDrift);
}

// Two instances that end at once both write the backup: the next launch finds the one's or the
// other's, whole, at every moment.
TEST_F(AppLaunch, TwoInstancesBackingUpAtOnceLeaveOneWholeBackup) {
    auto& app = launch();
    ASSERT_TRUE(app.launched);
    Lumora::PresetDocFileManager& sounds = *app.engine().soundPresetFileManager();
    // Two names of very different lengths give two backup texts of different sizes, so a mixture
    // of the two writes would match neither.
    std::string const names[2] = {"Pad", std::string(3000, 'L')};
    std::string texts[2];
    for (int i = 0; i < 2; ++i) {
        sounds.setPresetName(names[i]);
        // Each text is what a backup holds with that preset name; texts[1] is written last, so the
        // app's state is then at the long name.
        ASSERT_TRUE(app.delegate->backup_fullState());
        texts[i] = readFile(backupPath());
    }
    // The other instance: this one's copy, with the other sound, backing up at the same time.
    pid_t const other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        for (int k = 0; k < 300; ++k)
            app.delegate->backup_fullState();
        ::_exit(0);
    }
    sounds.setPresetName(names[0]);
    std::string torn;
    for (int k = 0; k < 300; ++k) {
        app.delegate->backup_fullState();
        std::string const now = readFile(backupPath());
        // Only the first read that is neither whole text is kept; reading during the child's
        // writes is what can expose a torn file.
        if (torn.empty() && now != texts[0] && now != texts[1])
            torn = now;
    }
    ::waitpid(other, nullptr, 0);
    // An empty string means every read gave one instance's whole backup.
    EXPECT_EQ(torn.size(), 0u) << "a launch in between would have read a torn backup";
    std::string const left = readFile(backupPath());
    EXPECT_TRUE(left == texts[0] || left == texts[1]) << "the backup left is neither instance's: " << left.size()
                                                      << " bytes";
}

TEST_F(AppLaunch, ADamagedOrMissingBackupLeavesTheDefaultSound) {
    std::string const unreadable = backupPath() + ".unreadable";
    // Nothing of it could be read: it goes aside before a backup replaces it, and the sound is
    // the default one. Read in part: the sound is what could be read, and a copy is kept aside
    // before the next backup rewrites it without the lines skipped.
    enum class Kept { No, Aside, Copied };
    struct Case {
        std::string text;
        Kept kept;
    };
    Case const damaged[] = {
        {"", Kept::No},
        {"no parts at all", Kept::Aside},
        {std::string("\0\xff\xfe[[Parameters]]\n\x01\x02", 18), Kept::Aside},
        {"[[Parameters]]\nCorvane\tversion:2\nPITCH_DRIFT\tnan\nPITCH_DRIFT\t\nPITCH_DRIFT\t1e999\n", Kept::Copied},
        {"[[Arpeggiator]]\n2\n99999999999999999999\n-\n[[MicroTuning]]\n1\n:\n::\n", Kept::Copied},
        {"[[Parameters]]\nCorvane\tversion:2\nPITCH_DRIFT\t0.700000\ngarbage\n\x01\x02\x03\na\tb\tc\td\n", Kept::Copied},
    };
    // The aside copy is removed first, so each case's copy can only be its own text.
    for (Case const& c : damaged) {
        boost::filesystem::remove(unreadable);
        writeFile(backupPath(), c.text);
        testing::internal::CaptureStderr();
        auto& app = launch();
        std::string const said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(app.launched) << c.text;
        float const drift = app.value(kDrift);
        EXPECT_TRUE(drift >= 0.0f && drift <= 1.0f) << c.text;
        // An empty backup is not treated as damaged: nothing is put aside and no "unreadable"
        // message is printed.
        if (c.kept == Kept::No) {
            EXPECT_FALSE(boost::filesystem::exists(unreadable)) << c.text;
            EXPECT_EQ(said.find("unreadable"), std::string::npos) << said;
        } else {
            if (c.kept == Kept::Aside) {
                // Only where nothing could be read is the sound known to be the default; a partial
                // read may have set drift.
                EXPECT_FLOAT_EQ(drift, kDefaultDrift);
            }
            EXPECT_EQ(readFile(unreadable), c.text);
            EXPECT_NE(said.find("it is kept as " + unreadable), std::string::npos) << said;
            // The backup at the next background is the app's own; the copy stays.
            app.application->enterBackground();
            EXPECT_NE(readFile(backupPath()).find("[[Parameters]]"), std::string::npos);
            EXPECT_EQ(readFile(unreadable), c.text);
        }
        quit();
    }
    // The valid lines of a backup read in part are the sound.
    EXPECT_FLOAT_EQ(launch().value(kDrift), 0.7f);
    quit();
    // A backup the app wrote itself is read whole: no copy.
    boost::filesystem::remove(unreadable);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(launch().launched);
    std::string const said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(boost::filesystem::exists(unreadable)) << said;
    quit();
    // What is no file of state at all (a folder, a pipe that would hold the start forever, a link
    // to /dev/zero that would be read until memory ran out) is moved aside whole; the next backup
    // takes its place.
    struct Hostile {
        char const* what;
        std::function<void()> make;
    };
    for (Hostile const& h : {Hostile{"folder", [] { boost::filesystem::create_directories(backupPath() + "/inside"); }},
                             Hostile{"pipe", [] { ASSERT_EQ(::mkfifo(backupPath().c_str(), 0600), 0); }},
                             Hostile{"link to /dev/zero", [] { boost::filesystem::create_symlink("/dev/zero", backupPath()); }}}) {
        SCOPED_TRACE(h.what);
        // remove_all clears a folder left by the previous case, which a plain remove would not.
        boost::filesystem::remove_all(backupPath());
        boost::filesystem::remove_all(unreadable);
        h.make();
        testing::internal::CaptureStderr();
        auto& app = launch();
        std::string const said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(app.launched);
        EXPECT_FLOAT_EQ(app.value(kDrift), kDefaultDrift);
        EXPECT_NE(said.find("it is kept as " + unreadable), std::string::npos) << said;
        // symlink_status tests the moved link itself, so a link to /dev/zero counts without its
        // target being followed.
        EXPECT_TRUE(boost::filesystem::exists(boost::filesystem::symlink_status(unreadable)));
        // Once the hostile entry is moved aside the path is free, and the backup written there is
        // a regular file.
        EXPECT_TRUE(app.delegate->backup_fullState());
        EXPECT_TRUE(boost::filesystem::is_regular_file(backupPath()));
        quit();
    }
    boost::filesystem::remove_all(unreadable);
}

TEST_F(AppLaunch, AFailedOpenEndsTheLaunchBeforeSettingsStateAudiobusAndWindow) {
    writeFile(backupPath(), "[[Parameters]]\nCorvane\tversion:2\nPITCH_DRIFT\t0.700000\n");
    // Initializing the audio unit fails at the next call, so the open fails and the launch stops
    // there.
    Platform::AudioUnitServices::failNextCall(Platform::AudioUnitCall::Initialize);
    auto& app = launch();
    EXPECT_FALSE(app.launched);
    // Core and audio I/O are built before the open, so they exist; everything after it (the
    // window, Audiobus, state restore, conversion) does not.
    ASSERT_TRUE(app.delegate->core());
    ASSERT_NE(app.delegate->audioIO(), nullptr);
    EXPECT_FALSE(app.delegate->audioIO()->isOpen());
    EXPECT_FALSE(app.delegate->window());
    EXPECT_FALSE(app.delegate->audiobusController());
    // The backup written above holds 0.7, so the default drift shows it was never read.
    EXPECT_FLOAT_EQ(app.value(kDrift), kDefaultDrift);
    EXPECT_FALSE(appDefaults()->objectForKey("convertedVersion").has_value());
}

TEST_F(AppLaunch, AudiobusPortsFollowTheComponentType) {
    struct Case {
        char const* type;
        bool sender;
        bool filter;
    };
    // auri and aurg get a sender port, aurx and aurm a filter port, and aufx gets neither and logs
    // an error.
    for (Case const c : {Case{"auri", true, false}, Case{"aurg", true, false}, Case{"aurx", false, true},
                         Case{"aurm", false, true}, Case{"aufx", false, false}}) {
        // The app's info is rewritten with one audio component of the case's type before each
        // launch.
        writeInfo(std::string("AudioComponents = [{name = \"Corvane Test\", type = \"") + c.type +
                  "\", subtype = \"crvt\", manufacturer = \"Tvrk\", version = 3}]");
        testing::internal::CaptureStderr();
        auto& app = launch();
        std::string const errors = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(app.launched) << c.type;
        auto controller = app.delegate->audiobusController();
        ASSERT_TRUE(controller) << c.type;
        EXPECT_FALSE(controller->apiKey().empty());
        EXPECT_EQ(bool(app.delegate->audiobusAudioSenderPort()), c.sender) << c.type;
        EXPECT_EQ(bool(app.delegate->audiobusAudioFilterPort()), c.filter) << c.type;
        EXPECT_EQ(controller->audioSenderPorts().size(), c.sender ? 1u : 0u);
        EXPECT_EQ(controller->audioFilterPorts().size(), c.filter ? 1u : 0u);
        if (c.sender || c.filter) {
            std::shared_ptr<Platform::Audiobus::Port> port = app.delegate->audiobusAudioSenderPort();
            if (!port)
                port = app.delegate->audiobusAudioFilterPort();
            EXPECT_EQ(port->name(), "Corvane Test");
            EXPECT_EQ(port->title(), "Corvane Test");
            // The port's description is built from the info's type, subtype and manufacturer, with
            // both flag fields zero.
            EXPECT_EQ(port->audioComponentDescription(),
                      (Platform::Audiobus::ComponentDescription{Lumora_AppDelegate::fourCharCode(c.type),
                                                                Platform::fourCharCode("crvt"),
                                                                Platform::fourCharCode("Tvrk"), 0, 0}));
            EXPECT_EQ(port->audioUnit(), app.delegate->audioUnit());
            EXPECT_EQ(controller->stateIODelegate(), app.delegate.get());
            EXPECT_EQ(errors.find("Audiobus"), std::string::npos);
        } else {
            EXPECT_NE(errors.find("Audiobus Initialization Error Occered: Unknown AudioComponents type was set.\n"),
                      std::string::npos);
            // The set-up ended there: no state delegate, but the window is shown.
            EXPECT_EQ(controller->stateIODelegate(), nullptr);
        }
        // The window is shown whichever way the Audiobus set-up ended.
        EXPECT_TRUE(app.delegate->window());
        quit();
    }
}

// An empty info has no audio component section, so the app falls back to its own library component
// and skips Audiobus.
TEST_F(AppLaunch, WithoutAudioComponentsTheLibraryComponentOpensAndAudiobusIsSkipped) {
    writeInfo("");
    testing::internal::CaptureStderr();
    auto& app = launch();
    std::string const errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(app.launched);
    auto const config = app.delegate->audioIoConfiguration();
    EXPECT_EQ(config.name, "Lumora");
    EXPECT_EQ(config.type, Platform::fourCharCode("auri"));
    EXPECT_EQ(config.subtype, Platform::fourCharCode("lmra"));
    EXPECT_EQ(config.manufacturer, Platform::fourCharCode("Tvrk"));
    EXPECT_EQ(config.version, 1u);
    EXPECT_NE(errors.find("Audiobus Initialization Error Occered: AudioComponents section was not found in pinfo.list.\n"),
              std::string::npos);
    EXPECT_FALSE(app.delegate->audiobusController());
    EXPECT_TRUE(app.delegate->window());
}

TEST(AppDelegateCodes, OnlyFourBytesMakeACode) {
    // The four bytes are packed with the first in the highest byte.
    EXPECT_EQ(Lumora_AppDelegate::fourCharCode("auri"), 0x61757269u);
    // Three or five characters give 0, not a partial or truncated code.
    EXPECT_EQ(Lumora_AppDelegate::fourCharCode("aur"), 0u);
    EXPECT_EQ(Lumora_AppDelegate::fourCharCode("aurix"), 0u);
    EXPECT_EQ(Lumora_AppDelegate::fourCharCode(""), 0u);
    // 0xff stays 0xff in the top byte, so each character is taken as an unsigned byte, not
    // sign-extended.
    EXPECT_EQ(Lumora_AppDelegate::fourCharCode("\xff\x01\x02\x03"), 0xff010203u);
}

TEST_F(AppLaunch, TheBackgroundKeepsAudioOnlyForBackgroundAudioAHostOrAudiobus) {
    auto& app = launch();
    ASSERT_TRUE(app.launched);
    auto& io = *app.delegate->audioIO();
    auto controller = app.delegate->audiobusController();
    ASSERT_TRUE(controller);

    // Each round starts active with audio running and deletes the backup, so the one found after
    // entering the background is new; it returns whether audio still runs.
    auto background = [&] {
        app.application->becomeActive();
        EXPECT_TRUE(io.isRunning());
        boost::filesystem::remove(backupPath());
        app.application->enterBackground();
        // Whatever happens to audio, the backup is written.
        EXPECT_TRUE(boost::filesystem::exists(backupPath()));
        return io.isRunning();
    };

    // With nothing keeping it, audio stops in the background.
    EXPECT_FALSE(background());

    sharedDefaults()->setBool("backgroundAudio", true);
    EXPECT_TRUE(background());
    // The setting is turned back off so that the next case alone decides whether audio keeps
    // running.
    sharedDefaults()->setBool("backgroundAudio", false);

    {
        // The host exists only inside this block, so the cases after it run without it.
        Platform::InterAppAudioHost host;
        ASSERT_TRUE(host.connect({Platform::fourCharCode("auri"), Platform::fourCharCode("crvt"),
                                  Platform::fourCharCode("Tvrk"), 0, 0}));
        EXPECT_TRUE(background());
    }

    controller->sessionSetConnected(true);
    EXPECT_TRUE(background());
    // Audiobus lets go while the app is in the background: audio stops now.
    controller->sessionSetConnected(false);
    // The disconnect arrives while the app is in the background from the round just before it.
    EXPECT_FALSE(io.isRunning());

    // The same report while active does nothing.
    app.application->becomeActive();
    controller->sessionSetConnected(true);
    controller->sessionSetConnected(false);
    // Audio started by becoming active keeps running after the connect and disconnect reports.
    EXPECT_TRUE(io.isRunning());

    // Termination closes the audio I/O.
    app.application->terminate();
    // Termination closes the I/O, not just stops it.
    EXPECT_FALSE(io.isOpen());
}

TEST_F(AppLaunch, AudiobusSavesAndLoadsTheWholeStateAndSwitchesCoreMidi) {
    auto& app = launch();
    ASSERT_TRUE(app.launched);
    auto controller = app.delegate->audiobusController();
    ASSERT_TRUE(controller);

    app.set(kDrift, 0.6f);
    auto saved = controller->sessionSaveState();
    ASSERT_TRUE(saved.has_value());
    // The saved state is a map with exactly one key, holding the whole state as text.
    ASSERT_EQ(saved->size(), 1u);
    ASSERT_NE(saved->at("full_state_backup").string(), nullptr);
    EXPECT_NE(saved->at("full_state_backup").string()->find("PITCH_DRIFT\t0.600000"), std::string::npos);

    app.set(kDrift, 0.3f);
    std::string response = "untouched";
    EXPECT_TRUE(controller->sessionLoadState(*saved, &response));
    EXPECT_FLOAT_EQ(app.value(kDrift), 0.6f);
    // A successful load leaves the response string as it was.
    EXPECT_EQ(response, "untouched");

    // Without a string under the key nothing is loaded.
    app.set(kDrift, 0.3f);
    // A number under the right key and a string under another key both load nothing, so drift
    // stays 0.3.
    controller->sessionLoadState({{"full_state_backup", Platform::Value(12)}});
    controller->sessionLoadState({{"other", Platform::Value("[[Parameters]]\nCorvane\tversion:2\nPITCH_DRIFT\t0.9\n")}});
    EXPECT_FLOAT_EQ(app.value(kDrift), 0.3f);

    testing::internal::CaptureStderr();
    EXPECT_TRUE(controller->sessionEnableReceivingCoreMIDI(false));
    EXPECT_TRUE(controller->sessionEnableReceivingCoreMIDI(true));
    std::string const errors = testing::internal::GetCapturedStderr();
    // Each toggle is logged with 1 for disabled and 0 for enabled.
    EXPECT_NE(errors.find("disableCoreMIDI:1\n"), std::string::npos);
    EXPECT_NE(errors.find("disableCoreMIDI:0\n"), std::string::npos);
    // Without a transport panel the request to show it does nothing.
    EXPECT_TRUE(controller->sessionShowInterAppAudioTransportPanel(true));
}

namespace {

// Records every show request in order, so the test can compare what the app asked the panel to do.
struct FakePanel : AppShell::TransportPanel {
    void show(bool visible) override { shown.push_back(visible); }
    std::vector<bool> shown;
};

} // namespace

TEST_F(AppLaunch, TheTransportPanelIsMadeAtTheFirstActivationAndAddedToTheWindowOnce) {
    int made = 0;
    Platform::OutputUnit* madeFor = nullptr;
    // The factory counts calls and records the output unit, so the test can check the panel is
    // made once and for the app's own audio unit.
    AppShell::TransportPanel::setFactory(
        [&](Platform::OutputUnit* unit, std::shared_ptr<Platform::Audiobus::Controller> const& audiobus) {
            ++made;
            madeFor = unit;
            EXPECT_TRUE(audiobus);
            return std::make_shared<FakePanel>();
        });
    auto& app = launch();
    ASSERT_TRUE(app.launched);
    // Launching alone makes no panel; the first activation makes it.
    EXPECT_FALSE(app.delegate->iaaTransportView());

    app.application->becomeActive();
    auto panel = std::dynamic_pointer_cast<FakePanel>(app.delegate->iaaTransportView());
    ASSERT_TRUE(panel);
    EXPECT_EQ(madeFor, app.delegate->audioUnit());
    EXPECT_TRUE(panel->hasMyself(app.delegate->window().get()));
    auto const subviews = app.delegate->window()->subviews().size();

    app.application->enterBackground();
    app.application->becomeActive();
    EXPECT_EQ(made, 1);
    // A second activation neither makes a new panel nor adds another subview to the window.
    EXPECT_EQ(app.delegate->window()->subviews().size(), subviews);

    app.delegate->audiobusController()->sessionShowInterAppAudioTransportPanel(true);
    app.delegate->audiobusController()->sessionShowInterAppAudioTransportPanel(false);
    EXPECT_EQ(panel->shown, (std::vector<bool>{true, false}));
    // The factory is cleared so later tests get the default panel.
    AppShell::TransportPanel::setFactory({});
}

// What saves killed in earlier runs left behind is gone after the next launch, wherever the app
// keeps files: beside documents, settings and the state backup, and packs in the temporary
// folder. A partial file that a save still writes (here, held by this process) stays.
TEST_F(AppLaunch, PartialFilesOfKilledSavesAreRemovedAtTheNextLaunch) {
    // The child exits at once, so its process id belongs to a process that has ended, as a killed
    // save's would.
    pid_t const ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    std::string const dead = std::to_string(ended);
    // Leftovers named with the dead id in each place the app keeps files; the number after the id
    // varies so that every name is distinct.
    std::vector<std::string> const left = {
        Platform::Containers::documents() + "/Pads/.corvane-saving-" + dead + "-0",
        Shared_Information::soundUserDataDirectoryPath() + "/.corvane-saving-" + dead + "-1",
        Platform::Containers::preferencesPath() + "/Corvane.defaults.tmp." + dead + ".0",
        AppShell::stateDirectory() + ".corvane-saving-" + dead + "-2",
        Platform::temporaryDirectory() + ".corvane-saving-" + dead + "-3",
    };
    for (std::string const& path : left)
        writeFile(path, "half of a save");
    // This partial file carries this running process's id, so it looks like a save still in
    // progress.
    Platform::PartialFile::Created const writing =
        Platform::PartialFile::createBeside(Platform::Containers::documents() + "/Pads/Lead.corvane_snd", 0600);
    ASSERT_GE(writing.descriptor, 0);

    auto& app = launch();
    ASSERT_TRUE(app.launched);
    for (std::string const& path : left)
        EXPECT_FALSE(boost::filesystem::exists(path)) << path;
    // Only leftovers of ended processes go; the live process's partial file must survive the
    // launch.
    EXPECT_TRUE(boost::filesystem::exists(writing.path)) << "a save still being written was removed";
    ::close(writing.descriptor);
    ::unlink(writing.path.c_str());
}
