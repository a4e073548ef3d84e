#pragma once

// While a FloatTraps lives, arithmetic on this thread that makes a NaN or an infinity out of
// finite numbers (0/0, inf - inf, x/0, an overflow) raises SIGFPE, which the sanitizers report
// with the stack where it happened. Audio tests hold one around render calls: the engine's guards
// (the delay lines', the reverbs', the DC blockers') silence a block that holds a NaN, so the
// output alone would show only a dropout.
#include <cfenv>

class FloatTraps {
public:
    FloatTraps() { feenableexcept(kTraps); }
    ~FloatTraps() { fedisableexcept(kTraps); }
    FloatTraps(const FloatTraps&) = delete;
    FloatTraps& operator=(const FloatTraps&) = delete;

private:
    static constexpr int kTraps = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
};
