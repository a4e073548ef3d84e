/*
 * Keeps a root controller's view, presented popovers and touches, and tracks what must be redrawn.
 * Each injected touch call goes through relocateAndDeliver or beginTouches into deliver: enabled
 * recognisers gathered at touch-down see the touches first. One that just began or ended may take
 * them (takeTouches), and views get the rest, grouped by view. touches_ owns every Touch until it
 * ends or is cancelled. layingOut_ and moved_ join viewGeometryWillChange to layoutIfNeeded, and
 * updatePending_ keeps the invalidation handler to one call until takeInvalidRegion clears it.
 */
#include "platform/ui/Window.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

#include <algorithm>

namespace Platform {

Window::Window(Rect frame) : View(frame) {}

Window::~Window()
{
    // Controllers refer to their views' window: let the views go first.
    if (root_ && root_->isViewLoaded())
        root_->view()->removeFromSuperview();
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    // Setting the same controller again does nothing, so no disappear or appear hooks fire for it.
    if (root_ == controller)
        return;
    // Only an old root view still in this window is taken out and told it disappears; one moved
    // elsewhere is left alone.
    if (root_ && root_->isViewLoaded() && root_->view()->superview() == this) {
        root_->beginDisappearance(false);
        root_->view()->removeFromSuperview();
        root_->endDisappearance(false);
    }
    root_ = std::move(controller);
    if (!root_)
        return;
    // Appearance begins before the view is inserted and ends after the first layout, so
    // viewWillAppear precedes and viewDidAppear follows it.
    root_->beginAppearance(false);
    auto view = root_->sharedView();
    view->setFrame(bounds());
    view->setSafeAreaInsets(safeAreaInsets());
    // Index 0 keeps the root view beneath any presented views already in the window.
    insertSubview(view, 0);
    layoutIfNeeded();
    root_->endAppearance(false);
}

std::vector<Touch*> Window::activeTouches() const
{
    std::vector<Touch*> result;
    for (auto const& t : touches_)
        result.push_back(t.get());
    return result;
}

bool Window::scrollWheel(Point location, Point delta)
{
    // Nested scroll views hand the step outwards once the inner one is at its edge; a control
    // under the pointer takes the step before any scroll view around it.
    for (View* v = hitTest(location, nullptr); v; v = v->superview()) {
        // A view with interaction disabled is not asked to turn, but it still scrolls below if it
        // is a scroll view.
        if (v->isUserInteractionEnabled() && v->turnByWheel(delta))
            return true;
        auto* scroll = dynamic_cast<ScrollView*>(v);
        if (!scroll)
            continue;
        // A sideways-only scroll view gets both axes as one horizontal step: a delta of (0, -40)
        // becomes (-40, 0), and (3, 4) becomes (7, 0).
        Point const step = scroll->movesOnlySideways() ? Point{delta.x + delta.y, 0} : delta;
        if (scroll->scrollBy(step))
            return true;
    }
    return false;
}

void Window::dismissPopoverOutside(Point location)
{
    if (!root_)
        return;
    // Only the topmost presented controller can be the popover closed here.
    ViewController* top = root_.get();
    while (top->presentedViewController())
        top = top->presentedViewController();
    if (top == root_.get() || top->presentationStyleInEffect() != ModalPresentationStyle::Popover)
        return;
    if (!top->isViewLoaded() || top->view()->window() != this)
        return;
    View* popoverView = top->view();
    // A touch inside the popover, or on one of its passthrough views below, leaves it open.
    if (popoverView->pointInside(popoverView->convertPointFromWindow(location), nullptr))
        return;
    PopoverPresentationController* popover = top->popoverPresentationController();
    for (View* v : popover->passthroughViews())
        if (v->pointInside(v->convertPointFromWindow(location), nullptr))
            return;
    // Hold the controller while it is dismissed: its presenter drops it.
    auto keep = std::static_pointer_cast<ViewController>(top->shared_from_this());
    top->dismissViewControllerAnimated(true);
    // The delegate hears of the dismissal only after it has happened.
    if (auto* delegate = popover->delegate())
        delegate->popoverPresentationControllerDidDismissPopover(popover);
}

std::vector<Touch*> Window::beginTouches(std::vector<Point> const& locations, double timestamp, int tapCount)
{
    // touches_ owns the new touches; callers get raw pointers that stay valid until the touch ends
    // or is cancelled.
    std::vector<Touch*> began;
    for (Point p : locations) {
        auto touch = std::make_shared<Touch>(this, p, timestamp, tapCount);
        touches_.push_back(touch);
        began.push_back(touch.get());
    }
    std::vector<Touch*> all = activeTouches();
    // The probe event lists every active touch, the new ones included, for hit-testing.
    Event probe(timestamp, TouchSet(all));
    for (Touch* touch : began) {
        // A dismissed popover's view leaves the window, so a change in the subview count shows
        // this touch closed one.
        std::size_t presentedBefore = subviews().size();
        dismissPopoverOutside(touch->location_);
        if (subviews().size() != presentedBefore) {
            touch->taken_ = true;  // the touch that closes a popover goes nowhere else
            continue;
        }
        View* hit = hitTest(touch->location_, &probe);
        if (!hit)
            continue;
        touch->view_ = hit;
        touch->viewAlive_ = std::static_pointer_cast<View>(hit->weak_from_this().lock());
        // Enabled recognisers are collected once, from the hit view outwards, innermost first; one
        // enabled later does not join this touch.
        for (View* v = hit; v; v = v->superview())
            for (auto const& r : v->gestureRecognizers())
                if (r->isEnabled())
                    touch->recognizers_.push_back(r);
    }
    deliver(TouchPhase::Began, began, timestamp);
    return began;
}

Touch* Window::beginTouch(Point location, double timestamp, int tapCount)
{
    // front() exists because one location always makes one touch.
    return beginTouches({location}, timestamp, tapCount).front();
}

void Window::moveTouches(std::vector<std::pair<Touch*, Point>> const& moves, double timestamp)
{
    relocateAndDeliver(TouchPhase::Moved, moves, timestamp);
}

void Window::moveTouch(Touch* touch, Point location, double timestamp)
{
    moveTouches({{touch, location}}, timestamp);
}

void Window::endTouches(std::vector<std::pair<Touch*, Point>> const& ends, double timestamp)
{
    relocateAndDeliver(TouchPhase::Ended, ends, timestamp);
}

void Window::endTouch(Touch* touch, Point location, double timestamp)
{
    endTouches({{touch, location}}, timestamp);
}

void Window::cancelTouch(Touch* touch, double timestamp)
{
    // Cancelling keeps the touch's location and previous location as they were.
    touch->timestamp_ = timestamp;
    touch->phase_ = TouchPhase::Cancelled;
    deliver(TouchPhase::Cancelled, {touch}, timestamp);
}

void Window::relocateAndDeliver(TouchPhase phase, std::vector<std::pair<Touch*, Point>> const& touches,
                                double timestamp)
{
    std::vector<Touch*> changed;
    for (auto const& [touch, p] : touches) {
        // The old location is kept as previous_ before the new one is stored.
        touch->previous_ = touch->location_;
        touch->location_ = p;
        touch->timestamp_ = timestamp;
        touch->phase_ = phase;
        changed.push_back(touch);
    }
    deliver(phase, changed, timestamp);
}

void Window::tap(Point location, double timestamp, int tapCount)
{
    Touch* touch = beginTouch(location, timestamp, tapCount);
    // The touch lifts 0.05 seconds later at the same point it went down.
    endTouch(touch, location, timestamp + 0.05);
}

namespace {

// Hands touches to their views, grouped by view in the order the touches came.
void sendToViews(TouchPhase phase, std::vector<Touch*> const& touches, Event const& event)
{
    // Groups keep the order in which each view's first touch came; a touch whose view no longer
    // exists is dropped.
    std::vector<std::pair<std::shared_ptr<View>, TouchSet>> groups;
    for (Touch* t : touches) {
        std::shared_ptr<View> alive = t->viewRef();
        if (!alive)
            continue;
        auto it = std::find_if(groups.begin(), groups.end(), [&](auto const& g) { return g.first == alive; });
        if (it == groups.end()) {
            groups.emplace_back(alive, TouchSet());
            it = std::prev(groups.end());
        }
        it->second.add(t);
    }
    for (auto& [view, set] : groups) {
        switch (phase) {
        case TouchPhase::Began: view->touchesBegan(set, &event); break;
        case TouchPhase::Moved:
        // Stationary touches reach views through touchesMoved.
        case TouchPhase::Stationary: view->touchesMoved(set, &event); break;
        case TouchPhase::Ended: view->touchesEnded(set, &event); break;
        case TouchPhase::Cancelled: view->touchesCancelled(set, &event); break;
        }
    }
}

// The live recognisers watching any of the touches, each once, in the order first met.
std::vector<std::shared_ptr<GestureRecognizer>> recognizersWatching(std::vector<Touch*> const& touches)
{
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    for (Touch* t : touches)
        for (auto const& w : t->gestureRecognizers())
            if (auto r = w.lock(); r && std::find(recognizers.begin(), recognizers.end(), r) == recognizers.end())
                recognizers.push_back(r);
    return recognizers;
}

// A recogniser that has just begun or ended takes the touches it watches.
bool justDecided(GestureRecognizer const& recognizer, GestureRecognizer::State before)
{
    auto after = recognizer.state();
    // Only a change into Began or Ended counts: a move from Possible to Began takes the touches,
    // but Began staying Began does not take them again.
    return after != before && (after == GestureRecognizer::State::Began || after == GestureRecognizer::State::Ended);
}

} // namespace

void Window::takeTouches(std::shared_ptr<GestureRecognizer> const& recognizer, Event const& event)
{
    std::vector<Touch*> taken;
    for (auto const& owned : touches_) {
        Touch* t = owned.get();
        bool watches = std::any_of(t->recognizers_.begin(), t->recognizers_.end(),
                                   [&](auto const& w) { return w.lock() == recognizer; });
        // Touches already ended or cancelled are left alone; the other recognisers watching a live
        // touch are failed if still undecided.
        if (!watches || t->phase_ == TouchPhase::Ended || t->phase_ == TouchPhase::Cancelled)
            continue;
        for (auto const& w : t->recognizers_)
            if (auto other = w.lock(); other && other != recognizer)
                other->failIfUndecided();
        // taken_ makes sure a view is sent the cancellation of a touch at most once.
        if (recognizer->cancelsTouchesInView() && !t->taken_) {
            t->taken_ = true;
            taken.push_back(t);
        }
    }
    sendToViews(TouchPhase::Cancelled, taken, event);
}

void Window::deliver(TouchPhase phase, std::vector<Touch*> const& changed, double timestamp)
{
    // Everything touched by this event stays alive until it is delivered.
    std::vector<std::shared_ptr<Touch>> keep(touches_);
    Event event(timestamp, TouchSet(activeTouches()));

    auto recognizers = recognizersWatching(changed);
    for (auto const& r : recognizers) {
        TouchSet mine;
        // Each recogniser is handed only the changed touches it watches, while the event lists all
        // active ones.
        for (Touch* t : changed)
            for (auto const& w : t->recognizers_)
                if (w.lock() == r)
                    mine.add(t);
        auto before = r->state();
        r->handleTouches(phase, mine, event);
        // Deciding during this event takes the touches before views see this phase, so taken
        // touches are left out below.
        if (justDecided(*r, before))
            takeTouches(r, event);
    }

    std::vector<Touch*> forViews;
    for (Touch* t : changed)
        if (!t->taken_)
            forViews.push_back(t);
    sendToViews(phase, forViews, event);

    // Ended or cancelled touches are dropped only after every receiver has seen them; a finished
    // recogniser with no touches left is reset for its next gesture.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        std::erase_if(touches_, [&](auto const& t) {
            return std::find(changed.begin(), changed.end(), t.get()) != changed.end();
        });
        for (auto const& r : recognizers)
            if (r->numberOfTouches() == 0 && r->isFinished())
                r->reset();
    }
}

