#pragma once

#include "platform/ui/View.h"

// The root view of the synth main files: the editor frame container on top, and below it the
// side-edge button, the common-parameter strip container (its width following the strip's
// ratio) and the keyboard container, each where the file has one. The frame container's height
// constraint, while active, gives the frame its height as a share of the main view's height (plus
// a constant), but no more than the frame's surface needs at the view's width, and the keyboard
// always keeps a low row; switched off, the keyboard keeps a low row only.
//
// The strip fills the row's height at its ratio, up to ten times its design size, as long as the
// keyboard keeps an octave to play on; narrower than its ratio asks, it shows at the width it
// has, at the top of its column of backdrop. Where it would show below its design size (a
// plug-in in a low host view, a phone) or fill less than two thirds of the row (a narrow window)
// there is no strip; the keyboard takes the row and the header's strip button opens the strip.
// That is decided on the row's height and the room as they are, so that a row too low for the
// strip takes it in both layouts at the same size; the layouts differ only in the room they need.
// The side-edge button, which switches the strip between its layouts, shows wherever either
// layout would: a window too narrow for the wide layout keeps the button that switches back.
//
// The row's right end keeps room for a panel the program shows at times (the app's transport
// panel, while it plays through a server's transport): the dock. While a view in it shows, the
// dock is as tall as the row and as wide as that view asks to be at that height, and the keyboard
// gives it the room, so the panel covers nothing; otherwise the dock takes none.
class MainFrameView : public Platform::View {
public:
    static constexpr double sideEdgeWidth = 18;
    static constexpr double lowKeyboardHeight = 72;
    // Seven white keys of 48 points: an octave to play on beside any strip.
    static constexpr double minKeyboardWidth = 336;
    // The least share of the row's height the strip fills where it shows.
    static constexpr double smallestStripShare = 2.0 / 3.0;

    explicit MainFrameView(Platform::Rect frame = {});
    void layoutSubviews() override;

    // Where a view goes that is to keep to the row's right end. Each view in it is shown at the
    // editor header's scale, in proportion with the editor, and given the size it asks for at the
    // row's height (sizeThatFits with the row's height in its own points), at the dock's right
    // edge, centred as the dock appears; it may move up and down in the dock and keeps where it
    // is as the row changes, inside the row.
    Platform::View& rowEndDock() { return *dock_; }

private:
    // The width the dock takes in a row of this height: its widest shown view's, else none.
    double dockWidth(double rowHeight, double scale) const;
    void placeDock(Platform::Rect frame, double scale);

    std::shared_ptr<Platform::View> dock_;
};
