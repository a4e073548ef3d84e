#include "screens/main/Lumora_SynthFrmwrk_EdtrFrmVw.h"

#include "controls/button/Lumora_CmndButton.h"
#include "controls/categories/UIButton_Lumora.h"
#include "controls/categories/UIView_Lumora_Control_Container_View.h"
#include "controls/layout/layoutContentVw_In_ContainerVw.h"
#include "controls/painter/Lumora_Painter.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ScrollView.h"
#include "screens/main/Lumora_SynthFrmwrk_EdtrVw.h"

#include <algorithm>

namespace {

bool isPad() { return Platform::Device::userInterfaceIdiom() == Platform::UserInterfaceIdiom::Pad; }

constexpr double buttonSize = 36;
constexpr double buttonGap = 6;
constexpr double maxPresetNameWidth = 280;
// The title image gives way to the preset name below this: a name of a dozen letters shows, and
// the name is the way into the browser.
constexpr double minPresetNameWidth = 150;
// The title image's design size, and the part of it that holds its mark: the diamond with the
// image's own margin on its left. The mark keeps a narrower gap to the arrow beside it, which has
// a margin of its own.
constexpr Platform::Size titleSize{180, 28};
constexpr double titleMarkWidth = 22;
constexpr double markGap = 2;

} // namespace

Lumora_SynthFrmwrk_EdtrFrmVw::Lumora_SynthFrmwrk_EdtrFrmVw(Platform::Rect frame) : Platform::View(frame) {}

void Lumora_SynthFrmwrk_EdtrFrmVw::awakeFromNib()
{
    initialLayouted_ = false;
    Platform::View::awakeFromNib();
    auto* painter = Lumora_Painter::sharedInstance();
    if (headerView)
        headerView->setBackgroundColor(painter->headerColor());
    if (headerImgVw)
        headerImgVw->setImage(painter->headerTitleImage());
    if (edtrCntnrScrlVw)
        edtrCntnrScrlVw->setBackgroundColor(painter->editorContainerBackgroundColor());
    if (btnSoundPresetName) {
        btnSoundPresetName->setBackgroundColor(painter->soundPresetButtonBackgroundColor());
        if (auto color = painter->soundPresetButtonForegroundColor())
            UIButton_Lumora::setTitleColorForAllState(btnSoundPresetName, *color);
    }
    if (edtrCntnrScrlVw)
        edtrCntnrScrlVw->setContentInsetAdjustmentBehavior(Platform::ScrollView::ContentInsetAdjustment::Never);
}

void Lumora_SynthFrmwrk_EdtrFrmVw::setSoundPresetName(std::string const& name)
{
    if (btnSoundPresetName)
        UIButton_Lumora::setTitleForAllState(btnSoundPresetName, name);
}

void Lumora_SynthFrmwrk_EdtrFrmVw::layoutSubviews()
{
    Platform::View::layoutSubviews();
    if (!initialLayouted_) {
        initialLayouted_ = true;
        applyHeaderInsets();
    }
    placeParts();
    fitEditorSurface();
}

void Lumora_SynthFrmwrk_EdtrFrmVw::applyHeaderInsets()
{
    bool const pad = isPad();
    if (constraintforHeaderLeft)
        constraintforHeaderLeft->setConstant(pad ? 16 : safeAreaInsets().left);
    if (constraintforHeaderRight)
        constraintforHeaderRight->setConstant(pad ? 16 : std::max(8.0, safeAreaInsets().right));
}

void Lumora_SynthFrmwrk_EdtrFrmVw::showMidiMappingMode(bool shown)
{
    if (btnMidiMapping)
        btnMidiMapping->setSelected(shown);
    for (Platform::Control* button :
         {static_cast<Platform::Control*>(btnSoundPresetName), static_cast<Platform::Control*>(btnSoundPresetPrev),
          static_cast<Platform::Control*>(btnSoundPresetNext), static_cast<Platform::Control*>(btnArpeggiator),
          static_cast<Platform::Control*>(btnConfig)}) {
        if (button)
            button->setEnabled(!shown);
    }
}

std::vector<Platform::View*> Lumora_SynthFrmwrk_EdtrFrmVw::rightHeaderButtons() const
{
    return {btnConfig, btnMidiMapping, btnArpeggiator, btnCommonParam};
}

double Lumora_SynthFrmwrk_EdtrFrmVw::headerScale(Platform::Size size) const
{
    Lumora_SynthFrmwrk_EdtrVw const* surface = editorSurface();
    if (!surface)
        return 1;
    Platform::Size const design = surface->originalSize();
    if (design.width <= 0 || design.height <= 0)
        return 1;
    return std::max(1.0, std::min(size.width / design.width, size.height / (headerHeight + design.height)));
}

