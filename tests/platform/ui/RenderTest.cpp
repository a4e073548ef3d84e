/*
 * Builds view trees, renders them to images and checks chosen pixels against the colours that
 * backgrounds, subviews, transforms, clipping, alpha and label text should leave there. Pixel
 * values are read through colorAt or pixel and compared per channel within a small tolerance, or
 * counted over regions when only the presence of ink matters. Labels are checked by counting
 * strongly red or dark pixels in bands, because glyph shapes depend on the font.
 */
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace Platform;

namespace {

// Fills a cross of its tint colour through the current context.
class CrossView : public View {
public:
    using View::View;
    // Counted so the first test can require that one render calls drawRect exactly once.
    int draws = 0;
    void drawRect(Rect const& rect) override
    {
        ++draws;
        // A context is expected to be current only while the tree is being drawn; ASSERT_NE in a
        // void function returns early, so nothing is filled without one.
        auto* context = GraphicsContext::current();
        ASSERT_NE(context, nullptr);
        context->setFillColor(tintColor());
        // Bars are 4 wide and centred: for the 20 by 20 cross, x runs from 8 to 12, which the 2x
        // scale puts at 66 to 74 in the window, so (70, 52) falls on the vertical bar.
        context->fillRect(Rect(rect.midX() - 2, rect.minY(), 4, rect.height()));
        context->fillRect(Rect(rect.minX(), rect.midY() - 2, rect.width(), 4));
    }
};

// The 0.02 tolerance absorbs rounding to 8-bit channels; the point is streamed into each failure
// so the bad pixel can be found.
void expectColor(Image const& image, Point p, Color expected)
{
    Color c = image.colorAt(p);
    EXPECT_NEAR(c.red(), expected.red(), 0.02) << p.x << "," << p.y;
    EXPECT_NEAR(c.green(), expected.green(), 0.02) << p.x << "," << p.y;
    EXPECT_NEAR(c.blue(), expected.blue(), 0.02) << p.x << "," << p.y;
    EXPECT_NEAR(c.alpha(), expected.alpha(), 0.02) << p.x << "," << p.y;
}

} // namespace

TEST(UiRender, TreeDrawsBackgroundsContentAndSubviewsWithTransformsAndClipping)
{
    auto window = std::make_shared<Window>(Rect(0, 0, 100, 100));
    window->setBackgroundColor(Color::whiteColor());
    auto box = std::make_shared<View>(Rect(10, 10, 40, 40));
    box->setBackgroundColor(Color::redColor());
    box->setClipsToBounds(true);
    // Spill covers 40 to 80 in window coordinates, but box clips to 10 to 50, so only 40 to 50
    // shows blue.
    auto spill = std::make_shared<View>(Rect(30, 30, 40, 40));  // half outside the box: clipped
    spill->setBackgroundColor(Color::blueColor());
    box->addSubview(spill);
    auto cross = std::make_shared<CrossView>(Rect(60, 60, 20, 20));
    cross->setTintColor(Color::greenColor());
    cross->setTransform(AffineTransform::scaling(2, 2));  // shows at (50, 50, 40, 40)
    auto hidden = std::make_shared<View>(Rect(0, 0, 100, 100));
    hidden->setBackgroundColor(Color::blackColor());
    // Covering the whole window in black, this view would fail every other check if hidden views
    // were drawn.
    hidden->setHidden(true);
    window->addSubview(box);
    window->addSubview(cross);
    window->addSubview(hidden);

    Image image = window->renderToImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelWidth(), 100);
    expectColor(image, {5, 5}, Color::whiteColor());
    expectColor(image, {15, 15}, Color::redColor());
    expectColor(image, {45, 45}, Color::blueColor());
    expectColor(image, {55, 20}, Color::whiteColor());  // the blue beyond the box is cut
    expectColor(image, {70, 52}, Color::greenColor());  // the cross's vertical bar, scaled
    expectColor(image, {55, 55}, Color::whiteColor());
    EXPECT_EQ(cross->draws, 1);
    // Drawing clears the needs-display flag, so a later render without changes need not redraw the
    // cross.
    EXPECT_FALSE(cross->needsDisplay());

    // Round-trips through PNG to check that the written file decodes to the same colours.
    auto path = std::filesystem::temp_directory_path() / "corvane_ui_render_test.png";
    ASSERT_TRUE(image.writePNG(path.string()));
    Image back = Image::contentsOfFile(path.string());
    expectColor(back, {15, 15}, Color::redColor());
    std::filesystem::remove(path);
}

