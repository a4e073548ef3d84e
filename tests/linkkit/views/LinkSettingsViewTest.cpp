/*
 * Tests the Link settings screen, its in-app peer-count banner and the count-text helper. The
 * tests drive the view controller through its switches and the link's peer-count handler, then
 * read back the user defaults, the enabled callback, the posted peer-count notifications and the
 * laid-out or rendered table. The fixture clears the three stored Link keys before the link and
 * controller are made, so each test begins from first-start values. It also points the banner's
 * key-window and app-active queries at its own window and flag, so tests can take those away
 * between peer counts. Some tests write rendered pictures as PNG files for inspection.
 */
#include "linkkit/ABLLink.h"
#include "linkkit/ABLLinkKeys.h"
#include "linkkit/ABLLinkObject.h"
#include "common/TestIsolation.h"
#include "common/WaitFor.h"
#include "linkkit/views/ABLActivityIndicatorView.h"
#include "linkkit/views/ABLLinkSettingsViewController.h"
#include "linkkit/views/ABLLinkTexts.h"
#include "linkkit/views/ABLNotificationView.h"
#include "linkkit/views/ABLNotificationWindow.h"
#include "linkkit/views/ABLSettingsViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Builds an output path for a rendered picture: the folder named by the environment variable when
// it is set, otherwise the system temp folder, so with the variable unset "x.png" lands in the
// temp folder.
std::string picturePath(char const* name)
{
    char const* dir = std::getenv("CORVANE_SCREENS_PNG_DIR");
    std::filesystem::path folder = dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path();
    return (folder / name).string();
}

// The state is set before the event is sent, so the controller's value-changed handler reads the
// new value, as it would after a user's tap.
void flip(Platform::Switch* control, bool on)
{
    control->setOn(on);
    control->sendActionsForControlEvents(Platform::ControlEvents::ValueChanged);
}

// A link of a fresh data home whose sessions stay inside this process's own network; the kit's
// banner sees a key window of the test and an active application.
class LinkSettingsView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stored data must point at the test's own home before any defaults are read, so the
        // removals below touch only that home.
        TestIsolation::useTestDataHome();
        // GTEST_SKIP ends SetUp and skips the body, but TearDown still runs, then with link null
        // and the observer token still 0.
        if (!TestIsolation::enterPrivateLoopbackNetwork())
            GTEST_SKIP() << "no private network namespace here; Link sessions are only run inside one";
        defaults = Platform::UserDefaults::standard();
        // With all three keys absent, the controller finds no stored values on load; the
        // first-start test checks which values it then writes.
        for (auto key : {kABLLinkEnabledKey, kABLStartStopSyncEnabledKey, kABLNotificationEnabledKey})
            defaults->removeObjectForKey(key);
        // The banner window forwards the key window's root view controller, so one is needed for
        // the banner test's comparison.
        keyWindow->setRootViewController(std::make_shared<Platform::ViewController>());
        // Both sources capture this and are asked on each banner decision, so changing keyWindow
        // or active inside a test takes effect at the next peer count; TearDown clears them before
        // the fixture is destroyed.
        ABLNotificationView::setKeyWindowSource([this] { return keyWindow; });
        ABLNotificationView::setApplicationActiveSource([this] { return active; });
        // Records each posted count in order; at() throws if a notification arrives without the
        // count key.
        peersObservation = Platform::NotificationCenter::defaultCenter().addObserver(
            kABLLinkNumberOfPeersChangedNotification, nullptr, [this](Platform::Notification const& n) {
                posted.push_back(static_cast<unsigned long>(n.userInfo.at(kABLLinkNumberOfPeersKey).integerValue()));
            });
        link = ABLLinkNew(120.0);
        // A captureless lambda converts to the plain function pointer the C callback needs, and
        // the fixture travels as the context; each call appends the new enabled state.
        ABLLinkSetIsEnabledCallback(link, [](bool on, void* context) { static_cast<LinkSettingsView*>(context)->enabledCalls.push_back(on); }, this);
        // instance returns a base controller; the cast reaches the settings controller's own
        // accessors, and a failed cast stops the test here.
        view = std::dynamic_pointer_cast<ABLSettingsViewController>(ABLLinkSettingsViewController::instance(link));
        ASSERT_TRUE(view);
        view->loadViewIfNeeded();
        // Loading builds the table and reloading lays out the sections for the current state, so
        // row and footer queries see it from the first expectation on.
        view->tableView()->reloadData();
    }

    void TearDown() override
    {
        // Any banner is dismissed while its sources still point at this fixture, before they are
        // cleared and the link is deleted. The final run-loop pass lets main-thread work queued
        // during teardown run before the next test.
        ABLNotificationView::dismissNotificationIfNeeded();
        ABLNotificationView::setKeyWindowSource({});
        ABLNotificationView::setApplicationActiveSource({});
        Platform::NotificationCenter::defaultCenter().removeObserver(peersObservation);
        if (link)
            ABLLinkDelete(link);
        Platform::RunLoop::main().runOnce();
    }

    // Flattens the table into "section:label" strings by asking the table for each cell, so one
    // expectation compares the whole layout; with Link on it yields "0:Ableton Link", "1:In-app
    // notifications", "2:No peers connected".
    std::vector<std::string> sectionRows()
    {
        std::vector<std::string> rows;
        auto* table = view->tableView();
        for (int s = 0; s < table->numberOfSections(); ++s)
            for (int r = 0; r < table->numberOfRowsInSection(s); ++r)
                rows.push_back(std::to_string(s) + ":" + table->cellForRowAtIndexPath({s, r})->textLabel()->text());
        return rows;
    }

    std::shared_ptr<Platform::UserDefaults> defaults;
    // This 480 by 320 frame is what the banner window copies and what gives the banner its width
    // of 480.
    std::shared_ptr<Platform::Window> keyWindow = std::make_shared<Platform::Window>(Platform::Rect(0, 0, 480, 320));
    bool active = true;
    std::vector<bool> enabledCalls;
    std::vector<unsigned long> posted;
    Platform::NotificationCenter::ObserverToken peersObservation = 0;
    ABLLink* link = nullptr;
    std::shared_ptr<ABLSettingsViewController> view;
};

