// The X11 back-end against a real X server: what the window shows, how it redraws, how the
// pointer and keys reach the views, resizing, closing and the cost of an idle window.

#include "platform/ui/AlertController.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/x11/X11WindowHost.h"
#include "platform/graphics/GraphicsContext.h"

#include "platform/ui/support/X11TestSupport.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <chrono>
#include <string>
#include <vector>

using namespace Platform;
using XTestSupport::pumpUntil;

namespace {

// Records the phases it receives and where (in its own points); draws a disc so that the
// picture has curves and gradients of antialiasing.
class PadView : public View {
public:
    using View::View;
    std::vector<std::string> phases;
    std::vector<Point> locations;

    void touchesBegan(TouchSet const& t, Event const*) override { record("began", t); }
    void touchesMoved(TouchSet const& t, Event const*) override { record("moved", t); }
    void touchesEnded(TouchSet const& t, Event const*) override { record("ended", t); }
    void touchesCancelled(TouchSet const& t, Event const*) override { record("cancelled", t); }

    void drawRect(Rect const&) override
    {
        GraphicsContext* c = GraphicsContext::current();
        c->setFillColor(Color(0.9, 0.5, 0.1, 0.8));
        c->fillEllipseInRect(bounds().insetBy(7.3, 5.1));
    }

private:
    void record(char const* phase, TouchSet const& touches)
    {
        phases.push_back(phase);
        locations.push_back(touches.anyObject()->locationInView(this));
    }
};

struct Scene {
    std::shared_ptr<Platform::Window> window = std::make_shared<Platform::Window>(Rect(0, 0, 320, 200));
    std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
    std::shared_ptr<PadView> pad = std::make_shared<PadView>(Rect(20, 30, 120, 90));
    std::shared_ptr<Label> label = std::make_shared<Label>(Rect(160, 40, 150, 24));

    Scene()
    {
        window->setBackgroundColor(Color::whiteColor());
        root->view()->setBackgroundColor(Color(0.2, 0.25, 0.3, 1));
        root->view()->layer().cornerRadius = 12;
        root->view()->addSubview(pad);
        label->setText("Cutoff 1.25 kHz");
        label->setTextColor(Color::whiteColor());
        root->view()->addSubview(label);
        window->setRootViewController(root);
    }
};

class X11WindowHostTest : public ::testing::Test {
protected:
    void SetUp() override { REQUIRE_X_DISPLAY(); }

    std::unique_ptr<X11WindowHost> open(Scene& screen, double scale = 1)
    {
        X11WindowHost::Options options;
        options.scale = scale;
        options.title = "X11WindowHostTest";
        auto host = std::make_unique<X11WindowHost>(screen.window, options, RunLoop::main());
        EXPECT_TRUE(host->isOpen()) << host->error();
        EXPECT_TRUE(pumpUntil([&] { return host->framesDrawn() > 0; }));
        return host;
    }

    Image screenshot(X11WindowHost& host, Platform::Window& window)
    {
        // Whatever the tree still asks for is drawn first, and the server finishes the drawing
        // it was sent.
        EXPECT_TRUE(pumpUntil([&] { return !window.hasPendingUpdate(); }));
        XSync(host.display(), False);
        double const s = host.scale();
        return user.screenshot(host.windowId(), static_cast<int>(window.bounds().size.width * s),
                               static_cast<int>(window.bounds().size.height * s), s);
    }

    // Asks the window to close, as a window manager's close button does.
    void sendClose(::Window window)
    {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = window;
        message.xclient.message_type = XInternAtom(user.display(), "WM_PROTOCOLS", False);
        message.xclient.format = 32;
        message.xclient.data.l[0] = static_cast<long>(XInternAtom(user.display(), "WM_DELETE_WINDOW", False));
        XSendEvent(user.display(), window, False, NoEventMask, &message);
        XSync(user.display(), False);
    }

    // The window has taken every event the user's client brought about so far, however late a
    // loaded machine delivers them: a close request sent after them comes after them (the server
    // keeps one client's requests in order), and the close handler tells when it came.
    bool caughtUp(X11WindowHost& host)
    {
        bool closed = false;
        host.setCloseHandler([&] { closed = true; });
        sendClose(host.windowId());
        bool const came = pumpUntil([&] { return closed; });
        host.setCloseHandler({});
        return came;
    }

    XTestSupport::User user;
};

} // namespace

