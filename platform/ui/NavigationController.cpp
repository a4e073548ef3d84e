/*
 * Runs a navigation stack whose top controller's view is inserted beneath the bar and toolbar and
 * fitted to the space they leave. The bar and toolbar are made lazily, and every change of the
 * stack or of the top title reaches the bar through updateBar. Pushes and pops go through show,
 * which swaps the views and, only while the stack is on screen, wraps the swap in the outgoing and
 * incoming controllers' appearance calls. It then refits the popover, whose size comes from
 * popoverContentSize.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace Platform {

namespace {

// Gap between the bar's edge, the back button and the title.
constexpr double barMargin = 8;
constexpr double backWidth = 80;

} // namespace

NavigationBar::NavigationBar(Rect frame) : View(frame)
{
    title_ = std::make_shared<Label>();
    title_->setFont(Font::boldSystemFont(17));
    title_->setTextAlignment(TextAlignment::Center);
    title_->setUserInteractionEnabled(false);
    addSubview(title_);
    back_ = std::make_shared<Button>(Rect{}, Button::Type::System);
    back_->setTitle(std::string("\u2039 Back"), ControlState::Normal);
    back_->setHidden(true);
    addSubview(back_);
    applyTextColor();
}

void NavigationBar::showItem(std::string const& title, bool canGoBack)
{
    title_->setText(title);
    back_->setHidden(!canGoBack);
    setNeedsLayout();
}

void NavigationBar::setBackgroundColor(std::optional<Color> color)
{
    View::setBackgroundColor(color);
    applyTextColor();
}

// White text on a dark bar, black on a light one or on none (the platform's light bar).
void NavigationBar::applyTextColor()
{
    std::optional<Color> const& bar = backgroundColor();
    // Standard luma weights: a pure blue bar gives 0.114, under 0.5, so its text turns white; a
    // bar with no colour counts as fully light (1).
    double const luminance = bar ? 0.299 * bar->red() + 0.587 * bar->green() + 0.114 * bar->blue() : 1;
    Color const text = luminance < 0.5 ? Color::whiteColor() : Color::blackColor();
    title_->setTextColor(text);
    back_->setTitleColor(text, ControlState::Normal);
}

// The title is centred in the bar, keeping clear of the back button on both sides.
void NavigationBar::layoutSubviews()
{
    View::layoutSubviews();
    Rect const b = bounds();
    back_->setFrame(Rect(b.minX() + barMargin, b.minY(), backWidth, b.height()));
    // With bounds 320 wide, side is 96 and the title gets 320 - 192 = 128, with equal space left
    // and right so it stays centred; a bar narrower than 192 leaves the title 0 wide.
    double const side = barMargin + backWidth + barMargin;
    title_->setFrame(Rect(b.minX() + side, b.minY(), std::max(0.0, b.width() - 2 * side), b.height()));
}

std::shared_ptr<NavigationController> NavigationController::withRootViewController(std::shared_ptr<ViewController> root)
{
    auto nav = newObject<NavigationController>();
    // A null root leaves the stack empty: topViewController then answers null and the bar shows an
    // empty title.
    if (root) {
        nav->addChildViewController(root);
        nav->stack_.push_back(std::move(root));
    }
    return nav;
}

NavigationBar* NavigationController::navigationBar()
{
    if (!bar_) {
        // Made at the default width; viewDidLoad and each layout refit it to the real view.
        bar_ = std::make_shared<NavigationBar>(Rect(0, 0, defaultViewSize().width, barHeight));
        bar_->backButton()->addTarget(this, &NavigationController::actionBack, ControlEvents::TouchUpInside);
        updateBar();
    }
    return bar_.get();
}

View* NavigationController::toolbar()
{
    if (!toolbar_) {
        toolbar_ = std::make_shared<View>(Rect(0, 0, defaultViewSize().width, toolbarHeight));
        toolbar_->setBackgroundColor(Color(0.97, 0.97, 0.97, 1));
    }
    return toolbar_.get();
}

void NavigationController::viewDidLoad()
{
    navigationBar();
    bar_->setFrame(Rect(0, 0, view()->bounds().width(), barHeight));
    bar_->setHidden(barHidden_);
    view()->addSubview(bar_);
    toolbar();
    toolbar_->setHidden(toolbarHidden_);
    view()->addSubview(toolbar_);
    // Index 0 puts the content below the bar and toolbar that were added above it.
    if (ViewController* top = topViewController()) {
        auto v = top->sharedView();
        v->setFrame(contentFrame());
        view()->insertSubview(v, 0);
    }
    updateBar();
}

void NavigationController::viewWillAppear(bool animated)
{
    view()->setNeedsLayout();
    // From here on, pushes and pops send appearance calls to the controllers they swap.
    onScreen_ = true;
    if (ViewController* top = topViewController())
        top->beginAppearance(animated);
}

void NavigationController::viewDidAppear(bool animated)
{
    if (ViewController* top = topViewController())
        top->endAppearance(animated);
}

void NavigationController::viewWillDisappear(bool animated)
{
    if (ViewController* top = topViewController())
        top->beginDisappearance(animated);
}

void NavigationController::viewDidDisappear(bool animated)
{
    onScreen_ = false;
    if (ViewController* top = topViewController())
        top->endDisappearance(animated);
}

Rect NavigationController::contentFrame()
{
    Rect b = view()->bounds();
    double top = barHidden_ ? 0 : barHeight;
    double bottom = toolbarHidden_ ? 0 : toolbarHeight;
    // With a 480-tall view, the bar shown and the toolbar hidden, the content starts at y 44 and
    // is 436 tall; the height never goes below 0.
    return Rect(b.minX(), b.minY() + top, b.width(), std::max(0.0, b.height() - top - bottom));
}

void NavigationController::viewDidLayoutSubviews()
{
    if (bar_)
        bar_->setFrame(Rect(0, 0, view()->bounds().width(), barHeight));
    if (toolbar_) {
        Rect const b = view()->bounds();
        toolbar_->setFrame(Rect(0, b.maxY() - toolbarHeight, b.width(), toolbarHeight));
    }
    // Checked so that layout never forces the top controller's view to load.
    if (ViewController* top = topViewController(); top && top->isViewLoaded())
        top->view()->setFrame(contentFrame());
    // A controller may name itself once its view is loaded.
    updateBar();
}

void NavigationController::updateBar()
{
    if (!bar_)
        return;
    ViewController* top = topViewController();
    // The back button shows only when something lies below the top controller.
    bar_->showItem(top ? top->title() : std::string(), stack_.size() > 1);
}

void NavigationController::actionBack(Control*)
{
    popViewControllerAnimated(true);
}

ViewController* NavigationController::topViewController() const
{
    return stack_.empty() ? nullptr : stack_.back().get();
}

void NavigationController::show(ViewController* incoming, ViewController* outgoing, bool animated)
{
    // Before the stack's view loads, only the bar follows the stack; viewDidLoad inserts the top
    // view later.
    if (!isViewLoaded()) {
        updateBar();
        return;
    }
    // Off screen the views are swapped silently: the new top is told when the stack appears.
    bool const tell = onScreen_;
    if (tell && outgoing)
        outgoing->beginDisappearance(animated);
    if (tell && incoming)
        incoming->beginAppearance(animated);
    // Removing first, then inserting at index 0, keeps the bar and toolbar above the content.
    if (outgoing && outgoing->isViewLoaded())
        outgoing->view()->removeFromSuperview();
    if (incoming) {
        auto v = incoming->sharedView();
        v->setFrame(contentFrame());
        view()->insertSubview(v, 0);
        // Laid out now so the incoming view is sized before its controller's did-appear call.
        v->layoutIfNeeded();
    }
    updateBar();
    if (tell && outgoing)
        outgoing->endDisappearance(animated);
    if (tell && incoming)
        incoming->endAppearance(animated);
    refitPopover();
}

Size NavigationController::popoverContentSize() const
{
    Size const own = preferredContentSize();
    ViewController const* top = topViewController();
    Size const page = top ? top->preferredContentSize() : Size{};
    // A top controller naming no height falls back to the stack's own size; for example, a page of
    // 320 by 200 with only the bar shown gives 320 by 244.
    if (page.height <= 0)
        return own;
    double const bars = (barHidden_ ? 0 : barHeight) + (toolbarHidden_ ? 0 : toolbarHeight);
    return {page.width > 0 ? page.width : own.width, page.height + bars};
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated)
{
    if (!controller)
        return;
    ViewController* outgoing = topViewController();
    addChildViewController(controller);
    stack_.push_back(controller);
    show(controller.get(), outgoing, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated)
{
    // A stack of one or none pops nothing, so the root always stays.
    if (stack_.size() < 2)
        return nullptr;
    // Holding the controller here keeps it alive through show; it leaves its parent only after its
    // disappearance has been sent.
    auto popped = stack_.back();
    stack_.pop_back();
    show(topViewController(), popped.get(), animated);
    popped->removeFromParentViewController();
    return popped;
}

void NavigationController::popToRootViewControllerAnimated(bool animated)
{
    if (stack_.size() < 2)
        return;
    // One transition from the top to the root: the controllers between never show.
    std::vector<std::shared_ptr<ViewController>> removed(stack_.begin() + 1, stack_.end());
    // removed keeps the popped controllers alive until each leaves its parent.
    stack_.resize(1);
    // removed.back() is the old top, the only one whose view is in place to take out.
    show(topViewController(), removed.back().get(), animated);
    for (auto const& c : removed)
        c->removeFromParentViewController();
}

void NavigationController::setToolbarHidden(bool hidden, bool)
{
    toolbarHidden_ = hidden;
    if (toolbar_)
        toolbar_->setHidden(hidden);
    if (isViewLoaded())
        view()->setNeedsLayout();
    // Showing or hiding the toolbar changes the height popoverContentSize reports.
    refitPopover();
}

void NavigationController::setNavigationBarHidden(bool hidden, bool)
{
    barHidden_ = hidden;
    if (bar_)
        bar_->setHidden(hidden);
    if (isViewLoaded())
        view()->setNeedsLayout();
    // Showing or hiding the bar changes both the content frame and the popover height, hence the
    // relayout and refit.
    refitPopover();
}

} // namespace Platform