// A settings controller exists only for a link: each way of making one returns null when none is
// given.
TEST(LinkSettingsViewInstance, NoLinkNoView)
{
    EXPECT_EQ(ABLLinkSettingsViewController::instance(nullptr), nullptr);
    EXPECT_EQ(Platform::newObject<ABLSettingsViewController>(), nullptr);
    EXPECT_EQ(ABLSettingsViewController::create(nullptr), nullptr);
}

TEST_F(LinkSettingsView, FirstStartWritesTheDefaultsAndShowsOnlyTheSwitchWithTheDescription)
{
    EXPECT_EQ(defaults->objectForKey(kABLLinkEnabledKey), Platform::Value(false));
    EXPECT_EQ(defaults->objectForKey(kABLNotificationEnabledKey), Platform::Value(true));
    EXPECT_EQ(defaults->objectForKey(kABLStartStopSyncEnabledKey), Platform::Value(false));
    EXPECT_EQ(view->title(), "Ableton Link");
    EXPECT_EQ(sectionRows(), (std::vector<std::string>{"0:Ableton Link"}));
    EXPECT_FALSE(view->enableSwitch()->isOn());
    // Only the start of the description is compared, and only the presence of the address marker
    // below, so wording changes elsewhere in the text do not break the test.
    EXPECT_EQ(view->titleForFooterInSection(0).substr(0, 21), "Link allows you to pl");
    ASSERT_NE(view->viewForFooterInSection(0), nullptr);
    EXPECT_NE(view->enableFooter()->text().find("Learn more at https://"), std::string::npos);
    EXPECT_GT(view->heightForFooterInSection(0), 0);
}

