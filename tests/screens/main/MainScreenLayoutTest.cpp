// The main screen fills its window: the editor frame on top and the row of side-edge button,
// strip and keyboard below it, abutting, inside the window, for each program on every size it
// meets, from the smallest window to a 4K screen; the whole surface shows, filling its scroll
// view one way, or a compact one fits the height and scrolls sideways; the strip fills the row's
// height and shows whole columns in both of its layouts; the keys reach across the keyboard.

#include "screens/main/MainScreenTestRig.h"

#include "controls/button/Lumora_CmndButton.h"
#include "controls/button/Lumora_SideEdgeButton.h"
#include "controls/lamp/Lumora_Ctrl_LampSelectorCntnr.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "screens/keyboard/Lumora_KeyboardScrollView.h"
#include "screens/main/Lumora_SynthFrmwrk_CmnPrmCntnrVw.h"
#include "screens/main/Lumora_SynthFrmwrk_CmnPrmVw.h"
#include "screens/main/Lumora_SynthFrmwrk_EdtrFrmCntnrVw.h"
#include "screens/main/Lumora_SynthFrmwrk_EdtrFrmVw.h"
#include "screens/main/Lumora_SynthFrmwrk_EdtrVw.h"
#include "screens/main/Lumora_SynthFrmwrk_KbdCntnrVw.h"
#include "screens/main/nibs/MainFrameView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace MainScreenTest;
using Platform::Rect;

namespace {

constexpr double tolerance = 0.5;

struct LayoutCase {
    Program program;
    Rect window;
    bool wideStrip;
};

std::ostream& operator<<(std::ostream& out, LayoutCase const& c)
{
    char const* names[] = {"plug-in", "pad app", "phone app"};
    return out << names[static_cast<int>(c.program)] << ' ' << c.window.width() << 'x' << c.window.height()
               << (c.wideStrip ? " wide strip" : "");
}

std::string text(Rect const& r)
{
    std::ostringstream out;
    out << '(' << r.minX() << ", " << r.minY() << ", " << r.width() << ", " << r.height() << ')';
    return out.str();
}

bool inside(Rect const& inner, Rect const& outer)
{
    return inner.minX() >= outer.minX() - tolerance && inner.minY() >= outer.minY() - tolerance &&
           inner.maxX() <= outer.maxX() + tolerance && inner.maxY() <= outer.maxY() + tolerance;
}

bool disjoint(Rect const& a, Rect const& b)
{
    return a.maxX() <= b.minX() + tolerance || b.maxX() <= a.minX() + tolerance || a.maxY() <= b.minY() + tolerance ||
           b.maxY() <= a.minY() + tolerance;
}

// A panel the program keeps at the row's end at times (the app's transport panel): a column
// where the row is tall enough, two rows of two in a lower one.
struct DockedPanel : Platform::View {
    Platform::Size sizeThatFits(Platform::Size room) const override
    {
        return room.height >= 210 ? Platform::Size{40, 210} : Platform::Size{76, 72};
    }
};

class MainScreenLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MainScreenLayout, FillsTheWindowWithNoGapAndNothingCut)
{
    LayoutCase const c = GetParam();
    Rig rig(c.program, c.window);
    MainViewController& screen = rig.show();
    if (c.wideStrip) {
        screen.actionToggleCommonParamVw(nullptr);
        rig.window->layoutIfNeeded();
    }
    auto* root = dynamic_cast<MainFrameView*>(screen.view());
    ASSERT_NE(root, nullptr);
    Rect const all = root->bounds();
    ASSERT_EQ(all.size, c.window.size);
    // The app shows its transport panel at the row's end while it plays through a server's
    // transport; the plug-in has none.
    auto panel = std::make_shared<DockedPanel>();
    if (c.program != Program::Plugin) {
        root->rowEndDock().addSubview(panel);
        root->setNeedsLayout();
        rig.window->layoutIfNeeded();
    }

