#pragma once

// What the tests of the editor in a real X11 window share: the main screen's rig, a parameter set
// as a host sets it and the knob of a parameter. Included before Xlib's headers (X11TestSupport.h
// comes after the project's), whose macro None would rename the event type.

#include "screens/main/MainScreenTestRig.h"

#include "controls/knob/Lumora_Ctrl_RotaryKnob_Base.h"

namespace EditorWindowSupport {

inline constexpr int kCutoff = 10501;
inline constexpr int kNoiseType = 10300;

inline void setFromHost(Lumora::Parameter* parameter, float value)
{
    parameter->setNormalizedValue(value, Lumora::ParameterObserver::Token::Host, Lumora::AutomationEventType::None);
}

// The first knob below `root` whose parameter is `id`.
inline Lumora_Ctrl_RotaryKnob_Base* knobFor(Platform::View* root, int id)
{
    for (Lumora_Control* c : MainScreenTest::boundControls(root))
        if (auto* knob = dynamic_cast<Lumora_Ctrl_RotaryKnob_Base*>(c); knob && c->parameter() && c->parameter()->id() == id)
            return knob;
    return nullptr;
}

} // namespace EditorWindowSupport
