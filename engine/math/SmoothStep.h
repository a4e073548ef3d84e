#pragma once

namespace Lumora::Math {

// The S-curve 3p^2 - 2p^3 over p in [0, 1] (p limited there): 0 at 0 and 1 at 1 with slope 0 at
// both ends. A gain that moves along it in a fixed time makes no corner where it leaves or reaches
// its end, which a straight ramp does (a step in slope, heard as a click on a low tone); its
// steepest slope is 1.5 times the straight ramp's, and its largest second difference over n
// samples is 6 / n^2.
inline float smoothStep(float p)
{
    p = p > 0.0f ? (p < 1.0f ? p : 1.0f) : 0.0f;
    return p * p * (3.0f - 2.0f * p);
}

} // namespace Lumora::Math