    // The frame on top across the whole width; the row below it down to the bottom edge, its
    // parts side by side from the left edge to the right one.
    Rect const frame = screen.edtrFrmCntnrVw()->frame();
    EXPECT_NEAR(frame.minX(), 0, tolerance);
    EXPECT_NEAR(frame.minY(), 0, tolerance);
    EXPECT_NEAR(frame.width(), all.width(), tolerance);
    std::vector<Platform::View*> row;
    for (Platform::View* v : {static_cast<Platform::View*>(screen.sideEdgeButton()),
                              static_cast<Platform::View*>(screen.cmnPrmCntnrVw()),
                              static_cast<Platform::View*>(screen.kbdCntnrVw()), &root->rowEndDock()})
        if (v && !v->isHidden())
            row.push_back(v);
    ASSERT_FALSE(row.empty());
    double x = 0;
    for (Platform::View* v : row) {
        Rect const f = v->frame();
        EXPECT_TRUE(inside(f, all)) << text(f);
        EXPECT_NEAR(f.minX(), x, tolerance) << "no gap before " << text(f);
        EXPECT_NEAR(f.minY(), frame.maxY(), tolerance) << "right below the frame: " << text(f);
        EXPECT_NEAR(f.maxY(), all.maxY(), tolerance) << "down to the bottom edge: " << text(f);
        x = f.maxX();
    }
    EXPECT_NEAR(x, all.maxX(), tolerance) << "the row reaches the right edge";
    if (panel->superview()) {
        Rect const docked = panel->convertRectToView(panel->bounds(), root);
        // At the header's scale, in proportion with the editor.
        double const scale = screen.edtrFrmVw()->headerScale(screen.edtrFrmVw()->bounds().size);
        Platform::Size const asked = panel->sizeThatFits({0, (all.height() - frame.maxY()) / scale});
        EXPECT_NEAR(docked.width(), asked.width * scale, 1e-6);
        EXPECT_NEAR(docked.height(), asked.height * scale, 1e-6);
        EXPECT_TRUE(inside(docked, root->rowEndDock().frame())) << text(docked);
        EXPECT_NEAR(docked.maxX(), all.maxX(), tolerance) << text(docked);
    }
    // The keyboard keeps an octave to play on beside the strip, and its keys reach across it.
    Lumora_KeyboardScrollView* keyboard = screen.keyboardScrollVw();
    EXPECT_EQ(keyboard->frame(), screen.kbdCntnrVw()->bounds());
    if (screen.cmnPrmCntnrVw() && !screen.cmnPrmCntnrVw()->isHidden()) {
        EXPECT_GE(screen.kbdCntnrVw()->frame().width(), MainFrameView::minKeyboardWidth - tolerance);
    }
    EXPECT_GE(keyboard->contentSize().width, keyboard->bounds().width() - tolerance);
    EXPECT_GE(keyboard->contentOffset().x, 0);

    // The surface: a whole one shows whole and fills its scroll view in one direction at least
    // (both where the window lets the frame be as tall as the width asks); a compact one fits
    // the height and scrolls sideways, showing that it does.
    Platform::ScrollView* scroll = screen.edtrFrmVw()->edtrCntnrScrlVw;
    Rect const surface = screen.editorView()->frame();
    Rect const shown = scroll->bounds();
    if (Lumora_SynthFrmwrk_EdtrFrmVw::scrollsSideways(*screen.editorView())) {
        EXPECT_NEAR(surface.height(), shown.height(), tolerance) << text(surface) << " in " << text(shown);
        EXPECT_GE(surface.width(), shown.width() - tolerance) << text(surface) << " in " << text(shown);
        EXPECT_TRUE(scroll->showsScrollPosition(Platform::ScrollView::Axis::Horizontal) ||
                    surface.width() <= shown.width() + tolerance);
    } else {
        EXPECT_TRUE(inside(surface, shown)) << text(surface) << " in " << text(shown);
        bool const fillsWidth = std::fabs(surface.width() - shown.width()) <= 1;
        bool const fillsHeight = std::fabs(surface.height() - shown.height()) <= 1;
        EXPECT_TRUE(fillsWidth || fillsHeight) << text(surface) << " in " << text(shown);
        if (frame.height() < all.height() - MainFrameView::lowKeyboardHeight - tolerance) {
            EXPECT_TRUE(fillsWidth && fillsHeight) << "a band around " << text(surface) << " in " << text(shown);
        }
    }

