/*
 * Fills in the hooks of the synth main screen for this product: it makes the product's editor
 * surfaces, decides from the view's size whether the compact plug-in surface shows, and opens the
 * effect editor popup. The most recently opened effect editor is kept, so that turning
 * MIDI-mapping mode on or off can reach it.
 */
#include "screens/main/MainViewController.h"

#include "controls/painter/Lumora_Painter.h"
#include "screens/main/EditorSurfaceView.h"
#include "screens/main/EffectEditorViewController.h"
#include "screens/main/Lumora_SynthFrmwrk_EdtrFrmVw.h"
#include "screens/main/nibs/EditorSurfaceNibs.h"
#include "screens/main/nibs/MainFrameView.h"

#include <algorithm>

std::shared_ptr<Lumora_SynthFrmwrk_EdtrVw> MainViewController::createEditorViewFor(int64_t idiom, bool isPlugin)
{
    return EditorSurfaceView::createInstanceFor(idiom, isPlugin);
}

std::optional<bool> MainViewController::showsPluginSurface(Platform::Size viewSize) const
{
    using Frame = Lumora_SynthFrmwrk_EdtrFrmVw;
    Platform::Size const design = CorvaneNib::padSurfaceSize;
    double const area = viewSize.height - Frame::headerHeight - MainFrameView::lowKeyboardHeight;
    // The surface's fit is the smaller of the width ratio and the ratio of the height left after
    // the header and the low keyboard row. With a design 1000 wide, a view 700 wide already gives
    // 0.7, below 0.75, so the compact surface shows whatever the height.
    double const scale = std::min(viewSize.width / design.width, area / design.height);
    // Always gives an answer, never an empty optional.
    return scale < smallestSurfaceScale;
}

void MainViewController::midiMappingUIDidShown(bool shown)
{
    if (effectEditorVwCtrlr_)
        effectEditorVwCtrlr_->setShowControlStatusView(shown);
}

void MainViewController::actionShowEffectEditor(Platform::Control* sender)
{
    // Each opening replaces the one kept before, so mapping changes reach only the latest editor.
    effectEditorVwCtrlr_ = Lumora_ViewController::newWithCore<EffectEditorViewController>(sharedCore());
    if (effectEditorVwCtrlr_)
        popupViewController(effectEditorVwCtrlr_, sender);
}

void MainViewController::popupViewController(std::shared_ptr<PopupViewController> popup, Platform::View* sender)
{
    if (!popup)
        return;
    popup->setContainerDelegate(this);
    // Passing true keeps the MIDI-mapping button touchable while the popup is open.
    presentScaledPopup(popup, sender, 15, Lumora_Painter::sharedInstance()->containerBackgroundColor(), true);
    popup->setShowControlStatusView(showControlStatusView());
}