TEST_F(LinkSettingsView, TheSwitchTurnsLinkOnAndOffWithItsSections)
{
    // A single switch-on writes the key, sets the user and applied state and calls the callback
    // once with true.
    flip(view->enableSwitch(), true);
    EXPECT_TRUE(defaults->boolForKey(kABLLinkEnabledKey));
    EXPECT_TRUE(ABLLinkUserEnabled(link));
    EXPECT_TRUE(link->isAppliedEnabled());
    EXPECT_EQ(enabledCalls, (std::vector<bool>{true}));
    // Without "ABLLinkStartStopSyncSupported" in the information list there is no start/stop row.
    EXPECT_EQ(sectionRows(), (std::vector<std::string>{"0:Ableton Link", "1:In-app notifications", "2:No peers connected"}));
    EXPECT_EQ(view->titleForHeaderInSection(2), "CONNECTED PEERS");
    // While Link is on, the description footer is hidden and the peers section uses its fixed
    // footer height.
    EXPECT_TRUE(view->enableFooter()->isHidden());
    EXPECT_EQ(view->heightForFooterInSection(2), ABLSettingsViewController::peersFooterHeight);

    // Two peers are reported so that switching off can be seen to reset the count the view shows
    // to 0.
    link->handlePeerCount(2);
    EXPECT_EQ(view->numberOfPeers(), 2u);
    flip(view->enableSwitch(), false);
    EXPECT_FALSE(defaults->boolForKey(kABLLinkEnabledKey));
    EXPECT_FALSE(link->isAppliedEnabled());
    EXPECT_EQ(view->numberOfPeers(), 0u);
    EXPECT_EQ(enabledCalls, (std::vector<bool>{true, false}));
    EXPECT_EQ(sectionRows(), (std::vector<std::string>{"0:Ableton Link"}));

    // The same state again changes nothing in the link.
    flip(view->enableSwitch(), false);
    // Only the two real changes reached the callback; flipping to the state Link already has added
    // nothing.
    EXPECT_EQ(enabledCalls.size(), 2u);
}

// What the table itself lays out: the description under the switch while Link is off; the peers
// header and the browsing footer with its spinning indicator while it is on. Rows never highlight.
TEST_F(LinkSettingsView, TheTableShowsTheDescriptionOrThePeersHeaderAndTheBrowsingFooter)
{
    auto* table = view->tableView();
    // A fixed width of 400 makes the footer widths and positions below exact.
    table->setFrame(Platform::Rect(0, 0, 400, 600));
    table->reloadData();
    ASSERT_EQ(table->footerViewForSection(0), view->enableFooter());
    EXPECT_EQ(table->headerLabelForSection(0), nullptr);
    // The description sits directly under the switch's cell, with no header label in that section.
    EXPECT_DOUBLE_EQ(table->footerViewForSection(0)->frame().minY(), table->cellForRowAtIndexPath({0, 0})->frame().maxY());
    EXPECT_EQ(table->footerViewForSection(0)->frame().width(), 400);
    // The description's height follows the table's width: narrower, it wraps onto more lines.
    double const wideHeight = table->footerViewForSection(0)->frame().height();
    table->setFrame(Platform::Rect(0, 0, 200, 600));
    table->layoutIfNeeded();
    EXPECT_GT(table->footerViewForSection(0)->frame().height(), wideHeight);
    // Going back to 400 gives exactly the first height, so the height is worked out again from the
    // width at each layout and not only grown.
    table->setFrame(Platform::Rect(0, 0, 400, 600));
    table->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(table->footerViewForSection(0)->frame().height(), wideHeight);

    flip(view->enableSwitch(), true);
    // Switching on removes the description footer from section 0 and puts the peers header between
    // the notifications row and the status row.
    EXPECT_EQ(table->footerViewForSection(0), nullptr);
    ASSERT_NE(table->headerLabelForSection(2), nullptr);
    EXPECT_EQ(table->headerLabelForSection(2)->text(), "CONNECTED PEERS");
    Platform::TableViewCell* status = table->cellForRowAtIndexPath({2, 0});
    EXPECT_LT(table->headerLabelForSection(2)->frame().maxY(), status->frame().minY());
    EXPECT_GT(table->headerLabelForSection(2)->frame().minY(), table->cellForRowAtIndexPath({1, 0})->frame().maxY());

    Platform::View* footer = table->footerViewForSection(2);
    ASSERT_NE(footer, nullptr);
    // The browsing footer spans the full table width, starts right under the status cell and has
    // the fixed peers footer height.
    EXPECT_EQ(footer->frame(), Platform::Rect(0, status->frame().maxY(), 400, ABLSettingsViewController::peersFooterHeight));
    footer->layoutIfNeeded();
    Platform::Label* label = nullptr;
    ABLActivityIndicatorView* indicator = nullptr;
    // Label and indicator are found by their type among the footer's subviews; if there were
    // several of one type, the last one would be kept.
    for (auto const& part : footer->subviews()) {
        if (auto* l = dynamic_cast<Platform::Label*>(part.get()))
            label = l;
        if (auto* i = dynamic_cast<ABLActivityIndicatorView*>(part.get()))
            indicator = i;
    }
    ASSERT_NE(label, nullptr);
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(label->text(), "Browsing for Link-enabled peers...");
    EXPECT_TRUE(indicator->isAnimating());
    // The indicator sits to the right of the text, ends inside the 400-wide table and is centred
    // on the text's line.
    EXPECT_GT(indicator->center().x, label->frame().maxX());
    EXPECT_LT(indicator->center().x + ABLActivityIndicatorView::side, 400);
    EXPECT_DOUBLE_EQ(indicator->center().y, label->frame().midY());

    // A user's tap on the status row neither selects it nor leaves a selected row in the table.
    table->tapRowByUser({2, 0});
    EXPECT_FALSE(status->isSelected());
    EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
}

