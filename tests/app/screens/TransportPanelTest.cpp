/*
 * Tests the inter-app audio transport panel against a simulated host, an Audiobus controller and a
 * live JACK server. The fixture publishes an output unit as an inter-app node, builds the panel
 * over it and gives the host a URL to open. Host property changes reach the panel only through the
 * main run loop, so each host action is followed by a pump before anything is checked. The tests
 * cover the panel's two layouts, when it is shown, the commands its buttons send and the host's
 * answers, the button drawing, placement, dragging and resizing in a window, a PNG snapshot, and
 * driving JACK transport.
 */
#include "app/screens/Lumora_InterAppAudioTransportView.h"
#include "app/screens/TransportButton.h"

#include "app/Application.h"
#include "app/JackTransportHost.h"
#include "common/JackTestClient.h"
#include "platform/audio/JackDriver.h"
#include "platform/audio/AudioUnitServices.h"
#include "platform/audio/InterAppAudio.h"
#include "platform/audiobus/AudiobusController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

using Platform::Rect;
namespace IAA = Platform::InterAppAudio;

// Uses the folder named by CORVANE_SCREENS_PNG_DIR when it is set, otherwise the system temporary
// directory, and joins the file name to it.
std::string picturePath(char const* name)
{
    char const* dir = std::getenv("CORVANE_SCREENS_PNG_DIR");
    std::filesystem::path folder = dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
    return (folder / name).string();
}

// One description serves both sides: the unit is published under it and the host connects to it,
// so the two must match.
constexpr Platform::AudioComponentDescription node{Platform::fourCharCode("aurg"), Platform::fourCharCode("tpnl"),
                                                   Platform::fourCharCode("Lmra"), 0, 0};

// The app's output unit published as a node, the panel over it, and a host app that connects.
class TransportPanel : public ::testing::Test {
protected:
    // The screen size is set before the panel is built. A failed publish is fatal here, so gtest
    // skips the test body and panel is never used while null.
    void SetUp() override
    {
        ::setenv("CORVANE_SCREEN_SIZE", "1024x768", 1);
        ASSERT_EQ(IAA::publish(&unit, node, "Corvane", 1), Platform::AudioErr::None);
        panel = Lumora_InterAppAudioTransportView::initWithAudioUnit(&unit, audiobus);
        // This URL is what the host icon opens once a host is connected (see
        // TheIconSwitchesToTheHost).
        host.setPeerURL("hostapp://open");
    }
    void TearDown() override
    {
        // The host disconnects and the loop is pumped before the node is withdrawn, so the panel
        // sees the disconnection while the unit is still published. The URL opener is then cleared
        // because a test's opener captures a local vector by reference.
        host.disconnect();
        pump();
        IAA::withdraw(&unit);
        Lumora_InterAppAudioTransportView::setURLOpener({});
        ::unsetenv("CORVANE_SCREEN_SIZE");
    }

    // Property changes reach the panel through the main queue.
    static void pump() { Platform::RunLoop::main().runOnce(); }
    void connect()
    {
        // ASSERT in a helper only returns from the helper; the calling test goes on after a failed
        // connect.
        ASSERT_TRUE(host.connect(node));
        pump();
    }
    // Both flags are set before one change notification, so the panel sees the pair together after
    // the pump.
    void hostChanges(bool playing, bool recording)
    {
        host.setPlaying(playing);
        host.setRecording(recording);
        host.notifyTransportStateChanged();
        pump();
    }

    // Published in SetUp and withdrawn in TearDown; the panel and the JACK driver both work over
    // this unit.
    Platform::OutputUnit unit;
    Platform::InterAppAudioHost host;
    // Shared with the panel, so a test can toggle the Audiobus session state the panel consults.
    std::shared_ptr<Platform::Audiobus::Controller> audiobus = std::make_shared<Platform::Audiobus::Controller>();
    std::shared_ptr<Lumora_InterAppAudioTransportView> panel;
};

