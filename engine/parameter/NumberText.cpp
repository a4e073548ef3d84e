#include "engine/parameter/NumberText.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace Lumora::NumberText {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The text after leading white space and a plus sign (which from_chars does not take); empty
// when a minus sign follows the plus.
std::string_view numberStart(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    if (i < text.size() && text[i] == '+') {
        ++i;
        if (i < text.size() && text[i] == '-') return {};
    }
    return text.substr(i);
}

// Whether a decimal number (sign, digits, point, exponent, as from_chars matched it) is at least 1
// in magnitude: the place of its first significant digit plus its exponent. Only the sign of that
// sum matters, so the exponent is read saturated.
bool atLeastOne(std::string_view number) {
    size_t i = number.empty() || number.front() != '-' ? 0 : 1;
    long place = 0;
    bool significant = false;
    bool afterPoint = false;
    for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
        const char c = number[i];
        if (c == '.') {
            afterPoint = true;
        } else if (!significant && c == '0') {
            place -= afterPoint ? 1 : 0;
        } else if (!significant) {
            significant = true;
            place = afterPoint ? place - 1 : 0;
        } else if (!afterPoint) {
            ++place;
        }
    }
    long exponent = 0;
    if (i + 1 < number.size()) {
        const bool negative = number[i + 1] == '-';
        for (size_t j = i + (number[i + 1] == '-' || number[i + 1] == '+' ? 2 : 1); j < number.size(); ++j)
            exponent = std::min(exponent * 10 + (number[j] - '0'), 1L << 40);
        exponent = negative ? -exponent : exponent;
    }
    return place + exponent >= 0;
}

} // namespace

std::string fixed6(float value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    if (ec != std::errc()) {
        return "0.000000";
    }
    return std::string(buf, end);
}

std::optional<float> leadingFloat(std::string_view text) {
    const std::string_view number = numberStart(text);
    float value = 0.0f;
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value,
                                     std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Beyond the float's range: the whole number was matched, only its value did not fit.
        const std::string_view matched = number.substr(0, static_cast<size_t>(ptr - number.data()));
        const float sign = matched.front() == '-' ? -1.0f : 1.0f;
        return sign * (atLeastOne(matched) ? std::numeric_limits<float>::infinity() : 0.0f);
    }
    if (ec != std::errc()) {
        return std::nullopt;
    }
    return value;
}

std::optional<long long> leadingInt(std::string_view text) {
    const std::string_view number = numberStart(text);
    long long value = 0;
    auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec == std::errc::result_out_of_range) {
        return number.front() == '-' ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    }
    if (ec != std::errc()) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> wholeInt(std::string_view text) {
    std::string_view s = trimmed(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace Lumora::NumberText
