#pragma once

// What the tests of the editor in a real X11 window share: the main screen's rig, a parameter set
// as a host sets it, the knob of a parameter and the noise type's lamp selector. Included before
// Xlib's headers (EditorWindowFixture.h and X11TestSupport.h come after the project's), whose
// macro None would rename the event type.

#include "screens/main/MainScreenTestRig.h"

#include "controls/knob/Lumora_Ctrl_RotaryKnob_Base.h"
#include "controls/lamp/Lumora_Ctrl_LampSelectorCntnr.h"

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

// The lamp selector of the noise type below `root`.
inline Lumora_Ctrl_LampSelectorCntnr* noiseTypeSelector(Platform::View* root)
{
    for (Lumora_Control* c : MainScreenTest::boundControls(root))
        if (auto* s = dynamic_cast<Lumora_Ctrl_LampSelectorCntnr*>(c); s && s->tag() == kNoiseType)
            return s;
    return nullptr;
}

} // namespace EditorWindowSupport
