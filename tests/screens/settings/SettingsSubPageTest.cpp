// Pages pushed in the settings popover: a page shorter than the settings list shrinks the
// popover, so the keys it covered take touches again.

#include "screens/main/MainScreenTestRig.h"

#include "controls/button/Lumora_CmndButton.h"
#include "platform/ui/NavigationController.h"
#include "screens/keyboard/Lumora_MusicalKeyView.h"
#include "screens/main/Lumora_SynthFrmwrk_EdtrFrmVw.h"
#include "screens/settings/panels/MicroTuning_SettingPanelView.h"
#include "screens/settings/screen/Lumora_SettingsVwCtrlr.h"
#include "screens/settings/sync/SyncMethod_SettingPanelView.h"
#include "screens/tuning/MicroTuningEditorVwCtrlr.h"

#include <gtest/gtest.h>

#include <functional>

using namespace MainScreenTest;

namespace {

// This returns the first panel of the given type on the settings screen at the top of the stack.
// It returns nullptr when the top is not the settings screen or has no such panel; the openers
// then push nothing, and the size check after page.open fails.
template <class Panel>
Panel* settingsPanel(Platform::NavigationController& navigation)
{
    auto* settings = dynamic_cast<Lumora_SettingsVwCtrlr*>(navigation.topViewController());
    if (!settings)
        return nullptr;
    for (auto const& panel : settings->addedPanelViews())
        if (auto* p = dynamic_cast<Panel*>(panel.get()))
            return p;
    return nullptr;
}

// This walks up from the view that the hit test finds to the key that holds it. The result is
// nullptr when the point lands on anything else, such as the popover.
Lumora_MusicalKeyView* keyAt(Platform::Window& window, Platform::Point point)
{
    for (Platform::View* v = window.hitTest(point, nullptr); v; v = v->superview())
        if (auto* key = dynamic_cast<Lumora_MusicalKeyView*>(v))
            return key;
    return nullptr;
}

// Each entry is a named way of pushing a page onto the settings popover.
struct SubPage {
    char const* name;
    std::function<void(Platform::NavigationController&)> open;
};

} // namespace

TEST(SettingsSubPage, AShorterPageLeavesTheKeysBelowItPlayable)
{
    // The micro-tuning entry pushes twice: first the editor, then its document manager from the
    // editor.
    SubPage const pages[] = {
        {"sync method",
         [](Platform::NavigationController& navigation) {
             if (auto* panel = settingsPanel<SyncMethod_SettingPanelView>(navigation))
                 panel->actionShowSyncMethodSelector(nullptr);
         }},
        {"micro-tuning documents",
         [](Platform::NavigationController& navigation) {
             if (auto* panel = settingsPanel<MicroTuning_SettingPanelView>(navigation))
                 panel->actionShowMicroTuningEditorVw(nullptr);
             if (auto* editor = dynamic_cast<MicroTuningEditorVwCtrlr*>(navigation.topViewController()))
                 editor->actionShowFileMng(nullptr);
         }},
    };
    for (SubPage const& page : pages) {
        SCOPED_TRACE(page.name);
        // A new pad-app rig at 1366 by 1024 is made for each page, so one page's popover does not
        // carry over to the next.
        Rig rig(Program::PadApp, Platform::Rect(0, 0, 1366, 1024));
        auto& main = rig.show();
        rig.tick();
        main.actionOpenSettings(main.edtrFrmVw()->btnConfig);
        auto* navigation = dynamic_cast<Platform::NavigationController*>(main.presentedViewController());
        ASSERT_NE(navigation, nullptr);
        // Layout runs before any frame is read, so the frames are the laid-out ones.
        rig.window->layoutIfNeeded();
        Platform::Rect const settingsFrame = navigation->view()->frame();
        // A point under the settings list's lower part, over the keyboard.
        Platform::Point const covered{settingsFrame.midX(), settingsFrame.maxY() - 10};
        ASSERT_EQ(keyAt(*rig.window, covered), nullptr);

        // After the push, the popover must end above that point, keep its width and let the key
        // there take the touch.
        page.open(*navigation);
        ASSERT_GE(navigation->viewControllers().size(), 2u);
        rig.window->layoutIfNeeded();
        Platform::Rect const pageFrame = navigation->view()->frame();
        EXPECT_LT(pageFrame.maxY(), covered.y);
        EXPECT_EQ(pageFrame.width(), settingsFrame.width());
        EXPECT_NE(keyAt(*rig.window, covered), nullptr);

        // Back at the settings list, the popover is its full size again.
        navigation->popToRootViewControllerAnimated(false);
        // Popping back to the list must restore exactly the frame the list had.
        EXPECT_EQ(navigation->view()->frame(), settingsFrame);
        main.dismissViewControllerAnimated(false);
    }
}
