// Multi-touch without a touch screen: XInput2-shaped events (the fields of an XIDeviceEvent) fed
// to the translation directly.

#include "platform/ui/Window.h"
#include "platform/ui/x11/TouchTranslator.h"

#include <gtest/gtest.h>

#include <X11/extensions/XI2.h>

#include <string>
#include <vector>

using namespace Platform;

namespace {

class FingerView : public View {
public:
    explicit FingerView(Rect frame) : View(frame) { setMultipleTouchEnabled(true); }
    std::vector<std::string> log;
    Point last;
    std::vector<int> tapCounts;  // of each touch as it began

    void touchesBegan(TouchSet const& t, Event const*) override
    {
        tapCounts.push_back(t.anyObject()->tapCount());
        record("began", t);
    }
    void touchesMoved(TouchSet const& t, Event const*) override { record("moved", t); }
    void touchesEnded(TouchSet const& t, Event const*) override { record("ended", t); }
    void touchesCancelled(TouchSet const& t, Event const*) override { record("cancelled", t); }

private:
    void record(char const* phase, TouchSet const& touches)
    {
        log.push_back(phase);
        last = touches.anyObject()->locationInView(this);
    }
};

XITouchEvent touchEvent(int type, int id, double x, double y)
{
    XITouchEvent e;
    e.evtype = type;
    e.detail = id;
    e.event_x = x;
    e.event_y = y;
    return e;
}

struct TwoKeys : ::testing::Test {
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 400, 200));
    std::shared_ptr<FingerView> left = std::make_shared<FingerView>(Rect(0, 0, 200, 200));
    std::shared_ptr<FingerView> right = std::make_shared<FingerView>(Rect(200, 0, 200, 200));
    // Pixels are points × 2.
    TouchTranslator translator{*window, 2};

    void SetUp() override
    {
        window->addSubview(left);
        window->addSubview(right);
    }
};

} // namespace

TEST_F(TwoKeys, TwoFingersAreTwoTouchesOnTheirOwnViews)
{
    translator.handle(touchEvent(XI_TouchBegin, 11, 100, 100), 1.0);
    translator.handle(touchEvent(XI_TouchBegin, 12, 700, 100), 1.0);
    EXPECT_EQ(window->activeTouches().size(), 2u);
    EXPECT_EQ(left->log, (std::vector<std::string>{"began"}));
    EXPECT_EQ(right->log, (std::vector<std::string>{"began"}));

    // Each finger moves its own touch; a finger that leaves its view still belongs to it.
    translator.handle(touchEvent(XI_TouchUpdate, 12, 300, 140), 1.1);
    EXPECT_EQ(right->log.back(), "moved");
    EXPECT_EQ(right->last, (Point{-50, 70}));
    EXPECT_EQ(left->log.size(), 1u);

    // One lifts, the other stays down.
    translator.handle(touchEvent(XI_TouchEnd, 11, 100, 100), 1.2);
    EXPECT_EQ(left->log.back(), "ended");
    EXPECT_EQ(window->activeTouches().size(), 1u);

    // The other is cancelled (the grab went elsewhere).
    translator.cancelAll(1.3);
    EXPECT_EQ(right->log.back(), "cancelled");
    EXPECT_TRUE(window->activeTouches().empty());
}

TEST_F(TwoKeys, EventsOfUnknownOrFinishedSequencesChangeNothing)
{
    translator.handle(touchEvent(XI_TouchUpdate, 5, 10, 10), 1.0);
    translator.handle(touchEvent(XI_TouchEnd, 5, 10, 10), 1.0);
    translator.handle(touchEvent(XI_ButtonPress, 1, 10, 10), 1.0);
    EXPECT_TRUE(left->log.empty());

    translator.handle(touchEvent(XI_TouchBegin, 5, 10, 10), 1.0);
    translator.handle(touchEvent(XI_TouchEnd, 5, 10, 10), 1.1);
    translator.handle(touchEvent(XI_TouchEnd, 5, 10, 10), 1.2);
    EXPECT_EQ(left->log, (std::vector<std::string>{"began", "ended"}));

    // An id begun again before its end was seen cancels the old sequence first.
    translator.handle(touchEvent(XI_TouchBegin, 6, 10, 10), 2.0);
    translator.handle(touchEvent(XI_TouchBegin, 6, 20, 20), 2.1);
    EXPECT_EQ(window->activeTouches().size(), 1u);
    EXPECT_EQ(left->log.back(), "began");
    EXPECT_EQ(left->log[left->log.size() - 2], "cancelled");
}