// Both pictures come from one drawing code on one Cairo: they must agree exactly; a difference
// of 1 per channel is allowed for the server's copy.
TEST_F(X11WindowHostTest, TheWindowShowsTheHeadlessRenderAtEveryScale)
{
    for (double scale : {1.0, 2.0, 1.5}) {
        SCOPED_TRACE(scale);
        Scene screen;
        auto host = open(screen, scale);
        Image const shown = screenshot(*host, *screen.window);
        Image headless = screen.window->renderToImage(scale);
        ASSERT_EQ(shown.pixelWidth(), headless.pixelWidth());
        EXPECT_TRUE(XTestSupport::samePicture(shown, headless));
    }
}

TEST_F(X11WindowHostTest, AChangeRedrawsItsRegionOnlyAndTheResultMatchesAFullRender)
{
    Scene screen;
    auto host = open(screen, 2);
    auto const frames = host->framesDrawn();
    screen.label->setText("Cutoff 9.9 kHz");
    ASSERT_TRUE(pumpUntil([&] { return host->framesDrawn() > frames; }));
    double const windowPixels = 320 * 200 * 4;
    EXPECT_LT(host->pixelsDrawnLastFrame(), windowPixels / 8);
    EXPECT_TRUE(XTestSupport::samePicture(screenshot(*host, *screen.window),
                                                     screen.window->renderToImage(2)));

    // Many requests before the frame make one frame.
    auto const before = host->framesDrawn();
    for (int i = 0; i < 50; ++i)
        screen.pad->setNeedsDisplay();
    ASSERT_TRUE(pumpUntil([&] { return host->framesDrawn() > before; }));
    XTestSupport::pumpFor(0.1);
    EXPECT_EQ(host->framesDrawn(), before + 1);

    // A change of geometry redraws the whole window.
    screen.pad->setFrame(Rect(40, 50, 100, 80));
    ASSERT_TRUE(pumpUntil([&] { return host->framesDrawn() > before + 1; }));
    EXPECT_TRUE(XTestSupport::samePicture(screenshot(*host, *screen.window),
                                                     screen.window->renderToImage(2)));
}

TEST_F(X11WindowHostTest, TheLeftButtonIsOneTouchInPoints)
{
    Scene screen;
    auto host = open(screen, 2);
    // Window pixels are points × 2; the pad is at (20, 30) points.
    user.moveTo(host->windowId(), (20 + 10) * 2, (30 + 10) * 2);
    user.press(true);
    user.moveTo(host->windowId(), (20 + 30) * 2, (30 + 50) * 2);
    user.press(false);
    ASSERT_TRUE(pumpUntil([&] { return !screen.pad->phases.empty() && screen.pad->phases.back() == "ended"; }));
    EXPECT_EQ(screen.pad->phases.front(), "began");
    EXPECT_NE(std::find(screen.pad->phases.begin(), screen.pad->phases.end(), "moved"), screen.pad->phases.end());
    EXPECT_EQ(screen.pad->locations.front(), (Point{10, 10}));
    EXPECT_EQ(screen.pad->locations.back(), (Point{30, 50}));
    EXPECT_TRUE(screen.window->activeTouches().empty());

    // The wheel and other buttons are no touches.
    XTestFakeButtonEvent(user.display(), 4, True, CurrentTime);
    XTestFakeButtonEvent(user.display(), 4, False, CurrentTime);
    XTestFakeButtonEvent(user.display(), 3, True, CurrentTime);
    XTestFakeButtonEvent(user.display(), 3, False, CurrentTime);
    XSync(user.display(), False);
    ASSERT_TRUE(caughtUp(*host));
    EXPECT_EQ(screen.pad->phases.back(), "ended");
    EXPECT_EQ(std::count(screen.pad->phases.begin(), screen.pad->phases.end(), "began"), 1);
}

// The wheel scrolls the scroll view under the pointer by notches of 40 points, sideways with
// Shift; no touch begins.
TEST_F(X11WindowHostTest, TheWheelScrollsTheViewUnderThePointer)
{
    Scene screen;
    auto list = std::make_shared<ScrollView>(Rect(160, 80, 150, 100));
    list->setContentSize({400, 1000});
    screen.root->view()->addSubview(list);
    auto host = open(screen, 2);
    user.moveTo(host->windowId(), (160 + 50) * 2, (80 + 50) * 2);

    struct Notch {
        unsigned button;
        bool shift;
        Point offset;
    };
    Notch const notches[] = {{5, false, {0, 40}}, {5, false, {0, 80}}, {4, false, {0, 40}},
                             {5, true, {40, 40}}, {7, false, {80, 40}}, {6, false, {40, 40}}};
    for (Notch const& n : notches) {
        user.wheel(n.button, n.shift);
        EXPECT_TRUE(pumpUntil([&] { return list->contentOffset() == n.offset; }))
            << "button " << n.button << (n.shift ? " with Shift" : "") << ": at " << list->contentOffset().x << ", "
            << list->contentOffset().y;
    }
    EXPECT_TRUE(screen.pad->phases.empty());
    EXPECT_TRUE(screen.window->activeTouches().empty());
}

