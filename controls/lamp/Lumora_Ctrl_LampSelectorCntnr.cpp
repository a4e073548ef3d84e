/*
 * Turns a group of tagged lamp subviews into one integer-valued control. The value is stored
 * truncated, and lighting follows it: setValue and update light the lamp chosen by findLampByTag,
 * while turnOnLamp only previews a lamp during a drag. Pan, tap, swipe, wheel and step-button
 * input all work from the lamps sorted by tag. switchLamp wraps around at the ends;
 * valueFromDistance stops at them. The normalized value passes through the tagged-steps encoding,
 * and isUnsigned_ chooses between its two ranges.
 */
#include "controls/lamp/Lumora_Ctrl_LampSelectorCntnr.h"

#include "controls/lamp/Lumora_TaggedSteps.h"
#include "platform/ui/Button.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

using Platform::GestureRecognizer;

Lumora_Ctrl_LampSelectorCntnr::Lumora_Ctrl_LampSelectorCntnr(Platform::Rect frame) : Lumora_Control(frame)
{
    initialize_LampSelectorContainer();
}

void Lumora_Ctrl_LampSelectorCntnr::initialize_LampSelectorContainer()
{
    // Recomputed on each call, so once the lamps from an interface file exist, the range reflects
    // their tags.
    isUnsigned_ = Lumora_TaggedSteps::isUnsignedRange<Lumora_Ctrl_Lamp>(*this);
    setBackgroundColor(Platform::Color::clearColor());
    // The guards keep a second call, the one from awakeFromNib, from attaching a second
    // recogniser.
    if (!pan_) {
        pan_ = std::make_shared<Platform::PanGestureRecognizer>();
        pan_->setMinimumNumberOfTouches(1);
        pan_->setMaximumNumberOfTouches(1);
        pan_->addTarget(this, &Lumora_Ctrl_LampSelectorCntnr::handlePanGesture);
        addGestureRecognizer(pan_);
    }
    if (!tap_) {
        tap_ = std::make_shared<Platform::TapGestureRecognizer>();
        // Every tap is reported on its own, so quick repeated clicks each step once.
        tap_->setRecognizesEveryTap(true);
        tap_->addTarget(this, &Lumora_Ctrl_LampSelectorCntnr::handleTapGesture);
        addGestureRecognizer(tap_);
    }
    update();
}

void Lumora_Ctrl_LampSelectorCntnr::awakeFromNib()
{
    Lumora_Control::awakeFromNib();
    // Runs after the base awakening, when the interface file's lamps are subviews.
    initialize_LampSelectorContainer();
}

std::optional<int> Lumora_Ctrl_LampSelectorCntnr::integerValue() const
{
    return Lumora_TaggedSteps::integerOfValue(value());
}

void Lumora_Ctrl_LampSelectorCntnr::setValue(float value)
{
    // Everything is put out first, because update only lights a lamp; without this, the old lamp
    // would stay lit.
    selectAllLamps(false);
    // Truncation goes toward zero: 2.7 stores 2, and -1.5 stores -1.
    Lumora_Control::setValue(std::trunc(value));
    // With lamps tagged 0, 2 and 4, a value of 3 lights lamp 2, while value() stays 3.
    update();
}

float Lumora_Ctrl_LampSelectorCntnr::normalizedValue() const
{
    std::optional<int> v = integerValue();
    // Without an integer value, this reports 0.
    return v ? Lumora_TaggedSteps::normalizedFromInteger(*v, isUnsigned_) : 0.0f;
}

void Lumora_Ctrl_LampSelectorCntnr::setNormalizedValue(float normalized)
{
    // A value that is not a number changes nothing, as a parameter ignores one.
    if (std::optional<int> v = Lumora_TaggedSteps::integerFromNormalized(normalized, isUnsigned_))
        setValue(static_cast<float>(*v));
}

void Lumora_Ctrl_LampSelectorCntnr::update()
{
    std::optional<int> v = integerValue();
    if (!v)
        return;
    if (Lumora_Ctrl_Lamp* lamp = findLampByTag(*v))
        lamp->setSelected(true);
}

Lumora_Ctrl_Lamp* Lumora_Ctrl_LampSelectorCntnr::findLampByTag(int t) const
{
    return Lumora_TaggedSteps::findByTagNotAbove(sortedLamps(), t);
}

