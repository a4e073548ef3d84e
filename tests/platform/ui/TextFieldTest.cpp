// The one-line text field: edits at a caret that keys move by whole characters, and a picture
// that stays inside the field and follows the caret.

#include "platform/graphics/Image.h"
#include "platform/ui/KeyboardInput.h"
#include "platform/ui/RedrawRegion.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/x11/KeyTranslation.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace Platform;

namespace {

constexpr char const* longName = "A very long preset name that keeps going and going Warm Evolving Pad Layer "
                                 "with Shimmer Reverb Version 27 final final";

struct EditingChanges : Object {
    int count = 0;
    void changed(Control*) { ++count; }
};

// A field on a white window, drawn once as the on-screen host would show it.
struct FieldOnWindow : ::testing::Test {
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 300, 200));
    std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect(40, 60, 160, 28));
    std::shared_ptr<EditingChanges> changes = newObject<EditingChanges>();
    KeyboardInput keyboard{*window};
    Image shown;
    double time = 1;

    void SetUp() override
    {
        window->setBackgroundColor(Color::whiteColor());
        field->setBackgroundColor(Color::whiteColor());
        field->addTarget(changes.get(), &EditingChanges::changed, ControlEvents::EditingChanged);
        window->addSubview(field);
        keyboard.touchedView(field.get());
        shown = window->renderToImage(1);
        window->takeInvalidRegion();
    }
    void key(unsigned long keysym, std::string const& text = {})
    {
        X11::applyKey(keyboard, keysym, text.empty() ? X11::textForKeysym(keysym) : text, true);
    }
    // Draws what the window reports invalid into the shown picture, as the on-screen host does.
    void redrawInvalid()
    {
        InvalidRegion const region = window->takeInvalidRegion();
        redrawWindowRegion(*window, shown.surface(), 1, region.pixelRects(1, shown.pixelWidth(), shown.pixelHeight()));
    }
};

std::uint32_t pixel(Image const& image, int x, int y)
{
    cairo_surface_t* s = image.surface();
    cairo_surface_flush(s);
    auto const* row = reinterpret_cast<std::uint32_t const*>(cairo_image_surface_get_data(s) +
                                                             y * cairo_image_surface_get_stride(s));
    return row[x] & 0xFFFFFF;
}

// Pixels that are not white inside or outside a rectangle of the picture.
int inkPixels(Image const& image, Rect const& rect, bool inside)
{
    int ink = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            if (rect.contains(Point{x + 0.5, y + 0.5}) == inside)
                ink += pixel(image, x, y) != 0xFFFFFF;
    return ink;
}

int differingPixels(Image const& a, Image const& b)
{
    int differing = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x)
            differing += pixel(a, x, y) != pixel(b, x, y);
    return differing;
}

} // namespace

TEST_F(FieldOnWindow, CaretKeysMoveByWholeCharactersAndEditsHappenAtTheCaret)
{
    struct Step {
        unsigned long keysym;
        char const* typed;
        char const* text;
        std::size_t caret;
    };
    field->setText("aé☺b");  // 1, 2, 3 and 1 bytes
    Step const steps[] = {
        {XK_Home, "", "aé☺b", 0},
        {XK_Left, "", "aé☺b", 0},         // nothing before the start
        {XK_Right, "", "aé☺b", 1},
        {XK_KP_Right, "", "aé☺b", 3},     // over é's two bytes
        {XK_X, "X", "aéX☺b", 4},
        {XK_Delete, "", "aéXb", 4},       // takes ☺ whole
        {XK_End, "", "aéXb", 5},
        {XK_Delete, "", "aéXb", 5},       // nothing after the end
        {XK_Left, "", "aéXb", 4},
        {XK_Left, "", "aéXb", 3},
        {XK_BackSpace, "", "aXb", 1},     // takes é whole
        {XK_KP_Home, "", "aXb", 0},
        {XK_BackSpace, "", "aXb", 0},     // nothing before the start
        {XK_KP_End, "", "aXb", 3},
    };
    int const before = changes->count;
    int edits = 0;
    for (Step const& s : steps) {
        SCOPED_TRACE(s.text);
        std::string const was = field->text();
        key(s.keysym, s.typed);
        EXPECT_EQ(field->text(), s.text);
        EXPECT_EQ(field->caret(), s.caret);
        edits += field->text() != was;
    }
    EXPECT_EQ(changes->count - before, edits);
    EXPECT_EQ(edits, 3);
}