TEST(UiRender, AlphaFadesAWholeSubtree)
{
    auto root = std::make_shared<View>(Rect(0, 0, 20, 20));
    root->setBackgroundColor(Color::whiteColor());
    auto faded = std::make_shared<View>(Rect(0, 0, 20, 20));
    faded->setAlpha(0.5);
    faded->setBackgroundColor(Color::blackColor());
    auto inner = std::make_shared<View>(Rect(0, 0, 10, 10));
    inner->setBackgroundColor(Color::blackColor());
    faded->addSubview(inner);
    root->addSubview(faded);
    // Scale 2 doubles the pixel size: 20 points become 40 pixels.
    Image image = renderViewToImage(*root, 2);
    EXPECT_EQ(image.pixelWidth(), 40);
    // Black over black inside the faded group is one layer at half strength.
    expectColor(image, {5, 5}, Color::withWhite(0.5));
    // If alpha were applied view by view, inner's half black over the already half-grey background
    // would give 0.25 white here, not 0.5.
    expectColor(image, {15, 15}, Color::withWhite(0.5));
}

TEST(UiRender, LabelDrawsItsTextInItsColour)
{
    auto label = std::make_shared<Label>(Rect(0, 0, 80, 30));
    label->setBackgroundColor(Color::whiteColor());
    label->setText("HHHH");
    label->setTextColor(Color::redColor());
    label->setFont(Font::boldSystemFont(24));
    Image image = renderViewToImage(*label);
    // Red above 0.9 with green below 0.2 excludes the white background (green 1) and most blended
    // edge pixels, leaving solid text.
    int reddish = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) {
            Color c = image.pixel(x, y);
            reddish += c.red() > 0.9 && c.green() < 0.2;
        }
    EXPECT_GT(reddish, 50);
}

TEST(UiRender, OneLineLabelKeepsEveryWordOnItsLine)
{
    auto label = std::make_shared<Label>(Rect(0, 0, 200, 30));
    label->setBackgroundColor(Color::whiteColor());
    label->setNumberOfLines(1);
    label->setTextAlignment(TextAlignment::Left);
    label->setText("HH HH");
    label->setTextColor(Color::redColor());
    label->setFont(Font::boldSystemFont(24));
    Image image = renderViewToImage(*label);
    // The second word lies right of the first: red pixels must appear past the first word.
    int reddishRight = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = image.pixelWidth() / 4; x < image.pixelWidth(); ++x) {
            Color c = image.pixel(x, y);
            reddishRight += c.red() > 0.9 && c.green() < 0.2;
        }
    EXPECT_GT(reddishRight, 50);
}

// A one-line label too narrow for its text stays on its line (cut at the tail), drawing nothing
// above or below it, where a row's separator would be.
TEST(UiRender, OneLineLabelTooNarrowStaysOnItsLine)
{
    auto label = std::make_shared<Label>(Rect(0, 0, 120, 90));
    label->setBackgroundColor(Color::whiteColor());
    label->setText("A name far longer than the label is wide, in several words");
    label->setTextColor(Color::blackColor());
    label->setFont(Font::systemFont(14));
    Image image = renderViewToImage(*label);
    // Counts dark pixels (red below 0.5) in a horizontal band; the 90-tall label is split into
    // three 30-pixel bands and text is expected only in the middle one.
    auto inked = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < image.pixelWidth(); ++x)
                n += image.pixel(x, y).red() < 0.5;
        return n;
    };
    EXPECT_GT(inked(30, 60), 20) << "the line in the middle";
    EXPECT_EQ(inked(0, 30), 0);
    EXPECT_EQ(inked(60, 90), 0);
}

// A label of two lines whose text needs more ends its second line in an ellipsis: it is drawn
// otherwise than the same two lines alone would be, and within the label.
TEST(UiRender, TextBeyondTheLinesAllowedEndsTheLastLineInAnEllipsis)
{
    auto make = [](std::string const& text) {
        auto label = std::make_shared<Label>(Rect(0, 0, 120, 60));
        label->setBackgroundColor(Color::whiteColor());
        label->setNumberOfLines(2);
        label->setText(text);
        label->setFont(Font::systemFont(14));
        return label;
    };
    std::string const text = "Slow strings under a warm pad with a long release and a bright attack";
    // Wrapping at the label's 120 width must give more than two lines, or the label would have
    // nothing to cut.
    auto const lines = StringDrawing::lines(text, 120, Font::systemFont(14));
    ASSERT_GT(lines.size(), 2u);
    Image const cut = renderViewToImage(*make(text));
    // Renders exactly the first two wrapped lines, so any difference in the second line's band
    // comes from the ellipsis cut rather than dropped lines.
    Image const whole = renderViewToImage(*make(lines[0] + " " + lines[1]));
    int differing = 0;
    // Rows 30 to 60 hold the second line of the 60-tall, two-line label.
    for (int y = 30; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
            differing += std::abs(cut.pixel(x, y).red() - whole.pixel(x, y).red()) > 0.3;
    EXPECT_GT(differing, 4) << "the second line is cut, not just the lines beyond it dropped";
    int right = 0;
    for (int y = 30; y < 60; ++y)
        for (int x = 100; x < 120; ++x)
            right += cut.pixel(x, y).red() < 0.5;
    EXPECT_GT(right, 5) << "the cut line runs to the label's right edge";
}