TEST_F(TransportPanel, StartsHiddenWithItsButtonsInOneColumn)
{
    EXPECT_TRUE(panel->isHidden());
    // The column is 40 by 210, with 30-point parts at x 5 every 40 points from y 30 (30, 70, 110,
    // 150). The last part ends at 180.
    EXPECT_EQ(panel->frame(), Rect(0, 0, 40, 210));
    EXPECT_EQ(panel->hostIconView()->frame(), Rect(5, 30, 30, 30));
    EXPECT_EQ(panel->rewindButton()->frame(), Rect(5, 70, 30, 30));
    EXPECT_EQ(panel->playButton()->frame(), Rect(5, 110, 30, 30));
    EXPECT_EQ(panel->recordButton()->frame(), Rect(5, 150, 30, 30));
    EXPECT_EQ(panel->rewindButton()->drawingStyle(), TransportButton::Rewind);
    EXPECT_EQ(panel->playButton()->drawingStyle(), TransportButton::Play);
    EXPECT_EQ(panel->recordButton()->drawingStyle(), TransportButton::Record);
    EXPECT_EQ(panel->recordButton()->fillColor(), Platform::Color::redColor());
    // The app shell makes the panel through the registered factory.
    Lumora_InterAppAudioTransportView::registerFactory();
    // After registerFactory, the shell's factory yields the Lumora panel. The factory is reset
    // next so later tests get the default.
    EXPECT_NE(dynamic_cast<Lumora_InterAppAudioTransportView*>(AppShell::TransportPanel::make(&unit, nullptr).get()), nullptr);
    AppShell::TransportPanel::setFactory({});
}

// Where the room is lower than its column (the keyboard row of a low window), the panel takes two
// rows of two, as low as the keyboard's lowest row; its parts stay whole and apart.
TEST_F(TransportPanel, TakesTwoRowsOfTwoInALowRoom)
{
    struct Case {
        double roomHeight;
        Platform::Size size;
    };
    // The boundary is exact: a room of 209 gets the 76 by 72 block and a room of 210, the column's
    // own height, gets the column.
    for (Case const c : {Case{72, {76, 72}}, Case{209, {76, 72}}, Case{210, {40, 210}}, Case{743, {40, 210}}}) {
        SCOPED_TRACE(c.roomHeight);
        Platform::Size const size = panel->sizeThatFits({0, c.roomHeight});
        EXPECT_EQ(size, c.size);
        panel->setFrame(Rect({0, 0}, size));
        panel->layoutIfNeeded();
        std::vector<Rect> parts;
        for (Platform::View* part : {static_cast<Platform::View*>(panel->hostIconView()),
                                     static_cast<Platform::View*>(panel->rewindButton()),
                                     static_cast<Platform::View*>(panel->playButton()),
                                     static_cast<Platform::View*>(panel->recordButton())}) {
            Rect const f = part->frame();
            EXPECT_EQ(f.size, Lumora_InterAppAudioTransportView::buttonSize);
            // Every part must lie wholly inside the size just computed, and each one is checked
            // against all the parts placed before it for overlap.
            EXPECT_TRUE(f.minX() >= 0 && f.minY() >= 0 && f.maxX() <= size.width && f.maxY() <= size.height);
            for (Rect const& other : parts)
                EXPECT_FALSE(f.intersects(other));
            parts.push_back(f);
        }
    }
    // The last case is a room of 743, so the panel is back in its column and the play button is at
    // (5, 110) again.
    EXPECT_EQ(panel->playButton()->frame().origin, (Platform::Point{5, 110})) << "the column as built";
}

TEST_F(TransportPanel, ShownWithTheHostsIconOnlyWhileAHostIsConnected)
{
    connect();
    EXPECT_TRUE(panel->connected());
    EXPECT_FALSE(panel->isHidden());
    EXPECT_FALSE(panel->hostIcon().isNull());
    // A connected host's icon is shown on a clear background. After disconnection the image is
    // dropped and gray shows instead.
    EXPECT_EQ(panel->hostIconView()->backgroundColor(), Platform::Color::clearColor());

    host.disconnect();
    pump();
    EXPECT_FALSE(panel->connected());
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(panel->hostIconView()->image().isNull());
    EXPECT_EQ(panel->hostIconView()->backgroundColor(), Platform::Color::grayColor());
}

TEST_F(TransportPanel, StaysHiddenWhileAudiobusIsConnected)
{
    // Audiobus is already connected when the host arrives, so the panel stays hidden and a direct
    // show(true) is refused. Once Audiobus disconnects, the same call shows it.
    audiobus->sessionSetConnected(true);
    connect();
    EXPECT_TRUE(panel->connected());
    EXPECT_TRUE(panel->isHidden());
    panel->show(true);
    EXPECT_TRUE(panel->isHidden());
    audiobus->sessionSetConnected(false);
    panel->show(true);
    EXPECT_FALSE(panel->isHidden());
}