    // The strip's controls are wholly shown or wholly beyond the container's edge, never cut;
    // the octave selector always shows, and the wide layout shows them all. The strip fills its
    // column's height unless the column is narrower than its ratio asks.
    if (auto* container = screen.cmnPrmCntnrVw(); container && !container->isHidden()) {
        Lumora_SynthFrmwrk_CmnPrmVw* strip = screen.commonParamVw();
        ASSERT_NE(strip, nullptr);
        Rect const place = container->bounds();
        Rect const drawn = strip->frame();
        double const ratio = container->aspectRatio();
        if (place.width() * ratio >= place.height() - 1) {
            EXPECT_NEAR(drawn.height(), place.height(), 1) << "fills the row: " << text(drawn);
        } else {
            EXPECT_NEAR(drawn.minY(), place.minY(), tolerance) << "at the top: " << text(drawn);
            EXPECT_GE(drawn.height(), place.height() * MainFrameView::smallestStripShare - 1) << text(drawn);
        }
        for (auto const& part : strip->subviews()) {
            if (part.get() == strip->backgroundImageVw)
                continue;
            Rect const partShown = part->convertRectToView(part->bounds(), container);
            EXPECT_TRUE(inside(partShown, place) || disjoint(partShown, place))
                << "cut at the container's edge: " << text(partShown) << " in " << text(place);
            if (c.wideStrip) {
                EXPECT_TRUE(inside(partShown, place)) << text(partShown);
            }
        }
        Rect const octave = strip->selectorOctave->convertRectToView(strip->selectorOctave->bounds(), container);
        EXPECT_TRUE(inside(octave, place)) << text(octave);
    }
}

std::vector<LayoutCase> allCases()
{
    std::vector<LayoutCase> cases;
    for (Program program : {Program::PadApp, Program::Plugin})
        for (Rect window : {Rect(0, 0, 480, 320), Rect(0, 0, 480, 800), Rect(0, 0, 800, 600), Rect(0, 0, 1024, 440),
                            Rect(0, 0, 1024, 573), Rect(0, 0, 1024, 768), Rect(0, 0, 768, 1024), Rect(0, 0, 1280, 1024),
                            Rect(0, 0, 1366, 1024), Rect(0, 0, 1920, 1080), Rect(0, 0, 2560, 1440),
                            Rect(0, 0, 3840, 2160)})
            for (bool wide : {false, true})
                cases.push_back({program, window, wide});
    for (Rect window : {Rect(0, 0, 568, 320), Rect(0, 0, 667, 375), Rect(0, 0, 736, 414), Rect(0, 0, 896, 414)})
        cases.push_back({Program::PhoneApp, window, false});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Programs, MainScreenLayout, ::testing::ValuesIn(allCases()));

// The dock takes room only while its panel shows: the panel comes centred in it, keeps where
// the user moved it as the window changes (inside the row), and once it is hidden the keyboard
// reaches the right edge again.
TEST(MainScreenLayoutDock, TakesRoomOnlyWhileItsPanelShows)
{
    Rig rig(Program::PadApp, Rect(0, 0, 1024, 768));
    MainViewController& screen = rig.show();
    auto* root = dynamic_cast<MainFrameView*>(screen.view());
    ASSERT_NE(root, nullptr);
    auto panel = std::make_shared<DockedPanel>();
    root->rowEndDock().addSubview(panel);
    auto relayout = [&] {
        root->setNeedsLayout();
        rig.window->layoutIfNeeded();
    };
    relayout();
    Rect const row = screen.kbdCntnrVw()->frame();
    Rect const dock = root->rowEndDock().frame();
    EXPECT_NEAR(row.maxX(), 1024 - 40, tolerance);
    EXPECT_NEAR(panel->frame().midY(), dock.height() / 2, tolerance) << "centred";

    panel->setFrame(Rect(0, 10, 40, 210));
    rig.window->resizeTo({1280, 1024});
    relayout();
    EXPECT_NEAR(panel->frame().minY(), 10, tolerance) << "kept where it was moved to";
    rig.window->resizeTo({480, 320});
    relayout();
    EXPECT_EQ(panel->frame().size, (Platform::Size{76, 72})) << "two rows of two in the low row";
    EXPECT_TRUE(inside(panel->frame(), root->rowEndDock().bounds())) << text(panel->frame());

    panel->setHidden(true);
    relayout();
    EXPECT_TRUE(root->rowEndDock().isHidden());
    EXPECT_NEAR(screen.kbdCntnrVw()->frame().maxX(), 480, tolerance);
}

