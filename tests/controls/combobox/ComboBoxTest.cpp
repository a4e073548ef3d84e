/*
 * Tests the touch-operated combo box. A touch-down presses it, and the matching touch-up presents
 * an action-sheet popover listing every value from min to max as "item-N", with the current value
 * checked. Choosing an entry sets the value, writes it to a bound parameter and reports one
 * change. Dismissing the list, or being outside any screen, changes nothing. ComboRig hosts the
 * combo box in a test Screen and attaches a Recorder to it, and ChangeLog captures what the
 * parameter tells its observers.
 */
#include "controls/combobox/Lumora_Ctrl_ComboBox.h"
#include "controls/image/PeriphTestSupport.h"
#include "engine/parameter/ParameterManager.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/PopoverPresentationController.h"

#include <gtest/gtest.h>

using namespace Platform;
using namespace PeriphTest;

namespace {

// This point lies inside the combo box's frame, which spans x 200 to 260 and y 100 to 140.
constexpr Point kOn{220, 120};

// Records the changes the parameter reports, with their originator and event.
struct ChangeLog : Lumora::ParameterObserver {
    struct Change {
        float normalized;
        Token token;
        AutoEvent event;
    };
    std::vector<Change> changes;
    void didChangeParam(Lumora::Parameter const* p, Token token, AutoEvent event) override
    {
        // The normalized value is read at notification time, so each entry shows the value after
        // that change.
        changes.push_back({p->normalizedValue(), token, event});
    }
};

struct ComboRig : Screen {
    std::shared_ptr<Lumora_Ctrl_ComboBox> combo = std::make_shared<Lumora_Ctrl_ComboBox>(Rect(200, 100, 60, 40));
    Recorder recorder;

    ComboRig()
    {
        view()->addSubview(combo);
        recorder.attach(combo.get());
    }
    // Null unless the root has presented an alert controller, which is how the tests tell whether
    // the list is open.
    AlertController* list() const { return dynamic_cast<AlertController*>(root->presentedViewController()); }
    std::vector<std::string> titles() const
    {
        std::vector<std::string> t;
        if (list())
            for (auto const& a : list()->actions())
                t.push_back(a->title());
        return t;
    }
    std::vector<bool> checks() const
    {
        std::vector<bool> c;
        if (list())
            for (auto const& a : list()->actions())
                c.push_back(a->isChecked());
        return c;
    }
};

} // namespace

TEST(ComboBox, IsATouchOperatedImageControlNamingItsChoices)
{
    Lumora_Ctrl_ComboBox combo;
    EXPECT_TRUE(combo.touchOperated());
    // Any integer value gets a title of the form "item-" followed by that value.
    EXPECT_EQ(combo.choiceTitleWithValue(0), "item-0");
    EXPECT_EQ(combo.choiceTitleWithValue(42), "item-42");
    combo.setChoiceTitle("stored");
    combo.setValue(1.0f);
    EXPECT_EQ(combo.choiceTitle(), "item-1");  // the current value's title, not the stored one
}

TEST(ComboBox, ATapListsEveryValueAndPickingOneSetsAndReportsIt)
{
    ComboRig rig;
    Lumora::ParameterManager manager("test", 1, nullptr);
    // The parameter's range is 0 to 3, which is why the list later shows exactly four entries.
    Lumora::Parameter_UInt parameter(&manager, 20, "Choice", "Choice", 0, 0, 3, Opt::None, kSound, 0);
    ChangeLog log;
    manager.addObserver(&log);
    // On this parameter a normalized 1/127 is the value 1, as the check on "item-1" confirms. The
    // log is cleared afterwards, so only the combo box's own write is counted.
    parameter.setNormalizedValue(1 / 127.0f, Token::Mixed, AutoEvent::None);
    log.changes.clear();
    rig.combo->setParameter(&parameter);
    rig.recorder.written = &parameter;

    Touch* t = rig.down(kOn);
    EXPECT_TRUE(rig.combo->pressed());
    EXPECT_EQ(rig.list(), nullptr);  // the list opens at touch-up
    rig.up(t, kOn);
    EXPECT_FALSE(rig.combo->pressed());

    AlertController* list = rig.list();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->preferredStyle(), AlertController::Style::ActionSheet);
    EXPECT_EQ(list->title(), "");
    EXPECT_EQ(list->message(), "");
    EXPECT_EQ(rig.titles(), (std::vector<std::string>{"item-0", "item-1", "item-2", "item-3"}));
    // Only the entry equal to the current value, 1, is checked.
    EXPECT_EQ(rig.checks(), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(list->modalPresentationStyle(), ModalPresentationStyle::Popover);
    PopoverPresentationController* popover = list->popoverPresentationController();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->sourceView(), rig.combo.get());
    EXPECT_EQ(popover->sourceRect(), rig.combo->bounds());
    EXPECT_EQ(popover->permittedArrowDirections(), 15u);
    // Presenting the list must not produce a report or a write. Only choosing an entry does.
    EXPECT_TRUE(rig.recorder.reports.empty());  // opening the list reports nothing

    ASSERT_TRUE(list->chooseActionWithTitle("item-2"));
    EXPECT_EQ(rig.list(), nullptr);
    EXPECT_EQ(rig.combo->value(), 2);
    EXPECT_EQ(rig.recorder.states(), (std::vector<int>{4}));
    ASSERT_EQ(log.changes.size(), 1u);
    // The value 2 maps back to 2/127 on the same scale used above.
    EXPECT_FLOAT_EQ(log.changes[0].normalized, 2 / 127.0f);
    EXPECT_EQ(log.changes[0].event, AutoEvent::SetValue);
    EXPECT_FLOAT_EQ(parameter.concreteValue(), 2);
    // The log is destroyed before the manager, so it is removed from the manager's observers
    // first.
    manager.removeObserver(&log);
}

