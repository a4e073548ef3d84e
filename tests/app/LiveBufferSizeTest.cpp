// The settings' audio buffer size while the app plays live: through JACK the app plays at the
// server's period, shows it, and asks the server for a size the user chooses (a size the server
// cannot run is refused and said so), and follows a period another program gives the server while
// the settings are open; through ALSA the device is opened with the chosen size.
#include "app/LivePlayer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>

#include "app/AudioIO_for_iOS_App.h"
#include "app/screens/AppScreens.h"
#include "app/support/AppShellTestSupport.h"
#include "common/JackTestClient.h"
#include "common/WaitFor.h"
#include "model/settings/Lumora_Settings.h"
#include "platform/audio/AlsaDriver.h"
#include "platform/audio/JackDriver.h"
#include "platform/foundation/Log.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/View.h"
#include "screens/main/CorvaneScreens.h"
#include "screens/settings/base/Lumora_SettingPanelRegistry.h"
#include "screens/settings/panels/AudioBufferSize_SettingPanelView.h"

using namespace AppShellTest;
using AppShell::LivePlayer;

namespace {

std::string unique(const char* what) { return std::string(what) + "-" + std::to_string(getpid()); }

class LiveBufferSize : public AppShellFixture {
protected:
    static Lumora_Settings& settingsOf(LaunchedApp& app) { return *app.delegate->core()->settings(); }
};

// The settings screen's panel for the buffer size, on the app's model.
std::shared_ptr<AudioBufferSize_SettingPanelView> bufferSizePanel(LaunchedApp& app) {
    Corvane::registerScreens();
    AppScreens::registerAppScreens();
    for (auto& panel : Lumora_SettingPanelRegistry::instantiatePanels())
        if (auto found = std::dynamic_pointer_cast<AudioBufferSize_SettingPanelView>(panel)) {
            found->setCore(app.delegate->core());
            return found;
        }
    return nullptr;
}

// Live play through the test's own server alone, its outputs left unconnected.
LivePlayer::Backend playOn(LivePlayer& player, const std::string& server, const std::string& client,
                           std::string& message) {
    LivePlayer::Options options;
    options.clientName = client;
    options.jackServer = server;
    options.connectOutputs = false;
    options.allowAlsa = false;
    return player.start(options, message);
}

} // namespace

TEST_F(LiveBufferSize, ThroughJackTheServersPeriodIsShownAndTheChosenSizeAskedOfTheServer) {
    JackTest::Server own(unique("corvane-bufsize"), 48000, 256);
    REQUIRE_JACK_SERVER(own.name());
    LaunchedApp& app = activeApp();
    Lumora::AudioIO_for_iOS_App& io = *app.delegate->audioIO();
    ASSERT_EQ(settingsOf(app).audioBufferSize(), 512u);
    LivePlayer player(io);
    std::string message;
    ASSERT_EQ(playOn(player, own.name(), unique("corvane-bufsize-app"), message), LivePlayer::Backend::Jack) << message;
    // The server plays 256 frames, whatever the settings kept: that is what is shown.
    EXPECT_EQ(io.bufferSize(), 256u);
    auto panel = bufferSizePanel(app);
    ASSERT_TRUE(panel && panel->sgmntCtrl());
    panel->updateUI();
    EXPECT_EQ(panel->sgmntCtrl()->selectedSegmentIndex(), 2);

    // Chosen on the panel: the server runs at it, for its other clients too; also the size the
    // settings kept already.
    JackTest::Recorder other;
    ASSERT_TRUE(other.open(unique("corvane-bufsize-other"), own.name(), 16));
    for (auto [segment, frames] : {std::pair{3, 512u}, std::pair{1, 128u}}) {
        panel->sgmntCtrl()->setSelectedSegmentIndex(segment);
        panel->sgmntCtrl()->sendActionsForControlEvents(Platform::ControlEvents::ValueChanged);
        EXPECT_EQ(settingsOf(app).audioBufferSize(), frames);
        EXPECT_EQ(player.jack()->bufferSize(), frames);
        EXPECT_EQ(jack_get_buffer_size(other.client()), frames);
        EXPECT_EQ(io.bufferSize(), frames);
        EXPECT_EQ(panel->sgmntCtrl()->selectedSegmentIndex(), segment);
    }

    // A size the server cannot run: refused in one line, and the server keeps its period.
    Platform::ScopedLogCapture log;
    settingsOf(app).setAudioBufferSize(1u << 20);
    EXPECT_TRUE(log.contains("refused a buffer of 1048576 frames; it plays 128 frames")) << log.text();
    EXPECT_EQ(io.bufferSize(), 128u);
    player.stop();
    // Not playing live, the size kept is the size in use.
    EXPECT_EQ(io.bufferSize(), 1u << 20);
}

