#include "platform/graphics/Font.h"

#include "platform/graphics/TextLayout.h"

#include <cctype>

namespace Platform {

namespace {

constexpr char const* systemName = ".SystemFont";
constexpr char const* boldSystemName = ".SystemFont-Bold";

bool contains(std::string const& text, char const* word)
{
    return text.find(word) != std::string::npos;
}

// "HelveticaNeue" -> "Helvetica Neue": the families of the phone's font names run their words
// together, the system's font matching expects them apart.
std::string spacedFamily(std::string const& squeezed)
{
    std::string out;
    for (size_t i = 0; i < squeezed.size(); ++i) {
        char const ch = squeezed[i];
        if (i > 0 && std::isupper(static_cast<unsigned char>(ch))
            && std::islower(static_cast<unsigned char>(squeezed[i - 1])))
            out += ' ';
        out += ch;
    }
    return out;
}

// The sans-serif families of the phone that the interface files name.
bool designedAlias(std::string const& family)
{
    return family == "Helvetica" || family == "HelveticaNeue" || family == "Arial" || family == "ArialMT";
}

} // namespace

Font::Font(std::string name, double pointSize) : name_(std::move(name)), pointSize_(pointSize)
{
    std::string style;
    std::string family = name_;
    if (auto dash = name_.find('-'); dash != std::string::npos) {
        family = name_.substr(0, dash);
        style = name_.substr(dash + 1);
    }
    if (name_.empty() || name_[0] == '.' || family == "System" || designedAlias(family))
        family_ = designedFamily();
    else
        family_ = spacedFamily(family);
    bold_ = contains(style, "Bold") || contains(style, "Heavy") || contains(style, "Black");
    italic_ = contains(style, "Italic") || contains(style, "Oblique");
}

Font Font::systemFont(double pointSize)
{
    return Font(systemName, pointSize);
}

Font Font::boldSystemFont(double pointSize)
{
    return Font(boldSystemName, pointSize);
}

double Font::ascender() const
{
    return TextLayout::metrics(*this).ascender;
}

double Font::descender() const
{
    return TextLayout::metrics(*this).descender;
}

double Font::lineHeight() const
{
    return ascender() - descender();
}

} // namespace Platform

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps the font configuration that text measuring loads for the life of the process
// and never frees it; the leak checker of sanitized builds is told so, and still watches the rest.
// Weak, so that a program with suppressions of its own keeps them.
extern "C" __attribute__((weak, used)) char const* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif
