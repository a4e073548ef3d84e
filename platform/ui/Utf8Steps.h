#pragma once

#include <cstddef>
#include <string_view>

namespace Platform::Utf8 {

// Byte offsets of the character boundaries either side of `offset` in UTF-8 text, stepping over
// whole sequences (a lead byte and its 10xxxxxx continuation bytes); the text's ends stay put.
std::size_t previousBoundary(std::string_view text, std::size_t offset);
std::size_t nextBoundary(std::string_view text, std::size_t offset);

} // namespace Platform::Utf8
