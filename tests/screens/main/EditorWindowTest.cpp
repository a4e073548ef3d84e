// The product's editor in a real X11 window, played through XTest as a user would: a key sounds
// a note, a vertical drag on the cutoff knob moves the cutoff by the knob's drag rule, a double
// click restores its default, a held press opens a control's mapping in learn mode, a drag
// across a lamp selector steps it, the preset arrow changes the name shown, the settings button
// opens the settings, holding Alt holds the browser's Alt mode; the window shows the headless
// picture and costs almost nothing while idle.

#include "screens/main/EditorWindowSupport.h"

#include "controls/button/Lumora_CmndButton.h"
#include "controls/knob/Lumora_Ctrl_RotaryKnob_Base.h"
#include "controls/lamp/Lumora_Ctrl_LampSelectorCntnr.h"
#include "controls/midilearn/Lumora_ControlStatusView.h"
#include "screens/midimapping/Lumora_MidiMapperElmntVwCtrlr.h"
#include "engine/audio/iAudioIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "screens/keyboard/Lumora_KeyView.h"
#include "model/framework/Shared_Information.h"
#include "screens/keyboard/Lumora_KeyboardScrollView.h"

#include "screens/main/EditorWindowFixture.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <filesystem>

using namespace MainScreenTest;
using namespace EditorWindowSupport;
using XTestSupport::pumpUntil;

namespace {


class EditorWindow : public EditorInWindow {
protected:
    void SetUp() override
    {
        REQUIRE_X_DISPLAY();
        open(Program::PadApp, "EditorWindowTest");
    }

    Platform::Image screenshot(int width, int height)
    {
        // Whatever the tree still asks for is drawn first (a tick may have changed it since the
        // last frame), and the server finishes the drawing it was sent.
        EXPECT_TRUE(pumpUntil([&] { return !rig->window->hasPendingUpdate(); }));
        XSync(host->display(), False);
        return user.screenshot(host->windowId(), width, height);
    }
};


} // namespace

TEST_F(EditorWindow, TheWindowShowsTheHeadlessPictureOfTheEditor)
{
    Platform::Image shown = screenshot(1024, 768);
    Platform::Image headless = rig->window->renderToImage(1);
    EXPECT_TRUE(XTestSupport::samePicture(shown, headless));
}

TEST_F(EditorWindow, AClickOnAKeySoundsANoteInTheEngine)
{
    auto* keyboard = rig->screen->keyboardScrollVw();
    ASSERT_NE(keyboard, nullptr);
    // Low on the keyboard: a white key.
    Platform::Point const p = keyboard->convertPointToWindow({keyboard->bounds().size.width / 2 + keyboard->bounds().origin.x,
                                                              keyboard->bounds().size.height * 0.85 + keyboard->bounds().origin.y});
    auto* key = dynamic_cast<Lumora_KeyView*>(rig->window->hitTest(p, nullptr));
    ASSERT_NE(key, nullptr) << "no key under the keyboard's lower middle";

    rig->engine().allocateRenderResources(48000.0f);
    user.moveTo(host->windowId(), p.x, p.y);
    user.press(true);
    ASSERT_TRUE(pumpUntil([&] { return key->pressed(); }));

    std::vector<float> left(512), right(512);
    std::vector<float*> outputs{left.data(), right.data()};
    bool noteOn = false;
    double energy = 0;
    for (int block = 0; block < 8; ++block) {
        for (auto const& m : rig->io->renderBlock({}, outputs, 512, 48000.0f, {}, {}))
            noteOn = noteOn || m.kind() == 0x90;
        for (float s : left)
            energy += double(s) * s;
    }
    EXPECT_TRUE(noteOn);
    EXPECT_GT(energy, 0.0);

    // The key goes dark when the engine reports the note-off on a tick.
    user.press(false);
    EXPECT_TRUE(pumpUntil([&] {
        rig->io->renderBlock({}, outputs, 512, 48000.0f, {}, {});
        rig->tick();
        return !key->pressed();
    }));
}

