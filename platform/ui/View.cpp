/*
 * Places a view in its superview through its centre, transform and bounds; the bounds origin is
 * the offset of what the view holds. The frame is derived from these through placement. A view
 * owns its subviews through shared pointers and points back to its superview with a raw pointer.
 * Changes to the view's look go through changeInPlace, which redraws the view's area before and
 * after the change; geometry changes go through changeGeometry, which tells the window before and
 * after. A layout pass first updates constraints children-first, then lays out parents before
 * their children. Drawing and hit testing both walk the subviews, drawing from back to front and
 * hit testing from front to back.
 */
#include "platform/ui/View.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {

// The platform's default tint, a system blue.
constexpr Color defaultTint(0.0, 122.0 / 255.0, 1.0, 1.0);

} // namespace

View::View(Rect frame)
    : center_{frame.midX(), frame.midY()}, bounds_(0, 0, frame.width(), frame.height())
{
}

View::~View()
{
    // Subviews kept alive by other owners must not keep pointing at a destroyed parent.
    for (auto& sub : subviews_)
        sub->superview_ = nullptr;
}

// Maps this view's bounds coordinates into its superview's: about the bounds centre, through the
// transform, to the centre.
AffineTransform View::placement() const
{
    // For example, bounds (0, 0, 100, 50) with centre (200, 100) and an identity transform map the
    // point (0, 0) to (−50, −25) and then to (150, 75).
    return AffineTransform::translation(-bounds_.midX(), -bounds_.midY())
        .concatenating(transform_)
        .concatenating(AffineTransform::translation(center_.x, center_.y));
}

bool View::turnByWheel(Point)
{
    // By default a view does not take the wheel; the false answer lets the caller try elsewhere.
    return false;
}

void View::visualChanged() const
{
    // Invalidates the whole window, which covers changes such as reordering, where no single area
    // is known.
    if (Window* w = window())
        w->invalidateAll();
}

Rect View::drawnArea() const
{
    // Measured in window coordinates, grown by the drawing spill.
    Rect area = convertRectToView(bounds_, nullptr).insetBy(-kDrawingSpill, -kDrawingSpill);
    if (clipsToBounds_)
        return area;
    // An unclipped view may have subviews drawn outside it, so their visible areas are added
    // recursively.
    for (auto const& sub : subviews_)
        if (!sub->isHidden())
            area = area.unionWith(sub->drawnArea());
    return area;
}

// A change of the view's look where it stands (shown or not, alpha, tint, clipping): what it
// covered before and what it covers after are drawn again.
template <typename Change>
void View::changeInPlace(Change change)
{
    Window* w = window();
    // The window is found once before the change, so both the old area and the new one are
    // invalidated in it.
    if (w)
        w->invalidateRect(drawnArea());
    change();
    if (w)
        w->invalidateRect(drawnArea());
}

template <typename Change>
void View::changeGeometry(Change change)
{
    Window* w = window();
    // The window hears of the change both before and after it.
    if (w)
        w->viewGeometryWillChange(*this);
    change();
    if (w)
        w->viewGeometryDidChange(*this);
}

void View::setCenter(Point center)
{
    if (center == center_)
        return;
    changeGeometry([&] { center_ = center; });
}

void View::setTransform(AffineTransform const& transform)
{
    if (transform == transform_)
        return;
    changeGeometry([&] { transform_ = transform; });
}

void View::setHidden(bool hidden)
{
    if (hidden == hidden_)
        return;
    changeInPlace([&] { hidden_ = hidden; });
}

void View::setAlpha(double alpha)
{
    if (alpha == alpha_)
        return;
    changeInPlace([&] { alpha_ = alpha; });
}

void View::setClipsToBounds(bool clips)
{
    if (clips == clipsToBounds_)
        return;
    changeInPlace([&] { clipsToBounds_ = clips; });
}

void View::setNeedsLayout()
{
    needsLayout_ = true;
    if (Window* w = window())
        w->requestLayoutPass();
}

Rect View::frame() const
{
    return placement().apply(Rect(bounds_.origin, bounds_.size));
}

