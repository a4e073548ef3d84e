/*
 * Holds a Lumora_KeyboardView sized from the octave count and key width, shows engine notes on its
 * keys and hands key presses to the delegate. It draws its own scroll bar as two subviews kept
 * above the keys. The scroll position is kept in key units: resizeKeyboard reads keyPosition
 * before changing the width and scrolls back to it afterwards. Each change of frame, content size
 * or subviews calls setBar. setBar creates the strip and the knob the first time and afterwards
 * only brings them to the front and places them.
 */
#include "screens/keyboard/Lumora_KeyboardScrollView.h"

#include "screens/keyboard/Lumora_KeyboardView.h"

#include <algorithm>
#include <array>

using Platform::Rect;

Lumora_KeyboardScrollView::Lumora_KeyboardScrollView(Rect frame) : ScrollView(frame) {}

std::shared_ptr<Lumora_KeyboardScrollView> Lumora_KeyboardScrollView::initWithFrame(
    Rect frame, std::int32_t otaves, std::int32_t lowestOctave, double whiteKeyWidth, bool isPianoLayout,
    double scrollBarHeight, bool scrollBarOnBottom, CreateMusicalKeyViewBlock const& createMusicalKeyViewBlock)
{
    auto view = std::make_shared<Lumora_KeyboardScrollView>(frame);
    // As its own scroll delegate, the view gets scrollViewDidScroll, which moves the knob.
    view->setDelegate(view.get());
    view->setupWithOtaves(otaves, lowestOctave, whiteKeyWidth, isPianoLayout, scrollBarHeight, scrollBarOnBottom,
                          createMusicalKeyViewBlock);
    return view;
}

void Lumora_KeyboardScrollView::setupWithOtaves(std::int32_t otaves, std::int32_t lowestOctave, double whiteKeyWidth,
                                                bool isPianoLayout, double scrollBarHeight, bool scrollBarOnBottom,
                                                CreateMusicalKeyViewBlock const& createMusicalKeyViewBlock)
{
    // Removing the old keyboard means a repeated setup leaves just one keyboard view.
    if (keyboardView_) {
        keyboardView_->removeFromSuperview();
        keyboardView_.reset();
    }
    scrollBarOnBottom_ = scrollBarOnBottom;
    whiteKeyWidth_ = whiteKeyWidth;
    scrollBarHeight_ = scrollBarHeight;

    // An octave has 7 white-key widths in piano layout and 12 equal keys otherwise. For example, 3
    // octaves at 40 make a keyboard 840 wide in piano layout and 1440 wide otherwise.
    double const keys = isPianoLayout ? 7 : 12;
    auto keyboard = std::make_shared<Lumora_KeyboardView>(
        Rect(0, keyboardY(), keys * whiteKeyWidth * otaves, bounds().height() - scrollBarHeight));
    keyboard->setupOtaves(otaves, lowestOctave, createMusicalKeyViewBlock);
    keyboard->setIsPianoLayout(isPianoLayout);
    // The keyboard's presses come back through keyDown and keyUp, which pass them on to this
    // view's own delegate.
    keyboard->setKeybordDelegate(this);
    keyboardView_ = keyboard;
    addSubview(keyboard);
    setContentSize(keyboard->frame().size);

    setMultipleTouchEnabled(true);
    setScrollEnabled(true);
    // Content touches are neither delayed nor cancelled, so a press on a key reaches the key at
    // once and never turns into a scroll.
    setCanCancelContentTouches(false);
    setDelaysContentTouches(false);
    setClipsToBounds(true);
}

std::int32_t Lumora_KeyboardScrollView::octaves() const { return keyboardView_ ? keyboardView_->octaves() : 0; }
std::int32_t Lumora_KeyboardScrollView::lowestOctave() const { return keyboardView_ ? keyboardView_->lowestOctave() : 0; }
// With no keyboard view, the layout counts as piano.
bool Lumora_KeyboardScrollView::isPianoLayout() const { return !keyboardView_ || keyboardView_->isPianoLayout(); }
double Lumora_KeyboardScrollView::keyboardY() const { return scrollBarOnBottom_ ? 0 : scrollBarHeight_; }

double Lumora_KeyboardScrollView::keyboardWidth(double whiteKeyWidth) const
{
    return (isPianoLayout() ? 7 : 12) * whiteKeyWidth * octaves();
}

