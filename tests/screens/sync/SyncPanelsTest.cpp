/*
 * Checks the sync settings panels through a ScreenRig, which supplies the settings screen, its
 * navigation controller, the settings model and each panel by its type. Each test builds its own
 * rig. Some tests drive a panel by setting a control's value and firing ValueChanged through send,
 * then read back both the stored setting and what the panel shows. Others change the settings
 * model directly and expect the panel to follow. The button test pops each pushed screen before
 * opening the next, so topViewController always names the screen just opened.
 */
#include "screens/sync/SyncScreenRig.h"

#include "engine/audio/iAudioEngine.h"
#include "engine/clock/Clock.h"
#include "model/settings/Lumora_Settings.h"
#include "platform/ui/BluetoothMidiCentralViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Window.h"
#include "screens/browser/Lumora_PrstDocFileBrwsVwCtrlr.h"
#include "screens/settings/sync/MidiPortSelectorVwCtrlr.h"
#include "screens/settings/sync/SyncMethodSelector_VwCtrlr.h"

#include <gtest/gtest.h>

using SyncTest::ScreenRig;

namespace {

// Fires a control's ValueChanged actions after a test has set its value, as a user's change would.
void send(Platform::Control* control) { control->sendActionsForControlEvents(Platform::ControlEvents::ValueChanged); }

TEST(SyncPanels, TheSettingsFileHoldsEveryPanelAndTheScreenShowsThem)
{
    ScreenRig s;
    for (auto const& panelClass : SyncTest::syncPanelClasses())
        EXPECT_NE(s.screen->panelForClass(panelClass), nullptr) << panelClass.name;
    // Together with the loop above, equal counts mean the screen holds one view per listed panel
    // class and nothing more.
    EXPECT_EQ(s.screen->addedPanelViews().size(), SyncTest::syncPanelClasses().size());
    Platform::Window window(Platform::Rect(0, 0, 400, 720));
    window.setRootViewController(s.navigation);
    // The test only checks that the PNG was written; nothing compares its pixels.
    EXPECT_TRUE(window.renderToImage().writePNG(SyncTest::picturePath("corvane-settings-sync-midi.png")));
}

TEST(SyncPanels, SyncMethodPanelNamesTheStoredMethodAndFollowsItsKeyOnly)
{
    ScreenRig s;
    auto& panel = s.panel<SyncMethod_SettingPanelView>();
    struct Case { std::uint32_t stored; char const* shown; };
    // Stored values 3 and 9 match none of the three named methods and show as Internal, the same
    // as 0.
    for (Case const& c : {Case{0, "Internal"}, Case{1, "MIDI"}, Case{2, "Inter-App Audio"}, Case{3, "Internal"}, Case{9, "Internal"}}) {
        s.settings().setSyncMethod(c.stored);
        EXPECT_EQ(panel.lableSyncMethod()->text(), c.shown) << c.stored;
    }
    // Writing the label by hand and then changing an unrelated key (MIDI omni) shows the panel
    // refreshes only on its own key, since the text stays "untouched".
    panel.lableSyncMethod()->setText("untouched");
    s.settings().setMidiOmni(true);
    EXPECT_EQ(panel.lableSyncMethod()->text(), "untouched");
}

TEST(SyncPanels, TempoPanelStoresWholeSliderTempiAndStepperTempiAsTheyCome)
{
    ScreenRig s;
    auto& panel = s.panel<Tempo_SettingPanelView>();
    // The label starts from the audio engine clock's tempo, not from the stored setting.
    float const clock = static_cast<float>(s.rig.core->audioEngine()->clock().bpm());
    EXPECT_EQ(panel.label()->text(), Tempo_SettingPanelView::tempoText(clock));
    EXPECT_TRUE(panel.slider()->isEnabled());

    // The slider path rounds to a whole tempo: 121.6 is stored as 122.0, and the label and stepper
    // are moved to match.
    panel.slider()->setValue(121.6f);
    send(panel.slider());
    EXPECT_DOUBLE_EQ(s.settings().tempo(), 122.0);
    EXPECT_EQ(panel.label()->text(), "122.0");
    EXPECT_EQ(panel.stepper()->value(), 122.0);

    // The stepper path stores its value unrounded, so 121.5 stays 121.5 and the slider is moved to
    // it.
    panel.stepper()->setValue(121.5);
    send(panel.stepper());
    EXPECT_DOUBLE_EQ(s.settings().tempo(), 121.5);
    EXPECT_EQ(panel.label()->text(), "121.5");
    EXPECT_FLOAT_EQ(panel.slider()->value(), 121.5f);

    // The clock's tempo-changed notification shows the clock's tempo again.
    s.rig.core->receiveAudioEngineNotificationWithID(1005, 12000);
    // The stored setting is still 121.5 here, yet the label follows the clock.
    EXPECT_EQ(panel.label()->text(), Tempo_SettingPanelView::tempoText(clock));
    // tempoText writes one decimal place, so 120 shows as 120.0.
    EXPECT_EQ(Tempo_SettingPanelView::tempoText(120.0f), "120.0");
}

TEST(SyncPanels, TempoControlsAreOffWhileNoTempoMayBeProposed)
{
    // The rig built with true sets up the case the test name describes, and both tempo controls
    // must then start disabled.
    ScreenRig s(true);
    auto& panel = s.panel<Tempo_SettingPanelView>();
    EXPECT_FALSE(panel.slider()->isEnabled());
    EXPECT_FALSE(panel.stepper()->isEnabled());
}

TEST(SyncPanels, TimingShiftIsShownAndSetInHundredths)
{
    ScreenRig s;
    auto& panel = s.panel<TimingShift_SettingPanelView>();
    struct Case { float stored; char const* shown; int controls; };
    // Stored shifts are fractions shown as rounded hundredths: 0.256 gives +26, -0.004 gives 0
    // with no sign, and -1.0 gives -100.
    for (Case const& c : {Case{0.256f, "+26", 26}, Case{-0.004f, "0", 0}, Case{-1.0f, "-100", -100}}) {
        s.settings().setTimingShift(c.stored);
        // The panel is refreshed by calling updateUI after each store.
        panel.updateUI();
        EXPECT_EQ(panel.label()->text(), c.shown) << c.stored;
        EXPECT_EQ(panel.slider()->value(), c.controls) << c.stored;
        EXPECT_EQ(panel.stepper()->value(), c.controls) << c.stored;
    }
    // -12.5 on the slider rounds to -13 hundredths and is stored as -0.13.
    panel.slider()->setValue(-12.5f);
    send(panel.slider());
    EXPECT_FLOAT_EQ(s.settings().timingShift(), -0.13f);
    EXPECT_EQ(panel.label()->text(), "-13");
}

TEST(SyncPanels, MidiChannelShowsOneToSixteenAndGreysOutUnderOmni)
{
    ScreenRig s;
    auto& panel = s.panel<MidiChannel_SettingPanelView>();
    // Only the switch's action is fired, and it stores omni on. The channel label then shows 1 for
    // the stepper's 0, in grey, with the stepper disabled.
    panel.swCtrl()->setOn(true);
    panel.stepper()->setValue(0);
    send(panel.swCtrl());
    EXPECT_TRUE(s.settings().midiOmni());
    EXPECT_TRUE(panel.swCtrl()->isOn());
    EXPECT_EQ(panel.label()->text(), "1");
    EXPECT_EQ(panel.label()->textColor(), Platform::Color::lightGrayColor());
    EXPECT_FALSE(panel.stepper()->isEnabled());

    panel.swCtrl()->setOn(false);
    // Only the stepper's action fires, yet omni is stored off, so that action also stores the
    // switch state. 15.7 is stored as channel 15, dropping the fraction, and is shown as 16 in
    // black.
    panel.stepper()->setValue(15.7);
    send(panel.stepper());
    EXPECT_FALSE(s.settings().midiOmni());
    EXPECT_EQ(s.settings().midiChannel(), 15);
    EXPECT_EQ(panel.label()->text(), "16");
    EXPECT_EQ(panel.label()->textColor(), Platform::Color::blackColor());
    EXPECT_TRUE(panel.stepper()->isEnabled());
}

TEST(SyncPanels, TakeoverModeSelectsAndStoresItsSegment)
{
    ScreenRig s;
    auto& panel = s.panel<MidiMappingTakeoverMode_SettingPanelView>();
    // The link runs both ways: the selection starts at the stored mode, segment 1 stores mode 1,
    // and storing mode 0 moves the selection back to 0.
    EXPECT_EQ(panel.sgmntCtrl()->selectedSegmentIndex(), static_cast<int>(s.settings().midiMapTakeoverMode()));
    panel.sgmntCtrl()->setSelectedSegmentIndex(1);
    send(panel.sgmntCtrl());
    EXPECT_EQ(s.settings().midiMapTakeoverMode(), 1u);
    s.settings().setMidiMapTakeoverMode(0);
    EXPECT_EQ(panel.sgmntCtrl()->selectedSegmentIndex(), 0);
}

TEST(SyncPanels, ButtonPanelsPushTheirScreensOnTheSettingsStack)
{
    ScreenRig s;
    // Each action is called with a null sender and must still push its screen.
    s.panel<SyncMethod_SettingPanelView>().actionShowSyncMethodSelector(nullptr);
    EXPECT_NE(dynamic_cast<SyncMethodSelector_VwCtrlr*>(s.navigation->topViewController()), nullptr);
    s.navigation->popViewControllerAnimated(false);

    s.panel<UnusedMidiInPorts_SettingPanelView>().actionShowMidiInPorsList(nullptr);
    EXPECT_NE(dynamic_cast<MidiPortSelectorVwCtrlr*>(s.navigation->topViewController()), nullptr);
    s.navigation->popViewControllerAnimated(false);

    s.panel<MidiMapping_SettingPanelView>().actionShowMidiMappingFileMng(nullptr);
    auto* browser = dynamic_cast<Lumora_PrstDocFileBrwsVwCtrlr*>(s.navigation->topViewController());
    ASSERT_NE(browser, nullptr);
    // The browser must be bound to the audio engine's MIDI mapping file manager and opened without
    // a close button.
    EXPECT_EQ(browser->docFileManager(), s.rig.core->audioEngine()->midiMappingFileManager());
    EXPECT_FALSE(browser->closeButton());
    s.navigation->popViewControllerAnimated(false);

    s.panel<BluetoothMidiDevices_SettingPanelView>().actionShowBluetoothMidiDevices(nullptr);
    EXPECT_NE(dynamic_cast<Platform::BluetoothMidiCentralViewController*>(s.navigation->topViewController()), nullptr);
}

} // namespace
