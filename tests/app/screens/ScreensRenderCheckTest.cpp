// Every screen in every layout the programs meet, opened the way a musician opens it and checked
// as drawn: nothing leaves the window or is cut by its panel, no controls or captions partly
// cover each other, every label's text fits its frame at its font and shows large enough to
// read, and the screen says what it is; the header keeps in proportion with the editor, a popup
// at the editor's scale fits the window, and the app's transport panel, shown as while it plays
// through a server's transport, covers nothing. With CORVANE_SCREENS_DIR set, each screen is
// also written there as a PNG named "<layout>-<screen>.png" (scripts/screens.sh writes them all
// to out/screens/).

#include "screens/main/MainScreenTestRig.h"
#include "screens/support/LayoutSizes.h"
#include "screens/support/ScreenRenderChecks.h"

#include "controls/layout/Lumora_ScalableContainerView.h"
#include "controls/layout/Lumora_ScalableContentView.h"
#include "app/screens/Lumora_InterAppAudioTransportView.h"
#include "controls/midilearn/Lumora_ControlStatusView.h"
#include "controls/viewcontroller/Lumora_Basic_ViewController.h"
#include "linkkit/ABLLink.h"
#include "linkkit/views/ABLLinkSettingsViewController.h"
#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "screens/keyboard/Lumora_MusicalKeyView.h"
#include "screens/main/Lumora_SynthFrmwrk_EdtrFrmVw.h"
#include "screens/main/Lumora_SynthFrmwrk_EdtrVw.h"
#include "screens/midimapping/Lumora_MidiMapperElmntVwCtrlr.h"
#include "screens/settings/about/About_SettingPanelView.h"
#include "screens/settings/panels/MicroTuning_SettingPanelView.h"
#include "screens/settings/screen/Lumora_SettingsVwCtrlr.h"
#include "screens/settings/sync/SyncMethod_SettingPanelView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>

using namespace MainScreenTest;
using Platform::Rect;