void Lumora_KeyboardScrollView::resizeKeyboard(double whiteKeyWidth)
{
    // The position is read before the width changes, so the same key can be brought back into view
    // afterwards.
    double const position = keyPosition();
    whiteKeyWidth_ = whiteKeyWidth;
    if (!keyboardView_)
        return;
    // A view wider than all the octaves at the chosen key width (a large window) widens the keys
    // to fill it, rather than leave an empty stretch beside them.
    double const width = std::max(keyboardWidth(whiteKeyWidth), bounds().width());
    keyboardView_->setFrame(Rect(0, keyboardY(), width, bounds().height() - scrollBarHeight_));
    setContentSize(keyboardView_->frame().size);
    scrollToKeyPosition(position, false);
}

void Lumora_KeyboardScrollView::setIsPianoLayout(bool piano)
{
    if (keyboardView_)
        keyboardView_->setIsPianoLayout(piano);
    resizeKeyboard(whiteKeyWidth_);
}

void Lumora_KeyboardScrollView::moveScrollBarToBottom(bool bottom)
{
    scrollBarOnBottom_ = bottom;
    resizeKeyboard(whiteKeyWidth_);
}

double Lumora_KeyboardScrollView::keyUnit() const
{
    if (!keyboardView_ || octaves() <= 0)
        return 0;
    // Uses the keyboard's actual width rather than whiteKeyWidth_, so keys widened to fill the
    // view give a larger unit.
    return keyboardView_->bounds().width() / octaves() / (isPianoLayout() ? 7 : 12);
}

double Lumora_KeyboardScrollView::keyPosition() const
{
    double const unit = keyUnit();
    // A keyboard without keys has no key units: it stays at its start.
    return unit > 0 ? bounds().origin.x / unit : 0;
}

void Lumora_KeyboardScrollView::scrollToKeyPosition(double position, bool)
{
    double x = position * keyUnit();
    if (x < 0)
        x = 0;
    // The offset is held between 0 and the keyboard width minus the view width; a NaN x also ends
    // at the limit.
    double const limit = std::max(0.0, (keyboardView_ ? keyboardView_->bounds().width() : 0) - bounds().width());
    if (!(x < limit))
        x = limit;
    // Without animations in this platform, an animated scroll lands at once.
    setContentOffset({x, bounds().origin.y});
}

void Lumora_KeyboardScrollView::scrollToNoteNumber(std::int32_t note, bool animated)
{
    static constexpr std::array<int, 12> kWhiteAtOrBelow = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
    // Keeps the pitch class non-negative for negative notes: -1 gives pitch 11 and octave -1.
    int const pitch = ((note % 12) + 12) % 12;
    int const octave = (note - pitch) / 12;
    // For example, note 61 with lowest octave 3: pitch 1 and octave 5 give 7×2+0=14 in piano
    // layout, and 61−36=25 otherwise.
    double const position = isPianoLayout() ? 7.0 * (octave - lowestOctave()) + kWhiteAtOrBelow[pitch]
                                            : static_cast<double>(note) - 12.0 * lowestOctave();
    scrollToKeyPosition(position, animated);
}

void Lumora_KeyboardScrollView::noteOn(std::int32_t note, std::int32_t velocity)
{
    if (keyboardView_)
        keyboardView_->noteOn(note, velocity);
}

void Lumora_KeyboardScrollView::noteOff(std::int32_t note, std::int32_t velocity)
{
    if (keyboardView_)
        keyboardView_->noteOff(note, velocity);
}

void Lumora_KeyboardScrollView::allNotesOff()
{
    // Clears each of the 128 MIDI note numbers with velocity 0.
    constexpr std::int32_t kNotes = 128;
    for (std::int32_t note = 0; note < kNotes; ++note)
        noteOff(note, 0);
}

bool Lumora_KeyboardScrollView::isAllNotesOff(Lumora::MidiMessage const& message)
{
    constexpr int kControlChange = 0xB0;
    constexpr int kAllSoundOff = 120;
    constexpr int kAllNotesOff = 123;
    // kind is compared with the control-change status, and data1 holds the controller number.
    return message.kind() == kControlChange && (message.data1() == kAllSoundOff || message.data1() == kAllNotesOff);
}

void Lumora_KeyboardScrollView::hold(std::int32_t note, bool isHeld)
{
    if (keyboardView_)
        keyboardView_->hold(note, isHeld);
}

void Lumora_KeyboardScrollView::keyDown(std::int32_t note, std::int32_t velocity)
{
    if (auto* d = keybordDelegate())
        d->keyDown(note, velocity);
}

