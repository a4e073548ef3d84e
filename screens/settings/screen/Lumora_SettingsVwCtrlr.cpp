/*
 * A settings screen: create checks for a core and a registered nib, builds every panel the panel
 * nib holds and hands each the core, and keeps the panel choice (a class list and a block) for
 * later. viewDidLoad colours the header and fills it with the product's name, maker and links,
 * then adds the chosen panels, which alone are placed in the scrolling container.
 * viewWillLayoutSubviews sets the bar and container frames, which viewDidLayoutSubviews then reads
 * to stack the added panels and ask for a height that fits them. The header controls come from
 * connectOutlets, and every view step after init reads the core that init stored.
 */
#include "screens/settings/screen/Lumora_SettingsVwCtrlr.h"

#include "controls/categories/UIView_Lumora_Control_Container_View.h"
#include "controls/painter/Lumora_Painter.h"
#include "engine/audio/iAudioEngine.h"
#include "model/core/Lumora_Core.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TextView.h"
#include "screens/settings/base/Lumora_SettingPanelView.h"
#include "screens/settings/screen/Lumora_SettingsMainScreenInfo.h"

#include <algorithm>

namespace {

// The platform's data-detector bit for web and mail links.
constexpr unsigned dataDetectorLink = 1u << 1;
constexpr double infoFontSize = 14;

// Header texts are dark on a light header colour and light on a dark one, so they read in
// every theme.
Platform::Color headerTextColor(std::optional<Platform::Color> const& header)
{
    // With no header colour the bar keeps its own background, and black text is assumed to read on
    // it.
    if (!header)
        return Platform::Color::blackColor();
    // Weighted brightness of the header colour. Mid grey (0.5, 0.5, 0.5) gives 0.5 and takes white
    // text; yellow (1, 1, 0) gives 0.886 and takes near-black text.
    double const luma = 0.299 * header->red() + 0.587 * header->green() + 0.114 * header->blue();
    return luma > 0.6 ? Platform::Color::withWhite(0.1) : Platform::Color::whiteColor();
}

} // namespace

// Returns nullptr whenever initWithCore fails, so a caller never gets a half-built screen.
std::shared_ptr<Lumora_SettingsVwCtrlr> Lumora_SettingsVwCtrlr::create(std::shared_ptr<Lumora_Core> core,
                                                                      std::optional<PanelClasses> creationPanelViewClasses,
                                                                      PanelViewBlock creationPanelViewBlock)
{
    auto screen = std::make_shared<Lumora_SettingsVwCtrlr>();
    if (!screen->initWithCore(std::move(core), std::move(creationPanelViewClasses), std::move(creationPanelViewBlock)))
        return nullptr;
    return screen;
}

bool Lumora_SettingsVwCtrlr::initWithCore(std::shared_ptr<Lumora_Core> core,
                                          std::optional<PanelClasses> creationPanelViewClasses,
                                          PanelViewBlock creationPanelViewBlock)
{
    // A null core fails before any nib is registered or loaded.
    if (!core)
        return false;
    // Registration comes first so that the isRegistered check can see the screen's nib. On failure
    // core_ stays unset and no panels are loaded.
    registerSettingsNibs();
    std::shared_ptr<Platform::Bundle> bundle = Platform::Bundle::main();
    if (!Platform::Nib::isRegistered(nibName) || !ViewController::initWithNibName(nibName, bundle))
        return false;
    core_ = core;

    // Every panel of the file is made now, with the model; only the added ones are shown (and
    // only those observe the model).
    for (auto const& object : Platform::Nib::loadNibNamed(panelNibName, nullptr, bundle)) {
        // Objects in the panel nib that are not panels are dropped. panelViews_ keeps the nib's
        // order, and panelForClass picks the first match in that order.
        if (auto panel = std::dynamic_pointer_cast<Lumora_SettingPanelView>(object)) {
            panel->setCore(core_.lock());
            panelViews_.push_back(std::move(panel));
        }
    }
    // Nothing is shown until viewDidLoad adds panels from the stored class list and block.
    addedPanelViews_.clear();
    creationPanelClasses_ = std::move(creationPanelViewClasses);
    creationPanelViewBlock_ = std::move(creationPanelViewBlock);
    return true;
}