TEST_F(TwoKeys, TheMouseIsOneMoreFingerBesideTheTouches)
{
    translator.handle(touchEvent(XI_TouchBegin, 1, 100, 100), 1.0);
    translator.buttonPressed(600, 20, 1.0);
    translator.pointerMoved(600, 20, 1.05);   // no movement: nothing delivered
    translator.pointerMoved(640, 60, 1.1);
    EXPECT_EQ(right->log, (std::vector<std::string>{"began", "moved"}));
    EXPECT_EQ(right->last, (Point{120, 30}));
    EXPECT_TRUE(translator.mouseTouchActive());
    translator.buttonReleased(640, 60, 1.2);
    EXPECT_FALSE(translator.mouseTouchActive());
    EXPECT_EQ(window->activeTouches().size(), 1u);
    // Motion with the button up is no touch.
    translator.pointerMoved(500, 20, 1.3);
    EXPECT_EQ(right->log.back(), "ended");
}

// A mouse has no taps, only clicks: a click that follows a click quickly, at the same place, is
// the next tap of a multiple tap, as a second finger tap would be on a touch screen, so a double
// click reaches the controls as the double tap that restores a default.
TEST_F(TwoKeys, AQuickSecondClickAtThePlaceIsADoubleTap)
{
    // Each case: the first click (held for `held` seconds, dragged by `drag` points), then after
    // `gap` seconds a second click `offset` points away, and the tap count that second one has.
    // Pixels are points x 2.
    struct Case {
        char const* what;
        double held, drag, gap, offset;
        int second;
    } const cases[] = {
        {"a double click", 0.08, 0, 0.15, 0, 2},
        {"within a few points", 0.08, 3, 0.15, 6, 2},
        {"just in time", 0.08, 0, TapCounter::interval - 0.01, 0, 2},
        {"too late", 0.08, 0, TapCounter::interval + 0.05, 0, 1},
        {"too far away", 0.08, 0, 0.15, TapCounter::distance + 4, 1},
        {"after a drag", 0.08, 40, 0.15, 0, 1},
        {"after a long press", TapCounter::longestTap + 0.1, 0, 0.15, 0, 1},
    };
    double t = 10;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        left->tapCounts.clear();
        t += 5;
        translator.buttonPressed(100, 100, t);
        translator.pointerMoved(100 + 2 * c.drag, 100, t + c.held / 2);
        translator.buttonReleased(100 + 2 * c.drag, 100, t + c.held);
        t += c.held + c.gap;
        translator.buttonPressed(100 + 2 * c.offset, 100, t);
        translator.buttonReleased(100 + 2 * c.offset, 100, t + 0.05);
        EXPECT_EQ(left->tapCounts, (std::vector<int>{1, c.second}));
    }

    // A third quick click is a triple tap; a touch taken away ends the series; fingers of a
    // touch screen count alike.
    left->tapCounts.clear();
    t += 5;
    for (int i = 0; i < 3; ++i, t += 0.2) {
        translator.buttonPressed(100, 100, t);
        translator.buttonReleased(100, 100, t + 0.05);
    }
    translator.buttonPressed(100, 100, t);
    translator.cancelAll(t + 0.05);
    translator.buttonPressed(100, 100, t + 0.2);
    translator.buttonReleased(100, 100, t + 0.25);
    t += 5;
    translator.handle(touchEvent(XI_TouchBegin, 7, 100, 100), t);
    translator.handle(touchEvent(XI_TouchEnd, 7, 100, 100), t + 0.05);
    translator.handle(touchEvent(XI_TouchBegin, 8, 102, 100), t + 0.2);
    translator.handle(touchEvent(XI_TouchEnd, 8, 102, 100), t + 0.25);
    EXPECT_EQ(left->tapCounts, (std::vector<int>{1, 2, 3, 4, 1, 1, 2}));
}

// Two fingers at once are no multiple tap, and one finger's lift does not end another's tap.
TEST_F(TwoKeys, ASecondFingerStartsItsOwnSeries)
{
    translator.handle(touchEvent(XI_TouchBegin, 1, 100, 100), 1.0);
    translator.handle(touchEvent(XI_TouchBegin, 2, 600, 100), 1.05);
    translator.handle(touchEvent(XI_TouchEnd, 1, 100, 100), 1.1);
    translator.handle(touchEvent(XI_TouchEnd, 2, 600, 100), 1.15);
    translator.handle(touchEvent(XI_TouchBegin, 3, 600, 100), 1.3);
    translator.handle(touchEvent(XI_TouchEnd, 3, 600, 100), 1.35);
    EXPECT_EQ(left->tapCounts, (std::vector<int>{1}));
    EXPECT_EQ(right->tapCounts, (std::vector<int>{1, 2}));
}
