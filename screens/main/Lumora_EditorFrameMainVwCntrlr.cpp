/*
 * Builds and runs the editor frame around a product's editor surface. initWithCoreAndNibs loads
 * the main nib and keeps the objects of the editor frame nib. placeEditorFrame then puts a frame
 * from those objects into its container and builds the surface through the overridable
 * createEditorViewFor hook. On a pad, each layout pass asks showsPluginSurface whether the view's
 * size calls for the other surface; if so, the old surface's controls are released and a new
 * surface replaces it. The frame's buttons either go to the audio engine's sound preset manager or
 * open the base class's browser and settings presenters, and the preset name is refreshed on
 * updateUI and on matching engine notifications.
 */
#include "screens/main/Lumora_EditorFrameMainVwCntrlr.h"

#include "controls/button/Lumora_CmndButton.h"
#include "controls/painter/Lumora_Painter.h"
#include "engine/audio/iAudioEngine.h"
#include "engine/documents/PresetDocFileManager.h"
#include "model/core/Lumora_Core.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ScrollView.h"
#include "screens/main/Lumora_SynthFrmwrk_EdtrFrmCntnrVw.h"
#include "screens/main/Lumora_SynthFrmwrk_EdtrFrmVw.h"
#include "screens/main/Lumora_SynthFrmwrk_EdtrVw.h"
#include "screens/main/nibs/MainScreenNibs.h"

namespace {

// Mask tested against a notification's param; the preset name is refreshed only when the
// notification id is one of the two listed ones and this bit is set.
constexpr int kSoundParametersBit = 0x10000;
// Compared with the device's idiom value cast to int64_t. Because a switch only happens when they
// match, the surface it rebuilds gets this same idiom.
constexpr int64_t kPadIdiom = 1;

} // namespace

bool Lumora_EditorFrameMainVwCntrlr::initWithCoreAndNibs(std::shared_ptr<Lumora_Core> core, char const* mainNibName,
                                                          char const* editorFrameNibName)
{
    // Runs before the base init loads the main nib. If that init fails, the editor frame nib is
    // never loaded and false is returned.
    registerMainScreenNibs();
    if (!Lumora_ViewController::initWithCore(std::move(core), mainNibName, Platform::Bundle::main()))
        return false;
    // These objects stay alive for the controller's lifetime. The template placeEditorFrame picks
    // the first object of the wanted class from them, and a null frame results if none matches.
    viewsInEditorFrameNib_ = Platform::Nib::loadNibNamed(editorFrameNibName, nullptr, Platform::Bundle::main());
    return true;
}

void Lumora_EditorFrameMainVwCntrlr::placeEditorFrame(Lumora_SynthFrmwrk_EdtrFrmCntnrVw* container,
                                                      std::shared_ptr<Lumora_SynthFrmwrk_EdtrFrmVw> frame,
                                                      int64_t idiom, bool isPlugin)
{
    // Both are stored even when null. A null frame still gets a surface built, but the surface is
    // then left out of any scroll view.
    edtrFrmCntnrVw_ = container;
    edtrFrmVw_ = std::move(frame);
    if (edtrFrmVw_) {
        edtrFrmVw_->setIsPlugin(isPlugin);
        if (edtrFrmCntnrVw_)
            edtrFrmCntnrVw_->addSubview(edtrFrmVw_);
    }
    // Must come after edtrFrmVw_ is set, because _createEditorViewFor looks up the frame's scroll
    // view to insert the surface.
    edtrVw_ = _createEditorViewFor(idiom, isPlugin);
}

std::shared_ptr<Lumora_SynthFrmwrk_EdtrVw> Lumora_EditorFrameMainVwCntrlr::_createEditorViewFor(int64_t idiom,
                                                                                               bool isPlugin)
{
    auto surface = createEditorViewFor(idiom, isPlugin);
    // A null surface leaves edtrVw_ null, and viewWillLayoutSubviews then never tries to switch
    // surfaces.
    if (!surface)
        return nullptr;
    surface->setUiIdiom(idiom);
    surface->setIsPlugin(isPlugin);
    if (edtrFrmVw_ && edtrFrmVw_->edtrCntnrScrlVw)
        edtrFrmVw_->edtrCntnrScrlVw->addSubview(surface);
    // Controls are bound only after the surface is in the view tree. switchEditorSurface releases
    // them again with the matching finalize call before discarding the surface.
    setupDescendantUiControlsWithView(surface.get());
    return surface;
}

void Lumora_EditorFrameMainVwCntrlr::viewWillLayoutSubviews()
{
    bool const pad = static_cast<int64_t>(Platform::Device::userInterfaceIdiom()) == kPadIdiom;
    if (pad && isViewLoaded() && edtrVw_) {
        // Example: a plug-in core with a view 400 points high gives 400 <= 458.4, so true, and an
        // app surface is swapped for the plug-in one; at 600 points high the result is false and
        // the swap goes the other way.
        std::optional<bool> const plugin = showsPluginSurface(view()->frame().size);
        if (plugin && *plugin != edtrVw_->isPlugin())
            switchEditorSurface(*plugin);
    }
    Lumora_MainViewController::viewWillLayoutSubviews();
}

std::optional<bool> Lumora_EditorFrameMainVwCntrlr::showsPluginSurface(Platform::Size viewSize) const
{
    // Outside a plug-in there is no answer, so the app keeps the surface it started with whatever
    // its size.
    if (!core() || !core()->isPlugin())
        return std::nullopt;
    return static_cast<float>(viewSize.height) <= surfaceSwitchHeight;
}

