#include "engine/text/MultiPartText.h"

#include <optional>

namespace Lumora {

namespace {

// The blanks of the classic locale; bytes of 0x80 and above are never blank.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void trimTrailingBlanks(std::string& s) {
    std::size_t end = s.size();
    while (end > 0 && isBlank(s[end - 1])) {
        --end;
    }
    s.resize(end);
}

void replaceAll(std::string& s, std::string const& from, std::string const& to) {
    std::size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
}

// Calls f(line) for every line-feed-separated line; a last line without a line feed counts,
// an empty remainder after the final line feed does not.
template <typename F>
void forEachLine(std::string_view text, F&& f) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t const end = text.find('\n', start);
        if (end == std::string_view::npos) {
            f(text.substr(start));
            return;
        }
        f(text.substr(start, end - start));
        start = end + 1;
    }
}

// The title of a header line, when the line is one (see isHeaderLine).
std::optional<std::string_view> headerTitle(std::string_view line) {
    std::size_t begin = 0;
    std::size_t end = line.size();
    while (begin < end && isBlank(line[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(line[end - 1])) {
        --end;
    }
    if (end - begin < 5 || line.compare(begin, 2, "[[") != 0 || line.compare(end - 2, 2, "]]") != 0) {
        return std::nullopt;
    }
    std::string_view const inner = line.substr(begin + 2, end - begin - 4);
    if (inner.find_first_of("\r\n") != std::string_view::npos) {
        return std::nullopt;
    }
    return inner;
}

} // namespace

std::string MultiPartText::partTitle(std::string const& title) {
    return "[[" + title + "]]";
}

// Equivalent to a full match of "\s*\[\[(.+)\]\]\s*": blanks may surround the brackets, the
// greedy title runs from the first "[[" to the last "]]" before the trailing blanks, holds at
// least one byte and no line feed or carriage return (what "." does not match).
bool MultiPartText::isHeaderLine(std::string const& line, std::string* title) {
    std::optional<std::string_view> const inner = headerTitle(line);
    if (inner && title) {
        *title = std::string(*inner);
    }
    return inner.has_value();
}

bool MultiPartText::isLegalContent(std::string const& content) {
    bool legal = true;
    forEachLine(content, [&legal](std::string_view line) {
        if (legal && headerTitle(line)) {
            legal = false;
        }
    });
    return legal;
}

bool MultiPartText::append(std::string const& title, std::string const& content) {
    if (content.empty()) {
        return false;
    }
    if (!isHeaderLine(partTitle(title))) {
        // Its header would not read back as one: the content would join the part before it.
        return false;
    }
    std::string stored = content;
    trimTrailingBlanks(stored);
    if (isLegalContent(stored)) {
        parts_[title] = std::move(stored);
        return true;
    }
    // A header-like line would split the part when read back: defuse every bracket pair.
    replaceAll(stored, "[[", "((");
    replaceAll(stored, "]]", "))");
    parts_[title] = std::move(stored);
    return false;
}

std::string MultiPartText::serialize() const {
    std::string text;
    for (auto const& [title, content] : parts_) {
        text += partTitle(title);
        text += '\n';
        text += content;
        text += '\n';
    }
    return text;
}

// Every content line read here is no header line, so a part is stored as read (trailing blanks
// removed) without the checks that append makes of a content from elsewhere.
bool MultiPartText::deserialize(std::string const& text) {
    if (text.empty()) {
        return false;
    }
    parts_.clear();
    std::string currentTitle;
    std::string buffer;
    auto store = [&] {
        if (!currentTitle.empty() && !buffer.empty()) {
            trimTrailingBlanks(buffer);
            parts_[currentTitle] = std::move(buffer);
        }
        buffer.clear();
    };
    forEachLine(text, [&](std::string_view line) {
        if (std::optional<std::string_view> const title = headerTitle(line)) {
            store();
            currentTitle.assign(*title);
        } else if (!currentTitle.empty()) {
            buffer += line;
            buffer += '\n';
        }
    });
    store();
    return !parts_.empty();
}

std::string const& MultiPartText::partText(std::string const& title) const {
    static std::string const empty;
    auto const it = parts_.find(title);
    return it == parts_.end() ? empty : it->second;
}

} // namespace Lumora
