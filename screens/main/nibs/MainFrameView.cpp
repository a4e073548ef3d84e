#include "screens/main/nibs/MainFrameView.h"

#include "controls/button/Lumora_SideEdgeButton.h"
#include "controls/categories/UIView_Lumora_Control_Container_View.h"
#include "platform/ui/LayoutConstraint.h"
#include "screens/main/Lumora_SynthFrmwrk_CmnPrmCntnrVw.h"
#include "screens/main/Lumora_SynthFrmwrk_CmnPrmVw.h"
#include "screens/main/Lumora_SynthFrmwrk_EdtrFrmCntnrVw.h"
#include "screens/main/Lumora_SynthFrmwrk_EdtrFrmVw.h"
#include "screens/main/Lumora_SynthFrmwrk_KbdCntnrVw.h"

#include <algorithm>
#include <cmath>

namespace {

// The length of the main view that a constraint's second attribute names; the height unless it
// is the width.
double dimension(Platform::LayoutConstraint const& constraint, Platform::Size size)
{
    return constraint.secondAttribute() == Platform::LayoutConstraint::Attribute::Width ? size.width : size.height;
}

// The height the strip in the container was designed at; 0 when it holds none yet.
double stripDesignHeight(Platform::View& container)
{
    auto* strip = UIView_Lumora_Control_Container_View::findDescendantWithClass<Lumora_SynthFrmwrk_CmnPrmVw>(&container);
    return strip ? strip->originalSize().height : 0;
}

} // namespace

MainFrameView::MainFrameView(Platform::Rect frame) : Platform::View(frame), dock_(std::make_shared<Platform::View>())
{
    dock_->setHidden(true);
    addSubview(dock_);
}

double MainFrameView::dockWidth(double rowHeight, double scale) const
{
    double width = 0;
    for (auto const& view : dock_->subviews())
        if (!view->isHidden())
            width = std::max(width, view->sizeThatFits({0, rowHeight / scale}).width * scale);
    return std::round(width);
}

void MainFrameView::placeDock(Platform::Rect frame, double scale)
{
    // A panel comes centred; while it stays it keeps where it was moved to, inside the row.
    bool const appearing = dock_->isHidden();
    dock_->setHidden(frame.width() <= 0);
    dock_->setFrame(frame);
    for (auto const& view : dock_->subviews()) {
        Platform::Rect const now = view->frame();
        Platform::Size size = view->sizeThatFits({frame.width() / scale, frame.height() / scale});
        size = {size.width * scale, size.height * scale};
        view->setTransform(Platform::AffineTransform::scaling(scale, scale));
        double const room = std::max(0.0, frame.height() - size.height);
        bool const keeps = !appearing && now.minY() >= 0 && now.maxY() <= frame.height();
        double const y = keeps ? std::min(now.minY(), room) : room / 2;
        view->setFrame(Platform::Rect(frame.width() - size.width, y, size.width, size.height));
    }
}

void MainFrameView::layoutSubviews()
{
    using Finder = UIView_Lumora_Control_Container_View;
    Platform::View::layoutSubviews();
    Platform::Size const size = bounds().size;
    auto* frameContainer = Finder::findDescendantWithClass<Lumora_SynthFrmwrk_EdtrFrmCntnrVw>(this);
    auto* keyboard = Finder::findDescendantWithClass<Lumora_SynthFrmwrk_KbdCntnrVw>(this);
    auto* strip = Finder::findDescendantWithClass<Lumora_SynthFrmwrk_CmnPrmCntnrVw>(this);
    auto* sideEdge = Finder::findDescendantWithClass<Lumora_SideEdgeButton>(this);
    auto* editorFrame = Finder::findDescendantWithClass<Lumora_SynthFrmwrk_EdtrFrmVw>(frameContainer);

    double frameHeight = size.height;
    if (keyboard || strip) {
        // The keyboard keeps a low row at least. The height constraint, while active, gives the
        // frame a share of the view, but never more than its surface needs at this width: the
        // rest goes to the keyboard row rather than to bands around the surface.
        frameHeight = size.height - lowKeyboardHeight;
        auto* height = frameContainer ? frameContainer->constraintForHeight : nullptr;
        if (height && height->isActive()) {
            frameHeight = std::min(frameHeight, std::round(dimension(*height, size) * height->multiplier() + height->constant()));
            if (double const needed = editorFrame ? editorFrame->heightShowingSurface(size.width) : 0; needed > 0)
                frameHeight = std::min(frameHeight, std::round(needed));
        }
        frameHeight = std::clamp(frameHeight, 0.0, size.height);
    }
    if (frameContainer)
        frameContainer->setFrame(Platform::Rect(0, 0, size.width, frameHeight));

    double const rowHeight = size.height - frameHeight;
    double const sideWidth = sideEdge ? sideEdgeWidth : 0;
    // Docked views grow with the header, in proportion with the editor.
    double const dockScale = editorFrame ? editorFrame->headerScale({size.width, frameHeight}) : 1;
    double const docked = dockWidth(rowHeight, dockScale);
    placeDock(Platform::Rect(size.width - docked, frameHeight, docked, rowHeight), dockScale);
    // The strip fills the row's height at its ratio, as wide as that makes it, but leaves the
    // keyboard an octave: where that is narrower than the ratio asks, the strip shows at the
    // width it has, at the top of its column. Where it would show below its design size (a low
    // row) or fill less than two thirds of its column (a narrow window), the strip stays out of
    // the row and the header's strip button opens the same controls at the editor's scale. The
    // side-edge button, which switches the strip's layout, stays wherever either layout would
    // show, so that a layout too wide for the window can always be switched back.
    // Whether it shows is decided on the row and the room as they are, not on the strip's width
    // rounded to whole points: that rounding differs between the two ratios and, at a fractional
    // display scale, would let one layout give way to a low row a few pixels before the other,
    // the strip going while its button stays. A row too low for the strip takes both layouts and
    // the button at once; the layouts differ only in the room they need.
    double const stripRoom = size.width - sideWidth - docked - (keyboard ? minKeyboardWidth : 0);
    auto stripWidthAt = [&](double ratio) {
        return std::max(0.0, std::min(std::round(rowHeight / ratio), stripRoom));
    };
    auto stripShowsAt = [&](double ratio) {
        double const shownHeight = std::min(rowHeight, stripRoom * ratio);
        return shownHeight >= stripDesignHeight(*strip) - 0.5 && shownHeight >= rowHeight * smallestStripShare;
    };
    double stripWidth = 0;
    bool stripShown = false;
    bool switchable = true;
    if (strip) {
        double const ratio = strip->aspectRatio() > 0 ? strip->aspectRatio() : 1;
        double const other = strip->altLayout() ? Lumora_SynthFrmwrk_CmnPrmCntnrVw::tallRatio
                                                : Lumora_SynthFrmwrk_CmnPrmCntnrVw::wideRatio;
        stripWidth = stripWidthAt(ratio);
        stripShown = stripShowsAt(ratio);
        switchable = stripShown || stripShowsAt(other);
        strip->setHidden(!stripShown);
    }
    if (sideEdge)
        sideEdge->setHidden(!switchable);
    double x = 0;
    if (sideEdge && switchable) {
        sideEdge->setFrame(Platform::Rect(0, frameHeight, sideEdgeWidth, rowHeight));
        x = sideEdgeWidth;
    }
    if (stripShown) {
        strip->setFrame(Platform::Rect(x, frameHeight, stripWidth, rowHeight));
        x += stripWidth;
    }
    if (keyboard)
        keyboard->setFrame(Platform::Rect(x, frameHeight, std::max(0.0, size.width - docked - x), rowHeight));
}