// Everything up to "Learn more at " is grey; only the address after it shows in the link colour.
TEST_F(LinkSettingsView, TheDescriptionShowsTheAddressInTheLinkColour)
{
    Platform::TextView* footer = view->enableFooter();
    // The footer is sized to its text at width 360 with a practically unlimited height, so the
    // whole description is rendered.
    footer->setFrame(Platform::Rect(0, 0, 360, footer->sizeThatFits(Platform::Size{360, 1e6}).height));
    Platform::Image picture = Platform::renderViewToImage(*footer);
    double const lineHeight = footer->font().lineHeight();
    Platform::EdgeInsets const inset = footer->textContainerInset();
    // The text is broken into lines at the width inside the insets, the same width the text view
    // wraps at, to find where the last line begins.
    auto const lines = Platform::StringDrawing::lines(footer->text(), 360 - inset.left - inset.right, footer->font());
    // The address is on the last line. With a top inset of 8, three lines and a line height of 17,
    // its top is 8 + 2 × 17 − 1 = 41; the one point of slack allows for antialiased edges.
    double const lastLineTop = inset.top + static_cast<double>(lines.size() - 1) * lineHeight - 1;
    // The address begins where the width of "Learn more at " ends, measured from the left inset
    // and again less one point.
    double const addressLeft = inset.left +
                               Platform::StringDrawing::advance("Learn more at ", footer->font()) - 1;
    int linkPixels = 0;
    int misplaced = 0;
    for (int y = 0; y < picture.pixelHeight(); ++y)
        for (int x = 0; x < picture.pixelWidth(); ++x) {
            Platform::Color const c = picture.pixel(x, y);
            // Only clearly opaque pixels whose blue exceeds red by 0.3 count as link-coloured;
            // grey text has nearly equal channels and is skipped.
            if (c.alpha() < 0.5 || c.blue() < c.red() + 0.3)
                continue;
            ++linkPixels;
            // Any link-coloured pixel above the last line, or left of the address on any line,
            // counts as misplaced.
            if (y < lastLineTop || x < addressLeft)
                ++misplaced;
        }
    // More than 20 link-coloured pixels must be found, so the placement check cannot pass on a
    // picture that has none.
    EXPECT_GT(linkPixels, 20);
    EXPECT_EQ(misplaced, 0);
}

TEST_F(LinkSettingsView, TheToolbarShowsWhileTheViewDoesAndIsThenLeftAsItWas)
{
    // A fresh stack starts with its toolbar hidden; that is the state the view must leave behind.
    auto navigation = Platform::NavigationController::withRootViewController(Platform::newObject<Platform::ViewController>());
    Platform::Window window(Platform::Rect(0, 0, 400, 300));
    window.setRootViewController(navigation);
    ASSERT_TRUE(navigation->isToolbarHidden());

    // Pushing the settings view shows the toolbar, and the view's bottom then ends where the
    // toolbar begins, 300 minus the toolbar height.
    navigation->pushViewController(view, false);
    EXPECT_FALSE(navigation->isToolbarHidden());
    navigation->view()->layoutIfNeeded();
    EXPECT_EQ(view->view()->frame().maxY(), 300 - Platform::NavigationController::toolbarHeight);
    EXPECT_EQ(navigation->toolbar()->frame(), Platform::Rect(0, 300 - Platform::NavigationController::toolbarHeight, 400,
                                                             Platform::NavigationController::toolbarHeight));
    // Popping without animation hides the toolbar again at once.
    navigation->popViewControllerAnimated(false);
    EXPECT_TRUE(navigation->isToolbarHidden());

    // A stack that showed its toolbar already keeps it.
    navigation->setToolbarHidden(false, false);
    // Here the toolbar was already showing before the push, so popping must leave it showing.
    navigation->pushViewController(view, false);
    navigation->popViewControllerAnimated(false);
    EXPECT_FALSE(navigation->isToolbarHidden());
}

