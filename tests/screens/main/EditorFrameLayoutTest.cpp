// The editor frame's header insets and title image, and the surface fit of each mode.

#include "controls/button/Lumora_CmndButton.h"
#include "controls/painter/Lumora_Painter.h"
#include "controls/painter/themes/Painter.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ScrollView.h"
#include "screens/main/Lumora_SynthFrmwrk_EdtrFrmVw.h"
#include "screens/main/Lumora_SynthFrmwrk_EdtrVw.h"
#include "screens/main/nibs/MainScreenNibs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct IdiomScope {
    explicit IdiomScope(char const* idiom) { ::setenv("CORVANE_UI_IDIOM", idiom, 1); }
    ~IdiomScope() { ::unsetenv("CORVANE_UI_IDIOM"); }
};

std::shared_ptr<Lumora_SynthFrmwrk_EdtrFrmVw> makeFrame(Platform::Rect frame, Platform::EdgeInsets safeArea = {})
{
    registerMainScreenNibs();
    auto objects = Platform::Nib::loadNibNamed("SynthFrmwrk_EditorFrm", nullptr);
    auto view = std::dynamic_pointer_cast<Lumora_SynthFrmwrk_EdtrFrmVw>(objects.at(0));
    view->setFrame(frame);
    view->setSafeAreaInsets(safeArea);
    return view;
}

TEST(EditorFrameLayout, HeaderInsetsAreTakenOnceFromTheDeviceAndSafeArea)
{
    {
        IdiomScope phone("phone");
        auto frame = makeFrame(Platform::Rect(0, 0, 667, 375), Platform::EdgeInsets{0, 44, 0, 0});
        frame->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(frame->constraintforHeaderLeft->constant(), 44);
        EXPECT_DOUBLE_EQ(frame->constraintforHeaderRight->constant(), 8) << "at least 8 points";
        frame->setSafeAreaInsets(Platform::EdgeInsets{0, 0, 0, 30});
        frame->setNeedsLayout();
        frame->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(frame->constraintforHeaderRight->constant(), 8) << "set once, at the first layout";
    }
    {
        IdiomScope phone("phone");
        auto frame = makeFrame(Platform::Rect(0, 0, 667, 375), Platform::EdgeInsets{0, 0, 0, 44});
        frame->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(frame->constraintforHeaderRight->constant(), 44);
    }
    IdiomScope pad("pad");
    auto frame = makeFrame(Platform::Rect(0, 0, 1024, 400), Platform::EdgeInsets{0, 44, 0, 44});
    frame->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(frame->constraintforHeaderLeft->constant(), 16);
    EXPECT_DOUBLE_EQ(frame->constraintforHeaderRight->constant(), 16);
}

// The title image shows from 460 points on, whole where there is room, narrower scaled down
// (never below half its size) or its mark alone, and always leaves the preset name room to show
// a name: the name is the way into the browser. Across the widths of windows and phones the name
// keeps that room, the image keeps its proportions, and nothing in the header overlaps.
TEST(EditorFrameLayout, TitleImageShowsFrom460BesideThePresetName)
{
    Painter productTheme;
    ASSERT_FALSE(productTheme.headerTitleImage().isNull());
    for (char const* idiom : {"pad", "phone"}) {
        IdiomScope scope(idiom);
        for (double width = 440; width <= 1400; width += 1) {
            SCOPED_TRACE(std::string(idiom) + " " + std::to_string(width));
            auto frame = makeFrame(Platform::Rect(0, 0, width, 300));
            frame->headerImgVw->setImage(productTheme.headerTitleImage());
            frame->layoutIfNeeded();
            Platform::Rect const name = frame->btnSoundPresetName->frame();
            Platform::ImageView const& title = *frame->headerImgVw;
            EXPECT_GE(name.width(), 150);
            EXPECT_EQ(title.isHidden(), width < 460);
            if (!title.isHidden()) {
                EXPECT_LE(title.frame().maxX(), frame->btnSoundPresetPrev->frame().minX());
                EXPECT_GE(title.frame().minX(), 0);
                Platform::Size const design = title.image().size();
                Platform::Rect const drawn = title.imageRectForSize(design);
                EXPECT_NEAR(drawn.width() / drawn.height(), design.width / design.height, 1e-9);
                EXPECT_GE(drawn.width(), design.width / 2) << "readable, or the mark at its own size";
                EXPECT_TRUE(title.clipsToBounds() || drawn.width() <= title.bounds().width() + 1e-9);
                EXPECT_GE(title.bounds().width(), 22) << "at least the mark shows";
            }
            EXPECT_LE(frame->btnSoundPresetPrev->frame().maxX(), name.minX());
            EXPECT_LE(name.maxX(), frame->btnSoundPresetNext->frame().minX());
            EXPECT_LE(frame->btnSoundPresetNext->frame().maxX(), frame->btnCommonParam->frame().minX());
        }
    }
    IdiomScope pad("pad");
    auto wide = makeFrame(Platform::Rect(0, 0, 1024, 300));
    wide->headerImgVw->setImage(productTheme.headerTitleImage());
    wide->layoutIfNeeded();
    EXPECT_FALSE(wide->headerImgVw->isHidden());
    EXPECT_EQ(wide->headerImgVw->frame().size, wide->headerImgVw->image().size()) << "whole at its size";
}