// The panel brings itself up to date when the app returns from the background: an Audiobus
// connection made meanwhile hides it.
TEST_F(TransportPanel, ReturningToTheForegroundBringsTheControlsUpToDate)
{
    // A delegate that only reports a successful launch, enough for the application to go to the
    // background and back.
    struct Delegate : AppShell::ApplicationDelegate {
        bool application_didFinishLaunchingWithOptions(AppShell::Application&, Platform::Dictionary const&) override
        {
            return true;
        }
    };
    auto application = std::make_shared<AppShell::Application>();
    application->setDelegate(std::make_shared<Delegate>());
    connect();
    ASSERT_FALSE(panel->isHidden());
    application->enterBackground();
    audiobus->sessionSetConnected(true);
    // While the app is in the background, the Audiobus change does not hide the panel; the update
    // waits for becomeActive.
    EXPECT_FALSE(panel->isHidden());
    application->becomeActive();
    EXPECT_TRUE(panel->isHidden());
}

TEST_F(TransportPanel, ButtonsSendTheirCommandsAndShowTheHostsAnswer)
{
    connect();
    panel->playButton()->sendActionsForControlEvents(Platform::ControlEvents::TouchUpInside);
    pump();
    EXPECT_TRUE(panel->playing());
    EXPECT_EQ(panel->playButton()->drawingStyle(), TransportButton::Pause);
    // Recording is disabled while the host plays and enabled again once it stops.
    EXPECT_FALSE(panel->recordButton()->isEnabled());

    panel->playButton()->sendActionsForControlEvents(Platform::ControlEvents::TouchUpInside);
    pump();
    EXPECT_FALSE(panel->playing());
    EXPECT_TRUE(panel->recordButton()->isEnabled());

    panel->recordButton()->sendActionsForControlEvents(Platform::ControlEvents::TouchUpInside);
    pump();
    EXPECT_TRUE(panel->recording());
    EXPECT_EQ(panel->recordButton()->drawingStyle(), TransportButton::Recording);
    EXPECT_TRUE(panel->recordButton()->isFlashing());

    // The host's timeline stands at 48000 samples before rewind, so a play time of 0 afterwards
    // shows that rewind reset it.
    host.setSampleInTimeLine(48000);
    panel->rewindButton()->sendActionsForControlEvents(Platform::ControlEvents::TouchUpInside);
    pump();
    EXPECT_EQ(panel->playTime(), 0);
    // The host logs each remote command in the order sent: two play toggles, one record toggle,
    // then rewind.
    EXPECT_EQ(host.remoteControlEvents(), (std::vector<std::uint32_t>{IAA::TogglePlayPause, IAA::TogglePlayPause,
                                                                     IAA::ToggleRecord, IAA::Rewind}));

    // The host stops recording on its own.
    hostChanges(false, false);
    EXPECT_EQ(panel->recordButton()->drawingStyle(), TransportButton::Record);
    EXPECT_FALSE(panel->recordButton()->isFlashing());
}

TEST(TransportButtonLook, TheRecordingCirclePulsesDownToAFifthAndBack)
{
    struct Case { double seconds; double alpha; };
    // The alpha falls linearly from the given start to 0.2 over two seconds, then rises back over
    // the next two. The cycle repeats, so 6 s matches 2 s, and a negative time gives the start
    // value.
    for (Case const c : {Case{0, 1}, Case{1, 0.6}, Case{2, 0.2}, Case{3, 0.6}, Case{4, 1}, Case{6, 0.2}, Case{-1, 1}})
        EXPECT_NEAR(TransportButton::pulseAlpha(1.0, c.seconds), c.alpha, 1e-12) << c.seconds;
    // From a start of 0.6, at one second the alpha is halfway to 0.2, which is 0.4.
    EXPECT_NEAR(TransportButton::pulseAlpha(0.6, 1), 0.4, 1e-12);

    auto button = std::make_shared<TransportButton>(Platform::Rect(0, 0, 30, 30));
    button->setDrawingStyle(TransportButton::Recording);
    EXPECT_TRUE(button->isFlashing());
    // A second pulse request while one runs changes nothing; leaving the style ends it.
    button->flash();
    button->setDrawingStyle(TransportButton::Record);
    EXPECT_FALSE(button->isFlashing());
    button->flash();
    EXPECT_FALSE(button->isFlashing());
}

