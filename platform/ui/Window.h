#pragma once

#include "platform/ui/InvalidRegion.h"
#include "platform/ui/View.h"

#include <functional>
#include <unordered_map>
#include <memory>
#include <utility>
#include <vector>

namespace Platform {

class ViewController;
class GraphicsContext;
class Image;

// The root of a view tree on the screen: it holds the root controller's view and presented
// views, and delivers touches. Touches are injected by the host (pointer input) or by tests:
// each call is one event, delivered first to the gesture recognisers of the touched view and its
// ancestors, then, unless a recogniser took the touch, to the view found by hit-testing when the
// touch began.
class Window : public View {
public:
    explicit Window(Rect frame);
    ~Window() override;

    ViewController* rootViewController() const { return root_.get(); }
    void setRootViewController(std::shared_ptr<ViewController> controller);

    // Touch injection; timestamps are seconds on any steady clock. The returned touch lives
    // until it ends or is cancelled.
    Touch* beginTouch(Point locationInWindow, double timestamp, int tapCount = 1);
    std::vector<Touch*> beginTouches(std::vector<Point> const& locations, double timestamp, int tapCount = 1);
    void moveTouch(Touch* touch, Point locationInWindow, double timestamp);
    void moveTouches(std::vector<std::pair<Touch*, Point>> const& moves, double timestamp);
    void endTouch(Touch* touch, Point locationInWindow, double timestamp);
    void endTouches(std::vector<std::pair<Touch*, Point>> const& ends, double timestamp);
    void cancelTouch(Touch* touch, double timestamp);
    // Time passes with the fingers resting (long presses begin).
    void advanceTime(double timestamp);
    // A whole tap: down and up at one point.
    void tap(Point locationInWindow, double timestamp, int tapCount = 1);
    std::vector<Touch*> activeTouches() const;
    // A mouse wheel's step at a point, in points: the innermost view there that turns by the
    // wheel takes it (View::turnByWheel), else the innermost scroll view there that can still
    // move that way moves by delta; a vertical step moves a scroll view that only moves sideways
    // (the on-screen keyboard) sideways. Answers whether a view took it.
    bool scrollWheel(Point locationInWindow, Point delta);
    // One notch of a mouse wheel, in points: about three lines of a list.
    static constexpr double kWheelNotch = 40;

    // The screen area changed size (an on-screen window resized): views that filled the window
    // fill it again, the others follow their autoresizing masks, and the tree is laid out.
    void resizeTo(Size size);

    // Lays out and draws the whole tree into a new bitmap of the window's size.
    Image renderToImage(double scale = 1);

    // What an on-screen host must draw again. Views report here: a display request gives the
    // view's rectangle, a change of a view's look where it stands (visibility, alpha, tint,
    // scrolling) its area before and after, a change of its place or size the areas it left and
    // took (View::drawnArea), a change of the tree the whole window, a layout request a pass
    // with nothing invalid yet. The handler is called each time
    // the window goes from having nothing pending to having something, so that a host asks for
    // one frame however many views report before it comes.
    void invalidateRect(Rect const& rectInWindow);
    void invalidateAll();
    void requestLayoutPass();
    void setInvalidationHandler(std::function<void()> handler) { invalidationHandler_ = std::move(handler); }
    bool hasPendingUpdate() const { return updatePending_; }
    // Takes what is pending and clears it.
    InvalidRegion takeInvalidRegion();

    // A view's place or size is about to change, or has changed. Outside a layout pass its area
    // before and after is drawn again. Inside one (layoutIfNeeded) the area it had when the pass
    // first moved it is kept, and only a view that ends the pass elsewhere is drawn again: a
    // layout that moves a view and puts it back (a fit, then a correction of it) draws nothing.
    void viewGeometryWillChange(View const& view);
    void viewGeometryDidChange(View const& view);
    // Lays the tree out as View::layoutIfNeeded does, as one pass of the above.
    void layoutIfNeeded();

private:
    // Moves the touches to their new locations in the given phase and delivers them.
    void relocateAndDeliver(TouchPhase phase, std::vector<std::pair<Touch*, Point>> const& touches, double timestamp);
    void deliver(TouchPhase phase, std::vector<Touch*> const& changed, double timestamp);
    void takeTouches(std::shared_ptr<GestureRecognizer> const& recognizer, Event const& event);
    void dismissPopoverOutside(Point locationInWindow);

    void notePendingUpdate();

    std::shared_ptr<ViewController> root_;
    std::vector<std::shared_ptr<Touch>> touches_;
    InvalidRegion invalid_;
    bool updatePending_ = false;
    std::function<void()> invalidationHandler_;
    // The views a layout pass moved, with the areas they had before it.
    struct Moved {
        std::weak_ptr<Object const> alive;
        bool owned;
        Rect before;
    };
    std::unordered_map<View const*, Moved> moved_;
    bool layingOut_ = false;
};

// Draws a view and its subtree, laid out, into a new bitmap of the view's bounds size.
Image renderViewToImage(View& view, double scale = 1);

} // namespace Platform
