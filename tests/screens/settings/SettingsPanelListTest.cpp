// Which panels the settings screen shows and how it stacks them.

#include "screens/settings/support/SettingsTestSupport.h"

#include "screens/settings/about/About_SettingPanelView.h"
#include "screens/settings/base/Lumora_SettingPanelView_forParam.h"
#include "screens/settings/base/Lumora_SettingPanelView_forSettings.h"
#include "screens/settings/panels/MasterVolume_SettingPanelView.h"
#include "screens/settings/panels/SampleRate_SettingPanelView.h"

#include "platform/ui/TextView.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace SettingsTest;

namespace {

// Tests which panels the settings screen builds and shows for given capabilities, plugin mode and
// main-screen facts, and how its openers add panels from a class list and then from a block. The
// rig opens the screen inside a navigation controller; the tests read its shown names, built
// panels and added panels, and check model observation, ownership, stacking, the header and the
// navigation bar. withSuffix appends "_SettingPanelView" to each short name, keeping the order, so
// the expected lists can be written as short names.
std::vector<std::string> withSuffix(std::vector<std::string> const& shortNames)
{
    std::vector<std::string> names;
    for (auto const& n : shortNames)
        names.push_back(n + "_SettingPanelView");
    return names;
}

} // namespace

TEST(SettingsPanelList, DefaultListFollowsCapabilitiesDeliverableAndMainScreen)
{
    Capabilities product;
    // The engine base's answers: no note input, tuning, timing shift or arpeggiator, and a single
    // version.
    Capabilities base;   // the engine base's answers
    base.noteInput = false;
    base.tuning = false;
    base.timingShift = false;
    base.arpeggiator = false;
    base.versions = 1;
    Capabilities quiet = product;   // no MIDI at all, one quality
    quiet.midiInput = false;
    quiet.midiMapping = false;
    quiet.clockSync = false;
    quiet.qualities = 1;

    struct Case {
        char const* what;
        bool plugin;
        Capabilities caps;
        std::optional<MainScreenFacts> main;
        std::vector<std::string> expected;
    };
    // Across the rows: the extension drops SyncMethod, Tempo, AudioBufferSize, UnusedMidiInPorts
    // and MidiChannel and adds UsePgListAsFctryForAUv3Host and PopupInPluginMode; a knobs-only
    // main screen drops the keyboard panels and MasterKbHoldMode; with no main screen
    // LinearKnobMode and the keyboard panels go but MasterKbHoldMode stays.
    std::vector<Case> const cases{
        {"product extension", true, product, MainScreenFacts{true, true},
         withSuffix({"AllNoteOff", "MasterVolume", "MasterTranspose", "MasterTune", "MicroTuning", "MaxPolyphony",
                     "TimingShift", "AudioEngineVersion", "AudioQuality", "MidiMapping", "MidiMappingTakeoverMode",
                     "UsePgListAsFctryForAUv3Host", "IncludeArpSettingsInSoundFile",
                     "IncludeMidiMappingInSoundFile", "IncludeMicroTuningInSoundFile", "LinearKnobMode",
                     "KeyboardSize", "KeyboardPianoStyle", "KeyboardScrollPosition", "MasterKbHoldMode",
                     "PopupInPluginMode", "About"})},
        {"product app", false, product, MainScreenFacts{true, true},
         withSuffix({"AllNoteOff", "MasterVolume", "MasterTranspose", "MasterTune", "MicroTuning", "MaxPolyphony",
                     "SyncMethod", "Tempo", "TimingShift", "AudioEngineVersion", "AudioQuality", "AudioBufferSize",
                     "UnusedMidiInPorts", "MidiChannel", "MidiMapping",
                     "MidiMappingTakeoverMode", "IncludeArpSettingsInSoundFile", "IncludeMidiMappingInSoundFile",
                     "IncludeMicroTuningInSoundFile", "LinearKnobMode", "KeyboardSize", "KeyboardPianoStyle",
                     "KeyboardScrollPosition", "MasterKbHoldMode", "About"})},
        {"engine base, app, knobs only", false, base, MainScreenFacts{true, false},
         withSuffix({"MasterVolume", "SyncMethod", "Tempo", "AudioQuality", "AudioBufferSize",
                     "UnusedMidiInPorts", "MidiChannel", "MidiMapping",
                     "MidiMappingTakeoverMode", "IncludeMidiMappingInSoundFile", "LinearKnobMode", "About"})},
        {"no MIDI, extension, no main screen", true, quiet, std::nullopt,
         withSuffix({"AllNoteOff", "MasterVolume", "MasterTranspose", "MasterTune", "MicroTuning", "MaxPolyphony",
                     "TimingShift", "AudioEngineVersion", "UsePgListAsFctryForAUv3Host",
                     "IncludeArpSettingsInSoundFile", "IncludeMicroTuningInSoundFile", "MasterKbHoldMode",
                     "PopupInPluginMode", "About"})},
    };
    for (Case const& c : cases) {
        // A rig per case, built with that case's plugin flag, capabilities and main-screen facts.
        Rig rig(c.plugin, c.caps, c.main);
        rig.open();
        EXPECT_EQ(rig.shownNames(), c.expected) << c.what;
        // Every panel of the file is made; only the shown ones are in the container.
        EXPECT_EQ(rig.screen->panelViews().size(), Lumora_SettingPanelRegistry::panelNames().size()) << c.what;
        for (auto const& panel : rig.screen->panelViews()) {
            // A panel counts as shown when its superview is the container, and it must then appear
            // exactly once among the added panels; a hidden one must not appear at all.
            bool const shown = panel->superview() == rig.screen->pannelContainerView();
            bool const added = std::count(rig.screen->addedPanelViews().begin(), rig.screen->addedPanelViews().end(),
                                          panel) == 1;
            EXPECT_EQ(shown, added) << c.what << " " << panelName(panel.get());
            EXPECT_EQ(panel->core().get(), rig.core.get());
            // Bound panels observe the model exactly while shown.
            if (auto* p = dynamic_cast<Lumora_SettingPanelView_forParam*>(panel.get())) {
                EXPECT_EQ(p->isObservingModel(), shown) << panelName(panel.get());
            }
            if (auto* s = dynamic_cast<Lumora_SettingPanelView_forSettings*>(panel.get())) {
                EXPECT_EQ(s->isObservingModel(), shown) << panelName(panel.get());
            }
            if (shown) {
                // The owner is checked only for shown panels.
                EXPECT_EQ(panel->ownerSettingVwCtrlr(), rig.screen.get());
            }
        }
    }
}

