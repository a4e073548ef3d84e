/*
 * Manages a controller's root view, which is made lazily on first use (from an interface file,
 * else a plain view of the device's default size), and the links between controllers. Presented
 * controllers form a chain through presented_ and presenting_: a presentation loads the view,
 * places it on the window of the nearest presenter that has one, then finishes the appearance, and
 * a dismissal takes the chain down from its top. Popovers are scaled and sized against the window
 * bounds. Parent and child links feed the navigation lookup and the responder chain.
 */
#include "platform/ui/ViewController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace Platform {

// Only the phone idiom counts as horizontally compact, which is what turns popovers and sheets
// into full-screen presentations.
TraitCollection TraitCollection::current()
{
    TraitCollection traits;
    traits.idiom = Device::userInterfaceIdiom();
    traits.horizontallyCompact = traits.idiom == UserInterfaceIdiom::Phone;
    return traits;
}

ViewController::ViewController() = default;

// The view, the children and the presented controller each hold a raw back-pointer to this
// controller; clearing them keeps those pointers from outliving it.
ViewController::~ViewController()
{
    if (view_ && view_->controller_ == this)
        view_->controller_ = nullptr;
    for (auto& child : children_)
        child->parent_ = nullptr;
    if (presented_)
        presented_->presenting_ = nullptr;
}

Size ViewController::defaultViewSize()
{
    return Device::userInterfaceIdiom() == UserInterfaceIdiom::Phone ? Size{375, 667} : Size{1024, 768};
}

// Only records where the interface comes from; nothing loads until the view is first asked for,
// and the call always reports success.
bool ViewController::initWithNibName(std::string nibName, std::shared_ptr<Bundle> bundle)
{
    nibName_ = std::move(nibName);
    nibBundle_ = std::move(bundle);
    return true;
}

View* ViewController::view()
{
    loadViewIfNeeded();
    return view_.get();
}

std::shared_ptr<View> ViewController::sharedView()
{
    loadViewIfNeeded();
    return view_;
}

// loading_ stops a nested request for the view from starting a second load. If loadView set no
// view (such as for a missing interface file), a default-size view is supplied. viewDidLoad runs
// after the flag is cleared, so it may use view() freely.
void ViewController::loadViewIfNeeded()
{
    if (view_ || loading_)
        return;
    loading_ = true;
    loadView();
    if (!view_)
        setView(std::make_shared<View>(Rect({0, 0}, defaultViewSize())));
    loading_ = false;
    viewDidLoad();
}

// A missing interface file only logs and leaves view_ empty; loadViewIfNeeded then supplies the
// default view.
void ViewController::loadView()
{
    if (nibName_.empty()) {
        setView(std::make_shared<View>(Rect({0, 0}, defaultViewSize())));
        return;
    }
    auto nib = Nib::nibWithNibName(nibName_, nibBundle_);
    if (!nib) {
        log("no interface file named \"" + nibName_ + "\"");
        return;
    }
    auto objects = nib->instantiateWithOwner(this);
    // A file that does not connect the owner's view makes its first top-level view the root.
    if (!view_)
        for (auto& object : objects)
            if (auto v = std::dynamic_pointer_cast<View>(object)) {
                setView(v);
                break;
            }
}

// The old view's link is cleared only while it still points here, so a view already handed to
// another controller keeps that controller.
void ViewController::setView(std::shared_ptr<View> view)
{
    if (view_ && view_->controller_ == this)
        view_->controller_ = nullptr;
    view_ = std::move(view);
    if (view_)
        view_->controller_ = this;
}

// Created only for the Popover style, but once made it is returned even after the style changes.
PopoverPresentationController* ViewController::popoverPresentationController()
{
    if (presentationStyle_ != ModalPresentationStyle::Popover && !popover_)
        return nullptr;
    if (!popover_)
        popover_ = std::make_shared<PopoverPresentationController>(this);
    return popover_.get();
}

void ViewController::beginAppearance(bool animated)
{
    loadViewIfNeeded();
    viewWillAppear(animated);
}

void ViewController::endAppearance(bool animated)
{
    // visible_ turns true only once the view is placed, between viewWillAppear and viewDidAppear.
    visible_ = true;
    viewDidAppear(animated);
}