namespace {

constexpr double readable = 9;
constexpr double smallestScale = 0.75;

struct Layout {
    std::string name;
    Program program;
    Rect window;
    bool phone = false; // the plug-in on a phone
};

enum class Screen {
    Main,
    StripPopup,
    EffectEditor,
    Browser,
    Arpeggiator,
    Settings,
    MicroTuning,
    About,
    LinkSettings,
    MidiMapping
};

char const* nameOf(Screen s)
{
    switch (s) {
    case Screen::Main: return "main";
    case Screen::StripPopup: return "strip-popup";
    case Screen::EffectEditor: return "effect-editor";
    case Screen::Browser: return "browser";
    case Screen::Arpeggiator: return "arpeggiator";
    case Screen::Settings: return "settings";
    case Screen::MicroTuning: return "micro-tuning";
    case Screen::About: return "about";
    case Screen::LinkSettings: return "link-settings";
    case Screen::MidiMapping: return "midi-mapping";
    }
    return "?";
}

std::vector<Layout> allLayouts()
{
    std::vector<Layout> all;
    auto add = [&](char const* kind, Program program, Platform::Size size, bool phone) {
        std::ostringstream name;
        name << kind << '-' << size.width << 'x' << size.height;
        all.push_back({name.str(), program, Rect({0, 0}, size), phone});
    };
    for (Platform::Size size : LayoutSizes::desktop) {
        add("app", Program::PadApp, size, false);
        add("plugin", Program::Plugin, size, false);
    }
    for (Platform::Size size : LayoutSizes::phone) {
        add("phone-app", Program::PhoneApp, size, false);
        add("phone-plugin", Program::Plugin, size, true);
    }
    return all;
}

void PrintTo(Layout const& layout, std::ostream* out) { *out << layout.name; }

Screen const screens[] = {Screen::Main,        Screen::StripPopup, Screen::EffectEditor, Screen::Browser,
                          Screen::Arpeggiator, Screen::Settings,   Screen::MicroTuning,  Screen::About,
                          Screen::LinkSettings, Screen::MidiMapping};

// The Link settings belong to the app's sync methods.
bool shownIn(Screen screen, Layout const& layout)
{
    return screen != Screen::LinkSettings || layout.program != Program::Plugin;
}

// Names long enough to need more than a row's width on every layout.
constexpr char const* longFolderName = "Evening pads and slowly evolving textures for the second set";
constexpr char const* longPresetName = "Warm analogue brass with a slow filter sweep and a hint of chorus";

// The first label with text in a view's subtree, depth first: what a header shows as its title.
std::string firstText(Platform::View const* view)
{
    if (!view || !ScreenChecks::shown(*view))
        return {};
    if (auto const* label = dynamic_cast<Platform::Label const*>(view); label && !label->text().empty())
        return label->text();
    for (auto const& child : view->subviews())
        if (std::string t = firstText(child.get()); !t.empty())
            return t;
    return {};
}

// The labels with text and the steppers in a view's subtree.
void collect(Platform::View const* view, int& texts, int& steppers)
{
    if (auto const* label = dynamic_cast<Platform::Label const*>(view); label && !label->text().empty())
        ++texts;
    if (dynamic_cast<Platform::Stepper const*>(view))
        ++steppers;
    for (auto const& child : view->subviews())
        collect(child.get(), texts, steppers);
}

// The scale at which a popup shows its design: its scalable content's, the smallest of them;
// 1 without one.
double contentScale(Platform::View const& view)
{
    double scale = 1;
    if (dynamic_cast<Lumora_ScalableContentView const*>(&view))
        scale = view.transform().a;
    for (auto const& child : view.subviews())
        scale = std::min(scale, contentScale(*child));
    return scale;
}

// The scroll views that show in a view's subtree.
std::vector<Platform::ScrollView const*> scrollViewsIn(Platform::View const& view)
{
    std::vector<Platform::ScrollView const*> found;
    if (!ScreenChecks::shown(view))
        return found;
    if (auto const* scroll = dynamic_cast<Platform::ScrollView const*>(&view))
        found.push_back(scroll);
    for (auto const& child : view.subviews())
        for (Platform::ScrollView const* inner : scrollViewsIn(*child))
            found.push_back(inner);
    return found;
}

// The design a scaled popup's container shows, if the scroll view is one.
Lumora_ScalableContentView const* scaledContentOf(Platform::ScrollView const& scroll)
{
    if (!dynamic_cast<Lumora_ScalableContainerView const*>(&scroll))
        return nullptr;
    for (auto const& child : scroll.subviews())
        if (auto const* content = dynamic_cast<Lumora_ScalableContentView const*>(child.get()))
            return content;
    return nullptr;
}

// What a musician reads or touches in a view's subtree, outside `except`, that shows under
// `area` (within `room`, what the views that clip above it leave showing).
std::vector<std::string> coveredBy(Platform::View const& view, Rect const& area, Platform::View const& except,
                                   Rect room = Rect(-1e9, -1e9, 2e9, 2e9))
{
    std::vector<std::string> covered;
    if (&view == &except || !ScreenChecks::shown(view))
        return covered;
    Rect const seen = ScreenChecks::occupied(view).intersection(room);
    if (ScreenChecks::mustShowWhole(view) && !ScreenChecks::empty(seen) && ScreenChecks::overlap(seen, area))
        covered.push_back(ScreenChecks::describe(view) + " at " + ScreenChecks::text(seen));
    if (view.clipsToBounds())
        room = room.intersection(ScreenChecks::inWindow(view));
    for (auto const& child : view.subviews())
        for (std::string& c : coveredBy(*child, area, except, room))
            covered.push_back(std::move(c));
    return covered;
}

// The keys of a piano octave overlap by design (the black keys lie over the white ones).
bool keysOverlap(Platform::View const& a, Platform::View const& b)
{
    return dynamic_cast<Lumora_MusicalKeyView const*>(&a) && dynamic_cast<Lumora_MusicalKeyView const*>(&b);
}

// One screen opened over the main screen of one layout, and checked.
class ScreenRenderCheck {
public:
    ScreenRenderCheck(Layout const& layout, Screen screen) : layout(layout), screen(screen)
    {
        rig = std::make_unique<Rig>(layout.program, layout.window);
        if (layout.phone)
            ::setenv("CORVANE_UI_IDIOM", "phone", 1);
        if (screen == Screen::Browser)
            makeLongNames();
        main = &rig->show();
        rig->tick();
        // The app shows its transport panel while it plays through a server's transport.
        if (layout.program != Program::Plugin) {
            transportPanel = Lumora_InterAppAudioTransportView::initWithAudioUnit(nullptr, nullptr);
            transportPanel->placeIn(*rig->window);
            transportPanel->show(true);
            rig->window->layoutIfNeeded();
        }
    }
    ~ScreenRenderCheck()
    {
        if (main)
            main->dismissViewControllerAnimated(false);
        if (transportPanel)
            transportPanel->removeFromSuperview();
        if (link)
            ABLLinkDelete(link);
        rig.reset();
    }

