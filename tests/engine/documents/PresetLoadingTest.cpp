/*
 * Exercises PresetDocFileManager over fixture trees named Factory and User, with a fake serializer
 * that supplies and accepts the sound's state text and an observer that records every place the
 * browser is moved to. Places are written as a tree name, a colon and a path inside that tree,
 * below a virtual top. The tests keep the browser's own state (current directory and selection)
 * apart from the document playing, which loading sets and which next and previous step from.
 * Loading by index, the host's list, saving, backup and restore, and use from a second thread are
 * each checked.
 */
#include "engine/documents/PresetDocFileManager.h"

#include "tests/engine/documents/PresetTrees.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace bfs = boost::filesystem;
using Lumora::PresetDocFileManager;
using Item = Lumora::PresetDocFileManager::Item;
using LumoraTest::readFile;
using LumoraTest::writeFile;

namespace {

// Members start in declaration order, so trees, serializer and observer exist before manager is
// built from them.
class PresetLoadingTest : public ::testing::Test {
protected:
    LumoraTest::PresetTrees trees;
    LumoraTest::FakeSerializer serializer;
    LumoraTest::RecordingObserver observer;
    PresetDocFileManager manager{trees.config(&serializer), &observer};

    // Returns each item's stem so listings compare as plain names without extension.
    std::vector<std::string> stems(std::vector<Item> const& items) {
        std::vector<std::string> out;
        for (Item const& item : items)
            out.push_back(item.stem());
        return out;
    }
};

} // namespace

TEST_F(PresetLoadingTest, FactoryPresetsLoadByIndexWithoutMovingTheBrowser) {
    // The factory list holds the two presets at the Factory top, and programList holds P1 and P2.
    EXPECT_EQ(stems(manager.factoryPrisetList()), (std::vector<std::string>{"Bright", "Warm"}));
    EXPECT_EQ(stems(manager.programList()), (std::vector<std::string>{"P1", "P2"}));

    // Loading by index sets the serializer's state and the preset name but leaves the browser at
    // the virtual top and tells the observer nothing.
    ASSERT_TRUE(manager.loadFactoryPriset(1));
    EXPECT_EQ(serializer.state, "warm");
    EXPECT_EQ(manager.presetName(), "Warm");
    EXPECT_TRUE(manager.isInVirtualTop());
    EXPECT_TRUE(observer.places.empty());
    ASSERT_TRUE(manager.changeDirectory("Factory:."));
    ASSERT_TRUE(manager.loadFactoryPriset(0));
    EXPECT_EQ(manager.presetName(), "Bright");
    EXPECT_FALSE(manager.selectedItem()) << "the tree in view shows no selection";

    // While the tree browses a sub-folder, the index still counts in the top list.
    ASSERT_TRUE(manager.changeDirectory("Factory:Pads"));
    ASSERT_TRUE(manager.loadFactoryPriset(1));
    EXPECT_EQ(manager.presetName(), "Warm");
    EXPECT_EQ(manager.currentDirectory(), "Factory:Pads");
    // Index 2 equals the list's length, so the call fails and the name stays Warm.
    EXPECT_FALSE(manager.loadFactoryPriset(2));
    EXPECT_EQ(manager.presetName(), "Warm");
}

TEST_F(PresetLoadingTest, ProgramListServesTheHostWhenAsked) {
    EXPECT_EQ(stems(manager.factoryPrisetListForAUHost()), (std::vector<std::string>{"Bright", "Warm"}));
    // With the flag set the host's list is the program list, so index 1 loads P2.
    manager.setUseProgListAsFactoryPrisetForAUv3Host(true);
    EXPECT_EQ(stems(manager.factoryPrisetListForAUHost()), (std::vector<std::string>{"P1", "P2"}));
    ASSERT_TRUE(manager.loadFactoryPrisetForAUHost(1));
    EXPECT_EQ(serializer.state, "p2");
    EXPECT_EQ(manager.presetName(), "P2");

    EXPECT_FALSE(manager.loadProgram(2)) << "an index equal to the list's length";
    EXPECT_EQ(manager.presetName(), "P2");
    EXPECT_EQ(serializer.state, "p2");
    // Clearing the flag switches the host's list back to the factory presets.
    manager.setUseProgListAsFactoryPrisetForAUv3Host(false);
    ASSERT_TRUE(manager.loadFactoryPrisetForAUHost(0));
    EXPECT_EQ(manager.presetName(), "Bright");
}

