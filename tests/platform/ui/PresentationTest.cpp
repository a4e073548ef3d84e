/*
 * Tests the view-controller presentation machinery on a 1024x768 window: modal and popover
 * presentation, dismissal, alert actions, navigation stacks and popover sizing and scaling. The
 * fixture makes a `KeepsPopover` the window's root so that it can both present and serve as a
 * popover delegate, while `LoggingController` records the order of appearance hooks. The `Idiom`
 * guard forces the phone or pad idiom through an environment variable for the span of its scope,
 * which decides whether popovers adapt. Geometry checks compare frames in window coordinates
 * against values derived from source rectangles, preferred content sizes and content scales.
 */
#include "platform/ui/AlertController.h"
#include "platform/ui/BluetoothMidiCentralViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Platform;

namespace {

// Records each appearance hook by name, so tests can assert the exact order of loading, appearing
// and disappearing.
class LoggingController : public ViewController {
public:
    std::vector<std::string> log;
    void viewDidLoad() override { log.push_back("load"); }
    void viewWillAppear(bool) override { log.push_back("willAppear"); }
    void viewDidAppear(bool) override { log.push_back("didAppear"); }
    void viewWillDisappear(bool) override { log.push_back("willDisappear"); }
    void viewDidDisappear(bool) override { log.push_back("didDisappear"); }
};

// Serves as the fixture's root and, once set as a popover's delegate, keeps the popover style on
// any idiom and counts the dismissals it reports.
class KeepsPopover : public ViewController, public PopoverPresentationControllerDelegate {
public:
    int dismissed = 0;
    ModalPresentationStyle adaptivePresentationStyleForPresentationController(PopoverPresentationController*) override
    {
        // Returning `None` asks for no adaptation, which keeps a popover a popover on a phone.
        return ModalPresentationStyle::None;
    }
    void popoverPresentationControllerDidDismissPopover(PopoverPresentationController*) override { ++dismissed; }
};

// Runs a test body with the device idiom forced.
class Idiom {
public:
    // The value is overwritten on each construction and removed on destruction, so nested scopes
    // must end before another idiom is forced.
    explicit Idiom(char const* idiom) { setenv("CORVANE_UI_IDIOM", idiom, 1); }
    ~Idiom() { unsetenv("CORVANE_UI_IDIOM"); }
};

class UiPresentation : public ::testing::Test {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 1024, 768));
    std::shared_ptr<KeepsPopover> root = newObject<KeepsPopover>();

    // Each test presents from `root`, so the window must own it before the first presentation.
    void SetUp() override { window->setRootViewController(root); }
};

} // namespace

