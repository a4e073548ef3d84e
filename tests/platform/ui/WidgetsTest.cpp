/*
 * Drives the table, collection, control, scroll and document-offer widgets through a Window's
 * simulated touches and scroll wheel, checking layout numbers, selection and delegate calls. Rows
 * serves as both data source and delegate: it keeps the row names, logs select and deselect calls,
 * refuses to edit row 0 and, on a committed edit, removes the name and reloads the table itself.
 * Items hands out seven collection cells, dequeued under "item", so its grid must register a class
 * for that identifier before it reloads.
 */
#include "platform/foundation/Log.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/DocumentInteractionController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Platform;

namespace {

class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    std::vector<std::string> names{"Bass", "Lead", "Pad"};
    std::vector<std::string> events;
    int numberOfRowsInSection(TableView*, int) override { return static_cast<int>(names.size()); }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView* table, IndexPath p) override
    {
        // A cell is reused when the table has one queued under "row"; otherwise a new
        // Default-style cell is made with that identifier.
        auto cell = table->dequeueReusableCellWithIdentifier("row");
        if (!cell)
            cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "row");
        cell->textLabel()->setText(names[static_cast<std::size_t>(p.row)]);
        return cell;
    }
    // Row 0 stays undeletable, which is why deleteRowByUser on it fails below.
    bool canEditRowAtIndexPath(TableView*, IndexPath p) override { return p.row != 0; }
    // The reload after the erase keeps the table's row count in step with names.
    void commitEditingStyle(TableView* table, int, IndexPath p) override
    {
        names.erase(names.begin() + p.row);
        table->reloadData();
    }
    void didSelectRowAtIndexPath(TableView*, IndexPath p) override { events.push_back("select " + std::to_string(p.row)); }
    void didDeselectRowAtIndexPath(TableView*, IndexPath p) override { events.push_back("deselect " + std::to_string(p.row)); }
};

class Items : public CollectionViewDataSource {
public:
    int numberOfItemsInSection(CollectionView*, int) override { return 7; }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView* view, IndexPath p) override
    {
        // Only works once the grid has registered a cell class for "item".
        return view->dequeueReusableCellWithReuseIdentifier("item", p);
    }
};

} // namespace

TEST(UiWidgets, TableRowsAreTappedSelectedAndDeleted)
{
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 480));
    auto table = std::make_shared<TableView>(Rect(0, 0, 320, 480));
    window->addSubview(table);
    Rows rows;
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    table->reloadData();
    ASSERT_EQ(table->numberOfRowsInSection(0), 3);
    // Rows are 44 points tall, so row 1 starts at y 44 and three rows make 132.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->frame(), Rect(0, 44, 320, 44));
    EXPECT_EQ(table->contentSize().height, 132);

    // Taps at y 50 and y 100 land in rows 1 (44 to 88) and 2 (88 to 132).
    window->tap({100, 50}, 0.0);  // on "Lead"
    window->tap({100, 100}, 1.0);  // on "Pad"
    // With single selection, tapping a second row first deselects the first one.
    EXPECT_EQ(rows.events, (std::vector<std::string>{"select 1", "deselect 1", "select 2"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));

    table->setAllowsMultipleSelection(true);
    table->selectRowAtIndexPath(IndexPath{0, 0}, false, TableView::ScrollPosition::None);
    EXPECT_EQ(table->indexPathsForSelectedRows().size(), 2u);
    window->tap({100, 100}, 2.0);  // toggles "Pad" off
    // In multiple selection a tap on a selected row deselects it and leaves row 0 selected.
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 0}}));

    EXPECT_FALSE(table->deleteRowByUser({0, 0}));
    EXPECT_TRUE(table->deleteRowByUser({0, 1}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    // After row 1 is deleted, "Pad" moves up from row 2 to row 1.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->textLabel()->text(), "Pad");
}

// One table shows folder after folder (the preset browser): reloaded with fewer rows after the
// user scrolled down a long folder, it shows its rows instead of the empty stretch below them.
TEST(UiWidgets, ATableReloadedWithFewerRowsThanItWasScrolledPastShowsThem)
{
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 220));
    auto table = std::make_shared<TableView>(Rect(0, 0, 320, 220));
    window->addSubview(table);
    Rows rows;
    rows.names.assign(20, "Factory sound");
    table->setDataSource(&rows);
    table->reloadData();
    EXPECT_TRUE(window->scrollWheel({100, 100}, {0, 5000}));
    // The wheel's 5000 points are clamped to the content: 20 rows of 44 make 880, minus the
    // 220-point view leaves 660.
    EXPECT_EQ(table->contentOffset(), (Point{0, 20 * 44 - 220}));

    rows.names = {"Factory", "User", "Program"};
    table->reloadData();
    // Three rows (132 points) fit in the 220-point view, so the offset falls back to 0.
    EXPECT_EQ(table->contentOffset(), (Point{0, 0}));
    window->tap({100, 50}, 0.0);
    // The tap at y 50 then lands on row 1, which it would not do if the old offset had been kept.
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1}));
}