TEST(SettingsPanelList, OpenersClassListAndBlockAddPanelsInOrder)
{
    Rig rig;
    // A class without a panel in the file is skipped and not counted.
    Lumora_SettingPanelClass const absent{"Absent_SettingPanelView", [](Platform::Object const*) { return false; }};
    std::vector<unsigned> indices;
    auto extra = std::make_shared<NamedStubPanel>("Extra", 50);
    rig.open(Lumora_SettingsVwCtrlr::PanelClasses{Lumora_SettingPanelClass::of<SampleRate_SettingPanelView>(), absent,
                                                  Lumora_SettingPanelClass::of<MasterVolume_SettingPanelView>()},
             [&](unsigned index) -> std::shared_ptr<Lumora_SettingPanelView> {
                 indices.push_back(index);
                 return index == 2 ? extra : nullptr;
             });
    // The block is first called with 2, the number of panels the classes added, and not with 3,
    // the list's length; it returns extra for 2 and null for 3, which ends the calls.
    EXPECT_EQ(indices, (std::vector<unsigned>{2, 3}));
    // Class panels come first in list order, then those from the block.
    ASSERT_EQ(rig.screen->addedPanelViews().size(), 3u);
    EXPECT_EQ(panelName(rig.screen->addedPanelViews()[0].get()), "SampleRate_SettingPanelView");
    EXPECT_EQ(panelName(rig.screen->addedPanelViews()[1].get()), "MasterVolume_SettingPanelView");
    EXPECT_EQ(rig.screen->addedPanelViews()[2], extra);
    EXPECT_EQ(extra->ownerSettingVwCtrlr(), rig.screen.get());

    // A class also finds the panels of its subclasses.
    EXPECT_NE(rig.screen->panelForClass(Lumora_SettingPanelClass::of<Lumora_SettingPanelView_forParam>()), nullptr);
}

TEST(SettingsPanelList, EmptyListCallsTheBlockFromZeroAndNilAddsNothing)
{
    Rig rig;
    std::vector<unsigned> indices;
    rig.open(Lumora_SettingsVwCtrlr::PanelClasses{}, [&](unsigned index) -> std::shared_ptr<Lumora_SettingPanelView> {
        indices.push_back(index);
        return nullptr;
    });
    // With nothing from classes the block starts at 0, and its null ends the list at once, leaving
    // a content height of 0.
    EXPECT_EQ(indices, (std::vector<unsigned>{0}));
    EXPECT_TRUE(rig.screen->addedPanelViews().empty());
    EXPECT_EQ(rig.screen->pannelContainerView()->contentSize().height, 0);
}

