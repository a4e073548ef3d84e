/*
 * Builds the synth main screen from its interface files, then connects the parts found in the
 * loaded view tree: the editor frame, the on-screen keyboard, the common-parameter strip and the
 * side edge button. The keyboard sends note-on and note-off to the audio engine through the
 * delegate methods and lights keys from incoming MIDI and engine hold notifications. Popups are
 * sized by `popupScale`, which shrinks the editor's scale to fit the window, but never below
 * `smallestPopupScale`. `viewDidLoad` must run before any of these, since it fills the cached view
 * pointers they check for null.
 */
#include "screens/main/Lumora_SynthFrmwrk_MainVwCntrlr.h"

#include "controls/button/Lumora_SideEdgeButton.h"
#include "controls/categories/UIView_Lumora_Control_Container_View.h"
#include "controls/painter/Lumora_Painter.h"
#include "engine/audio/iAudioEngine.h"
#include "engine/midi/MidiMessage.h"
#include "model/core/Lumora_Core.h"
#include "model/settings/Lumora_Settings.h"
#include "platform/foundation/Device.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Window.h"
#include "screens/keyboard/Lumora_KeyboardScrollView.h"
#include "screens/keyboard/Lumora_MusicalKeyView.h"
#include "screens/main/CommonParam_VwCtrlr.h"
#include "screens/main/Lumora_SynthFrmwrk_CmnPrmCntnrVw.h"
#include "screens/main/Lumora_SynthFrmwrk_CmnPrmVw.h"
#include "screens/main/Lumora_SynthFrmwrk_EdtrFrmCntnrVw.h"
#include "screens/main/Lumora_SynthFrmwrk_EdtrFrmVw.h"
#include "screens/main/Lumora_SynthFrmwrk_KbdCntnrVw.h"

#include <algorithm>

namespace {

using Finder = UIView_Lumora_Control_Container_View;

int64_t currentIdiom() { return static_cast<int64_t>(Platform::Device::userInterfaceIdiom()); }

} // namespace

Lumora_SynthFrmwrk_MainVwCntrlr::Lumora_SynthFrmwrk_MainVwCntrlr() = default;

Lumora_SynthFrmwrk_MainVwCntrlr::~Lumora_SynthFrmwrk_MainVwCntrlr()
{
    // A keyboard view that outlives the controller then has no delegate to call back into.
    if (keyboardScrollVw_)
        keyboardScrollVw_->setKeybordDelegate(nullptr);
}

char const* Lumora_SynthFrmwrk_MainVwCntrlr::mainNibNameFor(int64_t idiom, bool isPlugin)
{
    // The plug-in file wins over the idiom, so a pad and a phone running the plug-in load the same
    // main file.
    if (isPlugin)
        return pluginNibName;
    return idiom == 1 ? padAppNibName : phoneAppNibName;
}

bool Lumora_SynthFrmwrk_MainVwCntrlr::initWithCore(std::shared_ptr<Lumora_Core> core)
{
    // Returns false for a null core before any file is loaded.
    if (!core)
        return false;
    char const* nib = mainNibNameFor(currentIdiom(), core->isPlugin());
    return initWithCoreAndNibs(std::move(core), nib, editorFrameNibName);
}