void ViewController::beginDisappearance(bool animated)
{
    viewWillDisappear(animated);
}

void ViewController::endDisappearance(bool animated)
{
    visible_ = false;
    viewDidDisappear(animated);
}

// Does nothing for a null controller, for this controller itself, or for one that is already
// presented somewhere.
void ViewController::presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                                           std::function<void()> completion)
{
    if (!controller || controller.get() == this || controller->presenting_)
        return;
    // One controller presents at a time: stack it over what is already shown.
    if (presented_) {
        presented_->presentViewController(std::move(controller), animated, std::move(completion));
        return;
    }
    // In a compact environment a popover becomes full screen unless its delegate answers
    // otherwise; an answer of None keeps the popover.
    ModalPresentationStyle style = controller->presentationStyle_;
    if (style == ModalPresentationStyle::Automatic)
        style = ModalPresentationStyle::PageSheet;
    if (style == ModalPresentationStyle::Popover) {
        TraitCollection traits = TraitCollection::current();
        PopoverPresentationController* popover = controller->popoverPresentationController();
        if (traits.horizontallyCompact) {
            ModalPresentationStyle adapted = ModalPresentationStyle::FullScreen;
            if (auto* delegate = popover->delegate())
                adapted = delegate->adaptivePresentationStyleForPresentationController(popover, traits);
            style = adapted == ModalPresentationStyle::None ? ModalPresentationStyle::Popover : adapted;
        }
    }
    // The links are set before appearance begins, because placePresentedView finds the window
    // through the presenting_ chain. The completion runs at once, as nothing is animated.
    presented_ = controller;
    controller->presenting_ = this;
    controller->styleInEffect_ = style;
    controller->beginAppearance(animated);
    controller->placePresentedView();
    controller->endAppearance(animated);
    if (completion)
        completion();
}

void ViewController::setPreferredContentSize(Size size)
{
    preferredContentSize_ = size;
    refitPopover();
    // A container sizes its popover by the controller it shows.
    if (parent_)
        parent_->refitPopover();
}

namespace {

// A content size with a zero or negative side falls back to 320 by 480.
Size popoverSizeOf(Size content) { return content.width <= 0 || content.height <= 0 ? Size{320, 480} : content; }

} // namespace

double ViewController::popoverScale(Rect const& windowBounds) const
{
    Size const size = popoverSizeOf(popoverContentSize());
    double const wanted = popover_ ? popover_->contentScale() : 1;
    // The wanted scale is capped by what fits the window, but never drops below 1. For 320×480
    // content in a 1024×768 window wanting 2: min(2, 3.2, 1.6) gives 1.6.
    return std::max(1.0, std::min({wanted, windowBounds.width() / size.width, windowBounds.height() / size.height}));
}

// The popover's frame for its content size at a scale: at its source, never larger than the
// window (content taller than that scrolls).
Rect ViewController::popoverFrame(Rect const& windowBounds, double scale) const
{
    Size size = popoverSizeOf(popoverContentSize());
    // Each side is clamped to the window, so content at scale 1 in a window smaller than it still
    // fits.
    size = {std::min(size.width * scale, windowBounds.width()), std::min(size.height * scale, windowBounds.height())};
    return popover_ ? popover_->frameInContainer(size, windowBounds) : Rect({0, 0}, size);
}

void ViewController::placePopover(Rect const& windowBounds, double mostScale)
{
    double const scale = std::min(popoverScale(windowBounds), mostScale);
    // The transform is set first because setFrame under a scale transform derives the
    // untransformed size from it. The other order would size the view for the old scale.
    view_->setTransform(AffineTransform::scaling(scale, scale));
    view_->setFrame(popoverFrame(windowBounds, scale));
}

// A popover left at a taller page's size would go on covering (and taking the touches of) what
// lies under its unused part, so it changes size with its content. Its scale only goes down as
// far as a taller page needs: a shorter one keeps the text size and width the popover opened with.
void ViewController::refitPopover()
{
    // The current horizontal scale is the cap, so a refit can shrink the popover's scale but never
    // grow it.
    if (view_)
        fitPopover(std::max(1.0, view_->transform().a));
}