void View::setFrame(Rect const& frame)
{
    // Standardising turns a negative width or height into a positive one.
    Size size = frame.standardized().size;
    // Under a scale (and translation) only, the untransformed size is the displayed one undone;
    // under a rotation the size is left alone, as the displayed box no longer determines it.
    if (transform_.b == 0 && transform_.c == 0) {
        // Under a scale of 2 on x, a displayed width of 200 becomes a bounds width of 100.
        if (transform_.a != 0)
            size.width /= std::fabs(transform_.a);
        if (transform_.d != 0)
            size.height /= std::fabs(transform_.d);
        Size const old = bounds_.size;
        // A rotated view skips this block, so only its centre changes.
        if (size != old) {
            changeGeometry([&] {
                bounds_.size = size;
                needsLayout_ = true;
                resizeSubviewsWithOldSize(old);
            });
        }
    }
    // A translation in the transform moves the frame's middle away from the centre, so it is
    // subtracted back. For example, a frame middle of (150, 75) with tx = 10 gives a centre x of
    // 140.
    setCenter({frame.midX() - transform_.tx, frame.midY() - transform_.ty});
}

// A new origin moves what the view holds inside it (scrolling), which the view's own place does
// not show: its area is drawn again at once, never compared away at the end of a layout pass.
void View::setBounds(Rect const& bounds)
{
    // The old size is captured first for the autoresizing of the subviews.
    Size const old = bounds_.size;
    if (bounds == bounds_)
        return;
    changeInPlace([&] {
        bounds_ = bounds;
        // Only a change of size lays out and resizes the subviews; a new origin alone, as in
        // scrolling, only redraws.
        if (bounds.size != old) {
            needsLayout_ = true;
            resizeSubviewsWithOldSize(old);
        }
    });
}

namespace {

// Shares a change of length among an axis' flexible parts (margin before, size, margin after)
// in proportion to their lengths, or evenly when they have none.
void distribute(double delta, bool flexible[3], double length[3])
{
    double total = 0;
    int count = 0;
    for (int i = 0; i < 3; ++i)
        if (flexible[i]) {
            total += std::max(0.0, length[i]);
            ++count;
        }
    // With no flexible part the change is dropped, and the subview keeps its frame along that
    // axis.
    if (count == 0)
        return;
    for (int i = 0; i < 3; ++i)
        if (flexible[i])
            length[i] += total > 0 ? delta * std::max(0.0, length[i]) / total : delta / count;
}

} // namespace

void View::resizeSubviewsWithOldSize(Size oldSize)
{
    // When autoresizing is turned off, the subviews keep their frames whatever the new size.
    if (!autoresizesSubviews_)
        return;
    Size const now = bounds_.size;
    // Iterates over a copy, since setFrame on a subview may run hooks that change this list.
    for (auto const& sub : std::vector<std::shared_ptr<View>>(subviews_)) {
        unsigned const mask = sub->autoresizingMask_;
        if (mask == Autoresizing::None)
            continue;
        Rect const f = sub->frame();
        bool flexX[3] = {(mask & Autoresizing::FlexibleLeftMargin) != 0, (mask & Autoresizing::FlexibleWidth) != 0,
                         (mask & Autoresizing::FlexibleRightMargin) != 0};
        // The trailing margin is measured against the old width, so it is the part that absorbs a
        // fixed layout.
        double x[3] = {f.minX(), f.width(), oldSize.width - f.maxX()};
        distribute(now.width - oldSize.width, flexX, x);
        bool flexY[3] = {(mask & Autoresizing::FlexibleTopMargin) != 0, (mask & Autoresizing::FlexibleHeight) != 0,
                         (mask & Autoresizing::FlexibleBottomMargin) != 0};
        double y[3] = {f.minY(), f.height(), oldSize.height - f.maxY()};
        distribute(now.height - oldSize.height, flexY, y);
        // The new frame is built from the leading margin and the size, with a negative size
        // clamped to 0.
        sub->setFrame(Rect(x[0], y[0], std::max(0.0, x[1]), std::max(0.0, y[1])));
    }
}

void View::setContentMode(ContentMode mode)
{
    contentMode_ = mode;
    setNeedsDisplay();
}

void View::setBackgroundColor(std::optional<Color> color)
{
    backgroundColor_ = color;
    setNeedsDisplay();
}

Color View::tintColor() const
{
    // The nearest view up the chain with its own tint wins, and the platform default applies when
    // none has one.
    for (View const* v = this; v; v = v->superview_)
        if (v->tintColor_)
            return *v->tintColor_;
    return defaultTint;
}

void View::setTintColor(std::optional<Color> color)
{
    changeInPlace([&] { tintColor_ = color; });
    // The view is told of the new tint even when it is cleared and it then inherits one.
    tintColorDidChange();
    // Views below that inherit the tint see it change too.
    std::vector<View*> pending;
    for (auto& sub : subviews_)
        pending.push_back(sub.get());
    while (!pending.empty()) {
        View* v = pending.back();
        pending.pop_back();
        // A subview with its own tint keeps it, so its whole subtree is skipped.
        if (v->tintColor_)
            continue;
        v->tintColorDidChange();
        for (auto& sub : v->subviews_)
            pending.push_back(sub.get());
    }
}

