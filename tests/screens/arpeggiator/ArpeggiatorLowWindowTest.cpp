// The arpeggiator in the lowest window the app allows (480 x 320): its page is taller than the
// window has room for, so it scrolls, and a bar at its right edge says so, plainly seen on the
// editor's dark panels; scrolled to its end, the bar reaches the bottom and the last row shows.

#include "screens/main/MainScreenTestRig.h"

#include "controls/layout/Lumora_ScalableContainerView.h"
#include "platform/graphics/Image.h"
#include "controls/button/Lumora_CmndButton.h"
#include "screens/main/Lumora_SynthFrmwrk_EdtrFrmVw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace MainScreenTest;
using Platform::Rect;
using Axis = Platform::ScrollView::Axis;

namespace {

// The mean of the largest channel difference between two pictures over a rectangle.
double meanDifference(Platform::Image const& a, Platform::Image const& b, Rect const& r)
{
    double sum = 0;
    int n = 0;
    for (int y = static_cast<int>(std::ceil(r.minY())); y < static_cast<int>(std::floor(r.maxY())); ++y)
        for (int x = static_cast<int>(std::ceil(r.minX())); x < static_cast<int>(std::floor(r.maxX())); ++x) {
            Platform::Color const p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()), std::abs(p.blue() - q.blue())});
            ++n;
        }
    return n > 0 ? sum / n : 0;
}

TEST(ArpeggiatorLowWindow, ShowsThatItScrollsAndScrollsToItsEnd)
{
    for (Program program : {Program::PadApp, Program::Plugin}) {
        SCOPED_TRACE(program == Program::Plugin ? "plug-in" : "app");
        Rig rig(program, Rect(0, 0, 480, 320));
        MainViewController& screen = rig.show();
        screen.actionOpenArpeggiatorEditor(screen.edtrFrmVw()->btnArpeggiator);
        rig.window->layoutIfNeeded();
        Platform::ViewController* editor = screen.presentedViewController();
        ASSERT_NE(editor, nullptr);
        auto* container =
            UIView_Lumora_Control_Container_View::findDescendantWithClass<Lumora_ScalableContainerView>(editor->view());
        ASSERT_NE(container, nullptr);
        Rect const w = rig.window->bounds();
        Rect const shown = container->convertRectToView(container->bounds(), nullptr).intersection(w);
        ASSERT_GT(container->maximumContentOffset().y, 0) << "the page is cut at the bottom: it scrolls";
        ASSERT_TRUE(container->showsScrollIndicator(Axis::Vertical));

        Rect const bar = container->convertRectToView(container->scrollIndicatorFrame(Axis::Vertical), nullptr);
        EXPECT_TRUE(shown.contains(bar)) << "the bar shows in the window";
        EXPECT_GE(bar.height(), Platform::ScrollView::scrollIndicatorMinimumLength);
        EXPECT_LT(bar.height(), shown.height() * 0.9) << "as long as the share that shows";
        // Seen: the picture with the bar differs plainly from the one without it.
        Platform::Image const with = rig.window->renderToImage();
        container->setShowsVerticalScrollIndicator(false);
        Platform::Image const without = rig.window->renderToImage();
        container->setShowsVerticalScrollIndicator(true);
        EXPECT_GT(meanDifference(with, without, bar), 0.3);

        container->setContentOffset(container->maximumContentOffset());
        rig.window->layoutIfNeeded();
        Rect const end = container->convertRectToView(container->scrollIndicatorFrame(Axis::Vertical), nullptr);
        EXPECT_NEAR(end.maxY(), shown.maxY() - Platform::ScrollView::scrollIndicatorInset, 1) << "the bar at the end";
        Platform::View* content = container->contentView();
        ASSERT_NE(content, nullptr);
        EXPECT_LE(content->convertRectToView(content->bounds(), nullptr).maxY(), shown.maxY() + 0.5)
            << "the last row shows";
    }
}

} // namespace