void Window::advanceTime(double timestamp)
{
    std::vector<std::shared_ptr<Touch>> keep(touches_);
    Event event(timestamp, TouchSet(activeTouches()));
    // Only recognisers watching touches still active are told the time.
    for (auto const& r : recognizersWatching(activeTouches())) {
        auto before = r->state();
        r->handleTime(timestamp);
        if (justDecided(*r, before))
            takeTouches(r, event);
    }
}

void Window::resizeTo(Size size)
{
    Rect const old = bounds();
    // An unchanged size triggers no redraw or layout.
    if (old.size == size)
        return;
    setFrame(Rect(frame().origin, size));
    // A new size shows everything anew.
    invalidateAll();
    Rect const now = bounds();
    // Only subviews that exactly filled the old bounds are stretched: with old bounds 0,0,800,600,
    // the root view at that frame takes the new bounds, and a smaller popover view is untouched
    // here.
    for (auto const& sub : std::vector<std::shared_ptr<View>>(subviews()))
        if (sub->frame() == old)
            sub->setFrame(now);
    layoutIfNeeded();
    // Popovers follow their sources, which the layout just placed.
    if (root_)
        root_->refitPresentedPopovers();
}

void Window::notePendingUpdate()
{
    // The handler runs only on the change from nothing pending to something; further reports
    // before takeInvalidRegion add area silently.
    if (updatePending_)
        return;
    updatePending_ = true;
    if (invalidationHandler_)
        invalidationHandler_();
}