TEST_F(LinkSettingsView, NotificationAndStartStopSwitchesAreStored)
{
    // Link is switched on first, since the other switches' sections are only shown while it is on.
    flip(view->enableSwitch(), true);
    flip(view->notificationsSwitch(), false);
    EXPECT_FALSE(defaults->boolForKey(kABLNotificationEnabledKey));
    bool startStop = false;
    // The callback is set before the flip so it records what the link reports for the change.
    link->callbacks().startStopSyncEnabled = [&](bool on) { startStop = on; };
    flip(view->startStopSyncSwitch(), true);
    EXPECT_TRUE(defaults->boolForKey(kABLStartStopSyncEnabledKey));
    EXPECT_TRUE(link->isStartStopSyncEnabled());
    EXPECT_TRUE(startStop);
}

TEST_F(LinkSettingsView, PeerCountsShowInTheStatusCellTheBannerAndTheNotification)
{
    flip(view->enableSwitch(), true);
    // Each case pairs a count with the status-cell text and the banner text, covering one, several
    // and none.
    struct Case { unsigned long peers; char const* status; char const* banner; };
    for (Case const& c : {Case{1, "Connected to 1 peer", "1 Link"}, Case{3, "Connected to 3 peers", "3 Links"},
                          Case{0, "No peers connected", "No Links"}}) {
        // Every count, including 0, puts up or updates a banner while the app is active and
        // notifications are on.
        link->handlePeerCount(c.peers);
        EXPECT_EQ(view->statusCell()->textLabel()->text(), c.status);
        ASSERT_NE(ABLNotificationView::currentNotification(), nullptr);
        EXPECT_EQ(ABLNotificationView::currentNotification()->messageLabel()->text(), c.banner);
    }
    // Each count is also posted once, in the order the counts arrived.
    EXPECT_EQ(posted, (std::vector<unsigned long>{1, 3, 0}));
}

TEST_F(LinkSettingsView, OneBannerStaysUpTwoSecondsAfterTheLastChange)
{
    flip(view->enableSwitch(), true);
    link->handlePeerCount(1);
    ABLNotificationView* banner = ABLNotificationView::currentNotification();
    ASSERT_NE(banner, nullptr);
    // The banner gets its own window, the size of the key window and above the status bar level.
    ABLNotificationWindow* window = ABLNotificationView::bannerWindow();
    EXPECT_FALSE(window->isHidden());
    EXPECT_EQ(window->frame(), keyWindow->frame());
    EXPECT_GT(window->windowLevel(), ABLNotificationWindow::statusBarWindowLevel);
    EXPECT_EQ(window->forwardedRootVC(), keyWindow->rootViewController());
    // The banner sits at the top at the full width of 480 and its base height.
    EXPECT_EQ(banner->frame(), Platform::Rect(0, 0, 480, ABLNotificationView::baseHeight));
    Platform::Timer* first = ABLNotificationView::durationTimer();

    // A second change keeps the same banner and only updates its text, but replaces the timer with
    // a new one of the full duration, so the banner stays up for that long after the last change.
    link->handlePeerCount(2);
    EXPECT_EQ(ABLNotificationView::currentNotification(), banner);
    EXPECT_EQ(banner->messageLabel()->text(), "2 Links");
    EXPECT_NE(ABLNotificationView::durationTimer(), first);
    EXPECT_EQ(ABLNotificationView::durationTimer()->timeInterval(), ABLNotificationView::durationSeconds);

    Platform::Image picture = Platform::renderViewToImage(*window);
    // The picture is written while the banner is showing, with the text "2 Links".
    EXPECT_TRUE(picture.writePNG(picturePath("corvane-link-banner.png")));

    // Gone once its duration has passed, however late a loaded machine fires the timer.
    EXPECT_TRUE(TestWait::pumpUntil([] { return ABLNotificationView::currentNotification() == nullptr; }));
    // Once the banner is gone, its window is hidden and holds no banner view.
    EXPECT_TRUE(window->isHidden());
    for (auto const& v : window->subviews())
        EXPECT_EQ(dynamic_cast<ABLNotificationView*>(v.get()), nullptr);
}