    void makeLongNames()
    {
        Lumora::PresetDocFileManager& sounds = rig->sounds();
        ASSERT_TRUE(sounds.changeDirectory("User:"));
        ASSERT_TRUE(sounds.makeDirectory(longFolderName));
        ASSERT_TRUE(sounds.save(longPresetName));
    }

    Platform::View* presentedView() const
    {
        Platform::ViewController* top = main->presentedViewController();
        return top ? top->view() : nullptr;
    }

    // The settings screen's navigation stack, opened from the header's settings button.
    Platform::NavigationController* openSettings()
    {
        main->actionOpenSettings(main->edtrFrmVw()->btnConfig);
        auto* navigation = dynamic_cast<Platform::NavigationController*>(main->presentedViewController());
        if (navigation)
            settingsScale = navigation->view()->transform().a;
        return navigation;
    }

    template <class Panel>
    Panel* settingsPanel(Platform::NavigationController* navigation)
    {
        auto* settings = dynamic_cast<Lumora_SettingsVwCtrlr*>(navigation->topViewController());
        if (!settings)
            return nullptr;
        for (auto const& panel : settings->addedPanelViews())
            if (auto* p = dynamic_cast<Panel*>(panel.get()))
                return p;
        return nullptr;
    }

    // Opens the screen; answers the view to check, and sets the title's view.
    Platform::View* open(Screen screen)
    {
        auto* frame = main->edtrFrmVw();
        switch (screen) {
        case Screen::Main:
            titleView = frame->btnSoundPresetName;
            return main->view();
        case Screen::StripPopup:
            main->actionOpenCommonParam(frame->btnCommonParam);
            return presentedView();
        case Screen::EffectEditor:
            main->actionShowEffectEditor(nullptr);
            return presentedView();
        case Screen::Browser:
            main->actionOpenSoundPresetBrowser(frame->btnSoundPresetName);
            titleView = presentedView();
            return presentedView();
        case Screen::Arpeggiator:
            main->actionOpenArpeggiatorEditor(frame->btnArpeggiator);
            titleView = presentedView();
            return presentedView();
        case Screen::Settings: {
            auto* navigation = openSettings();
            auto* settings = navigation ? dynamic_cast<Lumora_SettingsVwCtrlr*>(navigation->topViewController()) : nullptr;
            titleView = settings ? settings->titleBarView() : nullptr;
            return presentedView();
        }
        case Screen::MicroTuning:
        case Screen::About:
        case Screen::LinkSettings: {
            auto* navigation = openSettings();
            if (!navigation)
                return nullptr;
            if (screen == Screen::MicroTuning) {
                if (auto* panel = settingsPanel<MicroTuning_SettingPanelView>(navigation))
                    panel->actionShowMicroTuningEditorVw(nullptr);
            } else if (screen == Screen::About) {
                if (auto* panel = settingsPanel<About_SettingPanelView>(navigation))
                    panel->actionShowAbout(nullptr);
            } else {
                // As from the sync-method selector, which the sync panel opens.
                auto* panel = settingsPanel<SyncMethod_SettingPanelView>(navigation);
                if (!panel)
                    return nullptr;
                panel->actionShowSyncMethodSelector(nullptr);
                link = ABLLinkNew(120);
                navigation->pushViewController(ABLLinkSettingsViewController::instance(link), false);
            }
            if (navigation->viewControllers().size() < (screen == Screen::LinkSettings ? 3u : 2u))
                return nullptr;
            titleView = navigation->isNavigationBarHidden() ? nullptr : navigation->navigationBar();
            rig->window->layoutIfNeeded();
            return presentedView();
        }
        case Screen::MidiMapping:
            return openMappingEditor();
        }
        return nullptr;
    }