TEST_F(EditorWindow, AVerticalDragOnTheCutoffKnobMovesItByTheDragRule)
{
    auto* knob = knobFor(rig->screen->view(), kCutoff);
    ASSERT_NE(knob, nullptr);
    ASSERT_TRUE(Lumora_Ctrl_RotaryKnob_Base::isControlTypeLinear()) << "the pad app's knobs drag linearly";
    setFromHost(rig->param(kCutoff), 0.5f);
    rig->tick();
    ASSERT_NEAR(knob->trueInternaValue(), 0.5f, 1e-6);

    Platform::Point const from = centre(knob);
    Platform::Point const to{from.x, from.y - 40};
    // The rule: up by the knob's resolution (in its own points) is the whole travel.
    double const rise = knob->convertPointFromWindow(from).y - knob->convertPointFromWindow(to).y;
    float const expected = std::clamp(0.5f + static_cast<float>(rise / knob->linerResolution()), 0.0f, 1.0f);

    user.moveTo(host->windowId(), from.x, from.y);
    user.press(true);
    for (int step = 1; step <= 4; ++step) {
        user.moveTo(host->windowId(), from.x, from.y - 10 * step);
        XTestSupport::pumpFor(0.02);
    }
    user.press(false);
    ASSERT_TRUE(pumpUntil([&] { return std::fabs(rig->param(kCutoff)->normalizedValue() - expected) < 1e-4f; }))
        << "cutoff " << rig->param(kCutoff)->normalizedValue() << ", expected " << expected;
}

// A mouse plays the touch controls: a double click is the double tap that restores a knob's
// default, a press held still is the long press that opens a control's mapping in learn mode,
// and a drag is the pan that steps a lamp selector.
TEST_F(EditorWindow, ADoubleClickRestoresTheKnobsDefault)
{
    auto* knob = knobFor(rig->screen->view(), kCutoff);
    ASSERT_NE(knob, nullptr);
    float const fallback = knob->normalizedDefaultValue();
    setFromHost(rig->param(kCutoff), fallback > 0.5f ? 0.1f : 0.9f);
    rig->tick();
    Platform::Point const p = centre(knob);
    user.click(host->windowId(), p.x, p.y);
    user.click(host->windowId(), p.x, p.y);
    EXPECT_TRUE(pumpUntil([&] { return std::fabs(rig->param(kCutoff)->normalizedValue() - fallback) < 1e-6f; }))
        << "cutoff " << rig->param(kCutoff)->normalizedValue() << ", default " << fallback;
}

TEST_F(EditorWindow, AHeldPressOnAControlInLearnModeOpensItsMapping)
{
    rig->screen->actionMidiMapping(nullptr);
    rig->window->layoutIfNeeded();
    Lumora_ControlStatusView* overlay = nullptr;
    for (auto const& o : rig->screen->setControlStatusViews())
        if (o->parameterIndex() == kCutoff)
            overlay = o.get();
    ASSERT_NE(overlay, nullptr);
    Platform::Point const p = centre(overlay);
    user.moveTo(host->windowId(), p.x, p.y);
    user.press(true);
    // Held until the long press has begun, however late a loaded machine hands the window the
    // press: it opens the mapping while the button is still down.
    ASSERT_TRUE(pumpUntil([&] {
        return dynamic_cast<Lumora_MidiMapperElmntVwCtrlr*>(rig->screen->presentedViewController()) != nullptr;
    }));
    user.press(false);
    EXPECT_EQ(dynamic_cast<Lumora_MidiMapperElmntVwCtrlr*>(rig->screen->presentedViewController())->paramIndex(), kCutoff);
}