TEST_F(PresetLoadingTest, SteppingEntersTheFactoryAndWraps) {
    // The first step from the virtual top moves the browser into the Factory top and reports that
    // place once.
    ASSERT_TRUE(manager.loadNext());
    EXPECT_EQ(observer.places, (std::vector<std::string>{"Factory:."}));
    EXPECT_EQ(manager.presetName(), "Bright");
    ASSERT_TRUE(manager.loadNext());
    EXPECT_EQ(manager.presetName(), "Warm");
    ASSERT_TRUE(manager.loadNext());
    EXPECT_EQ(manager.presetName(), "Bright") << "wraps past the last preset, skipping other files";

    ASSERT_TRUE(manager.changeDirectory("User:Abc"));
    ASSERT_TRUE(manager.select(Item(trees.user / "Abc" / "c.corvane_snd", Item::Preset, "c", "corvane_snd", true,
                                    true, true, true, true, true, true)));
    ASSERT_TRUE(manager.load());
    // From c, the last of a, b, c in User:Abc, next wraps to a and previous returns to c.
    ASSERT_TRUE(manager.loadNext());
    EXPECT_EQ(manager.presetName(), "a");
    ASSERT_TRUE(manager.loadPrevious());
    EXPECT_EQ(manager.presetName(), "c");

    // With no document playing, the browser's folder is where a step looks.
    manager.initialize();
    // initialize leaves no document playing, so the step searches the browser's folder, which
    // holds only folders; it fails and the name stays "initialized".
    ASSERT_TRUE(manager.changeDirectory("User:OnlyFolders"));
    EXPECT_FALSE(manager.loadNext());
    EXPECT_EQ(manager.presetName(), "initialized");

    // With the config built from these flags, a step from the virtual top finds nothing to load.
    PresetDocFileManager noFactory(trees.config(&serializer, false, true, true), nullptr);
    EXPECT_FALSE(noFactory.loadNext());
}

// The header's arrows step from the sound playing, wherever the browser was left: its folder and
// selection follow the step.
TEST_F(PresetLoadingTest, SteppingStartsFromTheDocumentPlayingNotFromTheBrowsersPlace) {
    ASSERT_TRUE(manager.changeDirectory("User:Abc"));
    ASSERT_TRUE(manager.select(Item(trees.user / "Abc" / "b.corvane_snd", Item::Preset, "b", "corvane_snd", true,
                                    true, true, true, true, true, true)));
    ASSERT_TRUE(manager.load());
    EXPECT_EQ(manager.playingDocumentString(), "User:Abc/b.corvane_snd");
    // The browser went on to another tree and selected something there without loading it.
    ASSERT_TRUE(manager.changeDirectory("Factory:."));
    ASSERT_TRUE(manager.select(Item(trees.factory / "Warm.corvane_snd", Item::Preset, "Warm", "corvane_snd", true,
                                    true, true, true, true, true, true)));
    observer.places.clear();
    // Stepping starts from b, the document playing, so it loads c although Warm is selected in
    // Factory; the browser returns to User:Abc, selects c and reports only that place.
    ASSERT_TRUE(manager.loadNext());
    EXPECT_EQ(manager.presetName(), "c");
    EXPECT_EQ(manager.currentDirectory(), "User:Abc");
    EXPECT_EQ(manager.selectedItem().stem(), "c");
    EXPECT_EQ(observer.places, std::vector<std::string>{"User:Abc"});
    ASSERT_TRUE(manager.loadPrevious());
    EXPECT_EQ(manager.presetName(), "b");

    // A stored state names its document; an older one only the preset, in the folder it browsed.
    PresetDocFileManager restored(trees.config(&serializer), nullptr);
    // A manager given only the stored string steps from b to c without any browsing.
    restored.setPlayingDocumentString("User:Abc/b.corvane_snd");
    ASSERT_TRUE(restored.loadNext());
    EXPECT_EQ(restored.presetName(), "c");
    PresetDocFileManager older(trees.config(&serializer), nullptr);
    ASSERT_TRUE(older.changeDirectory("Factory:."));
    // An older state gives only a name, looked up in the browser's current folder; Warm is found
    // there, and next wraps to Bright.
    older.findPlayingDocumentByName("Warm");
    ASSERT_TRUE(older.loadNext());
    EXPECT_EQ(older.presetName(), "Bright");

    // Nothing outside the trees, nor a tree not in use, is ever a document playing.
    for (char const* named : {"User:../outside/Stolen.corvane_snd", "User:/etc/passwd", "Nope:a.corvane_snd",
                              "User:Abc/missing.corvane_snd", "no colon"}) {
        // Each is refused and leaves the playing document empty: a path climbing out of User, an
        // absolute path, an unknown tree, a missing file and a string without a colon.
        restored.setPlayingDocumentString(named);
        EXPECT_EQ(restored.playingDocumentString(), "") << named;
    }
    // A plain path outside the trees is refused the same way.
    restored.setPlayingDocument(trees.folder / "outside" / "Stolen.corvane_snd");
    EXPECT_TRUE(restored.playingDocument().empty());
}