    // In learn mode, a long press on the overlay nearest the middle of the window that a finger
    // can reach: the control with the least room around it for the editor.
    Platform::View* openMappingEditor()
    {
        main->actionMidiMapping(nullptr);
        rig->window->layoutIfNeeded();
        Rect const w = rig->window->bounds();
        Platform::Point p;
        double nearest = 1e9;
        for (auto const& overlay : main->setControlStatusViews()) {
            if (overlay->window() != rig->window.get())
                continue;
            Platform::Point const c =
                overlay->convertPointToWindow({overlay->bounds().width() / 2, overlay->bounds().height() / 2});
            double const d = std::hypot(c.x - w.midX(), c.y - w.midY());
            if (d < nearest && rig->window->hitTest(c, nullptr) == overlay.get()) {
                nearest = d;
                source = overlay.get();
                p = c;
            }
        }
        if (!source)
            return nullptr;
        Platform::Touch* touch = rig->window->beginTouch(p, rig->time += 0.05);
        rig->window->advanceTime(rig->time += 0.7);
        rig->window->endTouch(touch, p, rig->time += 0.05);
        auto* editor = dynamic_cast<Lumora_MidiMapperElmntVwCtrlr*>(main->presentedViewController());
        if (!editor)
            return nullptr;
        if (Lumora::Parameter* param = rig->param(editor->paramIndex()))
            parameterName = param->displayName();
        return editor->view();
    }

    void writePicture(Layout const& layout, Screen screen)
    {
        char const* dir = std::getenv("CORVANE_SCREENS_DIR");
        if (!dir)
            return;
        std::filesystem::create_directories(dir);
        std::string const file = std::string(layout.name) + "-" + nameOf(screen) + ".png";
        Platform::Image const image = rig->window->renderToImage();
        EXPECT_TRUE(image.writePNG((std::filesystem::path(dir) / file).string())) << file;
    }

