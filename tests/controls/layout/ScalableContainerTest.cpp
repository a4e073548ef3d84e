/*
 * Tests the scalable container, which finds a scalable content view among its descendants and
 * scales it to fit the container's width. The scale is capped at the owner's scaleOfContent, or at
 * 1 when there is no owner. Content shorter than the container is centred, and taller content is
 * placed at the top and scrolls. A refit happens only when the container's size or the owner's
 * scale changes. After a refit the scroll offset is later returned to the top, and taps beside the
 * content are reported to the owner as touches outside.
 */
#include "controls/layout/Lumora_ScalableContainerView.h"
#include "controls/layout/Lumora_ScalableContentView.h"

#include "platform/foundation/RunLoop.h"
#include "common/WaitFor.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace Platform;

namespace {

// With a scale of 10 the cap stays above any fitting scale here, so the container's width alone
// sets the scale.
struct Owner : Lumora_ScalableContainer_Delegate {
    float scale = 10;
    int outside = 0;
    float scaleOfContent() override { return scale; }
    void touchOutsideOfContent() override { ++outside; }
};

// A container in a window holding a content laid out at 1000 x 500.
class ScalableContainer : public ::testing::Test {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 1000, 1000));
    std::shared_ptr<Lumora_ScalableContainerView> container =
        std::make_shared<Lumora_ScalableContainerView>(Rect(0, 0, 500, 600));
    std::shared_ptr<Lumora_ScalableContentView> content =
        std::make_shared<Lumora_ScalableContentView>(Rect(0, 0, 1000, 500));
    Owner owner;

    void SetUp() override
    {
        // The content records its 1000 x 500 original size here, before the container scales it.
        content->awakeFromNib();
        container->addSubview(content);
        container->setContainerDelegate(&owner);
        window->addSubview(container);
    }

    void resize(double width, double height)
    {
        container->setFrame(Rect(0, 0, width, height));
        container->layoutIfNeeded();
    }
};

void expectRect(Rect const& actual, Rect const& expected)
{
    // Scales are 32-bit floats.
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-4);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-4);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-4);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-4);
}

} // namespace

TEST_F(ScalableContainer, FitsTheContentToItsWidthAndRefitsOnResize)
{
    EXPECT_EQ(content->originalSize(), (Size{1000, 500}));
    container->layoutIfNeeded();
    EXPECT_EQ(container->contentView(), content.get());
    // The scale is 500 / 1000 = 0.5, giving 500 x 250, and y = (600 - 250) / 2 = 175 centres it.
    expectRect(content->frame(), {0, 175, 500, 250});
    EXPECT_EQ(container->contentSize(), (Size{500, 250}));
    EXPECT_EQ(container->lastSize(), (Size{500, 600}));
    EXPECT_EQ(container->lastScale(), 10.0f);

    resize(800, 600);
    // The scale is 800 / 1000 = 0.8, giving 800 x 400, and y = (600 - 400) / 2 = 100.
    expectRect(content->frame(), {0, 100, 800, 400});
    EXPECT_EQ(container->contentSize(), (Size{800, 400}));

    // Narrower than tall content: fit the width, scroll the rest.
    resize(1000, 300);
    // The scale is 1, giving 1000 x 500, which is taller than 300, so the content sits at y 0.
    expectRect(content->frame(), {0, 0, 1000, 500});
    EXPECT_EQ(container->contentSize(), (Size{1000, 500}));
}