// A 1024 x 334 surface in a frame 1200 wide: a whole one (the pad's, in the app or the plug-in)
// fits whole, by the width in a frame as tall as the width asks or taller, by the height in a
// lower one; a compact one (made for the plug-in on a pad, or a phone's) fits the height and
// scrolls sideways. Where the header and the whole surface would show above their design size,
// the header grows with them (a compact surface's header as far as a whole one's would), so it
// keeps in proportion with the panels. The frame says how tall it needs to be for each.
TEST(EditorFrameLayout, SurfaceFitFollowsProgramAndDevice)
{
    struct Case {
        char const* idiom;
        bool framePlugin;
        bool surfacePlugin;
        double height; // the frame's
        double header; // the header's scale
        double scale;  // the surface's
        double needs;
    };
    double const header = Lumora_SynthFrmwrk_EdtrFrmVw::headerHeight;
    double const byWidth = 1200.0 / 1024.0;
    double const grownNeeds = byWidth * (header + 334);
    double const compact = (544 - header * byWidth) / 334;
    for (Case c : {Case{"pad", true, false, 544, byWidth, byWidth, grownNeeds},
                   Case{"pad", false, false, 544, byWidth, byWidth, grownNeeds},
                   Case{"pad", false, false, 2000, byWidth, byWidth, grownNeeds},
                   Case{"pad", true, false, 344, 1, 300.0 / 334.0, grownNeeds},
                   Case{"pad", false, false, 344, 1, 300.0 / 334.0, grownNeeds},
                   Case{"pad", false, false, 420, 420 / (header + 334), 420 / (header + 334), grownNeeds},
                   Case{"pad", true, true, 544, byWidth, compact, header + 334},
                   Case{"phone", false, false, 544, byWidth, compact, header + 334},
                   Case{"phone", true, false, 344, 1, 300.0 / 334.0, header + 334}}) {
        IdiomScope idiom(c.idiom);
        auto frame = makeFrame(Platform::Rect(0, 0, 1200, c.height));
        frame->setIsPlugin(c.framePlugin);
        auto surface = std::make_shared<Lumora_SynthFrmwrk_EdtrVw>();
        surface->setIsPlugin(c.surfacePlugin);
        frame->edtrCntnrScrlVw->addSubview(surface);
        frame->layoutIfNeeded();
        SCOPED_TRACE(std::string(c.idiom) + (c.framePlugin ? " plug-in" : " app") + (c.surfacePlugin ? ", compact" : "") +
                     " " + std::to_string(c.height));
        EXPECT_NEAR(frame->headerScale(frame->bounds().size), c.header, 1e-9);
        EXPECT_NEAR(frame->headerView->frame().height(), header * c.header, 1e-9);
        EXPECT_NEAR(frame->headerView->bounds().width(), 1200 / c.header, 1e-9) << "laid out in its own points";
        EXPECT_NEAR(frame->edtrCntnrScrlVw->frame().minY(), header * c.header, 1e-9);
        EXPECT_NEAR(surface->transform().a, c.scale, 1e-9);
        EXPECT_NEAR(frame->edtrCntnrScrlVw->contentSize().width, 1024 * c.scale, 1e-6);
        EXPECT_NEAR(frame->heightShowingSurface(1200), c.needs, 1e-9);
    }
    // Narrower than its design, a whole surface needs the header at its own size above it.
    IdiomScope pad("pad");
    auto frame = makeFrame(Platform::Rect(0, 0, 800, 600));
    frame->edtrCntnrScrlVw->addSubview(std::make_shared<Lumora_SynthFrmwrk_EdtrVw>());
    EXPECT_NEAR(frame->heightShowingSurface(800), header + 800.0 * 334 / 1024, 1e-9);
}

} // namespace