TEST_F(EditorWindow, ADragAcrossALampSelectorStepsIt)
{
    Lumora_Ctrl_LampSelectorCntnr* selector = noiseTypeSelector(rig->screen->view());
    ASSERT_NE(selector, nullptr);
    float const before = selector->value();
    // Two lamps' worth to the right, in points of the selector.
    double const scale = selector->convertRectToView(selector->bounds(), nullptr).width() / selector->bounds().width();
    double const reach = 2.5 * Lumora_Ctrl_LampSelectorCntnr::pointsPerLamp * scale;
    Platform::Point const from = centre(selector);
    user.moveTo(host->windowId(), from.x, from.y);
    user.press(true);
    for (int step = 1; step <= 5; ++step) {
        user.moveTo(host->windowId(), from.x + reach * step / 5, from.y);
        XTestSupport::pumpFor(0.03);
    }
    user.press(false);
    EXPECT_TRUE(pumpUntil([&] { return selector->value() != before; }));
    EXPECT_EQ(selector->value(), before + 2) << "two lamps on from " << before;
}

TEST_F(EditorWindow, ThePresetArrowChangesTheNameShownAndSettingsOpen)
{
    ASSERT_TRUE(enterUserSounds());
    auto& sounds = rig->sounds();
    ASSERT_TRUE(sounds.save("Alpha"));
    ASSERT_TRUE(sounds.save("Bravo"));
    rig->tick();
    auto* frame = rig->screen->edtrFrmVw();
    ASSERT_EQ(frame->btnSoundPresetName->currentTitle(), "Bravo");

    // The model's tick is the app's timer; here the test gives it while the window runs.
    click(frame->btnSoundPresetNext);
    ASSERT_TRUE(pumpUntil([&] {
        rig->tick();
        return frame->btnSoundPresetName->currentTitle() == "Alpha";
    }));

    click(frame->btnConfig);
    ASSERT_TRUE(pumpUntil([&] {
        return dynamic_cast<Platform::NavigationController*>(rig->screen->presentedViewController()) != nullptr;
    }));
    // The popover is on screen as the headless render draws it.
    XTestSupport::pumpFor(0.1);
    EXPECT_TRUE(XTestSupport::samePicture(screenshot(1024, 768),
                                                     rig->window->renderToImage(1)));
}

TEST_F(EditorWindow, TypingANameInTheBrowsersNewFolderPromptCreatesThatFolder)
{
    ASSERT_TRUE(enterUserSounds());
    Lumora_PrstDocFileBrwsVwCtrlr* browser = openBrowser();
    ASSERT_NE(browser, nullptr);
    Platform::AlertController* prompt = openPrompt(browser, 2);  // New Folder
    ASSERT_NE(prompt, nullptr);
    ASSERT_EQ(prompt->textFields().size(), 1u);

    focus();
    for (KeySym k : {XK_b, XK_a, XK_s, XK_s, XK_e, XK_s})
        user.key(k);
    ASSERT_TRUE(pumpUntil([&] { return prompt->textFields().front()->text() == "basses"; }))
        << "typed \"" << prompt->textFields().front()->text() << "\"";
    user.key(XK_Return);
    std::filesystem::path const folder = std::filesystem::path(Shared_Information::soundUserDataDirectoryPath()) / "basses";
    EXPECT_TRUE(pumpUntil([&] { return std::filesystem::is_directory(folder); })) << folder;
}

TEST_F(EditorWindow, HoldingAltHoldsTheBrowsersAltModeAndTheWindowRedrawsIt)
{
    Lumora_PrstDocFileBrwsVwCtrlr* browser = openBrowser();
    ASSERT_NE(browser, nullptr);
    ASSERT_FALSE(browser->isAlt());

    focus();
    KeyCode const alt = XKeysymToKeycode(user.display(), XK_Alt_L);
    XTestFakeKeyEvent(user.display(), alt, True, CurrentTime);
    XSync(user.display(), False);
    EXPECT_TRUE(pumpUntil([&] { return browser->isAlt(); }));
    // Only the changed buttons are drawn again, and the window shows the headless picture.
    EXPECT_TRUE(XTestSupport::samePicture(screenshot(1024, 768), rig->window->renderToImage(1)));

    XTestFakeKeyEvent(user.display(), alt, False, CurrentTime);
    XSync(user.display(), False);
    EXPECT_TRUE(pumpUntil([&] { return !browser->isAlt(); }));
    EXPECT_TRUE(XTestSupport::samePicture(screenshot(1024, 768), rig->window->renderToImage(1)));
}