TEST(UiWidgets, CollectionLaysItemsOutInLinesAndSelectsOne)
{
    CollectionViewFlowLayout layout;
    layout.itemSize = {40, 30};
    layout.minimumInteritemSpacing = 10;
    layout.minimumLineSpacing = 5;
    layout.sectionInset = {2, 4, 2, 4};
    auto grid = std::make_shared<CollectionView>(Rect(0, 0, 158, 100), layout);
    grid->registerClass<CollectionViewCell>("item");
    Items items;
    grid->setDataSource(&items);
    grid->reloadData();
    // 150 points across take three items of 40 with spacing 10.
    EXPECT_EQ(grid->frameForItemAtIndexPath({0, 2}), Rect(104, 2, 40, 30));
    // The fourth item starts the second line: y 2 + 30 + 5 = 37; a fourth item on the first line
    // would need 4 × 40 + 3 × 10 = 190 points.
    EXPECT_EQ(grid->frameForItemAtIndexPath({0, 3}), Rect(4, 37, 40, 30));
    // Seven items make three lines of three, three and one.
    EXPECT_EQ(grid->contentSize().height, 2 + 3 * 30 + 2 * 5 + 2);
    grid->selectItemAtIndexPath(IndexPath{0, 6}, false, CollectionView::Bottom);
    EXPECT_TRUE(grid->cellForItemAtIndexPath({0, 6})->isSelected());
    // Item 6 is on the third line at y 72, so its bottom is at 102; the view is 100 tall, so
    // scrolling to the bottom moves it by 2.
    EXPECT_EQ(grid->contentOffset().y, 2);  // the item's bottom edge at the view's
    grid->selectItemAtIndexPath(IndexPath{0, 1}, false, CollectionView::None);
    // Selecting item 1 in single selection replaces item 6.
    EXPECT_EQ(grid->indexPathsForSelectedItems(), (std::vector<IndexPath>{{0, 1}}));
}

TEST(UiWidgets, PlatformControlsChangeTheirValuesByTouch)
{
    auto window = std::make_shared<Window>(Rect(0, 0, 400, 400));
    auto segments = std::make_shared<SegmentedControl>(Rect(0, 0, 300, 30), std::vector<std::string>{"A", "B", "C"});
    auto toggle = std::make_shared<Switch>(Rect(0, 100, 50, 30));
    auto slider = std::make_shared<Slider>(Rect(0, 200, 228, 30));
    auto stepper = std::make_shared<Stepper>(Rect(0, 300, 100, 30));
    for (auto v : std::vector<std::shared_ptr<View>>{segments, toggle, slider, stepper})
        window->addSubview(v);
    int changes = 0;
    for (Control* c : std::vector<Control*>{segments.get(), toggle.get(), slider.get(), stepper.get()})
        c->addHandler([&](Control*) { ++changes; }, ControlEvents::ValueChanged);

    window->tap({250, 15}, 0.0);
    // Three segments share 300 points, 100 each, so x 250 falls in segment 2.
    EXPECT_EQ(segments->selectedSegmentIndex(), 2);
    segments->setSelectedSegmentIndex(7);
    // An index past the last segment leaves no segment selected.
    EXPECT_EQ(segments->selectedSegmentIndex(), SegmentedControl::noSegment);

    window->tap({25, 115}, 1.0);
    EXPECT_TRUE(toggle->isOn());

    // The track runs from 14 to 214 between the thumb's radii.
    Touch* t = window->beginTouch({14, 215}, 2.0);
    window->moveTouch(t, {114, 215}, 2.1);
    window->endTouch(t, {114, 215}, 2.2);
    // Dragging from 14 to 114 covers 100 of the 200-point track, hence half the range.
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);

    stepper->setMaximumValue(1);
    window->tap({80, 315}, 3.0);
    window->tap({80, 315}, 4.0);  // already at the maximum: no change
    EXPECT_EQ(stepper->value(), 1);
    // Four value changes in all, since the second stepper tap at the maximum changes nothing.
    EXPECT_EQ(changes, 4);
}

