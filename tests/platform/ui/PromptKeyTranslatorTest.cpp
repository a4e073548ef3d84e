// The second reader of a window's key presses against a real X server. Presses are sent as the
// server would deliver them, with a time of the test's choosing, so that two presses of one key
// can share a millisecond, as they do when a typing tool rebinds a spare key at full speed.

#include "platform/ui/support/X11TestSupport.h"

#include "platform/ui/x11/PromptKeyTranslator.h"

#include <X11/keysym.h>

#include <chrono>
#include <random>
#include <thread>

using Platform::X11::PromptKeyTranslator;

namespace {

class PromptKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_X_DISPLAY();
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 40, 40, 0, 0, 0);
        XSync(display, False);
        spare = XTestSupport::spareKeyCode(display);
        ASSERT_NE(spare, 0) << "no spare key";
        translator = std::make_unique<PromptKeyTranslator>(DisplayString(display), window);
        ASSERT_TRUE(translator->isRunning());
    }
    void TearDown() override
    {
        translator.reset();
        if (display) {
            if (spare != 0)
                XTestSupport::bindKey(display, spare, NoSymbol);
            XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }

    // A press of the spare key, bound to keysym, at the given server time; the translator's
    // thread has read it when this returns.
    void press(KeySym keysym, unsigned long time)
    {
        XTestSupport::bindKey(display, spare, keysym);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        send(time);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    // The press as the server delivers it to every client listening, after the map change that
    // came before it (X keeps the order of the events it sends a client).
    void send(unsigned long time)
    {
        XEvent event{};
        event.xkey.type = KeyPress;
        event.xkey.display = display;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.time = time;
        event.xkey.keycode = static_cast<unsigned>(spare);
        event.xkey.same_screen = True;
        XSendEvent(display, window, False, KeyPressMask, &event);
        XSync(display, False);
    }

    Display* display = nullptr;
    ::Window window = 0;
    int spare = 0;
    std::unique_ptr<PromptKeyTranslator> translator;
};

} // namespace

// Two presses of one key in one millisecond, the key rebound between them: the window's thread
// read the first in time and skips its translation, so the second, read late, is handed its own
// character and not the first's.
TEST_F(PromptKeys, APressReadInTimeLeavesNoTranslationForTheNextPressOfItsMillisecond)
{
    constexpr unsigned long kTime = 123456;
    press(XK_a, kTime);
    press(XK_b, kTime);
    auto const keycode = static_cast<unsigned>(spare);
    translator->skip(kTime, keycode);
    auto const second = translator->take(kTime, keycode, std::chrono::milliseconds(500));
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->keysym, static_cast<unsigned long>(XK_b));
    EXPECT_TRUE(second->sure);
    EXPECT_FALSE(translator->take(kTime, keycode, std::chrono::milliseconds(50)).has_value()) << "each press once";
}

// A press skipped before its translation came is dropped when it comes.
TEST_F(PromptKeys, APressSkippedBeforeItsTranslationCameIsDroppedWhenItComes)
{
    constexpr unsigned long kTime = 654321;
    auto const keycode = static_cast<unsigned>(spare);
    translator->skip(kTime, keycode);
    press(XK_c, kTime);
    EXPECT_FALSE(translator->take(kTime, keycode, std::chrono::milliseconds(50)).has_value());
    press(XK_d, kTime);
    auto const next = translator->take(kTime, keycode, std::chrono::milliseconds(500));
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->keysym, static_cast<unsigned long>(XK_d));
}

// A seeded table of presses of one key, many in the same millisecond, each read by the window
// either in time (skipped) or late (taken): every press taken gets the character it was bound to,
// whatever came before it in its millisecond.
TEST_F(PromptKeys, EveryLatePressGetsItsOwnCharacterOverASeededTableOfPresses)
{
    auto const keycode = static_cast<unsigned>(spare);
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        for (int step = 0; step < 40; ++step) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", press " << step);
            unsigned long const time = 1000 * seed + random() % 3;
            auto const keysym = static_cast<KeySym>(XK_a + random() % 26);
            XTestSupport::bindKey(display, spare, keysym);
            XSync(display, False);
            send(time);
            if (random() % 2 == 0) {
                translator->skip(time, keycode);
                continue;
            }
            auto const taken = translator->take(time, keycode, std::chrono::seconds(2));
            ASSERT_TRUE(taken.has_value());
            EXPECT_EQ(taken->keysym, static_cast<unsigned long>(keysym));
            EXPECT_TRUE(taken->sure);
        }
    }
}