void Lumora_SynthFrmwrk_MainVwCntrlr::viewDidLoad()
{
    // The base class loads its views first, so the descendants searched for below already exist.
    Lumora_MainViewController::viewDidLoad();
    int64_t const idiom = currentIdiom();
    bool const plugin = core() && core()->isPlugin();
    Platform::View* root = view();

    auto* frameContainer = Finder::findDescendantWithClass<Lumora_SynthFrmwrk_EdtrFrmCntnrVw>(root);
    // With a low-height keyboard, the container's fixed height constraint is switched off before
    // the frame is placed, so it cannot fight the frame's placement.
    if (frameContainer && frameContainer->constraintForHeight && lowHeightKeyboard_)
        frameContainer->constraintForHeight->setActive(false);
    placeEditorFrame<Lumora_SynthFrmwrk_EdtrFrmVw>(frameContainer, idiom, plugin);
    setNeedsUpdateOfScreenEdgesDeferringSystemGestures();

    kbdCntnrVw_ = Finder::findDescendantWithClass<Lumora_SynthFrmwrk_KbdCntnrVw>(root);
    if (kbdCntnrVw_) {
        auto settings = core()->settings();
        Platform::Size const size = kbdCntnrVw_->bounds().size;
        // Sized from the container's bounds at load time; without settings it falls back to size
        // 50, the piano layout and the scroll bar at the top (only a position of 1 puts it at the
        // bottom).
        keyboardScrollVw_ = Lumora_KeyboardScrollView::initWithFrame(
            Platform::Rect(0, 0, size.width, size.height), 8, 1, settings ? settings->keyboardSize() : 50.0,
            settings ? settings->keyboardPianoLayout() : true, Lumora_Painter::sharedInstance()->keyboardScrollBarHeight(),
            settings && settings->keyboardScrollBarPos() == 1,
            [] { return std::make_shared<Lumora_MusicalKeyView>(); });
        keyboardScrollVw_->setKeybordDelegate(this);
        kbdCntnrVw_->addSubview(keyboardScrollVw_);
        keyboardScrollVw_->scrollToNoteNumber(48, false);
        // MIDI is received only where there is a keyboard to light, so `receiveMidi` has a view to
        // drive.
        setReceivingMidi(true);
    }

    cmnPrmCntnrVw_ = Finder::findDescendantWithClass<Lumora_SynthFrmwrk_CmnPrmCntnrVw>(root);
    if (cmnPrmCntnrVw_) {
        // Only main files with a strip container (the pad ones) get a strip; its controls are
        // bound to the core once added.
        commonParamVw_ = Lumora_SynthFrmwrk_CmnPrmVw::createInstanceFor(idiom, plugin);
        if (commonParamVw_) {
            cmnPrmCntnrVw_->addSubview(commonParamVw_);
            setupDescendantUiControlsWithView(commonParamVw_.get());
        }
    }

    sideEdgeButton_ = Finder::findDescendantWithClass<Lumora_SideEdgeButton>(root);
    // Called last, so subclass setup sees every cached view already in place.
    viewDidLoadWithUiIdiom(idiom, plugin);
}

void Lumora_SynthFrmwrk_MainVwCntrlr::presentScaledPopup(std::shared_ptr<Platform::ViewController> popup,
                                                         Platform::View* source, unsigned arrows,
                                                         std::optional<Platform::Color> backgroundColor,
                                                         bool allowMidiLearnButton)
{
    Platform::Size size = popup->view() ? popup->view()->frame().size : Platform::Size{};
    // Both sides are scaled by the same factor.
    double const scale = popupScale(size);
    size.width *= scale;
    size.height *= scale;
    // The popup scales its own content.
    presentSubScreen(std::move(popup), size, source, passthroughViews_allowPassthroughMidiLearnButton(allowMidiLearnButton),
                     arrows, backgroundColor, 1.0);
}

double Lumora_SynthFrmwrk_MainVwCntrlr::popupScale(Platform::Size design)
{
    double const scale = editorScale();
    Platform::Window const* window = isViewLoaded() ? view()->window() : nullptr;
    // With no window or an empty design size, the editor's scale is used unchanged.
    if (!window || design.width <= 0 || design.height <= 0)
        return scale;
    Platform::Rect const w = window->bounds();
    double const fit = std::min(w.width() / design.width, w.height() / design.height);
    // Example: editor scale 1.5, design 600x400, window 800x500 gives a fit of min(1.33, 1.25) =
    // 1.25, so the result is 1.25. A 400x250 window gives a fit of 0.625, below 0.75, so the
    // result stays 1.5 and the popup scrolls.
    return fit >= smallestPopupScale ? std::min(scale, fit) : scale;
}

void Lumora_SynthFrmwrk_MainVwCntrlr::actionOpenCommonParam(Platform::Control* sender)
{
    auto popup = Lumora_ViewController::newWithCore<CommonParam_VwCtrlr>(sharedCore());
    if (!popup)
        return;
    popup->setContainerDelegate(this);
    presentScaledPopup(popup, sender, 15, Lumora_Painter::sharedInstance()->commonParmBackgroundColor(), false);
    // The popup takes the screen's current control-status flag once presented.
    popup->setShowControlStatusView(showControlStatusView());
}