namespace {

// Takes touches even from controls, as a subclass may choose to.
class GreedyScrollView : public ScrollView {
public:
    using ScrollView::ScrollView;
    // Returning true for every view lets the scroll view take the touch even from a Control, which
    // ordinarily keeps it.
    bool touchesShouldCancelInContentView(View*) override { return true; }
};

} // namespace

TEST(UiWidgets, ScrollViewPansItsContentAndTakesTheTouchFromIt)
{
    auto window = std::make_shared<Window>(Rect(0, 0, 200, 200));
    auto scroll = std::make_shared<GreedyScrollView>(Rect(0, 0, 200, 200));
    scroll->setContentSize({200, 1000});
    auto content = std::make_shared<Control>(Rect(0, 0, 200, 1000));
    scroll->addSubview(content);
    window->addSubview(scroll);
    int cancels = 0;
    content->addHandler([&](Control*) { ++cancels; }, ControlEvents::TouchCancel);

    Touch* t = window->beginTouch({100, 150}, 0.0);
    window->moveTouch(t, {100, 100}, 0.1);
    window->moveTouch(t, {100, 50}, 0.2);
    window->endTouch(t, {100, 50}, 0.3);
    // Dragging up by 100 points scrolls the content down by 100, and the content control sees one
    // TouchCancel when the pan takes its touch.
    EXPECT_EQ(scroll->contentOffset().y, 100);
    EXPECT_EQ(cancels, 1);
    // Never beyond the content.
    t = window->beginTouch({100, 50}, 1.0);
    window->moveTouch(t, {100, 190}, 1.1);
    window->endTouch(t, {100, 190}, 1.2);
    // The drag down by 140 would give an offset of -40, which is clamped to 0.
    EXPECT_EQ(scroll->contentOffset().y, 0);

    scroll->setScrollEnabled(false);
    t = window->beginTouch({100, 150}, 2.0);
    window->moveTouch(t, {100, 50}, 2.1);
    window->endTouch(t, {100, 50}, 2.2);
    EXPECT_EQ(scroll->contentOffset().y, 0);
}

TEST(UiWidgets, OfferingADocumentRecordsItsPathOnlyWhenTheFileExists)
{
    // The record of offered paths is shared across tests, so it is cleared first so that the later
    // check sees only this test's path.
    DocumentInteractionController::clearOfferedPaths();
    auto missing = DocumentInteractionController::interactionControllerWithURL("/nonexistent/x.kyv_pack");
    // A file that does not exist is not offered and leaves no path behind.
    EXPECT_FALSE(missing->presentOptionsMenuFromRect(Rect(), nullptr, true));
    auto path = std::filesystem::temp_directory_path() / "corvane_ui_offer_test.kyv_pack";
    // Any file content serves; the offer only needs the file to exist.
    std::ofstream(path) << "zip";
    auto offer = DocumentInteractionController::interactionControllerWithURL(path.string());
    ScopedLogCapture capture;
    EXPECT_TRUE(offer->presentOptionsMenuFromRect(Rect(), nullptr, true));
    EXPECT_EQ(DocumentInteractionController::offeredPaths(), (std::vector<std::string>{path.string()}));
    // The temporary file is removed so that later runs start without it.
    std::filesystem::remove(path);
}