std::vector<Lumora_Ctrl_Lamp*> Lumora_Ctrl_LampSelectorCntnr::sortedLamps() const
{
    return Lumora_TaggedSteps::sortedByTag<Lumora_Ctrl_Lamp>(*this);
}

void Lumora_Ctrl_LampSelectorCntnr::turnOnLamp(int t)
{
    Lumora_Ctrl_Lamp* lamp = findLampByTag(t);
    if (!lamp)
        return;
    selectAllLamps(false);
    lamp->setSelected(true);
}

void Lumora_Ctrl_LampSelectorCntnr::selectAllLamps(bool selected)
{
    for (Lumora_Ctrl_Lamp* lamp : sortedLamps())
        lamp->setSelected(selected);
}

void Lumora_Ctrl_LampSelectorCntnr::switchLamp(bool up)
{
    std::vector<Lumora_Ctrl_Lamp*> const lamps = sortedLamps();
    if (lamps.empty())
        return;
    // A value that is not a number steps from below every lamp.
    long long const v = integerValue().value_or(lamps.front()->tag() - 1);
    Lumora_Ctrl_Lamp* next = nullptr;
    if (up) {
        for (Lumora_Ctrl_Lamp* lamp : lamps)
            if (lamp->tag() >= v + 1) {
                next = lamp;
                break;
            }
        if (!next)
            next = lamps.front();
    } else {
        for (auto it = lamps.rbegin(); it != lamps.rend(); ++it)
            if ((*it)->tag() <= v - 1) {
                next = *it;
                break;
            }
        // From 0, nothing is at or below -1, so the selection wraps to the last lamp.
        if (!next)
            next = lamps.back();
    }
    setValue(static_cast<float>(next->tag()));
    sendActions_SetValue();
}

int Lumora_Ctrl_LampSelectorCntnr::valueFromDistance(int steps) const
{
    std::optional<int> const value = integerValue();
    std::vector<Lumora_Ctrl_Lamp*> const lamps = sortedLamps();
    if (lamps.size() < 2)
        return value.value_or(0);
    long long const count = static_cast<long long>(lamps.size());
    // A value that is no lamp's tag counts from one past the highest lamp.
    long long i = count;
    for (long long k = 0; k < count; ++k)
        if (value && lamps[static_cast<std::size_t>(k)]->tag() == *value) {
            i = k;
            break;
        }
    long long j = inverseSwipe_ ? i - steps : i + steps;
    // With lamps 0, 2 and 4 and value 3, i is 3: 0 steps clamp to index 2 (tag 4), and -1 step
    // also gives tag 4.
    j = std::clamp(j, 0LL, count - 1);
    return lamps[static_cast<std::size_t>(j)]->tag();
}

void Lumora_Ctrl_LampSelectorCntnr::handlePanGesture(Platform::PanGestureRecognizer* recognizer)
{
    Platform::Point const t = recognizer->translationInView(this);
    double const dx = t.x - lastPoint_.x;
    double const dy = t.y - lastPoint_.y;
    // Dragging up counts as forward; on equal magnitudes the horizontal move counts.
    double const delta = std::fabs(dx) >= std::fabs(dy) ? dx : -dy;
    distance_ += delta;
    // Steps are counted from the value at the start of the pan, which holds during the drag.
    double const lampsTravelled = std::trunc(distance_ / pointsPerLamp);
    // The clamp keeps the cast to int defined for any distance.
    int const steps = static_cast<int>(std::clamp(lampsTravelled, -1.0e6, 1.0e6));
    int const candidate = valueFromDistance(steps);

    switch (recognizer->state()) {
    case GestureRecognizer::State::Began:
        lastPoint_ = t;
        distance_ = 0;
        break;
    case GestureRecognizer::State::Changed:
        // Only the preview lamp changes. The value stays put, so every step of the drag counts
        // from the value held when the pan began.
        turnOnLamp(candidate);
        lastPoint_ = t;
        break;
    case GestureRecognizer::State::Ended:
        // The last movement is already in distance_, so the committed tag includes it.
        setValue(static_cast<float>(candidate));
        sendActions_SetValue();
        break;
    case GestureRecognizer::State::Cancelled:
    case GestureRecognizer::State::Failed:
        // The value stays; the lamp that previewed the abandoned step must not go on showing
        // a value the selector does not hold.
        selectAllLamps(false);
        update();
        break;
    default:
        break;
    }
}