TEST_F(PresetLoadingTest, LoadNeedsAPresetAndAReadableText) {
    // load fails at the virtual top, with no selection, and on a file that is not a preset.
    EXPECT_FALSE(manager.load()) << "at the virtual top";
    ASSERT_TRUE(manager.changeDirectory("Factory:."));
    EXPECT_FALSE(manager.load()) << "nothing selected";
    ASSERT_TRUE(manager.select(Item(trees.factory / "readme.txt", Item::OtherFile, "readme", "txt", false, false,
                                    false, false, false, false, false)));
    EXPECT_FALSE(manager.load());
    ASSERT_TRUE(manager.changeDirectory("User:."));
    writeFile(trees.user / "Broken.corvane_snd", "not a state");
    // The item's path is empty, yet the load reaches Broken in User:., as the serializer's refusal
    // of its text shows, and the preset name stays empty.
    ASSERT_TRUE(manager.select(Item({}, Item::Preset, "Broken", "corvane_snd", false, false, false, false, false,
                                    false, false)));
    EXPECT_FALSE(manager.load()) << "the serializer refuses the text";
    EXPECT_EQ(manager.presetName(), "");
    ASSERT_TRUE(manager.select(Item({}, Item::Preset, "Mine", "corvane_snd", false, false, false, false, false, false,
                                    false)));
    ASSERT_TRUE(manager.load());
    EXPECT_EQ(manager.presetName(), "Mine");
    // Every call to the serializer in this test asked for the whole sound preset.
    for (Lumora::SerializeWhat mask : serializer.masks)
        EXPECT_EQ(mask, Lumora::SerializeWhat::SoundPreset);
}

TEST_F(PresetLoadingTest, SavingWritesTheSerializersTextIntoWritableTreesOnly) {
    serializer.state = "fresh";
    ASSERT_TRUE(manager.changeDirectory("Factory:."));
    // The Factory tree takes no saves: the message is set and no file appears.
    EXPECT_FALSE(manager.save("Mine"));
    EXPECT_EQ(manager.errorMessage(), "It can not be saved here.");
    EXPECT_FALSE(bfs::exists(trees.factory / "Mine.corvane_snd"));

    ASSERT_TRUE(manager.changeDirectory("User:."));
    // The slash becomes a dash; the file holds the serializer's text, and the saved document
    // becomes both the preset name and the selection.
    ASSERT_TRUE(manager.save("New/Sound"));
    EXPECT_EQ(readFile(trees.user / "New-Sound.corvane_snd"), "state:fresh");
    EXPECT_EQ(manager.presetName(), "New-Sound");
    EXPECT_EQ(manager.selectedItem().name(), "New-Sound.corvane_snd");

    ASSERT_TRUE(manager.save("Mine"));
    EXPECT_EQ(readFile(trees.user / "Mine.corvane_snd"), "state:fresh") << "an existing document is replaced";
    // Each slash becomes a dash, so the name stays one file inside User and nothing lands beside
    // the trees.
    ASSERT_TRUE(manager.save("../../escape"));
    EXPECT_TRUE(bfs::exists(trees.user / "..-..-escape.corvane_snd"));
    EXPECT_FALSE(bfs::exists(trees.folder / "escape.corvane_snd"));
}

TEST_F(PresetLoadingTest, InitializeBackupAndRestore) {
    // Nothing can be restored until backup has run.
    EXPECT_FALSE(manager.canRestore());
    ASSERT_TRUE(manager.loadFactoryPriset(0));
    manager.backup();
    EXPECT_TRUE(manager.canRestore());
    // initialize resets the serializer to its default state; restore brings back the state and
    // name kept by backup.
    manager.initialize();
    EXPECT_EQ(manager.presetName(), "initialized");
    EXPECT_EQ(serializer.state, "default");
    ASSERT_TRUE(manager.restore());
    EXPECT_EQ(manager.presetName(), "Bright");
    EXPECT_EQ(serializer.state, "bright");

    // The chosen part is what initialize passes to the serializer afterwards.
    manager.setSerializeWhat(Lumora::SerializeWhat::SoundParameters);
    EXPECT_EQ(manager.serializeWhat(), Lumora::SerializeWhat::SoundParameters);
    manager.initialize();
    EXPECT_EQ(serializer.masks.back(), Lumora::SerializeWhat::SoundParameters);
    // setPresetName changes the name directly, without loading.
    manager.setPresetName("Named");
    EXPECT_EQ(manager.presetName(), "Named");
}

// The plug-in's host lists and loads factory presets from its own thread while the main thread
// browses the same manager.
TEST_F(PresetLoadingTest, HostThreadLoadsWhileTheMainThreadBrowses) {
    // Counts the host thread's successful loads; each of its 200 rounds takes the host list and
    // loads one entry from it.
    std::atomic<int> loaded{0};
    std::thread host([&] {
        for (int i = 0; i < 200; ++i) {
            std::vector<Item> const list = manager.factoryPrisetListForAUHost();
            if (!list.empty() && manager.loadFactoryPrisetForAUHost(static_cast<unsigned>(i % list.size())))
                ++loaded;
        }
    });
    // Meanwhile the main thread moves between the Factory top and Pads, lists items and selects
    // Bright, so listing, selecting and loading overlap.
    for (int i = 0; i < 200; ++i) {
        manager.changeDirectory(i % 2 ? "Factory:Pads" : "Factory:.");
        manager.itemList(false);
        manager.select(Item({}, Item::Preset, "Bright", "corvane_snd", false, false, false, false, false, false, false));
        (void)manager.presetName();
    }
    host.join();
    // Every host load succeeds despite the browsing, and the name ends as one of the two factory
    // presets.
    EXPECT_EQ(loaded.load(), 200);
    EXPECT_TRUE(manager.presetName() == "Bright" || manager.presetName() == "Warm");
}
