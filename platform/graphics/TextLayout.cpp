/*
 * Puts Pango over Cairo behind static calls. Each query builds a PangoLayout from the cleaned
 * UTF-8 text and a font description that lists the font's family, then the designed family as a
 * fallback. Measuring uses a per-thread context made from the scratch context. Drawing uses a
 * second per-thread context, updated from the Cairo context being drawn into before each layout.
 * Widths come from logical extents, lines from the layout's line list, characters from its log
 * attributes and index positions, and vertical metrics from a per-thread cache. A font whose point
 * size is not positive and finite measures as nothing and draws nothing.
 */
#include "platform/graphics/TextLayout.h"

#include "platform/graphics/ScratchContext.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

namespace Platform {

namespace {

// Deleters let unique_ptr release Pango objects through their own release calls when a layout or
// description goes out of scope.
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, ObjectUnref>;

struct DescriptionFree {
    void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
};
using DescriptionPtr = std::unique_ptr<PangoFontDescription, DescriptionFree>;

// Pango's default font map belongs to the thread that asked for it, so each thread keeps its own
// contexts: one for measuring (the scratch context's identity transform and surface options) and
// one that follows whichever context is drawn into.
struct Contexts {
    // Members initialise in declaration order, and the destructor releases them in reverse.
    PangoContext* measuring = pango_cairo_create_context(scratchContext());
    PangoContext* drawing = pango_font_map_create_context(pango_cairo_font_map_get_default());
    ~Contexts()
    {
        g_object_unref(drawing);
        g_object_unref(measuring);
    }
    Contexts() = default;
    // A copy would release both contexts a second time, so copying is removed.
    Contexts(Contexts const&) = delete;
    Contexts& operator=(Contexts const&) = delete;
};

Contexts& contexts()
{
    // Created on the first call in each thread and destroyed when that thread ends.
    thread_local Contexts each;
    return each;
}

bool drawable(Font const& font)
{
    // Zero, negative, NaN and infinite sizes are turned away here before Pango is given them as a
    // size.
    return font.pointSize() > 0 && std::isfinite(font.pointSize());
}

// The font's own family first; a family this machine lacks gives way to the designed face rather
// than to whatever the machine calls sans-serif.
DescriptionPtr description(Font const& font)
{
    DescriptionPtr d(pango_font_description_new());
    std::string families = font.family();
    // For example, family X becomes "X,<designed family>", a comma-separated list Pango tries in
    // order; the designed family itself is not repeated.
    if (families != Font::designedFamily())
        families += std::string(",") + Font::designedFamily();
    pango_font_description_set_family(d.get(), families.c_str());
    pango_font_description_set_weight(d.get(), font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d.get(), font.isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // Absolute size is in Pango units, so 12 points becomes 12 × 1024 = 12288.
    pango_font_description_set_absolute_size(d.get(), font.pointSize() * PANGO_SCALE);
    return d;
}

// Names read from files may hold bytes that are no UTF-8; they show as replacement characters.
// A text ends at a zero byte, as a C string would.
std::string validText(std::string_view text)
{
    // With no zero byte, find gives npos and the whole text is kept.
    text = text.substr(0, text.find('\0'));
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        return std::string(text);
    // Invalid bytes become replacement characters in a newly allocated string, copied out and then
    // released with g_free.
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string out(valid);
    g_free(valid);
    return out;
}

LayoutPtr makeLayout(PangoContext* context, std::string const& text, Font const& font)
{
    LayoutPtr layout(pango_layout_new(context));
    // The description is freed on return; the layout keeps its own copy.
    DescriptionPtr const d = description(font);
    pango_layout_set_font_description(layout.get(), d.get());
    pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
    return layout;
}

double points(int pangoUnits)
{
    // For example, 12288 Pango units give 12 points.
    return static_cast<double>(pangoUnits) / PANGO_SCALE;
}

// A width Pango can hold, or none (-1: no wrapping) for one too large or not finite.
int pangoWidth(double width)
{
    // A width of 3e6 points is about 3.07e9 units, past INT_MAX, so it means no wrapping; a
    // negative width is clamped to 0; 100.3 gives 102707.
    if (!std::isfinite(width) || width * PANGO_SCALE >= static_cast<double>(INT_MAX))
        return -1;
    return static_cast<int>(std::lround(std::max(0.0, width) * PANGO_SCALE));
}

} // namespace

TextLayout::Metrics TextLayout::metrics(Font const& font)
{
    // Fonts that cannot be drawn return zero metrics without entering the cache.
    if (!drawable(font))
        return {};
    using Key = std::tuple<std::string, bool, bool, double>;
    // The cache is kept per thread, keyed by family, weight, style and size, and nothing is ever
    // removed from it.
    thread_local std::map<Key, Metrics> known;
    Key const key{font.family(), font.isBold(), font.isItalic(), font.pointSize()};
    if (auto it = known.find(key); it != known.end())
        return it->second;
    DescriptionPtr const d = description(font);
    Metrics m;
    // If the font fails to load, zero metrics are stored, so the load is not tried again for that
    // key.
    if (PangoFont* face = pango_context_load_font(contexts().measuring, d.get())) {
        PangoFontMetrics* fm = pango_font_get_metrics(face, nullptr);
        m.ascender = points(pango_font_metrics_get_ascent(fm));
        // Pango gives descent as a positive distance, so it is negated to keep the descender below
        // zero.
        m.descender = -points(pango_font_metrics_get_descent(fm));
        pango_font_metrics_unref(fm);
        g_object_unref(face);
    }
    known.emplace(key, m);
    return m;
}

double TextLayout::width(std::string_view text, Font const& font)
{
    if (text.empty() || !drawable(font))
        return 0;
    LayoutPtr const layout = makeLayout(contexts().measuring, validText(text), font);
    PangoRectangle logical;
    // No width is set, so nothing wraps; the logical width of the layout is that of its widest
    // line.
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    return points(logical.width);
}

std::vector<std::string> TextLayout::lines(std::string_view text, double width, Font const& font)
{
    std::string const valid = validText(text);
    // With an undrawable font, the whole text comes back as one line, without breaking even at
    // line feeds.
    if (!drawable(font))
        return {valid};
    LayoutPtr const layout = makeLayout(contexts().measuring, valid, font);
    // Only a finite width that fits wraps the layout; a width of 0 still wraps, putting each word
    // on its own line.
    if (int const w = pangoWidth(width); w >= 0) {
        pango_layout_set_width(layout.get(), w);
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD);
    }
    std::vector<std::string> out;
    for (GSList* l = pango_layout_get_lines_readonly(layout.get()); l; l = l->next) {
        auto const* line = static_cast<PangoLayoutLine const*>(l->data);
        // Start index and length are byte offsets into the layout's text, which is `valid` itself.
        std::string piece = valid.substr(static_cast<size_t>(line->start_index), static_cast<size_t>(line->length));
        // A line is broken only when the next line does not start a paragraph; only then are its
        // trailing spaces dropped.
        bool const broken = l->next && static_cast<PangoLayoutLine const*>(l->next->data)->is_paragraph_start == 0;
        while (broken && !piece.empty() && piece.back() == ' ')
            piece.pop_back();
        out.push_back(std::move(piece));
    }
    return out;
}

int TextLayout::unknownGlyphCount(std::string_view text, Font const& font)
{
    if (text.empty() || !drawable(font))
        return 0;
    LayoutPtr const layout = makeLayout(contexts().measuring, validText(text), font);
    return pango_layout_get_unknown_glyphs_count(layout.get());
}

std::vector<TextLayout::Character> TextLayout::characters(std::string_view text, Font const& font)
{
    std::vector<Character> out;
    if (text.empty() || !drawable(font))
        return out;
    std::string const valid = validText(text);
    LayoutPtr const layout = makeLayout(contexts().measuring, valid, font);
    int attributeCount = 0;
    // Pango gives one attribute per character plus one for the end, which is why the loop stops
    // one short of the count.
    PangoLogAttr const* attributes = pango_layout_get_log_attrs_readonly(layout.get(), &attributeCount);
    double const height = metrics(font).ascender - metrics(font).descender;
    char const* const start = valid.c_str();
    char const* at = start;
    // Each character runs from one cursor position to the next; its box spans the columns of
    // all the code points between (their order on screen may differ from the text's).
    for (int i = 0; i < attributeCount - 1;) {
        int next = i + 1;
        while (next < attributeCount - 1 && !attributes[next].is_cursor_position)
            ++next;
        double minX = INFINITY, maxX = -INFINITY;
        char const* const first = at;
        for (int k = i; k < next; ++k) {
            PangoRectangle position;
            // On right-to-left runs the position width can be negative, so both ends go through
            // min and max.
            pango_layout_index_to_pos(layout.get(), static_cast<int>(at - start), &position);
            double const a = points(position.x), b = points(position.x + position.width);
            minX = std::min({minX, a, b});
            maxX = std::max({maxX, a, b});
            // `at` moves forward one code point per attribute, keeping the byte index in step with
            // k.
            at = g_utf8_next_char(at);
        }
        // Every box runs from the line's top (0) and is as tall as the ascender minus the
        // descender.
        out.push_back({std::string(first, at), Rect(minX, 0, maxX - minX, height)});
        i = next;
    }
    return out;
}

void TextLayout::drawLine(cairo_t* cr, std::string_view line, Point baseline, Font const& font, double room,
                          Truncation truncation)
{
    if (line.empty() || !drawable(font))
        return;
    PangoContext* context = contexts().drawing;
    // The context is updated from `cr` so that the layout matches the target's transform and font
    // options.
    pango_cairo_update_context(cr, context);
    LayoutPtr const layout = makeLayout(context, validText(line), font);
    // A width is set only to ellipsize the line; with no truncation or no finite room the line is
    // left unwrapped.
    if (int const w = pangoWidth(room); truncation != Truncation::None && w >= 0) {
        pango_layout_set_width(layout.get(), w);
        pango_layout_set_ellipsize(layout.get(),
                                   truncation == Truncation::Tail ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_MIDDLE);
    }
    // The path is cleared before the move so the text does not join a path already begun; the
    // current point is the baseline.
    cairo_new_path(cr);
    cairo_move_to(cr, baseline.x, baseline.y);
    // Only the layout's first line is drawn, so text after a line feed does not appear.
    pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout.get(), 0));
    // The path is cleared again so no current point is left behind in `cr`.
    cairo_new_path(cr);
}

} // namespace Platform