void Lumora_KeyboardScrollView::keyUp(std::int32_t note, std::int32_t velocity)
{
    if (auto* d = keybordDelegate())
        d->keyUp(note, velocity);
}

// ---- the scroll bar

void Lumora_KeyboardScrollView::setFrame(Rect const& frame)
{
    ScrollView::setFrame(frame);
    // The bar is refreshed after the base class has the new frame, since setBar reads frame().
    setBar();
}

void Lumora_KeyboardScrollView::setContentSize(Platform::Size size)
{
    ScrollView::setContentSize(size);
    setBar();
}

void Lumora_KeyboardScrollView::didAddSubview(Platform::View* subview)
{
    ScrollView::didAddSubview(subview);
    setBar();
}

void Lumora_KeyboardScrollView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    // Refits the keyboard to the view's new width while keeping the key position.
    resizeKeyboard(whiteKeyWidth_);
    // The frame may have changed through the base class, which does not refresh the bar.
    setBar();
}

void Lumora_KeyboardScrollView::scrollViewDidScroll(Platform::ScrollView*)
{
    // Without a knob or content width there is nothing to place, and no division by zero.
    if (!barKnobView_ || contentSize().width <= 0)
        return;
    Rect frame = barKnobView_->frame();
    frame.origin.x = knobX();
    barKnobView_->setFrame(frame);
}

bool Lumora_KeyboardScrollView::showsScrollPosition(Axis axis) const
{
    // Horizontal scrolling shows only when the view can move more than half a point and the knob
    // is visible.
    return axis == Axis::Horizontal ? maximumContentOffset().x > 0.5 && barKnobView_ && !barKnobView_->isHidden()
                                    : Platform::ScrollView::showsScrollPosition(axis);
}

double Lumora_KeyboardScrollView::knobX() const
{
    // The bar lives in content coordinates: the offset keeps the knob on screen, and the knob
    // moves across the visible width as the offset moves across the content.
    double const offset = contentOffset().x;
    // For example, with a frame 400 wide, content 1200 wide and an offset of 400, the knob is at
    // 533.3. At the full offset of 800 it is at 1066.7, and with its 133.3 width its right edge
    // meets the content's end.
    return offset + offset * frame().width() / contentSize().width;
}

void Lumora_KeyboardScrollView::setBar()
{
    double const contentWidth = contentSize().width;
    // No content width means no keyboard to scroll; returning here also avoids dividing by zero in
    // knobX.
    if (!(contentWidth > 0))
        return;
    Rect const f = frame();
    double const bar = scrollBarHeight_;
    // The knob takes 30% of the bar's height, and its corner radius equals that height.
    double const knobHeight = static_cast<double>(0.3f) * bar;
    double const barY = scrollBarOnBottom_ ? f.height() - bar : 0;

    // The platform's own indicator is hidden so only this bar shows.
    setShowsHorizontalScrollIndicator(false);
    Platform::Color const barColor = Platform::Color::withWhite(1, static_cast<double>(0.2f));

    // Each bar view is stored before it is added, as adding refreshes the bar again.
    if (!barGkgndView_) {
        barGkgndView_ = std::make_shared<Platform::View>();
        barGkgndView_->setBackgroundColor(barColor);
        barGkgndView_->setUserInteractionEnabled(false);
        addSubview(barGkgndView_);
    } else {
        bringSubviewToFront(barGkgndView_.get());
    }
    // The strip spans the whole content width, so it stays under the view wherever the content is
    // scrolled.
    barGkgndView_->setFrame(Rect(0, barY, contentWidth, bar));

    if (!barKnobView_) {
        barKnobView_ = std::make_shared<Platform::View>();
        barKnobView_->setBackgroundColor(barColor);
        barKnobView_->layer().cornerRadius = knobHeight;
        barKnobView_->layer().masksToBounds = true;
        barKnobView_->setUserInteractionEnabled(false);
        addSubview(barKnobView_);
    } else {
        bringSubviewToFront(barKnobView_.get());
    }
    // The knob width is the visible share of the view: a frame of 400 over content of 1200 gives
    // 400×400/1200=133.3.
    barKnobView_->setFrame(Rect(knobX(), barY + (bar - knobHeight) / 2, f.width() * f.width() / contentWidth, knobHeight));
    // A home indicator covers the bottom edge: no knob there, the strip still shows the bar.
    barKnobView_->setHidden(scrollBarOnBottom_ && safeAreaInsets().bottom > 0);
}
