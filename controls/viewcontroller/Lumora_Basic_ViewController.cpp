/*
 * Presents a child view controller in one of two ways: modally over the current screen behind a
 * translucent veil, or as a popover anchored on a source view. For popovers this class is the
 * delegate, and both adaptive-style overloads answer None. shownScale finds the scale a view is
 * shown at by converting its bounds into window coordinates. It supplies the popover's content
 * scale when the caller gives none.
 */
#include "controls/viewcontroller/Lumora_Basic_ViewController.h"

#include "platform/ui/View.h"

void Lumora_Basic_ViewController::modalViewController(std::shared_ptr<Platform::ViewController> controller)
{
    if (!controller)
        return;
    controller->view()->setBackgroundColor(Platform::Color(0, 0, 0, 0.6));
    controller->setModalPresentationStyle(Platform::ModalPresentationStyle::OverCurrentContext);
    controller->setModalTransitionStyle(Platform::ModalTransitionStyle::CrossDissolve);
    presentViewController(std::move(controller), true);
}

void Lumora_Basic_ViewController::popoverViewController(std::shared_ptr<Platform::ViewController> controller,
                                                        Platform::Size contentSize, Platform::View* sourceView,
                                                        std::vector<Platform::View*> passthroughViews,
                                                        unsigned arrowDirection,
                                                        std::optional<Platform::Color> backgroundColor,
                                                        std::optional<double> contentScale)
{
    if (!controller)
        return;
    controller->setModalPresentationStyle(Platform::ModalPresentationStyle::Popover);
    controller->setPreferredContentSize(contentSize);
    if (Platform::PopoverPresentationController* popover = controller->popoverPresentationController()) {
        popover->setDelegate(this);
        popover->setPassthroughViews(std::move(passthroughViews));
        popover->setPermittedArrowDirections(arrowDirection);
        popover->setSourceView(sourceView);
        // The popover anchors on the source view's whole bounds. With no source view the rect is
        // empty.
        popover->setSourceRect(sourceView ? sourceView->bounds() : Platform::Rect());
        popover->setCanOverlapSourceViewRect(true);
        popover->setBackgroundColor(backgroundColor);
        // As an example, a source view 200 wide whose bounds measure 300 in the window gives a
        // default scale of 1.5.
        popover->setContentScale(contentScale.value_or(shownScale(sourceView)));
    }
    presentViewController(std::move(controller), true);
}

double Lumora_Basic_ViewController::shownScale(Platform::View const* view)
{
    // Returns 1 when there is no view, no window or no positive width. There is then nothing to
    // measure, and a zero width would make the division below divide by zero.
    if (!view || !view->window() || view->bounds().width() <= 0)
        return 1;
    // The target nullptr measures in window coordinates, and the result is the shown width divided
    // by the view's own width.
    return view->convertRectToView(view->bounds(), nullptr).width() / view->bounds().width();
}

Platform::ModalPresentationStyle Lumora_Basic_ViewController::adaptivePresentationStyleForPresentationController(
    Platform::PopoverPresentationController*)
{
    // None keeps the popover a popover instead of letting the platform adapt it to another
    // presentation on small screens.
    return Platform::ModalPresentationStyle::None;
}

Platform::ModalPresentationStyle Lumora_Basic_ViewController::adaptivePresentationStyleForPresentationController(
    Platform::PopoverPresentationController*, Platform::TraitCollection const&)
{
    return Platform::ModalPresentationStyle::None;
}
