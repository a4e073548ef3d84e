// Dragging a knob of the editor in a real X11 window, at every size of the layout table: each
// value change is drawn by one frame that covers the changed controls only, never the whole
// window, whatever the window's size (the app's default size once drew the whole window three or
// four times per change).

#include "screens/main/EditorWindowSupport.h"
#include "screens/support/LayoutSizes.h"

#include "controls/knob/Lumora_Ctrl_RotaryKnob_Base.h"
#include "controls/knob/Lumora_Ctrl_SwitchedLayer.h"
#include "platform/ui/x11/X11WindowHost.h"

#include "platform/ui/support/X11TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <sstream>

using namespace MainScreenTest;
using namespace EditorWindowSupport;
using XTestSupport::pumpUntil;

namespace {

struct Case {
    std::string name;
    Program program;
    Platform::Size size;
};

void PrintTo(Case const& c, std::ostream* out) { *out << c.name; }

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    auto add = [&](char const* kind, Program program, Platform::Size size) {
        std::ostringstream name;
        name << kind << '_' << size.width << 'x' << size.height;
        cases.push_back({name.str(), program, size});
    };
    for (Platform::Size size : LayoutSizes::desktop) {
        add("app", Program::PadApp, size);
        add("plugin", Program::Plugin, size);
    }
    for (Platform::Size size : LayoutSizes::phone)
        add("phone_app", Program::PhoneApp, size);
    return cases;
}

// The cutoff knob when the window shows it, else the first bound knob it shows (a narrow
// window shows part of a sideways-scrolling editor).
Lumora_Ctrl_RotaryKnob_Base* shownKnob(Platform::Window& window, int preferred)
{
    Lumora_Ctrl_RotaryKnob_Base* found = nullptr;
    for (Lumora_Control* c : boundControls(&window)) {
        auto* knob = dynamic_cast<Lumora_Ctrl_RotaryKnob_Base*>(c);
        // A knob of positions changes only every few moves.
        if (!knob || !c->parameter() || Lumora_SwitchPositions::configurationFor(*c->parameter()).isSwitched)
            continue;
        Platform::Point const centre = knob->convertPointToWindow({knob->bounds().midX(), knob->bounds().midY()});
        if (window.hitTest(centre, nullptr) != knob)
            continue;
        if (c->parameter()->id() == preferred)
            return knob;
        if (!found)
            found = knob;
    }
    return found;
}

class KnobDragRepaint : public ::testing::TestWithParam<Case> {};

TEST_P(KnobDragRepaint, EachValueChangeIsOneFrameOfTheChangedAreaOnly)
{
    REQUIRE_X_DISPLAY();
    Case const& c = GetParam();
    Rig rig(c.program, Platform::Rect({0, 0}, c.size));
    rig.show();
    rig.tick();
    Platform::X11WindowHost::Options options;
    options.scale = 1;
    options.title = "EditorWindowRepaintTest";
    Platform::X11WindowHost host(rig.window, options, Platform::RunLoop::main());
    ASSERT_TRUE(host.isOpen()) << host.error();
    int const width = static_cast<int>(std::lround(rig.window->bounds().size.width));
    int const height = static_cast<int>(std::lround(rig.window->bounds().size.height));
    ASSERT_TRUE(pumpUntil([&] { return host.framesDrawn() > 0 && !rig.window->hasPendingUpdate(); }));

    auto* knob = shownKnob(*rig.window, kCutoff);
    ASSERT_NE(knob, nullptr);
    Lumora::Parameter* parameter = rig.param(knob->parameter()->id());
    setFromHost(parameter, 0.1f);
    rig.tick();
    ASSERT_TRUE(pumpUntil([&] { return !rig.window->hasPendingUpdate(); }));

    XTestSupport::User user;
    Platform::Point const from = knob->convertPointToWindow({knob->bounds().midX(), knob->bounds().midY()});
    user.moveTo(host.windowId(), from.x, from.y);
    user.press(true);
    // Whatever fails, the button goes up, or the next case's press would find it down.
    struct Release {
        XTestSupport::User& user;
        ~Release() { user.press(false); }
    } release{user};
    ASSERT_TRUE(pumpUntil([&] { return !rig.window->activeTouches().empty(); }));
    // The press itself may draw (a touched control's look); the count starts with the first move.
    rig.tick();
    ASSERT_TRUE(pumpUntil([&] { return !rig.window->hasPendingUpdate(); }));

    constexpr int kMoves = 8;
    std::uint64_t const framesBefore = host.framesDrawn();
    double const pixelsBefore = host.pixelsDrawn();
    int changes = 0;
    for (int step = 1; step <= kMoves; ++step) {
        float const before = parameter->normalizedValue();
        // A change at any of the layout's scales, short of the centre where a knob holds.
        user.moveTo(host.windowId(), from.x, from.y - 4 * step);
        ASSERT_TRUE(pumpUntil([&] { return parameter->normalizedValue() != before; })) << "move " << step;
        ++changes;
        // The model's timer tells the other screens, as it does every 1/30 s in the app.
        rig.tick();
        ASSERT_TRUE(pumpUntil([&] { return !rig.window->hasPendingUpdate(); }));
    }
    std::uint64_t const frames = host.framesDrawn() - framesBefore;
    double const pixels = host.pixelsDrawn() - pixelsBefore;

    Platform::Rect const knobArea = knob->convertRectToView(knob->bounds(), nullptr);
    RecordProperty("frames_per_change", std::to_string(double(frames) / changes));
    RecordProperty("pixels_per_change", std::to_string(pixels / changes));
    EXPECT_LE(frames, static_cast<std::uint64_t>(changes)) << frames << " frames for " << changes << " changes";
    // The knob and what shows its value (a label beside it, the header's readout): a few knobs'
    // areas at most, far below the window's.
    EXPECT_LT(pixels / changes, 0.1 * width * height)
        << pixels / changes << " pixels a change in a window of " << width * height << ", the knob "
        << knobArea.width() * knobArea.height();
}

std::string caseName(::testing::TestParamInfo<Case> const& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Sizes, KnobDragRepaint, ::testing::ValuesIn(allCases()), caseName);

} // namespace