void Lumora_SynthFrmwrk_MainVwCntrlr::actionOpenArpeggiatorEditor(Platform::Control* sender)
{
    auto const& factory = arpeggiatorEditorFactory();
    if (!factory)
        return;
    auto editor = factory(sharedCore(), this);
    if (!editor)
        return;
    presentScaledPopup(std::move(editor), sender, 12, Lumora_Painter::sharedInstance()->arpeggiatorContainerHeaderColor(),
                       false);
}

void Lumora_SynthFrmwrk_MainVwCntrlr::actionToggleCommonParamVw(Platform::Control*)
{
    if (!cmnPrmCntnrVw_)
        return;
    cmnPrmCntnrVw_->toggleLayout();
    // The main view places the strip container by its ratio.
    if (Platform::View* root = view()) {
        root->setNeedsLayout();
        // The layout runs at once, so the strip container takes its new ratio in the same pass.
        root->layoutIfNeeded();
    }
}

std::vector<Platform::View*> Lumora_SynthFrmwrk_MainVwCntrlr::passthroughViews_allowPassthroughMidiLearnButton(
    bool allowMidiLearnButton) const
{
    // Adds to the base list, so the side edge button, the keyboard and the strip stay touchable
    // while a popup is open.
    auto views = Lumora_EditorFrameMainVwCntrlr::passthroughViews_allowPassthroughMidiLearnButton(allowMidiLearnButton);
    if (sideEdgeButton_)
        views.push_back(sideEdgeButton_);
    if (kbdCntnrVw_)
        views.push_back(kbdCntnrVw_);
    if (cmnPrmCntnrVw_)
        views.push_back(cmnPrmCntnrVw_);
    return views;
}

void Lumora_SynthFrmwrk_MainVwCntrlr::receiveMidi(Lumora::MidiMessage const* message)
{
    if (!keyboardScrollVw_ || !message)
        return;
    int const status = message->status();
    // Channel messages are masked to their type (0x93 becomes 0x90); system messages from 0xF0 up
    // keep their full status byte. Note-on with velocity 0 passes through as note-on.
    int const type = (status & 0xF0) < 0xF0 ? (status & 0xF0) : status;
    if (type == 0x80)
        keyboardScrollVw_->noteOff(message->data1(), message->data2());
    else if (type == 0x90)
        keyboardScrollVw_->noteOn(message->data1(), message->data2());
    else if (Lumora_KeyboardScrollView::isAllNotesOff(*message))
        keyboardScrollVw_->allNotesOff();
}

void Lumora_SynthFrmwrk_MainVwCntrlr::receiveAudioEngineNotificationWithID(int id, int param)
{
    if (id == 1011 && keyboardScrollVw_)
        keyboardScrollVw_->hold(param, true);
    else if (id == 1012 && keyboardScrollVw_)
        keyboardScrollVw_->hold(param, false);
    // The base class is told about every notification, including the two handled here.
    Lumora_EditorFrameMainVwCntrlr::receiveAudioEngineNotificationWithID(id, param);
}

void Lumora_SynthFrmwrk_MainVwCntrlr::onChangeSettingWithKey(std::string const& key)
{
    // Setting changes are ignored without a keyboard or settings; keys other than the three below
    // are ignored too.
    if (!keyboardScrollVw_ || !core() || !core()->settings())
        return;
    auto const& settings = core()->settings();
    if (key == "keyboardSize")
        keyboardScrollVw_->resizeKeyboard(settings->keyboardSize());
    else if (key == "keyboardPianoLayout")
        keyboardScrollVw_->setIsPianoLayout(settings->keyboardPianoLayout());
    else if (key == "keyboardScrollBarPos")
        keyboardScrollVw_->moveScrollBarToBottom(settings->keyboardScrollBarPos() == 1);
}

void Lumora_SynthFrmwrk_MainVwCntrlr::keyDown(int32_t note, int32_t velocity)
{
    // A touch at the very top of a key has velocity 0, and a note-on of velocity 0 is a note-off:
    // the softest press still plays.
    if (auto* engine = audioEngine())
        engine->sendMidi(Lumora::MidiMessage(0x90, engine->safeMidiChannel(), note, std::clamp(velocity, 1, 127)));
}

void Lumora_SynthFrmwrk_MainVwCntrlr::keyUp(int32_t note, int32_t velocity)
{
    if (auto* engine = audioEngine())
        engine->sendMidi(Lumora::MidiMessage(0x80, engine->safeMidiChannel(), note, velocity));
}