TEST(TransportButtonLook, TriangleCornersAreRounded)
{
    Platform::Rect const r(0, 0, 30, 30);
    // The radius is 30 × 0.0631 / 2, about 0.947 points.
    double const radius = 30 * 0.0631 / 2;
    // Sharp, the rewind triangles would touch the left edge and the play triangle's tip would
    // reach 30 * (0.5 + 0.6538 / 2); rounded, each stops short of its corner but not by more
    // than the radius.
    Platform::Rect const rewind = TransportButton::newPathRefForStyle(TransportButton::Rewind, r).bounds();
    EXPECT_GT(rewind.minX(), 0.1);
    EXPECT_LT(rewind.minX(), radius);
    // The sharp tip is 15 + 9.807 = 24.807. The rounded tip must fall between about 22.91 and
    // 24.71.
    double const sharpTip = 15 + 30 * 0.6538 / 2;
    Platform::Rect const play = TransportButton::newPathRefForStyle(TransportButton::Play, r).bounds();
    EXPECT_LT(play.maxX(), sharpTip - 0.1);
    EXPECT_GT(play.maxX(), sharpTip - 2 * radius);
    EXPECT_NEAR(play.midY(), 15, 0.01);
}

TEST_F(TransportPanel, NothingIsSentWithoutAHostAndAFailedSendIsLogged)
{
    // With no host connected, a press sends nothing to the host.
    panel->playButton()->sendActionsForControlEvents(Platform::ControlEvents::TouchUpInside);
    EXPECT_TRUE(host.remoteControlEvents().empty());

    connect();
    std::vector<std::string> lines;
    auto previous = Platform::setLogSink([&](std::string const& line) { lines.push_back(line); });
    // The next RemoteControlToHost call fails with -5. The handler is then called directly, so the
    // failure is logged and playing stays false.
    Platform::AudioUnitServices::failNextCall(Platform::AudioUnitCall::RemoteControlToHost, -5);
    panel->playButtonPushed(nullptr);
    Platform::setLogSink(previous);
    EXPECT_TRUE(host.remoteControlEvents().empty());
    ASSERT_EQ(lines.size(), 1u);
    // rfind at position 0 returns 0 only when the line begins with this text, so it is a prefix
    // check.
    EXPECT_EQ(lines[0].rfind("error -5 from AudioUnitSetProperty( au_, kAudioOutputUnitProperty_RemoteControlToHost", 0), 0u);
    EXPECT_FALSE(panel->playing());
}

TEST_F(TransportPanel, TheIconSwitchesToTheHost)
{
    std::vector<std::string> opened;
    Lumora_InterAppAudioTransportView::setURLOpener([&](std::string const& url) { opened.push_back(url); });
    // Without a connected host, gotoHost opens nothing.
    panel->gotoHost();
    EXPECT_TRUE(opened.empty());
    connect();
    panel->hostIconPushed(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"hostapp://open"}));
}

TEST_F(TransportPanel, LandscapePlacesItAtTheRightEdgeAndDraggingMovesItOnlyVertically)
{
    auto window = std::make_shared<Platform::Window>(Rect(0, 0, 1024, 768));
    window->setSafeAreaInsets({0, 0, 0, 20});
    connect();
    window->addSubview(panel);
    // The panel is placed at x = 1024 − 40 − 20 = 964, clear of the 20-point right inset, and at y
    // = (768 − 210) / 2 = 279.
    EXPECT_EQ(panel->frame(), Rect(1024 - 40 - 20, (768 - 210) / 2.0, 40, 210));

    Platform::NotificationCenter::defaultCenter().post(Lumora_InterAppAudioTransportView::orientationDidChangeNotification,
                                                       nullptr, {{"orientation", Platform::Value(1)}});
    // Orientation value 1 is read as Portrait, and the panel keeps its x of 964.
    EXPECT_EQ(panel->lastOrientation(), Lumora_InterAppAudioTransportView::Portrait);
    EXPECT_EQ(panel->frame().origin.x, 964);

    Rect const before = panel->frame();
    Platform::Touch* touch = window->beginTouch({before.midX(), before.minY() + 10}, 0.0);
    // The touch moves 30 left and 40 down. Only the vertical part moves the panel, so y becomes
    // 319 and x stays.
    window->moveTouch(touch, {before.midX() - 30, before.minY() + 50}, 0.1);
    window->endTouch(touch, {before.midX() - 30, before.minY() + 50}, 0.2);
    EXPECT_EQ(panel->frame().origin.x, before.origin.x);
    EXPECT_EQ(panel->frame().origin.y, before.origin.y + 40);

    // Never past the window's bottom edge.
    Platform::Touch* far = window->beginTouch({before.midX(), panel->frame().minY() + 10}, 1.0);
    // A move of 890 down would put the top at 1209, past the limit of 768 − 210 = 558. The panel
    // stays at 319 rather than being pushed to the edge.
    window->moveTouch(far, {before.midX(), panel->frame().minY() + 900}, 1.1);
    window->endTouch(far, {before.midX(), panel->frame().minY() + 900}, 1.2);
    EXPECT_EQ(panel->frame().origin.y, before.origin.y + 40);
}