void View::addSubview(std::shared_ptr<View> view)
{
    insertSubview(std::move(view), subviews_.size());
}

void View::insertSubview(std::shared_ptr<View> view, std::size_t index)
{
    // A view cannot hold itself or one of its own ancestors.
    if (!view || isDescendantOfView(view.get()))
        return;
    // A view already in this view is only moved, with no superview hooks and no layout request.
    if (view->superview_ == this) {
        // Re-adding moves it.
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        std::size_t old = static_cast<std::size_t>(it - subviews_.begin());
        subviews_.erase(it);
        // Erasing first shifts later slots down by one. For example, [A, B, C] with A moved to
        // index 3 becomes [B, C] and index 2, giving [B, C, A].
        if (index > old)
            --index;
        subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), view);
        visualChanged();
        return;
    }
    // A view taken from another parent leaves it first, through that parent's removal hooks.
    if (view->superview_)
        view->removeFromSuperview();
    // The hooks run in this order: will-move before the link is set, then did-add on this view,
    // then did-move on the added view.
    view->willMoveToSuperview(this);
    view->superview_ = this;
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), view);
    didAddSubview(view.get());
    view->didMoveToSuperview();
    setNeedsLayout();
    visualChanged();
}

void View::removeFromSuperview()
{
    View* parent = superview_;
    if (!parent)
        return;
    // The parent may hold the last reference: keep the view alive until the hooks have run.
    std::shared_ptr<Object> keep = weak_from_this().lock();
    // The whole window is invalidated while the view is still in the tree and still reaches it.
    parent->visualChanged();
    parent->willRemoveSubview(this);
    willMoveToSuperview(nullptr);
    auto& siblings = parent->subviews_;
    // Every entry for this view is removed.
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [this](auto const& s) { return s.get() == this; }),
                   siblings.end());
    superview_ = nullptr;
    didMoveToSuperview();
    parent->setNeedsLayout();
}

void View::bringSubviewToFront(View* view)
{
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [view](auto const& s) { return s.get() == view; });
    if (it == subviews_.end())
        return;
    // The copy keeps the view owned between the erase and the push.
    std::shared_ptr<View> keep = *it;
    subviews_.erase(it);
    subviews_.push_back(std::move(keep));
    visualChanged();
}

void View::sendSubviewToBack(View* view)
{
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [view](auto const& s) { return s.get() == view; });
    if (it == subviews_.end())
        return;
    std::shared_ptr<View> keep = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), std::move(keep));
    visualChanged();
}

bool View::isDescendantOfView(View const* view) const
{
    // The view counts as its own descendant.
    for (View const* v = this; v; v = v->superview_)
        if (v == view)
            return true;
    return false;
}

View* View::viewWithTag(int tag)
{
    // This is a depth-first search with the view itself first; the first match wins.
    if (tag_ == tag)
        return this;
    for (auto& sub : subviews_)
        if (View* found = sub->viewWithTag(tag))
            return found;
    return nullptr;
}

Window* View::window() const
{
    View const* root = this;
    while (root->superview_)
        root = root->superview_;
    // A tree whose root is not a Window gives null, and the calls that redraw or lay out then skip
    // the window.
    return dynamic_cast<Window*>(const_cast<View*>(root));
}

void View::willMoveToSuperview(View*) {}

void View::layoutIfNeeded()
{
    updateConstraintsIfNeeded();
    layoutSubtree();
}

void View::animateWithDuration(double, std::function<void()> const& animations,
                               std::function<void(bool)> const& completion)
{
    // Nothing is animated: the changes are applied at once, and completion is told they finished.
    if (animations)
        animations();
    if (completion)
        completion(true);
}

void View::updateConstraintsIfNeeded()
{
    // Children update their constraints before their parent.
    for (auto& sub : std::vector<std::shared_ptr<View>>(subviews_))
        sub->updateConstraintsIfNeeded();
    if (needsUpdateConstraints_) {
        needsUpdateConstraints_ = false;
        updateConstraints();
    }
}