void Lumora_EditorFrameMainVwCntrlr::switchEditorSurface(bool isPlugin)
{
    // Leaves MIDI mapping mode through the toggle action first, so the frame's buttons are
    // re-enabled and the hook is told before the surface goes away.
    if (showControlStatusView())
        actionMidiMapping(nullptr);
    // Unbinds the old surface's controls while it is still attached, before it leaves the tree.
    finalizeDescendantUiControlsWithView(edtrVw_.get());
    edtrVw_->removeFromSuperview();
    // Only reached from the pad branch of viewWillLayoutSubviews, hence the fixed pad idiom.
    edtrVw_ = _createEditorViewFor(kPadIdiom, isPlugin);
    updateUI();
    uiLayoutDidChange(kPadIdiom, true);
}

std::shared_ptr<Lumora_SynthFrmwrk_EdtrVw> Lumora_EditorFrameMainVwCntrlr::createEditorViewFor(int64_t, bool)
{
    // The default is a plain surface; product screens override this hook to supply their own.
    return std::make_shared<Lumora_SynthFrmwrk_EdtrVw>();
}

void Lumora_EditorFrameMainVwCntrlr::viewDidLoadWithUiIdiom(int64_t, bool) {}
void Lumora_EditorFrameMainVwCntrlr::uiLayoutDidChange(int64_t, bool) {}
void Lumora_EditorFrameMainVwCntrlr::midiMappingUIDidShown(bool) {}

std::optional<Lumora_EditorFrameMainVwCntrlr::PanelClasses> Lumora_EditorFrameMainVwCntrlr::creationPanelViewClasses()
{
    return std::nullopt;
}

Lumora_EditorFrameMainVwCntrlr::PanelViewBlock Lumora_EditorFrameMainVwCntrlr::creationPanelViewBlock()
{
    return {};
}

void Lumora_EditorFrameMainVwCntrlr::actionLoadPrevSoundPreset(Platform::Control*)
{
    // Does nothing when there is no engine or no sound preset manager.
    if (auto* engine = audioEngine(); engine && engine->soundPresetFileManager())
        engine->soundPresetFileManager()->loadPrevious();
}

void Lumora_EditorFrameMainVwCntrlr::actionLoadNextSoundPreset(Platform::Control*)
{
    if (auto* engine = audioEngine(); engine && engine->soundPresetFileManager())
        engine->soundPresetFileManager()->loadNext();
}

void Lumora_EditorFrameMainVwCntrlr::actionOpenSoundPresetBrowser(Platform::Control* sender)
{
    // Passing false keeps the passthrough list empty, so no header button stays touchable behind
    // the browser.
    showSoundPresetFileBrowserInView(sender, passthroughViews_allowPassthroughMidiLearnButton(false),
                                     Lumora_Painter::sharedInstance()->popoverBackgroundColor());
}

void Lumora_EditorFrameMainVwCntrlr::actionMidiMapping(Platform::Control*)
{
    // Holds the new state: the opposite of what is currently shown. The frame's buttons and the
    // hook both receive this value.
    bool const shown = !showControlStatusView();
    setShowControlStatusView(shown);
    if (edtrFrmVw_)
        edtrFrmVw_->showMidiMappingMode(shown);
    midiMappingUIDidShown(shown);
}

void Lumora_EditorFrameMainVwCntrlr::actionOpenSettings(Platform::Control* sender)
{
    showSettingsInView(sender, passthroughViews_allowPassthroughMidiLearnButton(false),
                       Lumora_Painter::sharedInstance()->popoverBackgroundColor(), creationPanelViewClasses(),
                       creationPanelViewBlock());
}

std::vector<Platform::View*> Lumora_EditorFrameMainVwCntrlr::passthroughViews_allowPassthroughMidiLearnButton(
    bool allowMidiLearnButton) const
{
    // The button is passed through only when the caller allows it and the frame really has one.
    if (allowMidiLearnButton && edtrFrmVw_ && edtrFrmVw_->btnMidiMapping)
        return {edtrFrmVw_->btnMidiMapping};
    return {};
}

void Lumora_EditorFrameMainVwCntrlr::updateUI()
{
    Lumora_MainViewController::updateUI();
    updateUI_SoundPresetName();
}

void Lumora_EditorFrameMainVwCntrlr::updateUI_SoundPresetName()
{
    auto* engine = audioEngine();
    // The label is left unchanged if the engine, its manager or the frame is missing.
    if (engine && engine->soundPresetFileManager() && edtrFrmVw_)
        edtrFrmVw_->setSoundPresetName(engine->soundPresetFileManager()->presetName());
}

void Lumora_EditorFrameMainVwCntrlr::receiveAudioEngineNotificationWithID(int id, int param)
{
    if ((id == 1008 || id == 1009) && (param & kSoundParametersBit))
        updateUI_SoundPresetName();
    // The base class always gets the notification too, after the name refresh.
    Lumora_MainViewController::receiveAudioEngineNotificationWithID(id, param);
}

float Lumora_EditorFrameMainVwCntrlr::editorScale() const
{
    return edtrVw_ ? static_cast<float>(edtrVw_->transform().a) : 0.0f;
}

float Lumora_EditorFrameMainVwCntrlr::scaleOfContent()
{
    // The scalable container's answer is the surface's horizontal scale, or 0 with no surface.
    return editorScale();
}