// Takes the views the nib connects into the controller's own outlet holders, replacing whatever
// they held before.
void Lumora_SettingsVwCtrlr::connectOutlets(Outlets const& outlets)
{
    titleBarView_.reset(outlets.titleBarView);
    pannelContainerView_.reset(outlets.pannelContainerView);
    labelProductName_.reset(outlets.labelProductName);
    labelProductManufacture_.reset(outlets.labelProductManufacture);
    txtVwInfoPlaceholder_.reset(outlets.txtVwInfoPlaceholder);
    closeButton_.reset(outlets.closeButton);
}

// ---------------------------------------------------------------------------------------------
// View

void Lumora_SettingsVwCtrlr::viewDidLoad()
{
    ViewController::viewDidLoad();
    Lumora_Painter* painter = Lumora_Painter::sharedInstance();

    std::optional<Platform::Color> const headerColor = painter->popoverHeaderColor();
    Platform::Color const textColor = headerTextColor(headerColor);
    if (Platform::View* bar = titleBarView())
        bar->setBackgroundColor(headerColor);
    if (Platform::Label* name = labelProductName()) {
        // The product name and version are joined as "<name> v<version>".
        name->setText(core_->productName() + " v" + core_->productVersion());
        name->setTextColor(textColor);
    }
    if (Platform::Label* maker = labelProductManufacture()) {
        maker->setText(core_->productManufacture());
        // The maker line uses the same colour as the name at 80% opacity, so it reads as secondary
        // text.
        maker->setTextColor(textColor.withAlphaComponent(0.8));
    }

    if (Platform::View* placeholder = txtVwInfoPlaceholder()) {
        Platform::Rect const frame = placeholder->frame();
        // The frame is in the placeholder's own coordinates, so the text covers the whole
        // placeholder from its origin.
        auto info = std::make_shared<Platform::TextView>(Platform::Rect(0, 0, frame.width(), frame.height()));
        // With link detection on and selection allowed but not editing, the URL and mail address
        // can be tapped while the text stays fixed.
        info->setDataDetectorTypes(dataDetectorLink);
        info->setEditable(false);
        info->setSelectable(true);
        info->setTextAlignment(Platform::TextAlignment::Right);
        info->setBackgroundColor(Platform::Color::clearColor());
        info->setFont(Platform::Font::withName("HelveticaNeue-Thin", infoFontSize));
        info->setText(core_->productURL() + "\n" + core_->productMailAddress());
        // The two lines fill the place; the view's usual margins above and below would make it
        // scroll for a few points.
        info->setTextContainerInset(Platform::EdgeInsets{2, 0, 2, 0});
        info->setTextColor(textColor);
        // The header stretches the placeholder in its own layout pass, which runs after this
        // screen's: the text follows the placeholder's size by itself rather than waiting for
        // another pass of the screen.
        info->setAutoresizingMask(Platform::Autoresizing::FlexibleWidth | Platform::Autoresizing::FlexibleHeight);
        // A clear placeholder lets only the header colour show behind the text.
        placeholder->setBackgroundColor(Platform::Color::clearColor());
        placeholder->addSubview(info);
    }

    // A class list given at creation replaces the defaults entirely. count is the number of panels
    // actually added, and the block's indices continue from it: with 3 class panels the block is
    // asked for 3, 4, 5 and so on until it returns null.
    unsigned const count = addPannelViewsWithClass(creationPanelClasses_ ? *creationPanelClasses_ : defaultPanelClasses());
    if (creationPanelViewBlock_) {
        for (unsigned index = count;; ++index) {
            std::shared_ptr<Lumora_SettingPanelView> panel = creationPanelViewBlock_(index);
            if (!panel)
                break;
            addPannelView(panel);
        }
    }

    // The tint is set after every panel has been added, so the panels receive it too.
    if (auto tint = painter->tintColor())
        UIView_Lumora_Control_Container_View::setTintColorToDecendants(view(), *tint);
}

