/*
 * Tests the popover message controller and the Lumora_Alert helpers. The popover sizes itself from
 * the message's drawn size in 12-point Helvetica plus fixed margins, and it shifts its centred
 * label whenever the root view's safe-area insets change. The alert tests present on a view
 * controller that is the root of a window. They then pick buttons by index or title and check
 * which blocks ran and that the alert was dismissed afterwards.
 */
#include "controls/presentation/Lumora_Alert.h"
#include "controls/presentation/PopoverMessageViewController.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Platform;

TEST(ControlsPopoverMessage, AsksForTheTextSizePlusMarginsAndFollowsTheSafeArea)
{
    auto popover = PopoverMessageViewController::withMessage("Link is on");
    ASSERT_NE(popover, nullptr);
    TextAttributes a;
    a.font = Font("Helvetica", 12);
    Size text = StringDrawing::size("Link is on", a);
    // The margins add 20 to each dimension, 10 per side: a text measuring 60 x 14 gives a content
    // size of 80 x 34.
    EXPECT_EQ(popover->contentSize(), (Size{text.width + 20, text.height + 20}));

    View* root = popover->view();
    ASSERT_NE(popover->label(), nullptr);
    // The origin (10, 10) is half of each 20-point margin, so the label sits centred in the
    // content area at its text size.
    EXPECT_EQ(popover->label()->frame(), Rect({10, 10}, text));
    EXPECT_EQ(popover->label()->text(), "Link is on");
    EXPECT_EQ(popover->label()->textAlignment(), TextAlignment::Center);
    EXPECT_EQ(popover->label()->superview(), root);

    // Each change of the insets moves the label again from where it is.
    root->setSafeAreaInsets(EdgeInsets{0, 13, 0, 0});
    // A left inset of 13 pushes x from 10 to 23.
    EXPECT_EQ(popover->label()->frame().origin, (Point{23, 10}));
    root->setSafeAreaInsets(EdgeInsets{13, 0, 0, 0});
    // After the second change x is still 23, although the left inset is now 0, while the top inset
    // of 13 moves y from 10 to 23.
    EXPECT_EQ(popover->label()->frame().origin, (Point{23, 23}));
    EXPECT_EQ(popover->label()->frame().size, text);

    // An explicit content size replaces the one derived from the text.
    popover->setContentSize({200, 50});
    EXPECT_EQ(popover->contentSize(), (Size{200, 50}));
}

namespace {

// The screen must be the window's root view controller before it can present, which is why SetUp
// installs it.
class ControlsAlertHost : public ::testing::Test {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 800, 600));
    std::shared_ptr<ViewController> screen = newObject<ViewController>();
    void SetUp() override { window->setRootViewController(screen); }

    // Yields null when nothing is presented or the presented controller is not an alert
    // controller, so tests check it before they dereference it.
    AlertController* shown() { return dynamic_cast<AlertController*>(screen->presentedViewController()); }
    std::vector<std::string> titles()
    {
        std::vector<std::string> t;
        for (auto& action : shown()->actions())
            t.push_back(action->title());
        return t;
    }
};

} // namespace

TEST_F(ControlsAlertHost, OkAlertHasOneButtonAndRunsItsBlock)
{
    int oks = 0;
    // Passing one block with a presenter gives the single-button form.
    Lumora_Alert::showAlertWithTitle("Error", "Failed to save.", [&] { ++oks; }, screen.get());
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->preferredStyle(), AlertController::Style::Alert);
    EXPECT_EQ(shown()->title(), "Error");
    EXPECT_EQ(shown()->message(), "Failed to save.");
    EXPECT_EQ(titles(), (std::vector<std::string>{"OK"}));
    EXPECT_EQ(shown()->actions()[0]->style(), AlertAction::Style::Default);
    shown()->chooseAction(0);
    EXPECT_EQ(oks, 1);
    // Choosing the action both runs its block and dismisses the alert.
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

TEST_F(ControlsAlertHost, ConfirmationWithoutBlocksClosesOnEitherButton)
{
    // With null blocks for both buttons, choosing either one must still dismiss the alert.
    Lumora_Alert::showAlertWithTitle("Delete", "Sure?", nullptr, nullptr, screen.get());
    EXPECT_EQ(titles(), (std::vector<std::string>{"Cancel", "OK"}));
    EXPECT_EQ(shown()->actions()[0]->style(), AlertAction::Style::Cancel);
    EXPECT_TRUE(shown()->chooseActionWithTitle("Cancel"));
    EXPECT_EQ(screen->presentedViewController(), nullptr);

    std::vector<std::string> ran;
    Lumora_Alert::showAlertWithTitle("Delete", "Sure?", [&] { ran.push_back("ok"); }, [&] { ran.push_back("cancel"); },
                                     screen.get());
    shown()->chooseActionWithTitle("OK");
    // Only the block of the chosen button runs.
    EXPECT_EQ(ran, (std::vector<std::string>{"ok"}));
}

TEST_F(ControlsAlertHost, TextInputHandsTheEditedTextToBothBlocks)
{
    std::vector<std::string> ran;
    // Each callback captures `ran` by reference, so it must not outlive this test.
    auto record = [&](char const* which) {
        return [&ran, which](std::string const& text) { ran.push_back(std::string(which) + " " + text); };
    };
    Lumora_Alert::showTextInputAlertWithTitle("Rename", "Name:", "Init", record("ok"), record("cancel"), screen.get());
    ASSERT_EQ(shown()->textFields().size(), 1u);
    TextField* field = shown()->textFields()[0].get();
    EXPECT_EQ(field->text(), "Init");
    EXPECT_EQ(titles(), (std::vector<std::string>{"Cancel", "OK"}));
    field->typeText("Warm Pad");
    shown()->chooseActionWithTitle("Cancel");

    Lumora_Alert::showTextInputAlertWithTitle("Rename", "Name:", "Init", record("ok"), record("cancel"), screen.get());
    shown()->textFields()[0]->typeText("Bass 2");
    shown()->chooseActionWithTitle("OK");
    // Each block receives the field's text as it was when the button was chosen: the typed "Warm
    // Pad" for Cancel and "Bass 2" for OK.
    EXPECT_EQ(ran, (std::vector<std::string>{"cancel Warm Pad", "ok Bass 2"}));
}

TEST(ControlsAlertWithoutScreen, ShowsNothing)
{
    // Neither call names a presenting screen. The test passes if both calls return without
    // presenting anything or crashing.
    Lumora_Alert::showAlertWithTitle("t", "m", nullptr, nullptr);
    Lumora_Alert::showTextInputAlertWithTitle("t", "m", "x", nullptr, nullptr, nullptr);
}
