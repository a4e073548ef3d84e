// Sounds named in every script, as the editor shows them: in the header's preset name and in the
// browser's list. Drawn in the real window, each name is found by no font wanting (no box glyph)
// and leaves ink in every one of its characters' boxes. With CORVANE_SCREENS_DIR set the pictures
// are written there, to be looked at.

#include "screens/main/MainScreenTestRig.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screens/main/Lumora_SynthFrmwrk_EdtrFrmVw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace MainScreenTest;
using Platform::Rect;

namespace {

// Each name is in a different script (accented Latin, Greek, Cyrillic, Japanese, Arabic, and
// emoji) and is matched by exact text, so a label is checked only when its text equals one of
// these strings.
std::vector<std::string> const names = {
    "Crème Brûlée Ñandú", "Ελληνικό Πλήκτρο", "Тёплый бас", "温かいパッド", "صوت دافئ", "Pad 🎹✨",
};

// Walks depth-first and skips a hidden or fully transparent view together with its whole subtree,
// so a label under a hidden parent is never collected.
void collectLabels(Platform::View* view, std::vector<Platform::Label*>& out)
{
    if (view->isHidden() || view->alpha() <= 0)
        return;
    if (auto* label = dynamic_cast<Platform::Label*>(view))
        out.push_back(label);
    for (auto const& child : view->subviews())
        collectLabels(child.get(), out);
}

// The colour most pixels of the rectangle have: what the text is drawn on.
Platform::Color backgroundIn(Platform::Image const& image, Rect const& r)
{
    // Each channel is truncated to one of 21 buckets (0.52 and 0.549 both give 10, 0.55 gives 11),
    // so nearby shades count as one colour; an empty rectangle leaves the default colour.
    std::map<std::tuple<int, int, int>, int> seen;
    Platform::Color most;
    int best = 0;
    // Both ranges are clamped to the image so a label partly off the window reads no pixel outside
    // it.
    for (int y = std::max(0, static_cast<int>(r.minY())); y < std::min(image.pixelHeight(), static_cast<int>(r.maxY())); ++y)
        for (int x = std::max(0, static_cast<int>(r.minX())); x < std::min(image.pixelWidth(), static_cast<int>(r.maxX())); ++x) {
            Platform::Color const c = image.pixel(x, y);
            int const n = ++seen[{static_cast<int>(c.red() * 20), static_cast<int>(c.green() * 20), static_cast<int>(c.blue() * 20)}];
            if (n > best) {
                best = n;
                most = c;
            }
        }
    return most;
}

// Counts pixels whose largest channel difference from the background is over 0.25: on a background
// of 0.1 grey, a pixel with red 0.4 counts. Floor and ceil take every pixel the box touches.
int inkIn(Platform::Image const& image, Rect const& r, Platform::Color const& background)
{
    int ink = 0;
    for (int y = std::max(0, static_cast<int>(std::floor(r.minY()))); y < std::min(image.pixelHeight(), static_cast<int>(std::ceil(r.maxY()))); ++y)
        for (int x = std::max(0, static_cast<int>(std::floor(r.minX()))); x < std::min(image.pixelWidth(), static_cast<int>(std::ceil(r.maxX()))); ++x) {
            Platform::Color const c = image.pixel(x, y);
            double const d = std::max({std::abs(c.red() - background.red()), std::abs(c.green() - background.green()),
                                       std::abs(c.blue() - background.blue())});
            ink += d > 0.25;
        }
    return ink;
}

// Every label of the window that shows one of the names: its glyphs are all known, and each of
// its characters, where the label draws it, has ink. Answers the names found.
std::vector<std::string> checkNamesDrawn(Platform::Window& window, Platform::Image const& image)
{
    std::vector<Platform::Label*> labels;
    collectLabels(&window, labels);
    std::vector<std::string> found;
    for (Platform::Label* label : labels) {
        if (std::find(names.begin(), names.end(), label->text()) == names.end())
            continue;
        std::string const& text = label->text();
        SCOPED_TRACE(text);
        found.push_back(text);
        Platform::Font const& font = label->font();
        // A glyph the font lacks would draw as a box, which still leaves ink, so the ink check
        // alone would miss it.
        EXPECT_EQ(Platform::TextLayout::unknownGlyphCount(text, font), 0);
        Rect const b = label->bounds();
        double const width = Platform::StringDrawing::advance(text, font);
        EXPECT_LE(width, b.width()) << "the name is short enough to show whole";
        double const free = b.width() - width;
        // The text is offset by its free room: a 200-wide label holding a 120-wide name starts it
        // at 40 when centred, 80 when right-aligned and 0 otherwise.
        double const x = label->textAlignment() == Platform::TextAlignment::Center ? free / 2
                         : label->textAlignment() == Platform::TextAlignment::Right ? free
                                                                                     : 0;
        // Takes the line as centred vertically in the label.
        double const y = (b.height() - font.lineHeight()) / 2;
        // Sampled over the whole label, where background pixels outnumber the glyphs' ink.
        Platform::Color const background = backgroundIn(image, label->convertRectToView(b, nullptr));
        for (auto const& character : Platform::TextLayout::characters(text, font)) {
            // A space has no ink, so checking it would always fail.
            if (character.text == " ")
                continue;
            Rect const box = label->convertRectToView(character.box.offsetBy(b.minX() + x, b.minY() + y), nullptr);
            // Needs more than two ink pixels, so a stray antialiased pixel does not pass as a
            // drawn character.
            EXPECT_GT(inkIn(image, box, background), 2) << "no ink for \"" << character.text << "\" at " << box.minX();
        }
    }
    return found;
}

void writePicture(Platform::Image const& image, std::string const& name)
{
    // Pictures are written only when the variable is set; the directory is created if it does not
    // exist.
    if (char const* dir = std::getenv("CORVANE_SCREENS_DIR")) {
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(image.writePNG((std::filesystem::path(dir) / (name + ".png")).string()));
    }
}

TEST(ScriptNamesRender, HeaderAndBrowserDrawEveryScript)
{
    Rig rig(Program::PadApp, Rect(0, 0, 1024, 768));
    Lumora::PresetDocFileManager& sounds = rig.sounds();
    ASSERT_TRUE(sounds.changeDirectory("User:"));
    // Saved before the screen shows, so the browser opened later has every name to list.
    for (std::string const& name : names)
        ASSERT_TRUE(sounds.save(name)) << name;
    MainViewController& screen = rig.show();

    for (std::string const& name : names) {
        screen.edtrFrmVw()->setSoundPresetName(name);
        rig.window->layoutIfNeeded();
        Platform::Image const image = rig.window->renderToImage();
        // The browser is still closed, so the header's label must be the only one in the window
        // showing a name.
        EXPECT_EQ(checkNamesDrawn(*rig.window, image), std::vector<std::string>{name}) << "the header shows it";
        // Compared by address, so exactly one picture is written, for the last element.
        if (&name == &names.back())
            writePicture(image, "script-names-header");
    }

    // Opened with the header's preset name button as the sender.
    screen.actionOpenSoundPresetBrowser(screen.edtrFrmVw()->btnSoundPresetName);
    rig.window->layoutIfNeeded();
    Platform::Image const image = rig.window->renderToImage();
    writePicture(image, "script-names-browser");
    std::vector<std::string> listed = checkNamesDrawn(*rig.window, image);
    // The header label may also match, so names can repeat in the list; only presence is checked.
    for (std::string const& name : names)
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name << " is listed";
}

} // namespace