void Lumora_SynthFrmwrk_EdtrFrmVw::placeParts()
{
    Platform::Size const frameSize = bounds().size;
    double const scale = headerScale(frameSize);
    double const shownHeader = headerHeight * scale;
    if (headerView) {
        headerView->setTransform(Platform::AffineTransform::scaling(scale, scale));
        headerView->setFrame(Platform::Rect(0, 0, frameSize.width, shownHeader));
    }
    if (edtrCntnrScrlVw)
        edtrCntnrScrlVw->setFrame(
            Platform::Rect(0, shownHeader, frameSize.width, std::max(0.0, frameSize.height - shownHeader)));

    // The header's parts are placed in its own points, as at its design scale.
    Platform::Size const size{frameSize.width / scale, headerHeight};
    double const left = constraintforHeaderLeft ? constraintforHeaderLeft->constant() : 8;
    double const right = size.width - (constraintforHeaderRight ? constraintforHeaderRight->constant() : 8);
    double const y = (headerHeight - buttonSize) / 2;

    // Right group, from the right edge inwards.
    double x = right;
    for (Platform::View* button : rightHeaderButtons()) {
        if (!button)
            continue;
        x -= buttonSize;
        button->setFrame(Platform::Rect(x, y, buttonSize, buttonSize));
        x -= buttonGap;
    }
    double const rightGroupStart = x;

    // Title image at the left edge, from the width the frame shows it at, as large as the room
    // beside the preset name's least room allows.
    double const arrows = 2 * (buttonSize + buttonGap);
    double leftGroupEnd = left;
    if (headerImgVw) {
        double const imageRoom = rightGroupStart - left - arrows - minPresetNameWidth;
        double const shownWidth = size.width >= minimumWidthForHeaderImage ? placeTitleImage(left, imageRoom) : 0;
        headerImgVw->setHidden(shownWidth <= 0);
        if (shownWidth > 0)
            leftGroupEnd = headerImgVw->frame().maxX() + (shownWidth < titleSize.width ? markGap : buttonGap);
    }

    // Preset name between its previous and next buttons, centred in the room left.
    double const room = std::max(0.0, rightGroupStart - leftGroupEnd - arrows);
    double const nameWidth = std::min(maxPresetNameWidth, room);
    double const groupWidth = nameWidth + arrows;
    double gx = std::max(leftGroupEnd, (size.width - groupWidth) / 2);
    if (gx + groupWidth > rightGroupStart)
        gx = std::max(leftGroupEnd, rightGroupStart - groupWidth);
    if (btnSoundPresetPrev)
        btnSoundPresetPrev->setFrame(Platform::Rect(gx, y, buttonSize, buttonSize));
    if (btnSoundPresetName)
        btnSoundPresetName->setFrame(Platform::Rect(gx + buttonSize + buttonGap, y + 2, nameWidth, buttonSize - 4));
    if (btnSoundPresetNext)
        btnSoundPresetNext->setFrame(Platform::Rect(gx + buttonSize + 2 * buttonGap + nameWidth, y, buttonSize, buttonSize));
}

// Whole where it fits; in less room scaled down as long as its lettering stays readable (half its
// size); in less still its mark alone, the diamond at its left, cut off at the mark's right.
double Lumora_SynthFrmwrk_EdtrFrmVw::placeTitleImage(double left, double room)
{
    double const top = (headerHeight - titleSize.height) / 2;
    headerImgVw->setClipsToBounds(true);
    if (room >= titleSize.width + buttonGap) {
        headerImgVw->setContentMode(Platform::ContentMode::ScaleToFill);
        headerImgVw->setFrame(Platform::Rect(left, top, titleSize.width, titleSize.height));
        return titleSize.width;
    }
    if (double const width = room - buttonGap; width >= titleSize.width / 2) {
        headerImgVw->setContentMode(Platform::ContentMode::ScaleAspectFit);
        headerImgVw->setFrame(Platform::Rect(left, top, width, titleSize.height));
        return width;
    }
    if (room < titleMarkWidth + markGap)
        return 0;
    headerImgVw->setContentMode(Platform::ContentMode::Left);
    headerImgVw->setFrame(Platform::Rect(left, top, titleMarkWidth, titleSize.height));
    return titleMarkWidth;
}

Lumora_SynthFrmwrk_EdtrVw* Lumora_SynthFrmwrk_EdtrFrmVw::editorSurface() const
{
    if (!edtrCntnrScrlVw)
        return nullptr;
    auto* surface = UIView_Lumora_Control_Container_View::findDescendantWithClass<Lumora_SynthFrmwrk_EdtrVw>(edtrCntnrScrlVw);
    return surface == static_cast<Platform::View*>(edtrCntnrScrlVw) ? nullptr : surface;
}

bool Lumora_SynthFrmwrk_EdtrFrmVw::scrollsSideways(Lumora_SynthFrmwrk_EdtrVw const& surface)
{
    return !isPad() || surface.isPlugin();
}

double Lumora_SynthFrmwrk_EdtrFrmVw::heightShowingSurface(double width) const
{
    Lumora_SynthFrmwrk_EdtrVw const* surface = editorSurface();
    if (!surface)
        return 0;
    Platform::Size const design = surface->originalSize();
    if (scrollsSideways(*surface) || design.width <= 0)
        return headerHeight + design.height;
    // Above its design size the whole surface grows together with the header.
    double const scale = width / design.width;
    return scale >= 1 ? scale * (headerHeight + design.height) : headerHeight + scale * design.height;
}

void Lumora_SynthFrmwrk_EdtrFrmVw::fitEditorSurface()
{
    Lumora_SynthFrmwrk_EdtrVw* surface = editorSurface();
    if (!surface)
        return;
    // A whole surface takes the smaller of the two ratios, so that all of it shows: the width's
    // where the frame is as tall as the width asks (the main views give it that much where they
    // can), the height's in a window too low for that. A compact one fits the height.
    Platform::Size const design = surface->originalSize();
    Platform::Size const room = edtrCntnrScrlVw->bounds().size;
    bool const widthDecides = room.width * design.height <= room.height * design.width;
    int32_t const mode = !scrollsSideways(*surface) && widthDecides ? 1 : 0;
    Platform::Size const size = layoutContentVw_In_ContainerVw(edtrCntnrScrlVw, surface, mode, design, 10, 100);
    edtrCntnrScrlVw->setContentSize(size);
    surface->layoutIfNeeded();
    surface->setNeedsDisplay();
}
