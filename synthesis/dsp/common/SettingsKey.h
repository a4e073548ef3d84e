#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace Lumora::DSP {

// The inputs a set of values was last worked out from, compared bit for bit (a NaN matches
// itself, -0 does not match 0): a block whose inputs all match may keep the values, which are
// then exactly those it would work out. Settings and the sample rate rarely change between
// blocks, and a short block would otherwise pay the whole derivation again. Inputs is a block of
// floats without padding (an array, or a struct of settings, compared where it lies).
template <class Inputs>
class SettingsKeyOf {
    static_assert(sizeof(Inputs) % sizeof(float) == 0 && std::is_trivially_copyable_v<Inputs>,
                  "the inputs are floats alone, without padding to compare");

public:
    // Takes this block's inputs; answers whether they differ from the last ones taken.
    bool changed(const Inputs& inputs)
    {
        if (taken_ && std::memcmp(&inputs, &last_, sizeof last_) == 0)
            return false;
        last_ = inputs;
        taken_ = true;
        return true;
    }
    // The next inputs count as changed, whatever they are.
    void forget() { taken_ = false; }

private:
    Inputs last_{};
    bool taken_ = false;
};

template <std::size_t N>
using SettingsKey = SettingsKeyOf<std::array<float, N>>;

} // namespace Lumora::DSP