// Ctrl+A selects the whole text; typing, Backspace and Delete replace or remove the selection,
// the caret keys end it (Left and Home at its start, Right and End at its end), and the field
// draws it highlighted, only while it lasts.
TEST_F(FieldOnWindow, CtrlASelectsAllAndEditsReplaceTheSelection)
{
    struct Case {
        char const* what;
        unsigned long keysym;
        char const* typed;
        char const* text;
        std::size_t caret;
    };
    Case const cases[] = {
        {"typing replaces", XK_x, "x", "x", 1},
        {"typing several bytes replaces", XK_ssharp, "☺", "☺", 3},
        {"Backspace deletes", XK_BackSpace, "", "", 0},
        {"Delete deletes", XK_Delete, "", "", 0},
        {"Left goes to the start", XK_Left, "", "aé☺b", 0},
        {"Right goes to the end", XK_Right, "", "aé☺b", 7},
        {"Home", XK_Home, "", "aé☺b", 0},
        {"End", XK_End, "", "aé☺b", 7},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        field->setText("aé☺b");
        field->moveCaret(TextField::CaretMove::Start);
        redrawInvalid();
        Image const unselected = window->renderToImage(1);
        X11::applyKey(keyboard, XK_a, "", true, true);
        EXPECT_EQ(field->text(), "aé☺b") << "Ctrl+A types nothing";
        EXPECT_TRUE(field->hasSelection());
        EXPECT_EQ(field->selectionStart(), 0u);
        EXPECT_EQ(field->selectionEnd(), field->text().size());
        redrawInvalid();
        EXPECT_EQ(differingPixels(shown, window->renderToImage(1)), 0) << "the selection is redrawn whole";
        EXPECT_GT(differingPixels(shown, unselected), 0) << "the selection is highlighted";
        int const before = changes->count;
        key(c.keysym, c.typed);
        EXPECT_EQ(field->text(), c.text);
        EXPECT_EQ(field->caret(), c.caret);
        EXPECT_FALSE(field->hasSelection());
        EXPECT_EQ(changes->count - before, field->text() != "aé☺b" ? 1 : 0);
    }
}

TEST_F(FieldOnWindow, LongTextStaysOnOneLineInsideTheFieldWithTheCaretInView)
{
    Rect const fieldFrame = field->frame();
    Rect const area(fieldFrame.minX(), fieldFrame.minY(), fieldFrame.width(), fieldFrame.height());
    struct Case {
        char const* what;
        std::string text;
    };
    Case const cases[] = {
        {"words", longName},
        {"one long word", std::string(320, 'W')},
        {"words of 320 characters", std::string(longName) + " " + std::string(longName) + " " + longName},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        field->setText(c.text);
        Image const whole = window->renderToImage(1);
        EXPECT_EQ(inkPixels(whole, area, false), 0);
        for (auto move : {TextField::CaretMove::Start, TextField::CaretMove::End}) {
            field->moveCaret(move);
            Rect const caret = field->caretRect();
            EXPECT_GE(caret.minX(), 0);
            EXPECT_LE(caret.maxX(), field->bounds().width());
            // Text is drawn next to the caret, at whichever end it stands.
            Image const picture = window->renderToImage(1);
            double const x = fieldFrame.minX() + caret.minX();
            Rect const nearCaret(move == TextField::CaretMove::Start ? x : x - 12, fieldFrame.minY(), 12,
                                 fieldFrame.height());
            EXPECT_GT(inkPixels(picture, nearCaret, true), 0);
        }
    }
}

TEST_F(FieldOnWindow, RedrawingAfterAnEditLeavesNothingOfTheTextBefore)
{
    field->setText(longName);
    redrawInvalid();
    EXPECT_EQ(differingPixels(shown, window->renderToImage(1)), 0);
    for (int i = 0; i < 40; ++i)
        key(XK_BackSpace);
    redrawInvalid();
    EXPECT_EQ(differingPixels(shown, window->renderToImage(1)), 0);
    field->typeText("abcXZY");
    redrawInvalid();
    EXPECT_EQ(differingPixels(shown, window->renderToImage(1)), 0);
}

// A click in the field puts the caret at the character boundary nearest to it, also in a text
// scrolled sideways; a click past either end puts it at that end.
TEST_F(FieldOnWindow, AClickPutsTheCaretAtTheNearestCharacterBoundary)
{
    Rect const frame = field->frame();
    double const y = frame.midY();
    auto click = [&](double fieldX) {
        Point const p{frame.minX() + fieldX, y};
        Touch* touch = window->beginTouch(p, time += 1);
        window->endTouch(touch, p, time += 0.05);
    };
    field->setText("aé☺bc");
    std::vector<std::size_t> boundaries{0};
    field->moveCaret(TextField::CaretMove::Start);
    std::vector<double> xs{field->caretRect().minX()};
    for (std::size_t i = 0; i < 5; ++i) {
        field->moveCaret(TextField::CaretMove::Right);
        boundaries.push_back(field->caret());
        xs.push_back(field->caretRect().minX());
    }
    for (std::size_t i = 0; i < boundaries.size(); ++i) {
        field->moveCaret(i == 0 ? TextField::CaretMove::End : TextField::CaretMove::Start);
        click(xs[i] + 1);
        EXPECT_EQ(field->caret(), boundaries[i]) << "boundary " << i;
    }
    click(frame.width() - 2);
    EXPECT_EQ(field->caret(), field->text().size());
    click(1);
    EXPECT_EQ(field->caret(), 0u);

    // Scrolled to its end, the field's left edge shows a character far into the text.
    field->setText(std::string(320, 'W'));
    click(6);
    EXPECT_GT(field->caret(), 200u);
    EXPECT_LT(field->caret(), 320u);
    EXPECT_GE(field->caretRect().minX(), 0);
}