void Lumora_SettingsVwCtrlr::viewWillLayoutSubviews()
{
    ViewController::viewWillLayoutSubviews();
    // The layout is skipped unless the view is already loaded, so this pass never loads it.
    Platform::View* root = isViewLoaded() ? view() : nullptr;
    if (!root)
        return;
    Platform::Rect const bounds = root->bounds();
    double top = 0;
    if (Platform::View* bar = titleBarView()) {
        Platform::Rect frame = bar->frame();
        // The bar keeps the height the nib gave it and spans the full width. The container takes
        // the rest of the height, which is clamped at 0 when the bar is taller than the view.
        bar->setFrame(Platform::Rect(0, 0, bounds.width(), frame.height()));
        top = frame.height();
    }
    if (Platform::ScrollView* container = pannelContainerView())
        container->setFrame(Platform::Rect(0, top, bounds.width(), std::max(0.0, bounds.height() - top)));
}

// Panels keep the heights the file gave them and take the container's width, one below the other.
// The screen asks to be as tall as its header and all its panels: a popover in a window with the
// room shows them all, a lower one scrolls them.
void Lumora_SettingsVwCtrlr::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    Platform::ScrollView* container = pannelContainerView();
    if (!container)
        return;
    // The width comes from the container frame that viewWillLayoutSubviews has just set.
    double const width = container->bounds().width();
    double y = 0;
    for (auto const& panel : addedPanelViews_) {
        double const height = panel->frame().height();
        panel->setFrame(Platform::Rect(0, y, width, height));
        // Panels of height 44 and 88 are placed at y 0 and 44, which gives a content height of
        // 132.
        y += height;
    }
    container->setContentSize(Platform::Size{width, y});
    // The asked-for height is the container's top plus all the panels. Under a 60-point bar with
    // the panels above, that is 192.
    Platform::Size const wanted{0, container->frame().minY() + y};
    // An unchanged size is not set again, so each layout pass does not re-announce the same
    // preferred size.
    if (preferredContentSize() != wanted)
        setPreferredContentSize(wanted);
}

// The screen has its own header bar; pushed sub-screens get the navigation bar back.
void Lumora_SettingsVwCtrlr::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // The bar is hidden without animation so it never flashes over the screen's own header.
    if (Platform::NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(true, false);
}

void Lumora_SettingsVwCtrlr::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    if (Platform::NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(false, false);
}

// ---------------------------------------------------------------------------------------------
// Panels

Lumora_SettingPanelView* Lumora_SettingsVwCtrlr::panelForClass(Lumora_SettingPanelClass const& panelClass) const
{
    // A class with no isKindOf test matches no panel.
    if (!panelClass.isKindOf)
        return nullptr;
    // A class that appears twice in a list returns the same panel both times.
    for (auto const& panel : panelViews_)
        if (panelClass.isKindOf(panel.get()))
            return panel.get();
    return nullptr;
}

unsigned Lumora_SettingsVwCtrlr::addPannelViewsWithClass(PanelClasses const& classes)
{
    unsigned added = 0;
    for (Lumora_SettingPanelClass const& panelClass : classes) {
        Lumora_SettingPanelView* panel = panelForClass(panelClass);
        if (!panel)
            continue;
        // Classes with no matching panel are skipped and are not counted. The panel is added
        // through its shared view, which keeps its ownership shared with panelViews_.
        addPannelView(std::static_pointer_cast<Lumora_SettingPanelView>(panel->sharedView()));
        ++added;
    }
    return added;
}

void Lumora_SettingsVwCtrlr::addPannelView(std::shared_ptr<Lumora_SettingPanelView> const& panel)
{
    if (!panel)
        return;
    // With no container the panel is still recorded as added, but it is not shown and is not laid
    // out.
    panel->setOwnerSettingVwCtrlr(this);
    if (Platform::ScrollView* container = pannelContainerView())
        container->addSubview(panel);
    addedPanelViews_.push_back(panel);
}

