#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace Platform {

// Recognised when the required number of fingers lift for the required tap count without having
// moved more than a few points (discrete).
class TapGestureRecognizer : public GestureRecognizer {
public:
    int numberOfTapsRequired() const { return taps_; }
    void setNumberOfTapsRequired(int taps) { taps_ = taps; }
    int numberOfTouchesRequired() const { return fingers_; }
    void setNumberOfTouchesRequired(int fingers) { fingers_ = fingers; }
    // Recognises every tap of a series on its own (a mouse's quick clicks each count), rather
    // than waiting for the required count.
    bool recognizesEveryTap() const { return everyTap_; }
    void setRecognizesEveryTap(bool every) { everyTap_ = every; }

    static constexpr double allowableMovement = 10;

protected:
    void began(TouchSet const& touches, Event const& event) override;
    void moved(TouchSet const& touches, Event const& event) override;
    void ended(TouchSet const& touches, Event const& event) override;

private:
    int taps_ = 1;
    int fingers_ = 1;
    bool everyTap_ = false;
    Point start_;
    std::size_t maxFingers_ = 0;
};

} // namespace Platform
