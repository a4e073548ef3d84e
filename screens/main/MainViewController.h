#pragma once

#include "screens/main/Lumora_SynthFrmwrk_MainVwCntrlr.h"

#include <memory>

class EffectEditorViewController;
class PopupViewController;

// Corvane's main screen: the synth main screen with Corvane's editor surfaces and the effect
// editor popup, which follows the screen's MIDI-mapping mode while it is open.
//
// On a desktop a window, the app's or a host's, may take any shape: on a pad the app and the
// plug-in alike show the surface with all five panels wherever it keeps three quarters of its
// size or more beside the header and the keyboard's low row, and the compact surface made for
// the plug-in, at its own size and scrolling sideways, where the window is narrower or lower.
class MainViewController : public Lumora_SynthFrmwrk_MainVwCntrlr {
public:
    static constexpr double smallestSurfaceScale = 0.75;

    std::shared_ptr<Lumora_SynthFrmwrk_EdtrVw> createEditorViewFor(int64_t idiom, bool isPlugin) override;
    std::optional<bool> showsPluginSurface(Platform::Size viewSize) const override;
    void midiMappingUIDidShown(bool shown) override;

    void actionShowEffectEditor(Platform::Control* sender);
    // Shows a popup by the editor's scale; the MIDI-mapping button stays touchable.
    void popupViewController(std::shared_ptr<PopupViewController> popup, Platform::View* sender);

    EffectEditorViewController* effectEditorVwCtrlr() const { return effectEditorVwCtrlr_.get(); }

private:
    std::shared_ptr<EffectEditorViewController> effectEditorVwCtrlr_;
};