void View::layoutSubtree()
{
    // The flag is cleared before layoutSubviews runs, so a request made during layout survives for
    // the next pass.
    if (needsLayout_) {
        needsLayout_ = false;
        if (controller_)
            controller_->viewWillLayoutSubviews();
        layoutSubviews();
        if (controller_)
            controller_->viewDidLayoutSubviews();
    }
    // Layout may add or remove subviews: walk a copy.
    auto subviews = subviews_;
    // Parents are laid out before children, so each child lays out at the size its parent just
    // gave it.
    for (auto& sub : subviews)
        sub->layoutSubtree();
}

void View::layoutSubviews() {}

Size View::sizeThatFits(Size) const
{
    return bounds_.size;
}

void View::sizeToFit()
{
    // The view keeps its frame origin and takes the fitted size.
    Size fitted = sizeThatFits(bounds_.size);
    Rect f = frame();
    setFrame(Rect(f.origin, fitted));
}

void View::setNeedsDisplay()
{
    needsDisplay_ = true;
    // Counts every request, including repeated ones before a draw.
    ++displayRequests_;
    // Drawing may spill a little past the bounds (antialiased edges, strokes centred on them).
    if (Window* w = window())
        w->invalidateRect(convertRectToView(bounds_, nullptr).insetBy(-kDrawingSpill, -kDrawingSpill));
}

void View::drawRect(Rect const&) {}
void View::drawOverSubviews(Rect const&) {}

void View::drawHierarchy(GraphicsContext& context)
{
    if (hidden_ || alpha_ <= 0)
        return;
    context.saveGState();
    // The placement moves drawing into this view's bounds coordinates.
    context.concat(placement());
    drawHierarchyInOwnCoordinates(context);
    context.restoreGState();
}

void View::drawHierarchyInOwnCoordinates(GraphicsContext& context)
{
    if (hidden_ || alpha_ <= 0)
        return;
    // Only what meets the clip is drawn: a host that draws a small invalid region again clips to
    // it, and every pixel outside the clip stays as it was whatever is painted there.
    bool const clips = clipsToBounds_ || layer_.masksToBounds;
    bool const ownMeets = context.clipMeets(bounds_.insetBy(-kDrawingSpill, -kDrawingSpill));
    if (clips && !ownMeets) {
        needsDisplay_ = false;
        return;  // the whole subtree lies inside the bounds
    }
    context.saveGState();
    bool const grouped = alpha_ < 1;
    // Below full alpha the subtree is drawn into a transparency layer, so overlapping subviews
    // fade as one image. The alpha multiplies with any alpha set above.
    if (grouped) {
        context.setAlpha(context.alpha() * alpha_);
        context.beginTransparencyLayer();
    }
    // The same outline serves as the background, the clip and the border, so rounded corners apply
    // to all three.
    BezierPath outline = layer_.cornerRadius > 0
        ? BezierPath::withRoundedRect(bounds_, layer_.maskedCorners, Size{layer_.cornerRadius, layer_.cornerRadius})
        : BezierPath::withRect(bounds_);
    if (clips)
        context.clipToPath(outline);
    // A view whose own area misses the clip still lets its subviews draw, since unclipped subviews
    // may lie elsewhere.
    if (ownMeets)
        drawOwnContent(context, outline);
    else
        needsDisplay_ = false;
    // Subviews that stick out of an unclipped view are tested one by one.
    for (auto const& sub : subviews_)
        sub->drawHierarchy(context);
    if (ownMeets) {
        context.saveGState();
        // The overlay is drawn after the subviews, so it shows on top of them.
        drawOverSubviews(bounds_);
        context.restoreGState();
        drawBorder(context, outline);
    }
    if (grouped)
        context.endTransparencyLayer();
    context.restoreGState();
}

void View::drawOwnContent(GraphicsContext& context, BezierPath const& outline)
{
    if (backgroundColor_) {
        context.setFillColor(*backgroundColor_);
        context.fillPath(outline);
    }
    context.saveGState();
    drawRect(bounds_);
    context.restoreGState();
    needsDisplay_ = false;
}

void View::drawBorder(GraphicsContext& context, BezierPath const& outline)
{
    if (layer_.borderWidth <= 0 || !layer_.borderColor)
        return;
    BezierPath border = outline;
    border.setLineWidth(layer_.borderWidth * 2);  // half of it falls outside the clip
    context.saveGState();
    // Clipping to the outline keeps only the inner half of the doubled stroke, so the border has
    // the set width inside the edge.
    context.clipToPath(outline);
    context.setStrokeColor(*layer_.borderColor);
    context.strokePath(border);
    context.restoreGState();
}