// The strip fits the row's height; a row lower than the strip's design would shrink it, so the
// strip and its side-edge button stay out and the keyboard takes the row, the header's strip
// button still there to open it.
TEST(MainScreenLayoutStrip, LowRowLeavesTheStripToItsPopup)
{
    struct Case {
        double height;
        bool stripShown;
    };
    for (Case const c : {Case{440, false}, Case{573, true}}) {
        SCOPED_TRACE(c.height);
        Rig rig(Program::Plugin, Rect(0, 0, 1024, c.height));
        MainViewController& screen = rig.show();
        double const row = c.height - screen.edtrFrmCntnrVw()->frame().height();
        EXPECT_EQ(row >= screen.commonParamVw()->originalSize().height, c.stripShown) << "row " << row;
        EXPECT_EQ(screen.cmnPrmCntnrVw()->isHidden(), !c.stripShown);
        EXPECT_EQ(screen.sideEdgeButton()->isHidden(), !c.stripShown);
        EXPECT_EQ(screen.kbdCntnrVw()->frame().minX() == 0, !c.stripShown);
        EXPECT_FALSE(screen.edtrFrmVw()->btnCommonParam->isHidden());
    }
}

// The side-edge button switches the strip between its layouts. Wherever either layout shows
// the button stays, so that a layout too wide for the window (the wide one in a portrait
// window) can be switched back with the button that switched to it: tapping it twice returns
// the row to what it was, at every size from the smallest window to a 4K screen.
TEST(MainScreenLayoutStrip, SideEdgeButtonSwitchesBackAtEverySize)
{
    // The phone's main view has no strip of its own: its header's button opens it.
    for (Program program : {Program::Plugin, Program::PadApp}) {
        Rig rig(program, Rect(0, 0, 768, 1024));
        MainViewController& screen = rig.show();
        Platform::View* sideEdge = screen.sideEdgeButton();
        ASSERT_NE(sideEdge, nullptr);
        auto state = [&] {
            return std::make_tuple(screen.cmnPrmCntnrVw()->isHidden(), sideEdge->isHidden(),
                                   screen.cmnPrmCntnrVw()->frame(), screen.kbdCntnrVw()->frame());
        };
        std::vector<Platform::Size> sizes = {{768, 1024}, {480, 800}, {1024, 1366}};
        for (double width = 480; width <= 3840; width *= 1.23)
            for (double height = 320; height <= 2160; height *= 1.31)
                sizes.push_back({std::round(width), std::round(height)});
        for (Platform::Size const size : sizes) {
            SCOPED_TRACE(std::to_string(static_cast<int>(program)) + " " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            rig.window->resizeTo(size);
            rig.window->layoutIfNeeded();
            auto const before = state();
            bool const stripShown = !screen.cmnPrmCntnrVw()->isHidden();
            if (sideEdge->isHidden()) {
                EXPECT_FALSE(stripShown) << "a strip shows without its button";
                continue;
            }
            rig.tap(sideEdge);
            rig.window->layoutIfNeeded();
            ASSERT_FALSE(sideEdge->isHidden()) << "the way back is gone";
            EXPECT_TRUE(screen.cmnPrmCntnrVw()->altLayout());
            rig.tap(sideEdge);
            rig.window->layoutIfNeeded();
            EXPECT_FALSE(screen.cmnPrmCntnrVw()->altLayout());
            EXPECT_TRUE(state() == before) << "the row is back as it was";
        }
    }
}

// The picture behind the strip has panels; the tall layout ends between two of them, so the
// pixels along the container's right edge show the strip's backdrop, not a panel cut in half.
TEST(MainScreenLayoutStrip, TallLayoutEndsBetweenPanelsOfThePicture)
{
    Rig rig(Program::PadApp, Rect(0, 0, 1366, 1024));
    MainViewController& screen = rig.show();
    Platform::Image const image = rig.window->renderToImage();
    ASSERT_FALSE(image.isNull());
    auto* container = screen.cmnPrmCntnrVw();
    Rect const box = container->convertRectToView(container->bounds(), rig.window.get());
    Platform::Color const backdrop = *Lumora_Painter::sharedInstance()->commonParmBackgroundColor();
    int const x = static_cast<int>(box.maxX()) - 2;
    for (double share : {0.3, 0.5, 0.7}) {
        Platform::Color const pixel = image.pixel(x, static_cast<int>(box.minY() + share * box.height()));
        EXPECT_NEAR(pixel.green(), backdrop.green(), 0.03) << "at " << share << " of the height";
        EXPECT_NEAR(pixel.red(), backdrop.red(), 0.03) << "at " << share << " of the height";
    }
}

} // namespace