void ViewController::fitPopover(double mostScale)
{
    if (styleInEffect_ != ModalPresentationStyle::Popover || !view_)
        return;
    // A popover not yet in a window is left as it is.
    if (Window* window = view_->window()) {
        placePopover(window->bounds(), mostScale);
        view_->layoutIfNeeded();
    }
}

void ViewController::refitPresentedPopovers()
{
    // An infinite cap lets popoverScale alone decide the scale, for this controller and each one
    // it presents in turn.
    for (ViewController* c = this; c; c = c->presented_.get())
        c->fitPopover(std::numeric_limits<double>::infinity());
}

// Puts the presented root view on the presenter's window, sized by the presentation.
void ViewController::placePresentedView()
{
    Window* window = nullptr;
    // Walks up to the nearest presenter whose view is loaded and in a window; if there is none,
    // the view is not placed.
    for (ViewController* c = presenting_; c && !window; c = c->presenting_)
        if (c->isViewLoaded())
            window = c->view_->window();
    if (!window)
        return;
    Rect bounds = window->bounds();
    Rect frame = bounds;
    // Shown as a scaled popover before, a controller shows in points in any other style.
    if (styleInEffect_ != ModalPresentationStyle::Popover)
        view_->setTransform(AffineTransform());
    switch (styleInEffect_) {
    case ModalPresentationStyle::Popover: {
        placePopover(bounds);
        frame = view_->frame();
        // The popover's own background shows behind content that has none.
        if (popover_ && popover_->backgroundColor() && !view_->backgroundColor())
            view_->setBackgroundColor(popover_->backgroundColor());
        break;
    }
    case ModalPresentationStyle::FormSheet:
    case ModalPresentationStyle::PageSheet:
        // On wider screens sheets are centred at the preferred size, else at 540 by 620; compact
        // screens keep the full window bounds.
        if (!TraitCollection::current().horizontallyCompact) {
            Size size = preferredContentSize_.width > 0 ? preferredContentSize_ : Size{540, 620};
            frame = Rect(bounds.midX() - size.width / 2, bounds.midY() - size.height / 2, size.width, size.height);
        }
        break;
    default:
        break;
    }
    view_->setFrame(frame);
    window->addSubview(view_);
    view_->layoutIfNeeded();
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    // Called on a presented controller with nothing above it, this forwards to its presenter.
    if (!presented_) {
        if (presenting_)
            presenting_->dismissViewControllerAnimated(animated, std::move(completion));
        return;
    }
    // What the presented controller presents in turn goes first.
    std::shared_ptr<ViewController> gone = presented_;
    if (gone->presented_)
        gone->dismissViewControllerAnimated(animated);
    gone->finishDismissal(animated);
    presented_.reset();
    if (completion)
        completion();
}

void ViewController::finishDismissal(bool animated)
{
    // The view is taken off the window between the will- and did-disappear calls, then the
    // presentation links and style are cleared.
    beginDisappearance(animated);
    if (view_ && view_->superview())
        view_->removeFromSuperview();
    endDisappearance(animated);
    presenting_ = nullptr;
    styleInEffect_ = ModalPresentationStyle::None;
}

void ViewController::addChildViewController(std::shared_ptr<ViewController> child)
{
    // A child already under this parent is ignored; a child under another parent is first detached
    // from it.
    if (!child || child->parent_ == this)
        return;
    child->removeFromParentViewController();
    child->parent_ = this;
    children_.push_back(std::move(child));
}

void ViewController::removeFromParentViewController()
{
    ViewController* parent = parent_;
    if (!parent)
        return;
    // The parent's vector may hold the last reference; `keep` stops this controller from being
    // destroyed while it erases itself.
    auto keep = self<ViewController>();
    std::erase_if(parent->children_, [this](auto const& c) { return c.get() == this; });
    parent_ = nullptr;
}

NavigationController* ViewController::navigationController() const
{
    // The nearest navigation controller among the ancestors, skipping containers of other kinds.
    for (ViewController* c = parent_; c; c = c->parent_)
        if (auto* nav = dynamic_cast<NavigationController*>(c))
            return nav;
    return nullptr;
}

Responder* ViewController::nextResponder() const
{
    // The chain goes to the view's superview when it is placed, else to the parent, else to the
    // presenter.
    if (view_ && view_->superview())
        return view_->superview();
    if (parent_)
        return parent_;
    return presenting_;
}

} // namespace Platform