// A desktop window is resized at will: the panel stays at its right edge, clear of the safe
// area, at the share of the free height above it that it had, and inside the window, whatever
// the window was when it came and whatever the user dragged it to.
TEST_F(TransportPanel, FollowsTheWindowAsItIsResized)
{
    auto window = std::make_shared<Platform::Window>(Rect(0, 0, 1280, 1024));
    window->setSafeAreaInsets({0, 0, 0, 20});
    connect();
    window->addSubview(panel);
    // (An earlier test may have reported the device upright.)
    Platform::NotificationCenter::defaultCenter().post(Lumora_InterAppAudioTransportView::orientationDidChangeNotification,
                                                       nullptr, {{"orientation", Platform::Value(3)}});
    // x = 1280 − 40 − 20 = 1220 and y = (1024 − 210) / 2 = 407.
    EXPECT_EQ(panel->frame(), Rect(1280 - 40 - 20, (1024 - 210) / 2.0, 40, 210)) << "placed in the window it came to";

    // Dragged a little lower, then the window changes.
    Rect const before = panel->frame();
    Platform::Touch* touch = window->beginTouch({before.midX(), before.minY() + 10}, 0.0);
    // The drag lowers the panel by 100, to y 507.
    window->moveTouch(touch, {before.midX(), before.minY() + 110}, 0.1);
    window->endTouch(touch, {before.midX(), before.minY() + 110}, 0.2);
    // The panel's top divided by the free height (window height minus 210). Here 507 / 814 gives
    // about 0.623. In a 1024 by 440 window this puts the top near 0.623 × 230 ≈ 143.
    auto above = [&](Platform::Size size) { return panel->frame().minY() / (size.height - 210); };
    double const share = above({1280, 1024});
    for (Platform::Size const size : {Platform::Size{1920, 1080}, Platform::Size{800, 600}, Platform::Size{480, 320},
                                      Platform::Size{3840, 2160}, Platform::Size{1024, 440}}) {
        window->resizeTo(size);
        Rect const f = panel->frame();
        EXPECT_NEAR(f.maxX(), size.width - 20, 0.5) << size.width << "x" << size.height;
        EXPECT_NEAR(above(size), share, 0.01) << size.width << "x" << size.height;
        EXPECT_GE(f.minY(), 0) << size.width << "x" << size.height;
        EXPECT_LE(f.maxY(), size.height) << size.width << "x" << size.height;
        EXPECT_NEAR(f.width(), 40, 1e-9);
        EXPECT_NEAR(f.height(), 210, 1e-9);
    }
}

TEST_F(TransportPanel, RendersToPicture)
{
    connect();
    hostChanges(true, true);
    // Rendered at scale 2 while the host plays and records, so the picture shows the recording
    // style.
    Platform::Image picture = Platform::renderViewToImage(*panel, 2);
    EXPECT_TRUE(picture.writePNG(picturePath("corvane-iaa-transport.png")));
}

} // namespace

namespace {

// Pumps the main loop (the panel's watch is a timer on it) until the condition holds.
template <typename Condition>
bool pumpUntil(Condition condition)
{
    // waitFor calls the lambda repeatedly, and each call runs one pass of the main loop before
    // testing the condition.
    return JackTest::waitFor([&] {
        Platform::RunLoop::main().runOnce();
        return condition();
    });
}

} // namespace