TEST_F(EditorWindow, ResizingRefitsTheEditor)
{
    auto const frames = host->framesDrawn();
    XResizeWindow(user.display(), host->windowId(), 1366, 1024);
    XSync(user.display(), False);
    ASSERT_TRUE(pumpUntil([&] { return rig->window->bounds().size == (Platform::Size{1366, 1024}); }));
    Platform::View* root = rig->screen->view();
    EXPECT_EQ(root->frame(), (Platform::Rect{0, 0, 1366, 1024}));
    // Everything of the frame stays inside the window.
    for (Platform::View* v : {static_cast<Platform::View*>(rig->screen->edtrFrmVw()),
                              static_cast<Platform::View*>(rig->screen->keyboardScrollVw())}) {
        Platform::Rect const r = v->convertRectToView(v->bounds(), nullptr);
        EXPECT_GE(r.minX(), -0.5);
        EXPECT_GE(r.minY(), -0.5);
        EXPECT_LE(r.maxX(), 1366.5);
        EXPECT_LE(r.maxY(), 1024.5);
    }
    ASSERT_TRUE(pumpUntil([&] { return host->framesDrawn() > frames; }));
    EXPECT_TRUE(XTestSupport::samePicture(screenshot(1366, 1024),
                                                     rig->window->renderToImage(1)));
}

// With the model ticking at 1/30 s as the app's timer does and nothing changing, the window
// draws nothing and adds less than 1 % of a core to what the ticks cost without it; in an
// optimised build the whole process stays below 1 % (sanitizers make each tick several times
// dearer, so there the bound is on the window's share only).
TEST_F(EditorWindow, TheIdleEditorCostsAlmostNoCpu)
{
    // Idle costs are counted in work rather than timed: every timer firing and every block the
    // X watcher posts is a wake-up of the main thread. With the model ticking and no input, the
    // window may add no wake-ups of its own and draw nothing.
    std::size_t ticks = 0;
    auto tickTimer = Platform::RunLoop::main().scheduledTimer(1.0 / 30, true, [&](Platform::Timer&) {
        ++ticks;
        rig->tick();
    });
    // Wake-ups in a few seconds of the main loop, and the ticks among them.
    auto wakeUps = [&](double seconds, std::size_t& ticked) {
        std::size_t const before = ticks;
        auto const n = Platform::RunLoop::main().runFor(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(seconds)));
        ticked = ticks - before;
        return n;
    };
    XTestSupport::pumpFor(0.5);
    auto const frames = host->framesDrawn();
    std::size_t ticksWith = 0, ticksWithout = 0;
    auto const withWindow = wakeUps(3.0, ticksWith);
    EXPECT_EQ(host->framesDrawn(), frames);

    host.reset();
    XTestSupport::pumpFor(0.2);
    auto const ticksOnly = wakeUps(3.0, ticksWithout);
    tickTimer->invalidate();
    ASSERT_GT(ticksWith, 0u);
    ASSERT_GT(ticksWithout, 0u);
    // The model's timers fire about 60 times a second; on a loaded machine a late firing or two
    // more or less falls into either window, and a stall drops firings (they are not made up),
    // so both counts are taken per tick. A timer of the window's own, even at 10 Hz, or a redraw
    // per tick would add 30 or more in three seconds.
    EXPECT_LE(withWindow * ticksWithout, (ticksOnly + ticksOnly / 10 + 3) * ticksWith)
        << withWindow << " wake-ups in " << ticksWith << " ticks with the window, " << ticksOnly << " in "
        << ticksWithout << " without";
}
