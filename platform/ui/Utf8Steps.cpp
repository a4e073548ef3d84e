/*
 * Steps a byte offset over whole UTF-8 sequences by skipping continuation bytes. Both functions
 * stop at the text's ends.
 */
#include "platform/ui/Utf8Steps.h"

#include <algorithm>

namespace Platform::Utf8 {

namespace {

bool continuationByte(char c)
{
    // Continuation bytes have the form 10xxxxxx.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

std::size_t previousBoundary(std::string_view text, std::size_t offset)
{
    // An offset past the end is treated as the end.
    offset = std::min(offset, text.size());
    if (offset == 0)
        return 0;
    --offset;
    // For "aé", whose é takes two bytes, stepping back from 3 skips the continuation byte at 2 and
    // lands on 1.
    while (offset > 0 && continuationByte(text[offset]))
        --offset;
    return offset;
}

std::size_t nextBoundary(std::string_view text, std::size_t offset)
{
    if (offset >= text.size())
        return text.size();
    ++offset;
    while (offset < text.size() && continuationByte(text[offset]))
        ++offset;
    return offset;
}

} // namespace Platform::Utf8
