#pragma once

#include <string>

namespace Platform {

// A font by name and point size. Names follow the "Family-Style" form ("Helvetica-Bold",
// "HelveticaNeue", "Arial-BoldMT"); the style part picks weight and slant. The system font and
// the sans-serif families the interface files name (Helvetica, Helvetica Neue, Arial) are drawn
// in the one face the editor is designed with, so that its layout does not change with the fonts
// a machine happens to have; any other family is asked for by its own name.
class Font {
public:
    Font(std::string name, double pointSize);

    static Font withName(std::string name, double pointSize) { return Font(std::move(name), pointSize); }
    static Font systemFont(double pointSize);
    static Font boldSystemFont(double pointSize);
    // The sizes of the phone's standard text styles, in points.
    static constexpr double smallSystemFontSize() { return 12; }
    static constexpr double systemFontSize() { return 14; }
    static constexpr double labelFontSize() { return 17; }

    std::string const& name() const { return name_; }
    double pointSize() const { return pointSize_; }
    Font withSize(double pointSize) const { return Font(name_, pointSize); }

    // The face the interface is designed with (installed with the project's dependencies).
    static char const* designedFamily() { return "DejaVu Sans"; }
    std::string const& family() const { return family_; }
    bool isBold() const { return bold_; }
    bool isItalic() const { return italic_; }

    // Distance from the baseline up to the top of the tallest glyphs (positive) and down to the
    // bottom of the lowest (negative); a line of text is ascender - descender high.
    double ascender() const;
    double descender() const;
    double lineHeight() const;

private:
    std::string name_;
    double pointSize_;
    std::string family_;
    bool bold_ = false;
    bool italic_ = false;
};

} // namespace Platform
