#pragma once

#include <gtest/gtest.h>

#include "synthesis/dsp/delay/WideLoops.h"

// Runs check once with the delay lines' vector loops four lanes wide and once eight wide (where the
// processor has AVX2), then leaves the choice as the process makes it.
template <class Check>
void forEachLoopWidth(Check&& check)
{
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "wide loops" : "four-lane loops");
        Lumora::DSP::allowWideDelayLoops(wide);
        check();
    }
    Lumora::DSP::allowWideDelayLoops(true);
}