TEST_F(LinkSettingsView, NoBannerWhenSwitchedOffOrInTheBackgroundButTheViewStillUpdates)
{
    flip(view->enableSwitch(), true);
    // While the app is not active, no banner appears, but the status cell still follows the count.
    active = false;
    link->handlePeerCount(1);
    EXPECT_EQ(ABLNotificationView::currentNotification(), nullptr);
    EXPECT_EQ(view->statusCell()->textLabel()->text(), "Connected to 1 peer");

    active = true;
    // With in-app notifications switched off, no banner appears either, and the status still
    // updates.
    flip(view->notificationsSwitch(), false);
    link->handlePeerCount(2);
    EXPECT_EQ(ABLNotificationView::currentNotification(), nullptr);
    EXPECT_EQ(view->statusCell()->textLabel()->text(), "Connected to 2 peers");

    // Without a key window nothing is shown either.
    flip(view->notificationsSwitch(), true);
    // An empty source leaves the banner with no key window to show over.
    ABLNotificationView::setKeyWindowSource({});
    link->handlePeerCount(3);
    EXPECT_EQ(ABLNotificationView::currentNotification(), nullptr);
}

TEST_F(LinkSettingsView, ADetachedViewShowsLinkOffAndChangesNothing)
{
    // After deinit the controller reports Link as off, and flipping its switch reaches neither the
    // link nor the enabled callback.
    view->deinit();
    EXPECT_FALSE(view->isEnabled());
    flip(view->enableSwitch(), true);
    EXPECT_FALSE(ABLLinkUserEnabled(link));
    EXPECT_TRUE(enabledCalls.empty());
}

TEST_F(LinkSettingsView, RendersToPicture)
{
    {
        // The picture with Link off is made inside its own block, so that navigation stack and
        // window are gone before the same view is put into a second stack.
        auto navigation = Platform::NavigationController::withRootViewController(view);
        Platform::Window window(Platform::Rect(0, 0, 400, 300));
        window.setRootViewController(navigation);
        EXPECT_TRUE(window.renderToImage().writePNG(picturePath("corvane-link-settings-off.png")));
    }
    flip(view->enableSwitch(), true);
    // Three peers make the status row show a count in the plural form in the second picture.
    link->handlePeerCount(3);
    auto navigation = Platform::NavigationController::withRootViewController(view);
    Platform::Window window(Platform::Rect(0, 0, 400, 300));
    window.setRootViewController(navigation);
    Platform::Image picture = window.renderToImage();
    EXPECT_TRUE(picture.writePNG(picturePath("corvane-link-settings.png")));
}

TEST(LinkBanner, AMessageWiderThanTheBannerShrinksToFit)
{
    // A 120-wide banner is narrow enough that a long message will not fit at the full font size.
    auto banner = std::make_shared<ABLNotificationView>(Platform::Rect(0, 0, 120, ABLNotificationView::baseHeight));
    Platform::Label* label = banner->messageLabel();
    label->setText("3 Links");
    banner->layoutIfNeeded();
    // A short message keeps the full font size.
    EXPECT_EQ(label->font().pointSize(), ABLNotificationView::messageFontSize);

    label->setText("Verbunden mit sehr vielen Links");
    // The banner is marked for layout so that the next layout works out the font again for the new
    // text.
    banner->setNeedsLayout();
    banner->layoutIfNeeded();
    // The long message is given a smaller font, small enough that its width fits inside the label.
    EXPECT_LT(label->font().pointSize(), ABLNotificationView::messageFontSize);
    EXPECT_LE(Platform::StringDrawing::advance(label->text(), label->font()), label->frame().width());
}

TEST(LinkTexts, CountsAreFilledInWithoutFormattingTranslatedText)
{
    // withCount fills in the count for either a %u or a %zu specifier.
    EXPECT_EQ(ABLLinkTexts::withCount("%u Links", 3), "3 Links");
    EXPECT_EQ(ABLLinkTexts::withCount("Connected to %zu peers", 12), "Connected to 12 peers");
    // A text with any other specifier is returned as it stands, so nothing but the count is ever
    // formatted into translated text.
    EXPECT_EQ(ABLLinkTexts::withCount("%s %n Links", 3), "%s %n Links");
}

} // namespace