Lumora_SettingsVwCtrlr::PanelClasses Lumora_SettingsVwCtrlr::defaultPanelClasses() const
{
    // With no engine every engine-dependent flag is false. Only the buffer size, background audio,
    // plug-in, knob, keyboard and About rows can then remain.
    Lumora::iAudioEngine* engine = core_->audioEngine();
    bool const plugin = core_->isPlugin();
    // When the main controller does not provide the main-screen info, the knob and keyboard panels
    // are left out.
    auto const* mainScreen = dynamic_cast<Lumora_SettingsMainScreenInfo const*>(core_->mainViewController().get());
    bool const hasKnob = mainScreen && mainScreen->hasKnob();
    bool const hasKeyboard = mainScreen && mainScreen->hasKeyboard();

    bool const noteInput = engine && engine->supportsNoteInput();
    bool const masterVolume = engine && engine->hasMasterVolume();
    bool const tuning = engine && engine->supportsTuning();
    bool const clockSync = engine && engine->supportsClockSync();
    bool const timingShift = engine && engine->supportsTimingShift();
    // A version or quality panel appears only when there are at least two choices; with just one
    // there is nothing to pick.
    bool const versions = engine && engine->numOfAudioEngineVersions() >= 2;
    bool const qualities = engine && engine->numOfAudioQualitySelections() >= 2;
    bool const midiInput = engine && engine->supportsMidiInput();
    bool const midiMapping = engine && engine->supportsMidiMapping();
    bool const arpeggiator = engine && engine->hasArpeggiator();

    struct Row {
        char const* name;
        bool shown;
    };
    // The rows' order is the order in which the panels are shown. A panel whose flag is false is
    // left out, and About is always last.
    Row const rows[] = {
        {"AllNoteOff_SettingPanelView", noteInput},
        {"MasterVolume_SettingPanelView", masterVolume},
        {"MasterTranspose_SettingPanelView", tuning},
        {"MasterTune_SettingPanelView", tuning},
        {"MicroTuning_SettingPanelView", tuning},
        {"MaxPolyphony_SettingPanelView", tuning},
        {"SyncMethod_SettingPanelView", clockSync && !plugin},
        {"Tempo_SettingPanelView", clockSync && !plugin},
        {"TimingShift_SettingPanelView", timingShift},
        {"AudioEngineVersion_SettingPanelView", versions},
        {"AudioQuality_SettingPanelView", qualities},
        {"AudioBufferSize_SettingPanelView", !plugin},
        {"BackgroundAudio_SettingPanelView", !plugin && Platform::Device::offersBackgroundAudioChoice()},
        {"UnusedMidiInPorts_SettingPanelView", midiInput && !plugin},
        {"MidiChannel_SettingPanelView", midiInput && !plugin},
        {"BluetoothMidiDevices_SettingPanelView", midiInput && !plugin && Platform::Device::pairsBluetoothMidiInProgram()},
        {"MidiMapping_SettingPanelView", midiMapping},
        {"MidiMappingTakeoverMode_SettingPanelView", midiMapping},
        {"UsePgListAsFctryForAUv3Host_SettingPanelView", plugin},
        {"IncludeArpSettingsInSoundFile_SettingPanelView", arpeggiator},
        {"IncludeMidiMappingInSoundFile_SettingPanelView", midiMapping},
        {"IncludeMicroTuningInSoundFile_SettingPanelView", tuning},
        {"LinearKnobMode_SettingPanelView", hasKnob},
        {"KeyboardSize_SettingPanelView", hasKeyboard},
        {"KeyboardPianoStyle_SettingPanelView", hasKeyboard},
        {"KeyboardScrollPosition_SettingPanelView", hasKeyboard},
        {"MasterKbHoldMode_SettingPanelView", noteInput},
        {"PopupInPluginMode_SettingPanelView", plugin},
        {"About_SettingPanelView", true},
    };
    PanelClasses classes;
    for (Row const& row : rows)
        if (row.shown)
            classes.push_back(Lumora_SettingPanelClass::named(row.name));
    return classes;
}

// The screen is the root of the navigation controller that was presented: closing dismisses
// what the screen presents, else that navigation controller.
void Lumora_SettingsVwCtrlr::didPressCloseButton(Platform::Control*)
{
    // When this screen presents something, or was itself presented, its own dismissal handles it.
    // Otherwise the navigation controller holding it is dismissed.
    if (presentedViewController() || presentingViewController()) {
        dismissViewControllerAnimated(true);
        return;
    }
    if (Platform::NavigationController* navigation = navigationController())
        navigation->dismissViewControllerAnimated(true);
}
