#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Lumora::NumberText {

// Stored texts always use the C locale's number format, whatever the process locale is.

// Fixed notation with six decimals: 0.75 gives "0.750000".
std::string fixed6(float value);

// The leading number of a text as a string-to-float conversion reads it (leading white space
// and a sign allowed, trailing text ignored). Empty when the text holds no number. A number
// beyond the float range reads as an infinity of its sign, one too small for it as a zero of its
// sign, so that "1e308" reads as "inf" does and every reader clamps both alike.
std::optional<float> leadingFloat(std::string_view text);

// The leading decimal integer of a text (leading white space and a sign allowed, trailing text
// ignored), saturated to the range of long long. Empty when the text holds no integer.
std::optional<long long> leadingInt(std::string_view text);

// A whole text (surrounding white space allowed) read as a decimal integer.
std::optional<int> wholeInt(std::string_view text);

} // namespace Lumora::NumberText