TEST(ComboBox, DismissingTheListChangesNothing)
{
    ComboRig rig;
    rig.combo->setMax(2);
    rig.combo->setValue(1);
    rig.tap(kOn);
    ASSERT_NE(rig.list(), nullptr);
    // Dismissing the list directly, without choosing an entry, leaves both the value and the
    // reports untouched.
    rig.root->dismissViewControllerAnimated(false);
    EXPECT_EQ(rig.list(), nullptr);
    EXPECT_EQ(rig.combo->value(), 1);
    EXPECT_TRUE(rig.recorder.reports.empty());
}

TEST(ComboBox, ListEdgeCases)
{
    {
        // min above max: a list without choices.
        ComboRig rig;
        rig.combo->setMin(4);
        rig.combo->setMax(2);
        rig.tap(kOn);
        ASSERT_NE(rig.list(), nullptr);
        // Even with no choices the list is still presented, just without actions.
        EXPECT_TRUE(rig.list()->actions().empty());
    }
    {
        // Not touch operated: a tap is only a press.
        ComboRig rig;
        rig.combo->setTouchOperated(false);
        rig.tap(kOn);
        EXPECT_EQ(rig.list(), nullptr);
        EXPECT_FALSE(rig.combo->pressed());
        // The value stays at its default of 0.
        EXPECT_EQ(rig.combo->value(), 0);
    }
    {
        // A value between choices checks none; min above 0 starts the list there.
        ComboRig rig;
        rig.combo->setMin(5);
        rig.combo->setMax(7);
        rig.combo->setValue(2);
        rig.tap(kOn);
        EXPECT_EQ(rig.titles(), (std::vector<std::string>{"item-5", "item-6", "item-7"}));
        // The value 2 lies outside 5 to 7, so no entry matches it.
        EXPECT_EQ(rig.checks(), (std::vector<bool>{false, false, false}));
    }
    {
        // Outside any screen there is nobody to present the list: nothing happens.
        auto window = std::make_shared<Window>(Rect(0, 0, 300, 300));
        auto combo = std::make_shared<Lumora_Ctrl_ComboBox>(Rect(10, 10, 50, 30));
        window->addSubview(combo);
        // This window has no Screen root, so there is no controller to present from. The tap then
        // does not even leave the control pressed.
        window->tap({20, 20}, 1);
        EXPECT_FALSE(combo->pressed());
        EXPECT_EQ(combo->value(), 0);
    }
}

TEST(ComboBox, TheListKeepsTheComboBoxAliveUntilItIsDismissed)
{
    ComboRig rig;
    rig.tap(kOn);
    ASSERT_NE(rig.list(), nullptr);
    std::weak_ptr<Lumora_Ctrl_ComboBox> weak = rig.combo;
    rig.combo->removeFromSuperview();
    rig.combo.reset();
    // The presented list holds the combo box alive after its last outside owner is gone.
    ASSERT_FALSE(weak.expired());
    ASSERT_TRUE(rig.list()->chooseActionWithTitle("item-1"));
    // Choosing an entry dismisses the list, which releases the combo box.
    EXPECT_TRUE(weak.expired());
}
