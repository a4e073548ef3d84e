/*
 * Drives the sound browser's function buttons, swipes and title button through the shared rig, and
 * checks both the alert text shown and what ends up on disk. Each test opens the user folder and
 * taps rows and buttons. Any prompt is answered with enterName or choose, and the files, listed
 * rows and selection are then compared. In normal mode tapping a folder row enters it, while
 * tapAlt switches to a mode where rows are selected and the numbered buttons act on the selection.
 * The tests expect the user folder to hold Empty, Pads (with Inner/Deep and Soft), Broken, Lead,
 * Pad and notes.txt, and a separate Factory folder.
 */
#include "platform/graphics/Image.h"
#include "platform/ui/PopoverPresentationController.h"

#include "tests/screens/browser/BrowserTestSupport.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

using namespace BrowserTest;
using Strings = std::vector<std::string>;

namespace {

// Fixture that only adds the expected rejection text for names with forbidden characters, shared
// by the save and new-folder checks.
class BrowserCommands : public BrowserRig {
protected:
    // The characters the browser refuses in a name, quoted verbatim at the end of the error
    // message.
    std::string const invalidCharacters = "\\/:*?\"'<>|";
    // alertText joins an alert's title and message with " | ", so this is the whole text compared.
    std::string const invalidMessage =
        "ERROR | These characters cannot be used in a folder name.\n\n" + invalidCharacters;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Names

TEST_F(BrowserCommands, SaveAsksForANameAndWritesTheEngineState)
{
    // The saved file holds "state:" followed by this string, as the check of Fresh.corvane_snd
    // shows.
    serializer.state = "my sound";
    openInUser();
    manager->setPresetName("Init Pad");
    // In normal mode button 3 is Save. In alt mode the same button duplicates the selection
    // instead.
    tapFn(3);
    EXPECT_EQ(alertText(), "Save | Enter a name for the sound presets data.");
    EXPECT_EQ(alert()->textFields()[0]->text(), "Init Pad") << "the preset name is offered";
    // Surrounding spaces and the tab are trimmed, so the document is written as Fresh.corvane_snd
    // and the preset takes that name.
    enterName("  Fresh\t");
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(readFile(user / "Fresh.corvane_snd"), "state:my sound");
    EXPECT_EQ(manager->presetName(), "Fresh");
    EXPECT_EQ(selectedRows(), (Strings{"Fresh.corvane_snd"})) << "the new document is listed and selected";
}

TEST_F(BrowserCommands, SavingOverAnExistingDocumentAsksFirst)
{
    // The rig's existing Pad.corvane_snd holds "state:pad", so either answer can be told apart by
    // the file's contents.
    serializer.state = "new";
    openInUser();
    tapFn(3);
    enterName("Pad");
    EXPECT_EQ(alertText(), "Confirmation | 'Pad' already exists. Are you sure you want to overwrite it?");
    choose("Cancel");
    EXPECT_EQ(readFile(user / "Pad.corvane_snd"), "state:pad") << "Cancel leaves the document as it was";
    EXPECT_EQ(alert(), nullptr);

    tapFn(3);
    enterName("Pad");
    choose("OK");
    EXPECT_EQ(readFile(user / "Pad.corvane_snd"), "state:new");
}

TEST_F(BrowserCommands, EmptyAndInvalidNamesCallNothing)
{
    openInUser();
    auto const before = entries(user);
    // The serializer's call count proves that no rejected name ever reached the save path.
    int const serializations = serializer.serializeCalls;

    tapFn(3);
    enterName("   ");
    EXPECT_EQ(alert(), nullptr) << "an empty name does nothing, without a message";

    // A newline is not among the listed characters, yet it is rejected with the same message as
    // the others.
    for (std::string const& hostile : {std::string("../escape"), std::string("a/b"), std::string("x:y"),
                                       std::string("line\nbreak")}) {
        tapFn(3);
        enterName(hostile);
        EXPECT_EQ(alertText(), invalidMessage) << hostile;
        choose("OK");
    }
    // In normal mode button 2 is New Folder, which rejects names by the same rule.
    tapFn(2);
    enterName("new/folder");
    EXPECT_EQ(alertText(), invalidMessage);
    choose("OK");
    EXPECT_EQ(entries(user), before);
    EXPECT_EQ(serializer.serializeCalls, serializations) << "the manager was never asked";
    // "../escape" would resolve one level above the user folder, so this checks that nothing was
    // written outside it.
    EXPECT_FALSE(bfs::exists(tree / "escape.corvane_snd"));
}

TEST_F(BrowserCommands, NamesTheManagerRefusesShowItsMessageAndWriteNothing)
{
    openInUser();
    auto const before = entries(user);
    tapFn(2);
    EXPECT_EQ(alertText(), "New Folder | Enter a name for the folder.");
    EXPECT_EQ(alert()->textFields()[0]->text(), "");
    // ".." holds none of the forbidden characters, so it passes the browser's check, and the
    // manager refuses it with its own message.
    enterName("..");
    EXPECT_EQ(alertText(), "ERROR | " + manager->errorMessage());
    EXPECT_FALSE(manager->errorMessage().empty());
    choose("OK");

    tapFn(2);
    // Pads already exists in the user folder, so the name collides.
    enterName("Pads");
    EXPECT_EQ(alertText(), "ERROR | There is a directory with the same name.");
    choose("OK");
    EXPECT_EQ(entries(user), before);
}

TEST_F(BrowserCommands, NewFolderIsMadeAndListed)
{
    openInUser();
    tapFn(2);
    enterName("Basses");
    EXPECT_TRUE(bfs::is_directory(user / "Basses"));
    EXPECT_EQ(rows().front(), "Basses");
}

// Because a folder stands at the document's path, the overwrite question is asked before the write
// fails.
TEST_F(BrowserCommands, AFailedSaveShowsTheMessage)
{
    // A folder holds the document's name: the question comes, then the write fails.
    bfs::create_directories(user / "Taken.corvane_snd");
    openInUser();
    tapFn(3);
    enterName("Taken");
    EXPECT_EQ(alertText(), "Confirmation | 'Taken' already exists. Are you sure you want to overwrite it?");
    choose("OK");
    EXPECT_EQ(alertText(), "ERROR | Failed to save.");
    choose("OK");
    // The failed write must leave the folder untouched, neither replaced nor filled.
    EXPECT_TRUE(bfs::is_directory(user / "Taken.corvane_snd"));
    EXPECT_TRUE(bfs::is_empty(user / "Taken.corvane_snd"));
}

TEST_F(BrowserCommands, RenameOfAnEntry)
{
    openInUser();
    // Alt mode allows selecting a document without opening it, which the rename button needs.
    tapAlt();
    tapRow("Pad.corvane_snd");
    tapFn(1);
    // The prompt quotes the name without its extension.
    EXPECT_EQ(alertText(), "Rename 'Pad' | Enter a new name for the 'Pad'.");
    EXPECT_EQ(alert()->textFields()[0]->text(), "Pad");
    enterName("Big Pad");
    EXPECT_EQ(alert(), nullptr);
    // Only the base name is typed, and the extension is added back.
    EXPECT_TRUE(bfs::exists(user / "Big Pad.corvane_snd")) << "a preset keeps its file type";
    EXPECT_FALSE(bfs::exists(user / "Pad.corvane_snd"));

    // A name that is taken: the manager's message, nothing renamed.
    EXPECT_EQ(selectedRows(), (Strings{"Big Pad.corvane_snd"})) << "the renamed entry stays selected";
    // Lead.corvane_snd exists, so the rename fails with the manager's message and the target keeps
    // its own contents.
    tapFn(1);
    enterName("Lead");
    EXPECT_EQ(alertText(), "ERROR | Failed to rename file (or directory).");
    choose("OK");
    EXPECT_EQ(readFile(user / "Lead.corvane_snd"), "state:lead");
    EXPECT_TRUE(bfs::exists(user / "Big Pad.corvane_snd"));
}

TEST_F(BrowserCommands, RenameOfTheCurrentFolderFromItsTitle)
{
    openInUser();
    // In normal mode tapping a folder row enters it, so the title now names Pads.
    tapRow("Pads");
    tapDirectoryName();
    EXPECT_EQ(alertText(), "Rename 'Pads' | Enter a new name for the 'Pads'.");
    EXPECT_EQ(alert()->textFields()[0]->text(), "Pads");
    enterName("Strings");
    EXPECT_TRUE(bfs::is_directory(user / "Strings"));
    EXPECT_EQ(browser->btnDirectoryName()->currentTitle(), "Strings");

    // This folder is a sibling of the renamed current folder, so it collides with the next rename.
    bfs::create_directories(user / "Taken");
    tapDirectoryName();
    enterName("Taken");
    EXPECT_EQ(alertText(), "ERROR | There is a directory with the same name.");
    choose("OK");
    EXPECT_TRUE(bfs::is_directory(user / "Strings"));
}

// ---------------------------------------------------------------------------------------------
// Deletion

TEST_F(BrowserCommands, DeleteAsksAndOnlyOkDeletes)
{
    openInUser();
    tapAlt();
    tapRow("Pad.corvane_snd");
    tapFn(5);
    // A single item's question ends with its name, without extension.
    EXPECT_EQ(alertText(), "Delete | This item will be deleted immediately.\nAre you sure?\n\n'Pad'");
    choose("Cancel");
    EXPECT_TRUE(bfs::exists(user / "Pad.corvane_snd"));

    tapFn(5);
    choose("OK");
    EXPECT_FALSE(bfs::exists(user / "Pad.corvane_snd"));
    // The rows order folders first, then files, so Lead moves up to index 3 once Pad is gone.
    EXPECT_EQ(rowOf("Lead.corvane_snd"), 3);
    EXPECT_TRUE(selectedRows().empty());
    // Deletion also clears the selection held by the manager, not just the table's.
    EXPECT_FALSE(manager->selectedItem());

    tapRow("Pads");
    tapFn(5);
    EXPECT_EQ(alertText(),
              "Delete | This folder will be deleted immediately. Items in the folder are also deleted.\nAre you "
              "sure?\n\n'Pads'");
    choose("OK");
    EXPECT_FALSE(bfs::exists(user / "Pads"));
}

TEST_F(BrowserCommands, DeletingSeveralRows)
{
    openInUser();
    tapAlt();
    tapRow("Pad.corvane_snd");
    tapRow("Lead.corvane_snd");
    tapRow("Empty");
    tapFn(5);
    // With more than one item selected the question names none of them.
    EXPECT_EQ(alertText(), "Delete | These selected items will be deleted immediately.\nAre you sure?");
    choose("OK");
    EXPECT_EQ(entries(user), (Strings{"Broken.corvane_snd", "Pads", "notes.txt"}));
    EXPECT_TRUE(selectedRows().empty());
}

TEST_F(BrowserCommands, SwipeDelete)
{
    openInUser();
    auto* table = browser->tableView();
    // Builds the index path for a named row in section 0, looked up afresh because rows shift
    // after each deletion.
    auto row = [&](char const* name) { return Platform::IndexPath::forRow(rowOf(name), 0); };
    EXPECT_TRUE(browser->canEditRowAtIndexPath(table, row("notes.txt")));

    // Normal mode: the swiped row, whatever row is selected.
    tapRow("Lead.corvane_snd");
    // In normal mode a swipe deletes the swiped row, never the selected one.
    EXPECT_TRUE(table->deleteRowByUser(row("notes.txt")));
    EXPECT_EQ(alertText(), "Delete | This item will be deleted immediately.\nAre you sure?\n\n'notes'");
    choose("OK");
    EXPECT_FALSE(bfs::exists(user / "notes.txt"));
    EXPECT_TRUE(bfs::exists(user / "Lead.corvane_snd"));

    // Alt mode with two rows selected: the selected rows, after the question for several.
    tapAlt();
    tapRow("Pad.corvane_snd");
    tapRow("Lead.corvane_snd");
    // In alt mode with rows selected, the swipe acts on the selection, so Broken survives.
    EXPECT_TRUE(table->deleteRowByUser(row("Broken.corvane_snd")));
    EXPECT_EQ(alertText(), "Delete | These selected items will be deleted immediately.\nAre you sure?");
    choose("OK");
    EXPECT_EQ(entries(user), (Strings{"Broken.corvane_snd", "Empty", "Pads"}));

    // Factory entries cannot be swiped away.
    tapAlt();
    // The Factory folder is reached from the top level, so the test goes back out of the user
    // folder first.
    tapGoBack();
    tapRow("Factory");
    EXPECT_FALSE(browser->canEditRowAtIndexPath(table, row("Warm.corvane_snd")));
    // A refused swipe returns false and asks nothing.
    EXPECT_FALSE(table->deleteRowByUser(row("Warm.corvane_snd")));
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(BrowserCommands, AFailedDeleteSaysSo)
{
    openInUser();
    tapAlt();
    tapRow("Pad.corvane_snd");
    tapFn(5);
    // Another program takes the document away while the question is shown.
    bfs::remove(user / "Pad.corvane_snd");
    choose("OK");
    EXPECT_EQ(alertText(), "ERROR | The selected file (or directory) can not be deleted.");
    choose("OK");
    // After the failure the list is refreshed, so the missing document is no longer shown.
    EXPECT_EQ(rows(), (Strings{"Empty", "Pads", "Broken.corvane_snd", "Lead.corvane_snd", "notes.txt"}));

    // Several rows: the ones that can go do, the message tells of the others.
    tapRow("Lead.corvane_snd");
    tapRow("notes.txt");
    tapFn(5);
    // Only notes.txt is removed. Lead can still be deleted, so the batch deletes what it can and
    // reports the rest.
    bfs::remove(user / "notes.txt");
    choose("OK");
    EXPECT_EQ(alertText(), "ERROR | The selected file (or directory) can not be deleted.");
    EXPECT_FALSE(bfs::exists(user / "Lead.corvane_snd"));
}

// ---------------------------------------------------------------------------------------------
// Moving

TEST_F(BrowserCommands, MoveOffersTheUserTreeWithoutImpossibleDestinations)
{
    openInUser();
    tapAlt();
    tapRow("Pads");
    // In alt mode button 4 is Move, shown as an action sheet of destination folders.
    tapFn(4);
    Platform::AlertController* sheet = alert();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->preferredStyle(), Platform::AlertController::Style::ActionSheet);
    EXPECT_EQ(sheet->title(), "Move");
    EXPECT_EQ(sheet->message(), "Please select the destination folder.");
    Strings titles;
    std::string enabled;
    for (auto const& action : sheet->actions()) {
        titles.push_back(action->title());
        enabled += action->isEnabled() ? '1' : '0';
        EXPECT_EQ(action->style(), Platform::AlertAction::Style::Default);
    }
    // A tab stands for each level below the user root, so Inner is two levels deep.
    EXPECT_EQ(titles, (Strings{"User", "\tEmpty", "\tPads", "\t\tInner"}));
    // User is disabled because Pads is already there. Pads and Inner are disabled because a folder
    // cannot move into itself or its own subfolders.
    EXPECT_EQ(enabled, "0100") << "not where it is, not into itself or its inside";
    auto* popover = sheet->popoverPresentationController();
    ASSERT_NE(popover, nullptr);
    // On a pad the sheet is anchored to the Move button's bounds.
    EXPECT_EQ(popover->sourceView(), browser->btnFn(4));
    EXPECT_EQ(popover->sourceRect(), browser->btnFn(4)->bounds());
    EXPECT_EQ(popover->permittedArrowDirections(), Platform::PopoverArrowDirection::Any);

    ASSERT_TRUE(sheet->chooseActionWithTitle("\tEmpty"));
    // The folder moves with its whole subtree.
    EXPECT_TRUE(bfs::exists(user / "Empty" / "Pads" / "Inner" / "Deep.corvane_snd"));
    EXPECT_FALSE(bfs::exists(user / "Pads"));
    EXPECT_FALSE(manager->selectedItem());
    EXPECT_TRUE(selectedRows().empty());
}

TEST_F(BrowserCommands, MovingSeveralRowsIntoASubfolder)
{
    openInUser();
    tapAlt();
    tapRow("Pad.corvane_snd");
    tapRow("Lead.corvane_snd");
    tapFn(4);
    ASSERT_NE(alert(), nullptr);
    choose("\t\tInner");
    EXPECT_EQ(entries(user / "Pads" / "Inner"), (Strings{"Deep.corvane_snd", "Lead.corvane_snd", "Pad.corvane_snd"}));
    EXPECT_EQ(rows(), (Strings{"Empty", "Pads", "Broken.corvane_snd", "notes.txt"}));
}

TEST_F(BrowserCommands, NoPossibleDestinationShowsTheMissingFolderAlert)
{
    // With both subfolders gone only the user root remains, and that is where the document already
    // is, so no destination can be chosen.
    bfs::remove_all(user / "Pads");
    bfs::remove_all(user / "Empty");
    openInUser();
    tapAlt();
    tapRow("Pad.corvane_snd");
    tapFn(4);
    EXPECT_EQ(alertText(), "Move | A destination folder is required.\n");
    EXPECT_EQ(alert()->actions().size(), 1u);
    choose("OK");
    EXPECT_TRUE(bfs::exists(user / "Pad.corvane_snd"));
}

TEST_F(BrowserCommands, AMoveOntoATakenNameChangesNothing)
{
    // A document of the same name in the destination makes the move do nothing, and neither file
    // changes.
    writeFile(user / "Empty" / "Pad.corvane_snd", "state:other");
    openInUser();
    tapAlt();
    tapRow("Pad.corvane_snd");
    tapFn(4);
    choose("\tEmpty");
    EXPECT_EQ(readFile(user / "Pad.corvane_snd"), "state:pad");
    EXPECT_EQ(readFile(user / "Empty" / "Pad.corvane_snd"), "state:other");
}

// ---------------------------------------------------------------------------------------------
// Duplicating

TEST_F(BrowserCommands, DuplicateCopiesUnderTheFirstFreeName)
{
    // Since "Pad (COPY)" is already taken, the duplicate falls through to the numbered name.
    writeFile(user / "Pad (COPY).corvane_snd", "state:older copy");
    openInUser();
    tapAlt();
    tapRow("Pad.corvane_snd");
    tapFn(3);
    EXPECT_EQ(readFile(user / "Pad (COPY 0).corvane_snd"), "state:pad");
    EXPECT_EQ(readFile(user / "Pad (COPY).corvane_snd"), "state:older copy");
    EXPECT_EQ(rowOf("Pad (COPY 0).corvane_snd"), 4) << "listed, in name order";
    EXPECT_EQ(selectedRows(), (Strings{"Pad.corvane_snd"})) << "the copy is not selected";

    // In alt mode tapping a selected row deselects it, so only Pads is duplicated next.
    tapRow("Pad.corvane_snd");
    tapRow("Pads");
    tapFn(3);
    EXPECT_EQ(readFile(user / "Pads (COPY)" / "Inner" / "Deep.corvane_snd"), "state:deep") << "a folder with its tree";
}

// ---------------------------------------------------------------------------------------------
// Sending

TEST_F(BrowserCommands, SendPacksTheDocumentAndOffersIt)
{
    openInUser();
    tapAlt();
    tapRow("Pad.corvane_snd");
    // In alt mode button 2 is Send. It packs the selection into tmp as <name>.<extension>_pack and
    // offers that file.
    tapFn(2);
    bfs::path const packed = tree / "tmp" / "Pad.corvane_snd_pack";
    EXPECT_TRUE(bfs::is_regular_file(packed));
    // offeredPaths keeps every path offered so far, which is why the second send makes it two.
    EXPECT_EQ(Platform::DocumentInteractionController::offeredPaths(), (Strings{packed.string()}));
    ASSERT_NE(browser->interactionController(), nullptr);
    EXPECT_EQ(browser->interactionController()->path(), packed.string());
    // The browser is the interaction controller's delegate and supplies itself, its view and its
    // frame for the preview.
    EXPECT_EQ(browser->interactionController()->delegate(), browser.get());
    EXPECT_EQ(browser->documentInteractionControllerViewControllerForPreview(nullptr), browser.get());
    EXPECT_EQ(browser->documentInteractionControllerViewForPreview(nullptr), browser->view());
    EXPECT_EQ(browser->documentInteractionControllerRectForPreview(nullptr), browser->view()->frame());
    EXPECT_EQ(alert(), nullptr);

    // A folder is packed whole, under its own name.
    tapRow("Pad.corvane_snd");
    tapRow("Pads");
    tapFn(2);
    EXPECT_TRUE(bfs::is_regular_file(tree / "tmp" / "Pads.corvane_snd_pack"));
    EXPECT_EQ(Platform::DocumentInteractionController::offeredPaths().size(), 2u);
    EXPECT_TRUE(bfs::exists(packed)) << "packed files stay";
}

TEST_F(BrowserCommands, SendingAnEmptyFolderSaysItIsEmpty)
{
    openInUser();
    tapAlt();
    tapRow("Empty");
    tapFn(2);
    EXPECT_EQ(alertText(), "Error | The directory is empty.\n");
    EXPECT_TRUE(Platform::DocumentInteractionController::offeredPaths().empty());
    EXPECT_FALSE(bfs::exists(tree / "tmp" / "Empty.corvane_snd_pack"));
}

TEST_F(BrowserCommands, AFailedPackOffersNothingAndSaysWhy)
{
    openInUser();
    tapAlt();
    tapRow("Pad.corvane_snd");
    // The temporary folder is gone: the archive cannot be written.
    ::setenv("CORVANE_TMPDIR", (tree / "missing" / "deeper").c_str(), 1);
    tapFn(2);
    EXPECT_EQ(alertText(), "ERROR | Failed to pack the file.");
    EXPECT_TRUE(Platform::DocumentInteractionController::offeredPaths().empty());
    // No interaction controller is kept after a failed pack.
    EXPECT_EQ(browser->interactionController(), nullptr);
}

TEST_F(BrowserCommands, ASoleTreeOfAnotherKindPacksWithItsOwnType)
{
    // A manager with one user directory and another extension. Its only row is the document, and
    // the pack name follows its extension.
    Lumora::PresetDocFileManager::Config c;
    c.serializer = &serializer;
    c.serializeWhat = Lumora::SerializeWhat::ArpeggiatorPart;
    c.name = "Arpeggiator";
    c.fileExtension = "kyv_arp";
    c.pathConfig.userDirectory = (tree / "Arp").string();
    writeFile(tree / "Arp" / "Up Down.kyv_arp", "state:updown");
    manager = std::make_unique<Lumora::PresetDocFileManager>(c, nullptr);
    open(false);
    EXPECT_EQ(rows(), (Strings{"Up Down.kyv_arp"}));
    tapFn(3);
    EXPECT_EQ(alertText(), "Save | Enter a name for the arpeggiator data.");
    choose("Cancel");
    tapAlt();
    tapRow("Up Down.kyv_arp");
    tapFn(2);
    EXPECT_TRUE(bfs::is_regular_file(tree / "tmp" / "Up Down.kyv_arp_pack"));
}

// ---------------------------------------------------------------------------------------------
// Copy and paste (no button invokes them)

TEST_F(BrowserCommands, CopyAndPasteRefreshOnlyWhenTheManagerDidSomething)
{
    openInUser();
    // Nothing has been copied yet, so paste must neither refresh nor show an alert.
    browser->commandPaste();
    EXPECT_EQ(alert(), nullptr) << "nothing copied: no refresh, no message";
    tapRow("Pad.corvane_snd");
    // Copy and paste are called directly, because these tests press no button for them.
    browser->commandCopy();
    tapRow("Pads");
    browser->commandPaste();
    EXPECT_EQ(readFile(user / "Pads" / "Pad.corvane_snd"), "state:pad");
    // The pasted document appears among the Pads folder's rows in name order.
    EXPECT_EQ(rows(), (Strings{"Inner", "Pad.corvane_snd", "Soft.corvane_snd"}));
}

// ---------------------------------------------------------------------------------------------
// Rendering

TEST_F(BrowserCommands, RendersToAPicture)
{
    openInUser();
    tapRow("Pad.corvane_snd");
    Platform::Image normal = window->renderToImage(2);
    EXPECT_EQ(normal.pixelWidth(), 800);
    tapAlt();
    tapRow("Lead.corvane_snd");
    Platform::Image alt = window->renderToImage(2);
    tapFn(4);
    ASSERT_NE(alert(), nullptr);
    Platform::Image move = window->renderToImage(2);
    choose("\tEmpty");
    tapRow("Pads");
    tapFn(5);
    Platform::Image question = window->renderToImage(2);
    // Written beside the test program, for a look.
    boost::system::error_code ec;
    // On Linux /proc/self/exe links to the test program. If it cannot be read, the pictures are
    // not written and the test still passes.
    bfs::path const folder = bfs::read_symlink("/proc/self/exe", ec).parent_path();
    if (!ec) {
        EXPECT_TRUE(normal.writePNG((folder / "browser-normal.png").string()));
        EXPECT_TRUE(alt.writePNG((folder / "browser-alt.png").string()));
        EXPECT_TRUE(move.writePNG((folder / "browser-move.png").string()));
        EXPECT_TRUE(question.writePNG((folder / "browser-delete.png").string()));
    }
}