TEST_F(ScalableContainer, RefitsWhenTheOwnersScaleChangesOnly)
{
    container->layoutIfNeeded();
    // Same size and scale: a new pass leaves a moved content where it is.
    content->setCenter({42, 42});
    container->layoutSubviews();
    // Neither the size nor the scale changed, so the pass does not refit and the moved centre
    // stands.
    EXPECT_EQ(content->center(), (Point{42, 42}));

    owner.scale = 0.2f;
    container->layoutSubviews();
    // The cap of 0.2 is below the fitting scale of 0.5, giving 200 x 100, centred at x (500 - 200)
    // / 2 = 150 and y (600 - 100) / 2 = 250.
    expectRect(content->frame(), {150, 250, 200, 100});
    EXPECT_EQ(container->lastScale(), 0.2f);

    // Without an owner the largest scale is 1.
    container->setContainerDelegate(nullptr);
    container->layoutSubviews();
    // With the cap back at 1, the fitting scale of 0.5 applies again.
    expectRect(content->frame(), {0, 175, 500, 250});
}

TEST_F(ScalableContainer, ReturnsToItsTopEdgeAfterARefit)
{
    // The scale is 250 / 1000 = 0.25, so the content is 125 high in a 100-high container.
    resize(250, 100);  // the content is 125 high: it scrolls
    container->setContentOffset({0, 20});
    // The scale is 0.24, so the content is 120 high. Its largest offset is 20, which still fits
    // the current offset.
    resize(240, 100);  // 120 high: the offset still fits, and stays until the nudge
    EXPECT_EQ(container->contentOffset(), (Point{0, 20}));
    // The return to the top happens after the resize, while the run loop is pumped.
    EXPECT_TRUE(TestWait::pumpUntil([&] { return container->contentOffset() == Point{0, 0}; }))
        << container->contentOffset().y;
}

TEST_F(ScalableContainer, TapBesideTheContentIsReported)
{
    container->layoutIfNeeded();  // content at (0, 175) 500 x 250
    // The point y 50 is above the content, which spans y 175 to 425, so it counts as outside. The
    // point y 300 is inside it.
    window->tap({250, 50}, 1);
    EXPECT_EQ(owner.outside, 1);
    window->tap({250, 300}, 2);
    EXPECT_EQ(owner.outside, 1);
}

TEST(ScalableContainerAlone, WithoutContentLaysOutNothing)
{
    auto container = std::make_shared<Lumora_ScalableContainerView>(Rect(0, 0, 300, 300));
    container->addSubview(std::make_shared<View>(Rect(0, 0, 600, 600)));
    container->layoutIfNeeded();
    // A plain view is never taken as content, so there is nothing to scale and the scale stays 1.
    EXPECT_EQ(container->contentView(), nullptr);
    EXPECT_EQ(container->contentSize(), (Size{0, 0}));
    EXPECT_EQ(container->lastScale(), 1.0f);
}

TEST(ScalableContainerAlone, PlacesANestedContentInTheContainersCoordinates)
{
    auto container = std::make_shared<Lumora_ScalableContainerView>(Rect(0, 0, 400, 400));
    auto wrapper = std::make_shared<View>(Rect(30, 40, 300, 300));
    auto content = std::make_shared<Lumora_ScalableContentView>(Rect(0, 0, 200, 100));
    wrapper->addSubview(content);
    container->addSubview(wrapper);
    container->layoutIfNeeded();
    EXPECT_EQ(container->contentView(), content.get());
    // Unscaled without an owner, and centred in the container wherever its superview lies.
    expectRect(content->convertRectToView(content->bounds(), container.get()), {100, 150, 200, 100});
}

TEST(ScalableContainerAlone, AContentViewGoneIsSearchedAgain)
{
    auto container = std::make_shared<Lumora_ScalableContainerView>(Rect(0, 0, 300, 300));
    auto first = std::make_shared<Lumora_ScalableContentView>(Rect(0, 0, 100, 100));
    container->setContentView(first.get());
    EXPECT_EQ(container->contentView(), first.get());
    // Once the first content is destroyed, the container must not keep returning it. It searches
    // its subviews again and finds the second one.
    first.reset();
    auto second = std::make_shared<Lumora_ScalableContentView>(Rect(0, 0, 100, 100));
    container->addSubview(second);
    EXPECT_EQ(container->contentView(), second.get());
}
