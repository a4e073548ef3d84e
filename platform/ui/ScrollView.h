#pragma once

#include "platform/ui/EdgeInsets.h"
#include "platform/ui/View.h"
#include "platform/ui/WeakRef.h"

#include <memory>

namespace Platform {

class ScrollView;
class PanGestureRecognizer;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView*) {}
};

// A view whose bounds origin is the offset into a larger content; a one-finger pan (its own
// recogniser, which takes the touches from the content once it begins) moves it within the
// content size. When the pan would begin over content that may be cancelled, the content view
// is asked first: a control keeps its touches and the view does not scroll.
class ScrollView : public View {
public:
    enum class ContentInsetAdjustment : int { Automatic = 0, ScrollableAxes = 1, Never = 2, Always = 3 };

    explicit ScrollView(Rect frame = {});

    Size contentSize() const { return contentSize_; }
    // Subclasses that override it call the base first.
    virtual void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset, bool animated = false);
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(EdgeInsets insets) { contentInset_ = insets; }
    ContentInsetAdjustment contentInsetAdjustmentBehavior() const { return insetAdjustment_; }
    void setContentInsetAdjustmentBehavior(ContentInsetAdjustment b) { insetAdjustment_ = b; }

    ScrollViewDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(ScrollViewDelegate* delegate) { delegate_.reset(delegate); }

    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool delays) { delaysContentTouches_ = delays; }
    bool canCancelContentTouches() const { return canCancelContentTouches_; }
    void setCanCancelContentTouches(bool can);
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontal_ = shows; }
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVertical_ = shows; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool scrolls) { scrollsToTop_ = scrolls; }

    // The bar at the right (vertical) or bottom (horizontal) edge that shows where the visible
    // part lies in a content larger than the view that way: drawn over the content whenever the
    // view can scroll that way and its flag is on, since a mouse user sees no scrolling start.
    enum class Axis { Horizontal, Vertical };
    static constexpr double scrollIndicatorThickness = 3;
    static constexpr double scrollIndicatorInset = 2.5;
    static constexpr double scrollIndicatorMinimumLength = 36;
    bool showsScrollIndicator(Axis axis) const;
    // Whether the view shows where it is scrolled along the axis: by that indicator, unless a
    // subclass draws a bar of its own.
    virtual bool showsScrollPosition(Axis axis) const { return showsScrollIndicator(axis); }
    // In the view's own (bounds) coordinates; empty when none shows.
    Rect scrollIndicatorFrame(Axis axis) const;
    void drawOverSubviews(Rect const& rect) override;

    PanGestureRecognizer* panGestureRecognizer() const { return pan_.get(); }
    // The largest offset the content allows (never below 0).
    Point maximumContentOffset() const;
    // Whether the content reaches past the view sideways only (a row of keys), so that a
    // vertical wheel may move it.
    bool movesOnlySideways() const;
    // Moves the content by delta points (a mouse wheel's step), kept within the range a pan
    // reaches; answers whether it moved (not when scrolling is off or the content is at its edge).
    bool scrollBy(Point delta);

    // Whether the pan may take the touches of a content view it began over: not from a
    // control (which keeps tracking them), from any other view.
    virtual bool touchesShouldCancelInContentView(View* view);
    bool gestureRecognizerShouldBegin(GestureRecognizer* recognizer) override;

private:
    void handlePan(PanGestureRecognizer* pan);
    // The offset kept within the range a pan reaches: from the top-left inset to the content's end.
    Point clampedOffset(Point offset) const;

    Size contentSize_{};
    EdgeInsets contentInset_;
    ContentInsetAdjustment insetAdjustment_ = ContentInsetAdjustment::Automatic;
    WeakRef<ScrollViewDelegate> delegate_;
    bool scrollEnabled_ = true;
    bool delaysContentTouches_ = true;
    bool canCancelContentTouches_ = true;
    bool bounces_ = true;
    bool showsHorizontal_ = true;
    bool showsVertical_ = true;
    bool scrollsToTop_ = true;
    std::shared_ptr<PanGestureRecognizer> pan_;
    Point panStartOffset_;
};

} // namespace Platform