// Playing through JACK, the panel shows the server's transport as it shows an inter-app host: its
// buttons start, stop and rewind it for every client of the server, it follows the transport when
// another client moves it, and JACK cannot record. A connected inter-app host still comes first.
TEST_F(TransportPanel, PlayingThroughJackTheButtonsMoveJackTransportAndTheyFollowIt)
{
    // The process id in the server name keeps concurrent test runs from sharing a server.
    JackTest::Server server("corvane-panel-" + std::to_string(getpid()), 48000, 256);
    if (!JackTest::serverAnswers(server.name())) {
        // When the services are required, an unreachable server fails the test; otherwise the test
        // is skipped.
        if (JackTest::servicesRequired())
            FAIL() << "jackd could not be started: " << server.log();
        GTEST_SKIP() << "jackd could not be started";
    }
    // The unit is initialized and started before the JACK driver is opened over it.
    unit.initialize();
    unit.start();
    Platform::JackDriver driver(unit);
    std::string error;
    ASSERT_TRUE(driver.open({"Corvane", server.name(), false}, &error)) << error;
    // Whatever happens below, no other test meets a transport over this driver.
    struct Forget {
        // Runs on every exit from the test, including a failed ASSERT, so the JACK transport does
        // not outlive the driver.
        ~Forget() { AppShell::HostTransport::setCurrent(nullptr); }
    } const forget;
    jack_client_t* other = JackTest::openClient("other", server.name());
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(jack_activate(other), 0);
    // Polls the other client's transport state. A frame of ~0u means any position is accepted.
    auto otherSees = [&](jack_transport_state_t state, jack_nframes_t frame = ~0u) {
        return JackTest::waitFor([&] {
            jack_position_t position;
            return jack_transport_query(other, &position) == state && (frame == ~0u || position.frame == frame);
        });
    };

    EXPECT_TRUE(panel->isHidden());
    // Making JACK the current host transport connects and shows the panel. Record is disabled
    // because JACK cannot record.
    AppShell::HostTransport::setCurrent(std::make_shared<AppShell::JackTransportHost>(driver));
    EXPECT_TRUE(panel->connected());
    EXPECT_FALSE(panel->isHidden());
    EXPECT_FALSE(panel->recordButton()->isEnabled());

    auto press = [](TransportButton* button) { button->sendActionsForControlEvents(Platform::ControlEvents::TouchUpInside); };
    press(panel->playButton());
    EXPECT_TRUE(otherSees(JackTransportRolling));
    EXPECT_TRUE(pumpUntil([&] { return panel->playing() && panel->playButton()->drawingStyle() == TransportButton::Pause; }));
    press(panel->playButton());
    EXPECT_TRUE(otherSees(JackTransportStopped));
    EXPECT_TRUE(pumpUntil([&] { return !panel->playing() && panel->playButton()->drawingStyle() == TransportButton::Play; }));

    // Moved by the other client, returned to the start by the panel.
    jack_transport_locate(other, 480000);
    // The panel picks up the other client's locate to 480000 on a later pass of the main loop.
    EXPECT_TRUE(pumpUntil([&] { return panel->playTime() == 480000; }));
    press(panel->rewindButton());
    EXPECT_TRUE(otherSees(JackTransportStopped, 0));
    EXPECT_TRUE(pumpUntil([&] { return panel->playTime() == 0; }));
    // A record press under JACK leaves recording off.
    press(panel->recordButton());
    EXPECT_FALSE(panel->recording());

    jack_transport_start(other);
    EXPECT_TRUE(pumpUntil([&] { return panel->playing() && panel->playButton()->drawingStyle() == TransportButton::Pause; }));
    jack_transport_stop(other);
    EXPECT_TRUE(pumpUntil([&] { return !panel->playing(); }));

    // An inter-app host that connects takes the buttons; JACK's transport stays where it is.
    connect();
    // With an inter-app host connected, the press goes to that host as one toggle, and JACK's
    // transport stays stopped.
    press(panel->playButton());
    pump();
    EXPECT_EQ(host.remoteControlEvents(), (std::vector<std::uint32_t>{IAA::TogglePlayPause}));
    EXPECT_TRUE(otherSees(JackTransportStopped));
    host.disconnect();
    pump();

    // No longer playing through JACK: the panel goes.
    AppShell::HostTransport::setCurrent(nullptr);
    EXPECT_FALSE(panel->connected());
    EXPECT_TRUE(panel->isHidden());
    jack_client_close(other);
    driver.close();
}