View* View::hitTest(Point point, Event const* event)
{
    // A view with almost no alpha does not take touches, though it may still be drawn.
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01)
        return nullptr;
    if (!pointInside(point, event))
        return nullptr;
    // Front-most first.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        // The subview may be removed by a hit test override: hold it.
        std::shared_ptr<View> sub = *it;
        // The point is converted into each subview's own coordinates before the test.
        if (View* hit = sub->hitTest(sub->pointFromSuperview(point), event))
            return hit;
    }
    // With no subview hit, the view itself takes the point.
    return this;
}

bool View::pointInside(Point point, Event const*) const
{
    return bounds_.contains(point);
}

Responder* View::nextResponder() const
{
    // A view's controller comes before its superview in the responder chain.
    if (controller_)
        return controller_;
    return superview_;
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer)
{
    if (!recognizer)
        return;
    // A recogniser belongs to one view: it is taken from its previous view first.
    if (View* old = recognizer->view(); old && old != this)
        old->removeGestureRecognizer(recognizer.get());
    // Adding the same recogniser again changes nothing.
    if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) == recognizers_.end()) {
        recognizer->setView(this);
        recognizers_.push_back(std::move(recognizer));
    }
}

bool View::gestureRecognizerShouldBegin(GestureRecognizer*)
{
    return true;
}

void View::removeGestureRecognizer(GestureRecognizer* recognizer)
{
    auto it = std::find_if(recognizers_.begin(), recognizers_.end(),
                           [recognizer](auto const& r) { return r.get() == recognizer; });
    if (it == recognizers_.end())
        return;
    (*it)->setView(nullptr);
    recognizers_.erase(it);
}

Point View::pointInSuperview(Point point) const
{
    return placement().apply(point);
}

Point View::pointFromSuperview(Point point) const
{
    // Undoes the placement through its inverse, mapping superview coordinates into bounds
    // coordinates.
    return placement().inverted().apply(point);
}

Point View::convertPointToWindow(Point point) const
{
    // The loop stops at the root, whose own placement is never applied, so window coordinates are
    // the root's bounds coordinates.
    for (View const* v = this; v->superview_; v = v->superview_)
        point = v->pointInSuperview(point);
    return point;
}

Point View::convertPointFromWindow(Point point) const
{
    std::vector<View const*> chain;
    for (View const* v = this; v->superview_; v = v->superview_)
        chain.push_back(v);
    // Applies the steps from the top down, the reverse of convertPointToWindow.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        point = (*it)->pointFromSuperview(point);
    return point;
}

Point View::convertPointToView(Point point, View const* view) const
{
    Point root = convertPointToWindow(point);
    // A null view stands for window coordinates.
    return view ? view->convertPointFromWindow(root) : root;
}

Point View::convertPointFromView(Point point, View const* view) const
{
    Point root = view ? view->convertPointToWindow(point) : point;
    return convertPointFromWindow(root);
}

Rect View::convertRectToView(Rect const& rect, View const* view) const
{
    Rect r = rect.standardized();
    // All four corners are mapped, so a rotated rectangle gives its enclosing box.
    Point corners[4] = {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.minX(), r.maxY()}, {r.maxX(), r.maxY()}};
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < 4; ++i) {
        Point p = convertPointToView(corners[i], view);
        if (i == 0 || p.x < x0) x0 = p.x;
        if (i == 0 || p.y < y0) y0 = p.y;
        if (i == 0 || p.x > x1) x1 = p.x;
        if (i == 0 || p.y > y1) y1 = p.y;
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void View::setSafeAreaInsets(EdgeInsets insets)
{
    if (insets == safeAreaInsets_)
        return;
    safeAreaInsets_ = insets;
    safeAreaInsetsDidChange();
    if (controller_)
        controller_->viewSafeAreaInsetsDidChange();
    setNeedsLayout();
}

void View::safeAreaInsetsDidChange() {}

void View::addConstraint(std::shared_ptr<LayoutConstraint> constraint)
{
    // A null or duplicate constraint is not added, but layout is still requested.
    if (constraint && std::find(constraints_.begin(), constraints_.end(), constraint) == constraints_.end())
        constraints_.push_back(std::move(constraint));
    setNeedsLayout();
}

void View::removeConstraint(LayoutConstraint* constraint)
{
    // Removes every entry of the constraint; layout is requested even when none was found.
    constraints_.erase(std::remove_if(constraints_.begin(), constraints_.end(),
                                      [constraint](auto const& c) { return c.get() == constraint; }),
                       constraints_.end());
    setNeedsLayout();
}

} // namespace Platform