TEST(SettingsPanelList, PanelsStackAtTheirOwnHeightsAcrossTheContainer)
{
    Rig rig;
    std::vector<std::shared_ptr<Lumora_SettingPanelView>> panels{std::make_shared<NamedStubPanel>("a", 60),
                                                                  std::make_shared<NamedStubPanel>("b", 44),
                                                                  std::make_shared<NamedStubPanel>("c", 100)};
    // The 320-wide window is set before open so the container comes out 320 wide.
    rig.window = std::make_shared<Platform::Window>(Platform::Rect(0, 0, 320, 600));
    rig.open(Lumora_SettingsVwCtrlr::PanelClasses{},
             [&](unsigned i) { return i < panels.size() ? panels[i] : nullptr; });
    ASSERT_EQ(rig.screen->pannelContainerView()->bounds().width(), 320);
    // Each panel keeps its own height and the full width, stacked from y 0: 0, 60, then 60 + 44 =
    // 104; the content height is 104 + 100 = 204.
    EXPECT_EQ(panels[0]->frame(), Platform::Rect(0, 0, 320, 60));
    EXPECT_EQ(panels[1]->frame(), Platform::Rect(0, 60, 320, 44));
    EXPECT_EQ(panels[2]->frame(), Platform::Rect(0, 104, 320, 100));
    EXPECT_EQ(rig.screen->pannelContainerView()->contentSize().width, 320);
    EXPECT_EQ(rig.screen->pannelContainerView()->contentSize().height, 204);
}

TEST(SettingsPanelList, HeaderShowsProductAndTheNavigationBarHidesWhileTheScreenIsUp)
{
    Rig rig;
    Lumora_SettingsVwCtrlr& screen = rig.open();
    // Product name and version are joined with " v".
    EXPECT_EQ(screen.labelProductName()->text(), rig.core->productName() + " v" + rig.core->productVersion());
    EXPECT_EQ(screen.labelProductManufacture()->text(), rig.core->productManufacture());
    ASSERT_EQ(screen.txtVwInfoPlaceholder()->subviews().size(), 1u);
    auto* info = dynamic_cast<Platform::TextView*>(screen.txtVwInfoPlaceholder()->subviews()[0].get());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->text(), rig.core->productURL() + "\n" + rig.core->productMailAddress());
    EXPECT_EQ(info->textAlignment(), Platform::TextAlignment::Right);
    // The window is wider than the interface file (whose placeholder is 376 wide): the header's
    // own pass stretches the placeholder after the screen's pass, and the text spans it all the same.
    EXPECT_GT(screen.txtVwInfoPlaceholder()->bounds().width(), 376);
    EXPECT_EQ(info->frame(), screen.txtVwInfoPlaceholder()->bounds());

    // Shown by its navigation controller, the screen hides the bar; a pushed sub-screen has it.
    EXPECT_TRUE(rig.navigation->isNavigationBarHidden());
    rig.navigation->pushViewController(Platform::newObject<Platform::ViewController>(), false);
    EXPECT_FALSE(rig.navigation->isNavigationBarHidden());
    rig.navigation->popViewControllerAnimated(false);
    EXPECT_TRUE(rig.navigation->isNavigationBarHidden());
    rig.window->setRootViewController(nullptr);
    EXPECT_FALSE(rig.navigation->isNavigationBarHidden());
}

TEST(SettingsPanelList, PanelsLeaveTheModelWhenTheScreenGoes)
{
    Rig rig;
    rig.open();
    MasterVolume_SettingPanelView* volume = &rig.panel<MasterVolume_SettingPanelView>();
    ASSERT_TRUE(volume->isObservingModel());
    // The screen and its panels go without the panels leaving their superview first; a later
    // tick must not reach them.
    rig.window->setRootViewController(nullptr);
    rig.navigation.reset();
    rig.screen.reset();
    // A host change to parameter 1100 and a tick come after the screen is gone; SUCCEED marks the
    // test passed when neither reaches the dropped panels.
    rig.param(1100).setConcreteValue(0.2f, Token::Host);
    rig.tick();
    SUCCEED();
}

TEST(SettingsPanelList, PlainInitAndMissingModelGiveNoScreen)
{
    Lumora_SettingsVwCtrlr screen;
    // Without a model, init fails and create gives null.
    EXPECT_FALSE(screen.init());
    EXPECT_EQ(Lumora_SettingsVwCtrlr::create(nullptr), nullptr);
}