// jack_bufsize, or any client's jack_set_buffer_size, changes the period of every client: the open
// panel shows the new one, delivered on the main thread by the player's poll (the program's timer).
TEST_F(LiveBufferSize, AServerPeriodChangedFromOutsideShowsOnTheOpenPanel) {
    JackTest::Server own(unique("corvane-bufsize-outside"), 48000, 256);
    REQUIRE_JACK_SERVER(own.name());
    LaunchedApp& app = activeApp();
    LivePlayer player(*app.delegate->audioIO());
    std::string message;
    ASSERT_EQ(playOn(player, own.name(), unique("corvane-outside-app"), message), LivePlayer::Backend::Jack) << message;
    auto panel = bufferSizePanel(app);
    ASSERT_TRUE(panel && panel->sgmntCtrl());
    // In the settings screen's tree, as when the screen is open.
    auto screen = std::make_shared<Platform::View>();
    screen->addSubview(panel);
    ASSERT_TRUE(panel->isObservingModel());
    EXPECT_EQ(panel->sgmntCtrl()->selectedSegmentIndex(), 2);

    JackTest::Recorder other;
    ASSERT_TRUE(other.open(unique("corvane-outside-other"), own.name(), 16));
    // A size of the table, one off it (no segment), and back into it.
    for (auto [frames, segment] : {std::pair{1024u, 4}, std::pair{2048u, Platform::SegmentedControl::noSegment},
                                   std::pair{64u, 0}}) {
        ASSERT_EQ(jack_set_buffer_size(other.client(), frames), 0);
        EXPECT_TRUE(TestWait::pumpUntil([&] {
            player.poll();
            return panel->sgmntCtrl()->selectedSegmentIndex() == segment;
        })) << frames << " frames shows segment " << panel->sgmntCtrl()->selectedSegmentIndex();
        EXPECT_EQ(player.jack()->bufferSize(), frames);
    }
    // Shown, not stored: the size the user chose stays the one the app asks for at its next start.
    EXPECT_EQ(settingsOf(app).audioBufferSize(), 512u);
    player.stop();
}

TEST_F(LiveBufferSize, ThroughAlsaTheDeviceIsOpenedWithTheChosenSize) {
    LaunchedApp& app = activeApp();
    Lumora::AudioIO_for_iOS_App& io = *app.delegate->audioIO();
    settingsOf(app).setAudioBufferSize(128);
    LivePlayer player(io);
    LivePlayer::Options options;
    options.jackServer = unique("corvane-no-server");
    options.alsaDevice = "null";
    std::string message;
    ASSERT_EQ(player.start(options, message), LivePlayer::Backend::Alsa) << message;
    EXPECT_EQ(player.alsa()->periodFrames(), 128u);
    EXPECT_EQ(io.bufferSize(), 128u);

    settingsOf(app).setAudioBufferSize(1024);
    EXPECT_EQ(player.alsa()->periodFrames(), 1024u);
    EXPECT_EQ(io.bufferSize(), 1024u);
    // It plays on at the new period.
    const auto written = player.alsa()->framesWritten();
    EXPECT_TRUE(JackTest::waitFor([&] { return player.alsa()->framesWritten() >= written + 4 * 1024; }));
    EXPECT_EQ(player.alsa()->lastError(), 0);
    player.stop();
}