// While the button is down the window holds the pointer (X's implicit grab), so other clients
// cannot take it; what does end the grab is the window going away under the finger (a host
// hiding the editor): the touch is cancelled, not ended.
TEST_F(X11WindowHostTest, TheWindowHiddenUnderAHeldButtonCancelsTheTouch)
{
    Scene screen;
    auto host = open(screen);
    user.moveTo(host->windowId(), 40, 50);
    user.press(true);
    ASSERT_TRUE(pumpUntil([&] { return !screen.pad->phases.empty(); }));
    XUnmapWindow(user.display(), host->windowId());
    XSync(user.display(), False);
    EXPECT_TRUE(pumpUntil([&] { return screen.pad->phases.back() == "cancelled"; }));
    EXPECT_TRUE(screen.window->activeTouches().empty());
    user.press(false);
    ASSERT_TRUE(caughtUp(*host));
    EXPECT_EQ(screen.pad->phases.back(), "cancelled");
}

// A plug-in's editor lives in a window its host gives.
TEST_F(X11WindowHostTest, AsAChildOfAnotherClientsWindowItDrawsAndTakesThePointer)
{
    Display* d = user.display();
    ::Window const parent = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 500, 400, 0, 0, 0);
    XMapWindow(d, parent);
    XSync(d, False);

    Scene screen;
    X11WindowHost::Options options;
    options.scale = 1;
    options.parent = parent;
    X11WindowHost host(screen.window, options, RunLoop::main());
    ASSERT_TRUE(host.isOpen()) << host.error();
    ASSERT_TRUE(pumpUntil([&] { return host.framesDrawn() > 0; }));

    ::Window root = 0, itsParent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(d, host.windowId(), &root, &itsParent, &children, &count));
    if (children)
        XFree(children);
    EXPECT_EQ(itsParent, parent);
    EXPECT_TRUE(XTestSupport::samePicture(screenshot(host, *screen.window), screen.window->renderToImage(1)));

    user.click(host.windowId(), 30, 40);
    EXPECT_TRUE(pumpUntil([&] { return !screen.pad->phases.empty() && screen.pad->phases.back() == "ended"; }));
    XDestroyWindow(d, parent);
    XSync(d, False);
}

TEST_F(X11WindowHostTest, ResizingRefitsTheTreeAndRedrawsIt)
{
    Scene screen;
    auto host = open(screen, 2);
    auto const frames = host->framesDrawn();
    XResizeWindow(user.display(), host->windowId(), 900, 500);
    XSync(user.display(), False);
    ASSERT_TRUE(pumpUntil([&] { return screen.window->bounds().size == (Size{450, 250}); }));
    EXPECT_EQ(screen.root->view()->frame(), (Rect{0, 0, 450, 250}));
    ASSERT_TRUE(pumpUntil([&] { return host->framesDrawn() > frames; }));
    EXPECT_TRUE(XTestSupport::samePicture(screenshot(*host, *screen.window),
                                                     screen.window->renderToImage(2)));
}

namespace {

// Publishes a work area on the root window as a window manager does, for as long as it lives.
class PublishedWorkArea {
public:
    PublishedWorkArea(Display* display, long const (&area)[4]) : display_(display)
    {
        // Format 32 is handed to Xlib as longs.
        XChangeProperty(display_, DefaultRootWindow(display_), property(), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char const*>(area), 4);
        XSync(display_, False);
    }
    ~PublishedWorkArea()
    {
        XDeleteProperty(display_, DefaultRootWindow(display_), property());
        XSync(display_, False);
    }
    PublishedWorkArea(PublishedWorkArea const&) = delete;
    PublishedWorkArea& operator=(PublishedWorkArea const&) = delete;

private:
    Atom property() const { return XInternAtom(display_, "_NET_WORKAREA", False); }
    Display* display_;
};

} // namespace