// The strip and its side-edge button as a user drags the window wider, one pixel at a time, from
// 960 to 1200 pixels, at the heights of the layout table and, on a screen scaled by 1.25 (where
// a pixel is a fraction of a point), at every height about where the row grows too low for the
// strip in that span. As the window widens the row only gets lower and the room beside the
// keyboard only wider, so each of them comes or goes at most once; the button shows at a size in
// both layouts alike, wherever a layout shows the strip (a way back from either); and the strip
// never leaves a row too low for it while its button stays: both go at the same pixel.
class MainScreenStripSweep : public ::testing::TestWithParam<std::tuple<Program, double>> {};

TEST_P(MainScreenStripSweep, StripAndSideEdgeButtonChangeOnceAsTheWindowWidens)
{
    auto const [program, scale] = GetParam();
    std::vector<int> heights = {320, 440, 573, 600, 768, 800, 1024, 1080, 1440, 2160};
    if (scale != 1)
        for (int height = 595; height <= 625; ++height)
            heights.push_back(height);
    Rig rig(program, Rect(0, 0, 960 / scale, 573 / scale));
    MainViewController& screen = rig.show();
    auto* strip = screen.cmnPrmCntnrVw();
    Platform::View* sideEdge = screen.sideEdgeButton();
    ASSERT_TRUE(strip && sideEdge);
    struct Row {
        bool strip, button;
    };
    for (int height : heights) {
        std::vector<Row> rows[2];
        for (bool wide : {false, true}) {
            if (strip->altLayout() != wide)
                strip->toggleLayout();
            for (int width = 960; width <= 1200; ++width) {
                rig.window->resizeTo({width / scale, height / scale});
                rig.window->layoutIfNeeded();
                rows[wide].push_back({!strip->isHidden(), !sideEdge->isHidden()});
            }
        }
        for (bool wide : {false, true}) {
            SCOPED_TRACE(std::to_string(height) + " pixels high, " + (wide ? "wide" : "tall") + " layout");
            int stripChanges = 0, buttonChanges = 0;
            for (std::size_t i = 0; i < rows[wide].size(); ++i) {
                int const width = 960 + static_cast<int>(i);
                Row const now = rows[wide][i];
                EXPECT_TRUE(!now.strip || now.button) << width << ": a strip without its button";
                EXPECT_EQ(now.button, rows[!wide][i].button) << width << ": no way back from the other layout";
                if (i == 0)
                    continue;
                Row const before = rows[wide][i - 1];
                stripChanges += before.strip != now.strip;
                buttonChanges += before.button != now.button;
                if (before.strip && !now.strip) {
                    EXPECT_FALSE(now.button) << width << ": the strip went and left its button";
                }
            }
            EXPECT_LE(stripChanges, 1);
            EXPECT_LE(buttonChanges, 1);
        }
    }
}

std::string stripSweepName(::testing::TestParamInfo<std::tuple<Program, double>> const& info)
{
    return std::string(std::get<0>(info.param) == Program::Plugin ? "Plugin" : "App") +
           (std::get<1>(info.param) == 1 ? "AtScale1" : "AtScale1_25");
}

INSTANTIATE_TEST_SUITE_P(ProgramsAndScales, MainScreenStripSweep,
                         ::testing::Combine(::testing::Values(Program::Plugin, Program::PadApp),
                                            ::testing::Values(1.0, 1.25)),
                         stripSweepName);