void Window::invalidateRect(Rect const& rectInWindow)
{
    // Areas are clipped to the window before they are added.
    invalid_.add(rectInWindow.intersection(bounds()));
    notePendingUpdate();
}

void Window::invalidateAll()
{
    invalid_.addAll();
    notePendingUpdate();
}

void Window::viewGeometryWillChange(View const& view)
{
    // Outside a pass the old area is invalidated now and the new one by viewGeometryDidChange.
    if (!layingOut_) {
        invalidateRect(view.drawnArea());
        return;
    }
    // Only the first move in a pass is recorded, so before is the area at the start of the pass.
    if (!moved_.contains(&view)) {
        std::weak_ptr<Object const> owner = view.weak_from_this();
        // owned records that a shared pointer held the view, so an expired weak pointer afterwards
        // means the view was destroyed.
        bool const owned = !owner.expired();
        moved_.emplace(&view, Moved{std::move(owner), owned, view.drawnArea()});
    }
}

void Window::viewGeometryDidChange(View const& view)
{
    if (!layingOut_)
        invalidateRect(view.drawnArea());
}

void Window::layoutIfNeeded()
{
    // A pass inside a pass (a view laying out its subtree at once) belongs to the outer one.
    if (layingOut_) {
        // A nested pass only lays out; the outer pass collects and compares the moves.
        View::layoutIfNeeded();
        return;
    }
    layingOut_ = true;
    View::layoutIfNeeded();
    layingOut_ = false;
    auto moved = std::move(moved_);
    // A moved-from map is left unspecified, so clearing it ensures the next pass starts empty.
    moved_.clear();
    for (auto const& [view, m] : moved) {
        // A view held by no shared pointer is known alive only as long as the tree keeps it.
        auto const alive = m.alive.lock();
        // A view destroyed, or now outside this window, only needs its old area redrawn.
        if ((m.owned && !alive) || view->window() != this) {
            invalidateRect(m.before);
            continue;
        }
        Rect const now = view->drawnArea();
        // A view that ends where it began draws nothing: moved to x 10 and back to 0, before
        // equals now.
        if (now == m.before)
            continue;
        invalidateRect(m.before);
        invalidateRect(now);
    }
}

void Window::requestLayoutPass()
{
    // A layout request pends an update with nothing yet invalid.
    notePendingUpdate();
}

InvalidRegion Window::takeInvalidRegion()
{
    InvalidRegion taken = invalid_;
    invalid_.clear();
    // Clearing the flag lets the next report call the handler again.
    updatePending_ = false;
    return taken;
}

Image Window::renderToImage(double scale)
{
    return renderViewToImage(*this, scale);
}

Image renderViewToImage(View& view, double scale)
{
    // Pending layout is done first so the image matches what would be drawn.
    view.layoutIfNeeded();
    Rect bounds = view.bounds();
    BitmapContext bitmap(bounds.size, false, scale);
    GraphicsContext& context = bitmap.context();
    context.saveGState();
    // Shifting by minus the bounds origin draws a scrolled view, with bounds origin (0, 120), from
    // its visible top at the bitmap's corner.
    context.translate(-bounds.origin.x, -bounds.origin.y);
    view.drawHierarchyInOwnCoordinates(context);
    context.restoreGState();
    return bitmap.makeImage();
}

} // namespace Platform
