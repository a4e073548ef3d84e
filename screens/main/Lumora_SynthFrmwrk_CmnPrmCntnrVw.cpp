#include "screens/main/Lumora_SynthFrmwrk_CmnPrmCntnrVw.h"

#include "controls/categories/UIView_Lumora_Control_Container_View.h"
#include "controls/layout/layoutContentVw_In_ContainerVw.h"
#include "platform/ui/LayoutConstraint.h"
#include "screens/main/Lumora_SynthFrmwrk_CmnPrmVw.h"

#include <algorithm>

void Lumora_SynthFrmwrk_CmnPrmCntnrVw::awakeFromNib()
{
    altLayout_ = false;
    constraintForAspect_.reset();
    Platform::View::awakeFromNib();
}

void Lumora_SynthFrmwrk_CmnPrmCntnrVw::setAltLayout(bool alt)
{
    altLayout_ = alt;
    updateLayout();
}

void Lumora_SynthFrmwrk_CmnPrmCntnrVw::updateLayout()
{
    using Platform::LayoutConstraint;
    if (constraintForAspect_)
        removeConstraint(constraintForAspect_.get());
    double const multiplier = altLayout_ ? static_cast<double>(wideRatio) : tallRatio;
    constraintForAspect_ = LayoutConstraint::constraintWithItem(this, LayoutConstraint::Attribute::Height,
                                                                LayoutConstraint::Relation::Equal, this,
                                                                LayoutConstraint::Attribute::Width, multiplier, 0);
    addConstraint(constraintForAspect_);
}

double Lumora_SynthFrmwrk_CmnPrmCntnrVw::aspectRatio() const
{
    if (constraintForAspect_)
        return constraintForAspect_->multiplier();
    return altLayout_ ? static_cast<double>(wideRatio) : tallRatio;
}

void Lumora_SynthFrmwrk_CmnPrmCntnrVw::layoutSubviews()
{
    Platform::View::layoutSubviews();
    updateLayout();
    auto* strip = UIView_Lumora_Control_Container_View::findDescendantWithClass<Lumora_SynthFrmwrk_CmnPrmVw>(this);
    if (!strip)
        return;
    // Fitted to the height, up to ten times its size; a container narrower than its ratio asks
    // (its place beside the keyboard ran out) fits the part its ratio shows to its width
    // instead, at the top, in line with the keys beside it.
    Platform::Size const design = strip->originalSize();
    double const shownWidth = design.height / aspectRatio();
    float const widthScale = shownWidth > 0 ? static_cast<float>(bounds().width() / shownWidth) : 10.0f;
    layoutContentVw_In_ContainerVw(this, strip, 0, design, std::min(10.0f, widthScale), 0);
    if (Platform::Rect f = strip->frame(); f.minY() > bounds().minY()) {
        f.origin.y = bounds().minY();
        strip->setFrame(f);
    }
    strip->layoutIfNeeded();
}
