#include "platform/ui/Control.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {

// A knob-like control: follows a vertical drag with its value.
class DragKnob : public Control {
public:
    using Control::Control;
    double value = 0.5;
    int moves = 0;
    int cancels = 0;

protected:
    bool beginTracking(Touch* touch, Event const* event) override
    {
        lastY_ = touch->locationInView(nullptr).y;
        return Control::beginTracking(touch, event);
    }
    bool continueTracking(Touch* touch, Event const* event) override
    {
        ++moves;
        double y = touch->locationInView(nullptr).y;
        value += (lastY_ - y) / 200;
        lastY_ = y;
        return Control::continueTracking(touch, event);
    }
    void cancelTracking(Event const* event) override
    {
        ++cancels;
        Control::cancelTracking(event);
    }

private:
    double lastY_ = 0;
};

// Takes the wheel's steps, as a knob does.
class WheelKnob : public DragKnob {
public:
    using DragKnob::DragKnob;
    bool turnByWheel(Point delta) override
    {
        value -= delta.y / Window::kWheelNotch / 100;
        return true;
    }
};

// A 200 x 200 window filled by a scroll view over a taller content, a knob at the top left.
class ScrollContent : public ::testing::Test {
protected:
    void SetUp() override
    {
        window->addSubview(scroll);
        scroll->setContentSize({200, 1000});
        scroll->addSubview(content);
        content->addSubview(knob);
    }

    void drag(Point from, Point to)
    {
        Touch* t = window->beginTouch(from, time += 1);
        for (int i = 1; i <= 4; ++i)
            window->moveTouch(t, {from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4}, time += 0.05);
        window->endTouch(t, to, time += 0.05);
    }

    double time = 0;
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 200, 200));
    std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(Rect(0, 0, 200, 200));
    std::shared_ptr<View> content = std::make_shared<View>(Rect(0, 0, 200, 1000));
    std::shared_ptr<DragKnob> knob = std::make_shared<DragKnob>(Rect(0, 0, 100, 100));
};

} // namespace

TEST_F(ScrollContent, AControlKeepsItsDragAndTheViewDoesNotScroll)
{
    drag({50, 80}, {50, 20});
    EXPECT_EQ(knob->moves, 4);
    EXPECT_EQ(knob->cancels, 0);
    EXPECT_NEAR(knob->value, 0.8, 1e-9);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    EXPECT_FALSE(knob->isTracking());
}

TEST_F(ScrollContent, ADragOnPlainContentStillScrolls)
{
    drag({150, 150}, {150, 50});
    EXPECT_EQ(scroll->contentOffset().y, 100);
    // And on the scroll view itself, past the content's width.
    content->setFrame(Rect(0, 0, 100, 1000));
    drag({150, 150}, {150, 100});
    EXPECT_EQ(scroll->contentOffset().y, 150);
    EXPECT_EQ(knob->moves, 0);
}

TEST_F(ScrollContent, AControlHandsTheDragOverOnceThePanWasRefusedAndTheNextDragScrolls)
{
    // The refused pan leaves no trace on the following gesture.
    drag({50, 80}, {50, 20});
    drag({150, 150}, {150, 50});
    EXPECT_EQ(scroll->contentOffset().y, 100);
    EXPECT_EQ(knob->moves, 4);
}

TEST_F(ScrollContent, WithoutCancellingTheControlAndThePanBothFollowTheFinger)
{
    scroll->setCanCancelContentTouches(false);
    drag({50, 90}, {50, 30});
    EXPECT_EQ(knob->cancels, 0);
    EXPECT_EQ(knob->moves, 4);
    EXPECT_EQ(scroll->contentOffset().y, 60);
}

// A wheel step moves the innermost scroll view under the pointer that can still move that way,
// within the range a drag reaches; at its edge the step goes to the scroll view around it. A
// scroll view that moves only sideways takes a vertical step sideways.
TEST_F(ScrollContent, AWheelStepScrollsTheInnermostScrollViewThatCanMoveThatWay)
{
    auto strip = std::make_shared<ScrollView>(Rect(0, 150, 200, 50));
    strip->setContentSize({260, 50});
    content->addSubview(strip);
    scroll->setContentInset({10, 0, 0, 0});

    struct Case {
        char const* what;
        Point at;
        Point delta;
        bool moved;
        Point strip;
        Point scroll;
    };
    Case const cases[] = {
        {"down over the strip moves it sideways, the one way it moves", {100, 170}, {0, 40}, true, {40, 0}, {0, 0}},
        {"up over the strip moves it back", {100, 170}, {0, -40}, true, {0, 0}, {0, 0}},
        {"sideways over the strip moves the strip", {100, 170}, {40, 0}, true, {40, 0}, {0, 0}},
        {"the strip stops at its edge", {100, 170}, {40, 0}, true, {60, 0}, {0, 0}},
        {"past the strip's edge nothing moves sideways", {100, 170}, {40, 0}, false, {60, 0}, {0, 0}},
        {"down over the strip at its edge moves the page around it", {100, 170}, {0, 40}, true, {60, 0}, {0, 40}},
        {"up past the top stops at the inset", {100, 100}, {0, -100}, true, {60, 0}, {0, -10}},
        {"down past the end stops at the content's end", {100, 100}, {0, 5000}, true, {60, 0}, {0, 800}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(window->scrollWheel(c.at, c.delta), c.moved);
        EXPECT_EQ(strip->contentOffset(), c.strip);
        EXPECT_EQ(scroll->contentOffset(), c.scroll);
    }

    scroll->setScrollEnabled(false);
    EXPECT_FALSE(window->scrollWheel({100, 20}, {0, -40}));
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 800}));
    EXPECT_TRUE(window->activeTouches().empty());
}

// A control under the pointer that turns by the wheel takes the step and nothing scrolls; one
// that takes no input leaves it to the scroll view.
TEST_F(ScrollContent, AControlThatTurnsByTheWheelTakesTheStepBeforeTheScrollView)
{
    auto turning = std::make_shared<WheelKnob>(Rect(100, 0, 100, 100));
    content->addSubview(turning);
    EXPECT_TRUE(window->scrollWheel({150, 50}, {0, -2 * Window::kWheelNotch}));
    EXPECT_DOUBLE_EQ(turning->value, 0.52);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    EXPECT_TRUE(window->scrollWheel({50, 50}, {0, Window::kWheelNotch})) << "a plain control lets the page scroll";
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 40}));
    turning->setUserInteractionEnabled(false);
    EXPECT_TRUE(window->scrollWheel({150, 50}, {0, Window::kWheelNotch}));
    EXPECT_DOUBLE_EQ(turning->value, 0.52);
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 80}));
}

// A list reloaded with fewer rows shows its end, never an empty stretch past it; growing content
// leaves the offset where it was.
TEST_F(ScrollContent, AContentThatShrankBelowTheOffsetIsShownFromItsEnd)
{
    scroll->setContentOffset({0, 800});
    scroll->setContentSize({200, 300});
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 100}));
    scroll->setContentSize({200, 120});
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
    scroll->setContentOffset({0, 40});
    scroll->setContentSize({200, 5000});
    EXPECT_EQ(scroll->contentOffset(), (Point{0, 40}));
}