    std::unique_ptr<Rig> rig;
    MainViewController* main = nullptr;
    std::shared_ptr<Lumora_InterAppAudioTransportView> transportPanel;
    Platform::View* titleView = nullptr;
    // The scale the settings popover opened at, with its list on top.
    double settingsScale = 0;
    Platform::View* source = nullptr;
    std::string parameterName;
    ABLLink* link = nullptr;

public:
    void check();

private:
    Layout const& layout;
    Screen const screen;
};

void ScreenRenderCheck::check()
{
    Platform::View* root = open(screen);
    ASSERT_NE(root, nullptr) << "the screen did not open";
    rig->window->layoutIfNeeded();
    writePicture(layout, screen);

    ScreenChecks::Checker checker(rig->window->bounds(), keysOverlap);
    checker.check(*root);
    for (std::string const& fault : checker.faults())
        ADD_FAILURE() << fault;
    // The captions of every surface and popup are drawn at 9 points or more. Where the editor
    // is shown smaller than its design (the pad's surface fitted to a window narrower than it)
    // its popups follow its scale, and a popup larger than the window is fitted into it; no text
    // may show smaller than that makes it, nor below three quarters of its size, which the
    // editor keeps too (or takes a surface of its own for the room).
    double const editorScale = main->scaleOfContent();
    if (screen == Screen::Main) {
        EXPECT_GE(editorScale, smallestScale - 1e-6) << "the editor's captions shrink below reading";
        // The header keeps in proportion with a whole surface: where that shows above its
        // design size, the logo, the preset name and the buttons grow with it.
        Platform::View const& header = *main->edtrFrmVw()->headerView;
        double const headerShown = ScreenChecks::inWindow(header).height() / header.bounds().height();
        if (!Lumora_SynthFrmwrk_EdtrFrmVw::scrollsSideways(*main->editorView())) {
            EXPECT_NEAR(headerShown, std::max(1.0, editorScale), 0.02) << "the header beside an editor at " << editorScale;
        }
        // The transport panel shows whole in the window, covers nothing of the screen and keeps
        // in proportion with the header.
        if (transportPanel) {
            Rect const panel = ScreenChecks::inWindow(*transportPanel);
            EXPECT_NEAR(panel.width() / transportPanel->bounds().width(), headerShown, 0.02)
                << "the transport panel beside a header at " << headerShown;
            EXPECT_TRUE(ScreenChecks::shown(*transportPanel) && transportPanel->window() == rig->window.get());
            EXPECT_TRUE(ScreenChecks::inside(panel, rig->window->bounds())) << ScreenChecks::text(panel);
            for (std::string const& covered : coveredBy(*root, panel, *transportPanel))
                ADD_FAILURE() << "the transport panel at " << ScreenChecks::text(panel) << " covers " << covered;
        }
    }
    double const shownAt = std::max(smallestScale, std::min({1.0, editorScale, contentScale(*root)}));
    for (std::string const& small : ScreenChecks::textsBelow(checker.labels(), readable * shownAt))
        ADD_FAILURE() << small;

    if (titleView) {
        EXPECT_FALSE(firstText(titleView).empty()) << "no title";
    }
    // A popover is as tall as its page where the window has the room: none of it scrolls while
    // the window could show it whole. (Texts and lists of any length scroll as they run.) A popup
    // shown at the editor's scale is made smaller to fit the window rather than scroll, as long
    // as that keeps it at three quarters of its design or more.
    if (Platform::ViewController* top = main->presentedViewController();
        top && top->presentationStyleInEffect() == Platform::ModalPresentationStyle::Popover) {
        Rect const w = rig->window->bounds();
        double const spare = w.height() - root->frame().height();
        double const rootScale = root->frame().width() / root->bounds().width();
        bool scaledPopup = false;
        for (Platform::ScrollView const* scroll : scrollViewsIn(*root)) {
            scaledPopup = scaledPopup || scaledContentOf(*scroll);
            if (dynamic_cast<Platform::TextView const*>(scroll) || dynamic_cast<Platform::TableView const*>(scroll))
                continue;
            double const hidden = (scroll->contentSize().height - scroll->bounds().height()) * rootScale;
            EXPECT_FALSE(hidden > 0.5 && hidden <= spare + 0.5)
                << ScreenChecks::describe(*scroll) << " scrolls " << hidden << " points though the window has "
                << spare << " to spare";
            if (Lumora_ScalableContentView const* content = scaledContentOf(*scroll); content && hidden > 0.5) {
                Platform::Size const design = content->originalSize();
                double const fit = std::min(w.width() / design.width, w.height() / design.height);
                EXPECT_LT(fit, smallestScale) << ScreenChecks::describe(*scroll) << " scrolls " << hidden
                                              << " points though the window could show it whole at " << fit;
            }
        }
        // A popover in points keeps in proportion with the screen it opens from, as far as the
        // window shows it whole: at the scale its source is shown at where that is above 1, but
        // no larger than the editor. A page pushed onto the settings keeps the scale the list
        // opened at, or takes a smaller one to show whole.
        if (!scaledPopup) {
            Platform::Size const page = root->bounds().size;
            double const sourceScale = Lumora_Basic_ViewController::shownScale(top->popoverPresentationController()->sourceView());
            double expected = std::max(
                1.0, std::min({sourceScale, std::max(1.0, editorScale), w.width() / page.width, w.height() / page.height}));
            if (auto* navigation = dynamic_cast<Platform::NavigationController*>(top);
                navigation && navigation->viewControllers().size() > 1 && settingsScale > 0)
                expected = std::min(expected, settingsScale);
            EXPECT_NEAR(rootScale, expected, 0.01) << "a popover opened from a control shown at " << sourceScale;
        }
    }
    if (screen == Screen::MicroTuning || screen == Screen::About || screen == Screen::LinkSettings) {
        EXPECT_NE(titleView, nullptr) << "the pushed screen shows no navigation bar";
    }
    if (screen == Screen::Settings) {
        // A panel with a stepper shows the number it sets beside its title.
        auto* navigation = dynamic_cast<Platform::NavigationController*>(main->presentedViewController());
        auto* settings = dynamic_cast<Lumora_SettingsVwCtrlr*>(navigation->topViewController());
        for (auto const& panel : settings->addedPanelViews()) {
            int texts = 0, steppers = 0;
            collect(panel.get(), texts, steppers);
            if (steppers > 0) {
                EXPECT_GE(texts, 2) << firstText(panel.get()) << " shows no value";
            }
        }
    }
    if (screen == Screen::MidiMapping) {
        ASSERT_FALSE(parameterName.empty());
        bool named = false;
        for (Platform::Label const* label : checker.labels())
            named = named || label->text().find(parameterName) != std::string::npos;
        EXPECT_TRUE(named) << "the editor does not name " << parameterName;
        auto* editor = main->presentedViewController();
        // A popover opens beside the control it edits wherever the window has room for it on
        // one side (a window smaller than that leaves it no choice).
        Rect const edited = ScreenChecks::inWindow(*source);
        Rect const w = rig->window->bounds();
        Platform::Size const size = root->bounds().size;
        bool const room = edited.maxY() + size.height <= w.maxY() || edited.minY() - size.height >= w.minY() ||
                          edited.maxX() + size.width <= w.maxX() || edited.minX() - size.width >= w.minX();
        if (editor->presentationStyleInEffect() == Platform::ModalPresentationStyle::Popover && room) {
            EXPECT_TRUE(ScreenChecks::disjoint(ScreenChecks::inWindow(*root), edited))
                << "the editor covers the control it edits";
        }
    }
}

// Every screen of a layout, one after the other, each over a main screen of its own.
class LayoutRenderCheck : public ::testing::TestWithParam<Layout> {};

TEST_P(LayoutRenderCheck, EveryScreenShowsWholeReadableAndTitled)
{
    for (Screen screen : screens) {
        if (!shownIn(screen, GetParam()))
            continue;
        SCOPED_TRACE(nameOf(screen));
        ScreenRenderCheck(GetParam(), screen).check();
    }
}

std::string caseName(::testing::TestParamInfo<Layout> const& info)
{
    std::string name = info.param.name;
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name;
}

// The mapping editor names the parameter it maps in its header: every parameter's name fits.
TEST(MappingEditorHeader, NamesEveryParameterWhole)
{
    Rig rig(Program::PhoneApp, Rect(0, 0, 568, 320));
    auto editor = Platform::newObject<Lumora_MidiMapperElmntVwCtrlr>();
    editor->loadViewIfNeeded();
    Platform::Label* name = editor->labelParamName();
    ASSERT_NE(name, nullptr);
    for (auto const& [id, parameter] : rig.engine().parameterManager().getParameterMap()) {
        name->setText(parameter->displayName());
        EXPECT_TRUE(ScreenChecks::textFits(*name)) << parameter->displayName();
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LayoutRenderCheck, ::testing::ValuesIn(allLayouts()), caseName);

} // namespace