// A window larger than the screen opens as large as the screen's usable area (the whole screen
// without a window manager, else the work area it publishes) and its tree refits to that size.
TEST_F(X11WindowHostTest, AWindowLargerThanTheScreenOpensWithinItsUsableArea)
{
    Display* display = user.display();
    int const screenWidth = DisplayWidth(display, DefaultScreen(display));
    int const screenHeight = DisplayHeight(display, DefaultScreen(display));
    for (bool const managed : {false, true}) {
        SCOPED_TRACE(managed ? "with a work area" : "the whole screen");
        long const area[4] = {0, 32, screenWidth - 200, screenHeight - 100};
        std::unique_ptr<PublishedWorkArea> published;
        if (managed)
            published = std::make_unique<PublishedWorkArea>(display, area);
        int const width = managed ? static_cast<int>(area[2]) : screenWidth;
        int const height = managed ? static_cast<int>(area[3]) : screenHeight;

        Scene screen;
        screen.window->resizeTo(Size{2.0 * screenWidth, 2.0 * screenHeight});
        auto host = open(screen, 2);
        XWindowAttributes shown{};
        ASSERT_TRUE(XGetWindowAttributes(display, host->windowId(), &shown));
        EXPECT_EQ(shown.width, width);
        EXPECT_EQ(shown.height, height);
        EXPECT_EQ(screen.window->bounds().size, (Size{width / 2.0, height / 2.0}));
        EXPECT_EQ(screen.root->view()->frame(), (Rect{0, 0, width / 2.0, height / 2.0}));
    }
}

// The window manager learns the smallest size the tree is laid out for, in pixels at the scale.
TEST_F(X11WindowHostTest, ATopLevelWindowTellsItsSmallestSize)
{
    Scene screen;
    X11WindowHost::Options options;
    options.scale = 2;
    options.minimumSize = Size{480, 320};
    X11WindowHost host(screen.window, options, RunLoop::main());
    ASSERT_TRUE(host.isOpen()) << host.error();
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(user.display(), host.windowId(), &hints, &supplied));
    ASSERT_TRUE(hints.flags & PMinSize);
    EXPECT_EQ(hints.min_width, 960);
    EXPECT_EQ(hints.min_height, 640);
}

TEST_F(X11WindowHostTest, KeysTypeIntoTheAlertsFieldAndReturnAnswersIt)
{
    Scene screen;
    auto host = open(screen);
    std::string answered;
    auto alert = AlertController::alertControllerWithTitle("New Folder", "", AlertController::Style::Alert);
    alert->addTextFieldWithConfigurationHandler([](TextField*) {});
    alert->addAction(AlertAction::actionWithTitle("Cancel", AlertAction::Style::Cancel,
                                                  [&](AlertAction*) { answered = "cancel"; }));
    alert->addAction(AlertAction::actionWithTitle("OK", AlertAction::Style::Default, [&, a = alert.get()](AlertAction*) {
        answered = "ok:" + a->textFields().front()->text();
    }));
    screen.root->presentViewController(alert, false);
    XTestSupport::pumpFor(0.05);

    XSetInputFocus(user.display(), host->windowId(), RevertToParent, CurrentTime);
    for (KeySym k : {XK_b, XK_a, XK_s, XK_BackSpace, XK_x})
        user.key(k);
    ASSERT_TRUE(pumpUntil([&] { return alert->textFields().front()->text() == "bax"; }));
    user.key(XK_Return);
    ASSERT_TRUE(pumpUntil([&] { return !answered.empty(); }));
    EXPECT_EQ(answered, "ok:bax");
    EXPECT_EQ(screen.root->presentedViewController(), nullptr);
}

TEST_F(X11WindowHostTest, TheCloseButtonCallsTheCloseHandler)
{
    Scene screen;
    auto host = open(screen);
    bool closed = false;
    host->setCloseHandler([&] { closed = true; });
    sendClose(host->windowId());
    EXPECT_TRUE(pumpUntil([&] { return closed; }));
}

// Counted over a few seconds of the main loop: with nothing changing, nothing is drawn and the
// window wakes the main thread not once (no timer of its own, no event posted by its X watcher).
TEST_F(X11WindowHostTest, AnIdleWindowCostsNoFramesAndNoWakeUps)
{
    Scene screen;
    auto host = open(screen);
    // Whatever the opening still brings (the server's answers to the window's first requests)
    // has come once the loop has rested a fifth of a second, however late a loaded machine is.
    ASSERT_TRUE(pumpUntil([] { return Platform::RunLoop::main().runFor(std::chrono::milliseconds(200)) == 0; }, 30));
    auto const frames = host->framesDrawn();
    auto const wakeUps = Platform::RunLoop::main().runFor(std::chrono::seconds(3));
    EXPECT_EQ(host->framesDrawn(), frames);
    EXPECT_EQ(wakeUps, 0u);
}