// A drag is not what a mouse user tries first: a click steps the selector, towards the lamp
// clicked, so that clicking a lamp again and again reaches it.
void Lumora_Ctrl_LampSelectorCntnr::handleTapGesture(Platform::TapGestureRecognizer* recognizer)
{
    if (recognizer->state() != GestureRecognizer::State::Ended)
        return;
    Platform::Point const p = recognizer->locationInView(this);
    // A step button has stepped already.
    for (auto const& sub : subviews())
        if (dynamic_cast<Platform::Button*>(sub.get()) && !sub->isHidden() && sub->frame().contains(p))
            return;
    Lumora_Ctrl_Lamp const* lamp = lampAt(p);
    std::optional<int> const v = integerValue();
    // With lamp 2 lit, tapping lamp 0 steps down to 0, and tapping lamp 4 or lamp 2 itself steps
    // up to 4.
    switchLamp(!lamp || !v || lamp->tag() >= *v);
}

Lumora_Ctrl_Lamp* Lumora_Ctrl_LampSelectorCntnr::lampAt(Platform::Point p) const
{
    // Lamps are scanned in ascending tag order, so where hit areas overlap, the lowest tag wins;
    // hidden lamps never match.
    for (Lumora_Ctrl_Lamp* lamp : sortedLamps())
        if (!lamp->isHidden() && lamp->frame().contains(p))
            return lamp;
    return nullptr;
}

bool Lumora_Ctrl_LampSelectorCntnr::turnByWheel(Platform::Point delta)
{
    double const notches = (delta.x - delta.y) / Platform::Window::kWheelNotch;
    // Rounded, so a movement under half a notch gives no step and is still claimed (returns true).
    int const steps = static_cast<int>(std::clamp(std::round(notches), -1.0e6, 1.0e6));
    if (steps == 0 || sortedLamps().size() < 2)
        return steps == 0;
    // valueFromDistance reverses pans of an inverse selector; the wheel keeps its direction.
    int const next = valueFromDistance(inverseSwipe_ ? -steps : steps);
    // A wheel held against an end repeats no report.
    if (integerValue() == next)
        return true;
    setValue(static_cast<float>(next));
    sendActions_SetValue();
    return true;
}

// An inverse selector swaps the direction of each swipe; swipes wrap like step buttons.
void Lumora_Ctrl_LampSelectorCntnr::handleSwipeRightGesture(GestureRecognizer*) { switchLamp(!inverseSwipe_); }
void Lumora_Ctrl_LampSelectorCntnr::handleSwipeUpGesture(GestureRecognizer*) { switchLamp(!inverseSwipe_); }
void Lumora_Ctrl_LampSelectorCntnr::handleSwipeLeftGesture(GestureRecognizer*) { switchLamp(inverseSwipe_); }
void Lumora_Ctrl_LampSelectorCntnr::handleSwipeDownGesture(GestureRecognizer*) { switchLamp(inverseSwipe_); }

void Lumora_Ctrl_LampSelectorCntnr::didAddSubview(Platform::View* view)
{
    Lumora_Control::didAddSubview(view);
    // Each button added becomes a step button, with this selector as its touch-up-inside target.
    if (auto* button = dynamic_cast<Platform::Button*>(view))
        button->addTarget(this, &Lumora_Ctrl_LampSelectorCntnr::actionButtonTouchUpInside,
                          Platform::ControlEvents::TouchUpInside);
}

void Lumora_Ctrl_LampSelectorCntnr::actionButtonTouchUpInside(Platform::Button* button)
{
    // Tag 0 counts as up, so only negative tags step down.
    switchLamp(button->tag() >= 0);
}

void Lumora_Ctrl_LampSelectorCntnr::setLabelColor(Platform::Color color)
{
    labelColor_ = color;
    // Labels present now are coloured; the stored colour stays readable through labelColor().
    Lumora_TaggedSteps::colorLabelsBelow(*this, color);
}

void Lumora_Ctrl_LampSelectorCntnr::setButtonTextColor(Platform::Color color)
{
    buttonTextColor_ = color;
    Lumora_TaggedSteps::colorButtonTitlesBelow(*this, color);
}