TEST_F(UiPresentation, ModalPresentationAndDismissalKeepTheBooksAndCallTheHooks)
{
    auto sheet = newObject<LoggingController>();
    sheet->setModalPresentationStyle(ModalPresentationStyle::OverCurrentContext);
    sheet->setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
    bool completed = false;
    // The completion runs before `presentViewController` returns, even with animation asked for,
    // so `completed` can be checked at once.
    root->presentViewController(sheet, true, [&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(root->presentedViewController(), sheet.get());
    EXPECT_EQ(sheet->presentingViewController(), root.get());
    EXPECT_EQ(sheet->presentationStyleInEffect(), ModalPresentationStyle::OverCurrentContext);
    EXPECT_EQ(sheet->view()->superview(), window.get());
    // Over the current context the presented view is added straight to the window and fills its
    // bounds.
    EXPECT_EQ(sheet->view()->frame(), window->bounds());
    EXPECT_EQ(sheet->log, (std::vector<std::string>{"load", "willAppear", "didAppear"}));

    // Touches now land on the presented screen.
    EXPECT_TRUE(window->hitTest({500, 400}, nullptr)->isDescendantOfView(sheet->view()));

    // A second presentation stacks on top of the first.
    auto second = newObject<LoggingController>();
    // Presenting again from `root` goes to the top of the chain, so `sheet` becomes the presenter
    // of `second`.
    root->presentViewController(second, false);
    EXPECT_EQ(sheet->presentedViewController(), second.get());

    // Dismissing from the presenter takes both away, the top first.
    root->dismissViewControllerAnimated(true);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(sheet->presentingViewController(), nullptr);
    EXPECT_EQ(sheet->view()->superview(), nullptr);
    EXPECT_EQ(second->log.back(), "didDisappear");
    EXPECT_EQ(sheet->log.back(), "didDisappear");
}

TEST_F(UiPresentation, PopoverIsAnchoredAtItsSourceAndStaysAPopoverOnAPhoneWhenTheDelegateSaysSo)
{
    Idiom phone("phone");
    auto source = std::make_shared<View>(Rect(100, 100, 40, 20));
    root->view()->addSubview(source);

    auto content = newObject<LoggingController>();
    content->setModalPresentationStyle(ModalPresentationStyle::Popover);
    content->setPreferredContentSize({200, 150});
    PopoverPresentationController* popover = content->popoverPresentationController();
    ASSERT_NE(popover, nullptr);
    popover->setDelegate(root.get());
    popover->setSourceView(source.get());
    popover->setSourceRect(source->bounds());
    popover->setPermittedArrowDirections(PopoverArrowDirection::Up);
    popover->setBackgroundColor(Color::grayColor());
    root->presentViewController(content, true);
    EXPECT_EQ(content->presentationStyleInEffect(), ModalPresentationStyle::Popover);
    // Below the source, centred on it.
    EXPECT_EQ(content->view()->frame(), Rect(20, 120, 200, 150));
    EXPECT_EQ(content->view()->backgroundColor(), Color::grayColor());

    // A tap outside closes it and tells the delegate; the tap goes nowhere else.
    window->tap({900, 700}, 0.0);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(root->dismissed, 1);
}

TEST_F(UiPresentation, PopoverWithoutADelegateBecomesFullScreenOnAPhoneOnly)
{
    auto content = newObject<ViewController>();
    content->setModalPresentationStyle(ModalPresentationStyle::Popover);
    {
        Idiom phone("phone");
        root->presentViewController(content, false);
        // With no delegate set, a popover on a phone is shown full screen instead.
        EXPECT_EQ(content->presentationStyleInEffect(), ModalPresentationStyle::FullScreen);
        root->dismissViewControllerAnimated(false);
    }
    Idiom pad("pad");
    root->presentViewController(content, false);
    EXPECT_EQ(content->presentationStyleInEffect(), ModalPresentationStyle::Popover);
    // A tap inside a passthrough view leaves the popover up.
    auto pass = std::make_shared<View>(Rect(900, 600, 50, 50));
    root->view()->addSubview(pass);
    // A tap inside a passthrough view passes through to that view and does not dismiss the
    // popover.
    content->popoverPresentationController()->setPassthroughViews({pass.get()});
    window->tap({920, 620}, 0.0);
    EXPECT_EQ(root->presentedViewController(), content.get());
}

TEST_F(UiPresentation, ChoosingAnAlertActionDismissesAndThenRunsItsHandler)
{
    auto alert = AlertController::alertControllerWithTitle("Rename", "New name:", AlertController::Style::Alert);
    std::vector<std::string> ran;
    alert->addAction(AlertAction::actionWithTitle("Cancel", AlertAction::Style::Cancel, [&](AlertAction*) {
        ran.push_back("cancel " + alert->textFields().at(0)->text());
    }));
    alert->addAction(AlertAction::actionWithTitle("OK", AlertAction::Style::Default, [&](AlertAction*) {
        // The handler runs after dismissal, so the root no longer presents anything when it runs.
        EXPECT_EQ(root->presentedViewController(), nullptr);
        ran.push_back("ok " + alert->textFields().at(0)->text());
    }));
    // The configuration handler fills the field with "Pad"; the expected "ok Bright Pad" shows
    // that the typed text is what the field then holds.
    alert->addTextFieldWithConfigurationHandler([](TextField* field) { field->setText("Pad"); });
    root->presentViewController(alert, true);
    EXPECT_EQ(root->presentedViewController(), alert.get());

    alert->textFields()[0]->typeText("Bright Pad");
    EXPECT_TRUE(alert->chooseActionWithTitle("OK"));
    EXPECT_EQ(ran, (std::vector<std::string>{"ok Bright Pad"}));

    // An action sheet takes no text fields; a disabled action cannot be chosen.
    auto sheet = AlertController::alertControllerWithTitle("", "", AlertController::Style::ActionSheet);
    sheet->addTextFieldWithConfigurationHandler(nullptr);
    EXPECT_TRUE(sheet->textFields().empty());
    auto off = AlertAction::actionWithTitle("Off", AlertAction::Style::Default, nullptr);
    off->setEnabled(false);
    sheet->addAction(off);
    // Index 0 names a disabled action and index 5 lies past the only action, and both choices are
    // refused.
    EXPECT_FALSE(sheet->chooseAction(0));
    EXPECT_FALSE(sheet->chooseAction(5));
}

TEST_F(UiPresentation, AlertButtonsAnswerTaps)
{
    auto alert = AlertController::alertControllerWithTitle("Title", "Message", AlertController::Style::Alert);
    int oks = 0;
    alert->addAction(AlertAction::actionWithTitle("OK", AlertAction::Style::Default, [&](AlertAction*) { ++oks; }));
    root->presentViewController(alert, false);
    View* button = nullptr;
    std::vector<View*> pending{alert->view()};
    // Depth-first search from the alert's view for the first control, which is the only action's
    // button.
    while (!pending.empty() && !button) {
        View* v = pending.back();
        pending.pop_back();
        if (dynamic_cast<Control*>(v))
            button = v;
        for (auto& s : v->subviews())
            pending.push_back(s.get());
    }
    ASSERT_NE(button, nullptr);
    // Taps go in window coordinates, so the button's bounds are converted with a null target view.
    Rect f = button->convertRectToView(button->bounds(), nullptr);
    window->tap({f.midX(), f.midY()}, 0.0);
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST(UiNavigation, PushAndPopShowTheTopControllerBelowTheBar)
{
    auto window = std::make_shared<Window>(Rect(0, 0, 400, 600));
    auto first = newObject<LoggingController>();
    auto nav = NavigationController::withRootViewController(first);
    window->setRootViewController(nav);
    EXPECT_EQ(first->navigationController(), nav.get());
    // The navigation bar takes the top 44 points, leaving 600 - 44 = 556 for the page.
    EXPECT_EQ(first->view()->frame(), Rect(0, 44, 400, 556));

    auto second = newObject<LoggingController>();
    nav->pushViewController(second, true);
    EXPECT_EQ(nav->topViewController(), second.get());
    // Only the top page's view stays in the hierarchy; the covered one is removed and gets its
    // disappearance hooks.
    EXPECT_EQ(first->view()->superview(), nullptr);
    EXPECT_EQ(second->view()->superview(), nav->view());
    EXPECT_EQ(first->log.back(), "didDisappear");

    nav->setNavigationBarHidden(true, false);
    // Hiding the bar takes effect at the next layout, after which the page fills the whole 400x600
    // window.
    nav->view()->layoutIfNeeded();
    EXPECT_EQ(second->view()->frame(), Rect(0, 0, 400, 600));

    auto popped = nav->popViewControllerAnimated(true);
    EXPECT_EQ(popped, second);
    EXPECT_EQ(nav->topViewController(), first.get());
    // Popping only the root page fails and returns null, leaving the stack as it was.
    EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);  // the root stays
}

TEST_F(UiPresentation, ANavigationPopoverTakesTheSizeOfThePageOnTopAndFreesWhatLiesBelowIt)
{
    auto source = std::make_shared<View>(Rect(900, 0, 40, 40));
    root->view()->addSubview(source);
    auto rootPage = newObject<ViewController>();
    auto navigation = NavigationController::withRootViewController(rootPage);
    navigation->setModalPresentationStyle(ModalPresentationStyle::Popover);
    navigation->setPreferredContentSize({400, 600});
    navigation->popoverPresentationController()->setSourceView(source.get());
    navigation->popoverPresentationController()->setPermittedArrowDirections(PopoverArrowDirection::Right);
    root->presentViewController(navigation, false);
    // Arrow right places the popover left of the source: it ends at the source's left edge, 900 -
    // 400 = 500, and y stays 0.
    ASSERT_EQ(navigation->view()->frame(), Rect(500, 0, 400, 600));

    auto shortPage = newObject<ViewController>();
    shortPage->setPreferredContentSize({0, 156});  // keeps the stack's width
    auto plainPage = newObject<ViewController>();  // names no size
    navigation->pushViewController(shortPage, false);
    // A width of 0 keeps the popover's 400; the height is the page's 156 plus the 44-point bar,
    // which gives 200.
    EXPECT_EQ(navigation->view()->frame(), Rect(500, 0, 400, 200));
    EXPECT_EQ(shortPage->view()->frame(), Rect(0, 44, 400, 156));
    // The part of the window the taller popover covered takes touches again.
    EXPECT_EQ(window->hitTest({700, 400}, nullptr), root->view());

    shortPage->setPreferredContentSize({0, 256});
    // Changing the preferred size of the page on top resizes the popover at once: 256 + 44 = 300.
    EXPECT_EQ(navigation->view()->frame().height(), 300);
    navigation->pushViewController(plainPage, false);
    // A page that names no size falls back to the popover's own 600, and popping back restores the
    // page below's 300.
    EXPECT_EQ(navigation->view()->frame().height(), 600);
    navigation->popViewControllerAnimated(false);
    EXPECT_EQ(navigation->view()->frame().height(), 300);
    navigation->popToRootViewControllerAnimated(false);
    EXPECT_EQ(navigation->view()->frame(), Rect(500, 0, 400, 600));
}

// A popover asked to show its content larger does so as far as the window shows it whole, and
// never smaller than its design (a content larger than the window is cut to it and scrolls);
// its page is laid out in its own points and takes touches where it shows; shown again in
// another style, it is in points again. A taller page pushed later is shown at the scale that
// shows it whole, which the popover then keeps: its text does not change size from page to page.
TEST_F(UiPresentation, APopoverShowsItsContentAtItsScaleWhereTheWindowHasRoom)
{
    // The wanted scale, the page's preferred size and the scale the popover should use.
    struct Case {
        double wanted;
        Size content;
        double shown;
    };
    // Scale 5 on 300 wide would be 1500 points, past 1024, so it becomes 1024 / 300; scale 0.5 is
    // raised to 1; 700 high at scale 2 exceeds 768, so it becomes 768 / 700; 900 high does not fit
    // even at 1, so it stays at 1, cut to 768.
    for (Case const c : {Case{1, {300, 200}, 1}, Case{2, {300, 200}, 2}, Case{3, {300, 200}, 3},
                         Case{5, {300, 200}, 1024.0 / 300}, Case{0.5, {300, 200}, 1}, Case{2, {300, 700}, 768.0 / 700},
                         Case{2, {300, 900}, 1}}) {
        SCOPED_TRACE(c.wanted);
        auto page = newObject<ViewController>();
        page->setModalPresentationStyle(ModalPresentationStyle::Popover);
        page->setPreferredContentSize(c.content);
        page->popoverPresentationController()->setContentScale(c.wanted);
        root->presentViewController(page, false);
        Rect const frame = page->view()->frame();
        EXPECT_NEAR(frame.width(), std::min(1024.0, c.content.width * c.shown), 1e-9);
        EXPECT_NEAR(frame.height(), std::min(768.0, c.content.height * c.shown), 1e-9);
        // The view's bounds stay in the page's own points, so dividing the frame's width by the
        // scale recovers the content's width.
        EXPECT_NEAR(page->view()->bounds().width(), frame.width() / c.shown, 1e-9) << "in its own points";
        EXPECT_TRUE(frame.minX() >= 0 && frame.minY() >= 0 && frame.maxX() <= 1024 && frame.maxY() <= 768);
        // A point just inside the bottom-right corner must reach the scaled page's view.
        EXPECT_EQ(window->hitTest({frame.maxX() - 1, frame.maxY() - 1}, nullptr), page->view());
        root->dismissViewControllerAnimated(false);
        // Shown again in another style, it shows in points.
        page->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
        root->presentViewController(page, false);
        // A full-screen presentation ignores the content scale, so the bounds match the window's
        // 1024x768.
        EXPECT_EQ(page->view()->bounds().size, Size(1024, 768));
        root->dismissViewControllerAnimated(false);
    }

    auto rootPage = newObject<ViewController>();
    auto navigation = NavigationController::withRootViewController(rootPage);
    navigation->setModalPresentationStyle(ModalPresentationStyle::Popover);
    navigation->setPreferredContentSize({300, 200});
    navigation->popoverPresentationController()->setContentScale(3);
    root->presentViewController(navigation, false);
    // The 200-point-high stack at scale 3 is 600 high.
    EXPECT_NEAR(navigation->view()->frame().height(), 600, 1e-9);
    auto tallPage = newObject<ViewController>();
    tallPage->setPreferredContentSize({0, 340});
    navigation->pushViewController(tallPage, false);
    // The pushed page is 340 + 44 = 384 high; at scale 3 it would be 1152, so the scale drops to
    // 768 / 384 = 2 and the width becomes 600.
    EXPECT_NEAR(navigation->view()->frame().height(), 768, 1e-9) << "the taller page at the scale that shows it whole";
    EXPECT_NEAR(navigation->view()->frame().width(), 300 * 768.0 / 384, 1e-9);
    navigation->popViewControllerAnimated(false);
    // Popping keeps scale 2, so the 300x200 page is now 600x400 instead of 900x600.
    EXPECT_NEAR(navigation->view()->frame().width(), 600, 1e-9) << "back on the shorter page, at the same scale";
    EXPECT_NEAR(navigation->view()->frame().height(), 400, 1e-9);
}

// A window resized under a popover takes it along: the popover keeps below its source, which
// moved with the window's right edge, inside the window at the scale that shows it whole there,
// and grows back when the window does.
TEST_F(UiPresentation, APopoverFollowsAResizeOfItsWindow)
{
    auto source = std::make_shared<View>(Rect(900, 40, 40, 20));
    // The flexible left margin keeps the source's distance from the window's right edge when the
    // window resizes.
    source->setAutoresizingMask(Autoresizing::FlexibleLeftMargin);
    root->view()->addSubview(source);
    auto page = newObject<ViewController>();
    page->setModalPresentationStyle(ModalPresentationStyle::Popover);
    page->setPreferredContentSize({300, 200});
    PopoverPresentationController* popover = page->popoverPresentationController();
    popover->setSourceView(source.get());
    popover->setSourceRect(source->bounds());
    popover->setPermittedArrowDirections(PopoverArrowDirection::Up);
    popover->setContentScale(3);
    root->presentViewController(page, false);
    // At scale 3 the popover is 900x600 and sits at y 40 + 20 = 60; centred on the source it would
    // run past 1024, so it is kept inside with x = 1024 - 900 = 124.
    ASSERT_EQ(page->view()->frame(), Rect(124, 60, 900, 600));

    struct Case {
        Size window;
        double scale;
    };
    // At 500 wide a scale of 3 does not fit, so it becomes 500 / 300; the larger window and the
    // original size bring back the wanted scale 3.
    for (Case const c : {Case{{500, 400}, 500.0 / 300}, Case{{1400, 900}, 3}, Case{{1024, 768}, 3}}) {
        SCOPED_TRACE(c.window.width);
        window->resizeTo(c.window);
        Rect const frame = page->view()->frame();
        Rect const anchor = source->convertRectToView(source->bounds(), nullptr);
        EXPECT_NEAR(frame.width(), 300 * c.scale, 1e-9);
        EXPECT_NEAR(frame.height(), 200 * c.scale, 1e-9);
        // Whatever the scale, the page's bounds stay 300 points wide.
        EXPECT_NEAR(page->view()->bounds().width(), 300, 1e-9);
        EXPECT_TRUE(frame.minX() >= 0 && frame.minY() >= 0 && frame.maxX() <= c.window.width &&
                    frame.maxY() <= c.window.height)
            << frame.minX() << "," << frame.minY() << " " << frame.width() << "x" << frame.height();
        // After every resize the popover's top stays on the bottom edge of the moved source.
        EXPECT_NEAR(frame.minY(), anchor.maxY(), 1e-9) << "below its source";
    }
}

// The pairing page is built at the default view size, wider than the popover that shows it.
TEST_F(UiPresentation, TheBluetoothMidiPageShowsItsMessageAndTitleInsideANarrowPopover)
{
    auto source = std::make_shared<View>(Rect(900, 0, 40, 40));
    root->view()->addSubview(source);
    // The root page is plain; the Bluetooth page is pushed afterwards so that it is laid out
    // inside the 400-point-wide popover.
    auto navigation = NavigationController::withRootViewController(newObject<ViewController>());
    navigation->setModalPresentationStyle(ModalPresentationStyle::Popover);
    navigation->setPreferredContentSize({400, 600});
    navigation->popoverPresentationController()->setSourceView(source.get());
    root->presentViewController(navigation, false);
    auto page = newObject<BluetoothMidiCentralViewController>();
    navigation->pushViewController(page, false);
    // Forces layout now, so that the frames read below are the ones fitted to the popover.
    navigation->view()->layoutIfNeeded();

    Label const* message = nullptr;
    for (auto const& sub : page->view()->subviews())
        if (auto const* label = dynamic_cast<Label const*>(sub.get()); label && label->text() == page->message)
            message = label;
    ASSERT_NE(message, nullptr);
    Rect const pageBounds = page->view()->bounds();
    Rect const frame = message->frame();
    EXPECT_GE(frame.minX(), pageBounds.minX());
    EXPECT_LE(frame.maxX(), pageBounds.maxX());
    Size const unbounded{10000, 10000};
    // The message's natural width on unbounded space must fit its frame, or its text would be cut
    // off.
    EXPECT_LE(message->sizeThatFits(unbounded).width, frame.width()) << "cut off";

    Label const* title = navigation->navigationBar()->titleLabel();
    EXPECT_EQ(title->text(), page->title());
    // The bar's title shows the page's title and is wide enough for it.
    EXPECT_LE(title->sizeThatFits(unbounded).width, title->frame().width()) << "cut off";
}
