#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RenderThread.h"
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using Platform::Array;
using Platform::Dictionary;
using Platform::UserDefaults;
using Platform::Value;

namespace {

std::string fileText(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> leftovers(std::string const& folder) {
    std::vector<std::string> names;
    for (auto const& entry : boost::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.find(".tmp.") != std::string::npos)
            names.push_back(name);
    }
    return names;
}

// Runs body in a child process and answers its exit status.
template <class Body>
int inChildProcess(Body body) {
    pid_t child = ::fork();
    if (child == 0) {
        int status = body();
        ::_exit(status);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

class UserDefaultsTest : public ::testing::Test {
protected:
    ScratchFolder folder;
    std::string path = folder / "prefs/suite.defaults";
};

TEST_F(UserDefaultsTest, RegisteredDefaultsAnswerUntilAValueIsStoredAndAreNeverWritten) {
    auto store = std::make_shared<UserDefaults>(path);
    store->registerDefaults({{"tempo", 120.0}, {"omni", true}, {"name", "x"}});
    EXPECT_DOUBLE_EQ(store->doubleForKey("tempo"), 120.0);
    EXPECT_TRUE(store->boolForKey("omni"));
    EXPECT_FALSE(store->objectForKey("missing"));
    EXPECT_EQ(store->integerForKey("missing"), 0);
    EXPECT_FALSE(store->stringForKey("missing"));

    store->setDouble("tempo", 90.5);
    EXPECT_DOUBLE_EQ(store->doubleForKey("tempo"), 90.5);
    store->removeObjectForKey("tempo");
    EXPECT_DOUBLE_EQ(store->doubleForKey("tempo"), 120.0);
    store->setBool("other", true);
    EXPECT_EQ(fileText(path).find("omni"), std::string::npos);
    EXPECT_EQ(fileText(path).find("tempo"), std::string::npos);
}

TEST_F(UserDefaultsTest, ValuesSurviveReopeningTheFileAndReachAnotherInstance) {
    Array ports{Value(12345), Value(-7)};
    {
        auto store = UserDefaults::atPath(path);
        EXPECT_EQ(UserDefaults::atPath(path), store);   // one store per file within the process
        store->setBool("flag", true);
        store->setInteger("count", 4000000000LL);
        store->setFloat("size", 45.5f);
        store->setObject("dir", "Factory:/Bass");
        store->setObject("ports", ports);
        store->setObject("blob", Platform::Data{1, 2, 3});
        store->setObject("dict", Dictionary{{"a", 1}});
        EXPECT_TRUE(store->synchronize());
    }
    // The process restarting: no store object is left, the file is read afresh.
    auto reopened = UserDefaults::atPath(path);
    EXPECT_TRUE(reopened->boolForKey("flag"));
    EXPECT_EQ(reopened->integerForKey("count"), 4000000000LL);
    EXPECT_FLOAT_EQ(reopened->floatForKey("size"), 45.5f);
    EXPECT_EQ(reopened->stringForKey("dir"), "Factory:/Bass");
    EXPECT_EQ(reopened->arrayForKey("ports"), ports);
    EXPECT_EQ(reopened->dataForKey("blob"), (Platform::Data{1, 2, 3}));
    EXPECT_EQ(reopened->dictionaryForKey("dict"), (Dictionary{{"a", 1}}));
    EXPECT_FALSE(reopened->arrayForKey("flag"));   // a wrong kind is no array

    // A second program's store over the same file sees each change at its next read, and
    // neither loses the other's keys.
    UserDefaults other(path);
    reopened->setInteger("fromFirst", 1);
    EXPECT_EQ(other.integerForKey("fromFirst"), 1);
    other.setInteger("fromSecond", 2);
    reopened->setInteger("fromFirst", 3);
    EXPECT_EQ(other.integerForKey("fromSecond"), 2);
    EXPECT_EQ(other.integerForKey("fromFirst"), 3);
    EXPECT_EQ(reopened->integerForKey("fromSecond"), 2);
}

TEST_F(UserDefaultsTest, AnotherProcessWritingKeepsOurKeysAndIsSeenHere) {
    auto store = UserDefaults::atPath(path);
    store->setInteger("mine", 1);
    int status = inChildProcess([&] {
        UserDefaults child(path);
        if (child.integerForKey("mine") != 1)
            return 1;
        child.setObject("theirs", "written by the other program");
        return child.synchronize() ? 0 : 2;
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(store->stringForKey("theirs"), "written by the other program");
    store->setInteger("mine", 5);
    UserDefaults fresh(path);
    EXPECT_EQ(fresh.integerForKey("mine"), 5);
    EXPECT_EQ(fresh.stringForKey("theirs"), "written by the other program");
}

TEST_F(UserDefaultsTest, AFailedWriteLeavesTheWholeOldFileAndNoTemporaryFile) {
    auto store = UserDefaults::atPath(path);
    store->setInteger("kept", 7);
    std::string before = fileText(path);

    // The other process may write only a few bytes: its write of a large value fails midway.
    int status = inChildProcess([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Platform::setLogSink([](std::string const&) {});
        UserDefaults child(path);
        child.setObject("large", std::string(10000, 'x'));
        // The value stays in memory, but is reported as not on disk.
        bool answered = child.stringForKey("large").has_value();
        return answered && !child.synchronize() ? 0 : 1;
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(fileText(path), before);
    EXPECT_TRUE(leftovers(folder / "prefs").empty());
    EXPECT_EQ(store->integerForKey("kept"), 7);
    EXPECT_FALSE(store->objectForKey("large"));
}

TEST_F(UserDefaultsTest, AReaderNeverSeesAPartlyWrittenFile) {
    auto store = UserDefaults::atPath(path);
    store->setInteger("counter", 0);
    std::atomic<bool> done{false};
    std::atomic<int> damaged{0}, reads{0};
    std::thread reader([&] {
        while (!done.load()) {
            auto parsed = Platform::PropertyListText::readDictionary(fileText(path));
            // The padding is written just before the counter: a whole file holds a matching pair.
            bool whole = parsed.unreadableLines == 0 && parsed.entries.count("counter") == 1;
            if (whole) {
                auto n = static_cast<std::size_t>(parsed.entries.at("counter").integerValue());
                auto found = parsed.entries.find("padding");
                std::size_t length = found == parsed.entries.end() ? 0 : found->second.string()->size();
                whole = length == n * 50 || length == (n + 1) * 50;
            }
            if (!whole)
                ++damaged;
            ++reads;
        }
    });
    for (int i = 1; i <= 200; ++i) {
        store->setObject("padding", std::string(static_cast<std::size_t>(i) * 50, 'p'));
        store->setInteger("counter", i);
    }
    done = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(damaged.load(), 0);
    EXPECT_TRUE(leftovers(folder / "prefs").empty());
}

TEST_F(UserDefaultsTest, ADamagedFileKeepsItsReadableKeysAndIsRewrittenCleanly) {
    boost::filesystem::create_directories(folder / "prefs");
    std::string const damaged = "good = 1\nbroken = \"no end\n\x01\x02\x03\nalso = [1, 2]\n";
    {
        std::ofstream out(path, std::ios::binary);
        out << damaged;
    }
    Platform::ScopedLogCapture log;
    auto store = UserDefaults::atPath(path);
    EXPECT_EQ(store->integerForKey("good"), 1);
    EXPECT_EQ(store->arrayForKey("also"), (Array{Value(1), Value(2)}));
    EXPECT_FALSE(store->objectForKey("broken"));
    EXPECT_TRUE(log.contains("skipped 2 unreadable lines; the file as it was is kept in " + path + ".unreadable"))
        << log.text();

    store->setInteger("new", 2);
    store->setInteger("newer", 3);
    auto reread = Platform::PropertyListText::readDictionary(fileText(path));
    EXPECT_EQ(reread.unreadableLines, 0u);
    EXPECT_EQ(reread.entries.size(), 4u);
    // What could not be read outlives the rewrites, said once.
    EXPECT_EQ(fileText(path + ".unreadable"), damaged);
    std::string const lines = log.text();
    EXPECT_EQ(lines.find("unreadable lines"), lines.rfind("unreadable lines")) << lines;
}

// What stands where the store's file should be but is no file of settings (a pipe that would
// hold every read, a link to /dev/zero that would be read without end, a folder) answers the
// defaults at once, goes aside whole, and the next write puts a store in its place.
TEST_F(UserDefaultsTest, WhatIsNoFileOfSettingsIsMovedAsideAndReplaced) {
    boost::filesystem::create_directories(folder / "prefs");
    struct Case {
        char const* what;
        std::function<void()> make;
    };
    for (Case const& c : {Case{"pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
                          Case{"link to /dev/zero", [&] { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); }},
                          Case{"folder", [&] { boost::filesystem::create_directories(path + "/inside"); }}}) {
        SCOPED_TRACE(c.what);
        boost::filesystem::remove_all(path + ".unreadable");
        c.make();
        Platform::ScopedLogCapture log;
        {
            UserDefaults store(path);
            store.registerDefaults({{"key", Value(7)}});
            EXPECT_EQ(store.integerForKey("key"), 7);
            store.setInteger("key", 8);
        }
        EXPECT_TRUE(log.contains("it is kept as " + path + ".unreadable")) << log.text();
        EXPECT_TRUE(boost::filesystem::is_regular_file(path));
        EXPECT_EQ(UserDefaults(path).integerForKey("key"), 8);
        EXPECT_TRUE(boost::filesystem::exists(boost::filesystem::symlink_status(path + ".unreadable")));
        boost::filesystem::remove(path);
    }
}

TEST_F(UserDefaultsTest, EverySetPostsTheChangeOnTheSettingThread) {
    auto store = UserDefaults::atPath(path);
    auto& center = Platform::NotificationCenter::defaultCenter();
    std::vector<std::thread::id> heardOn;
    std::vector<void const*> posters;
    auto token = center.addObserver(UserDefaults::didChangeNotification, nullptr,
                                    [&](Platform::Notification const& n) {
                                        heardOn.push_back(std::this_thread::get_id());
                                        posters.push_back(n.object);
                                        // The store is usable from the handler.
                                        store->integerForKey("x");
                                    });
    store->setInteger("x", 1);
    std::thread setter([&] { store->removeObjectForKey("x"); });
    auto setterId = setter.get_id();
    setter.join();
    store->registerDefaults({{"x", 3}});   // registering is no change
    store->synchronize();
    center.removeObserver(token);
    ASSERT_EQ(heardOn.size(), 2u);
    EXPECT_EQ(heardOn[0], std::this_thread::get_id());
    EXPECT_EQ(heardOn[1], setterId);
    EXPECT_EQ(posters[0], store.get());
}

namespace {

// The file's identity: every write replaces it by a rename, so a write gives a new inode.
ino_t inodeOf(std::string const& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

// Setting what the store already holds (as a state load sets the folder it found) neither writes
// the file nor tells anyone; a real change does both.
TEST_F(UserDefaultsTest, ASetThatChangesNothingWritesNothing) {
    auto store = UserDefaults::atPath(path);
    store->setObject("folder", Value(std::string("Factory:.")));
    store->setInteger("count", 3);
    ino_t const written = inodeOf(path);
    ASSERT_NE(written, 0u);
    int posted = 0;
    auto& center = Platform::NotificationCenter::defaultCenter();
    auto token = center.addObserver(UserDefaults::didChangeNotification, store.get(),
                                    [&](Platform::Notification const&) { ++posted; });
    store->setObject("folder", Value(std::string("Factory:.")));
    store->setInteger("count", 3);
    store->removeObjectForKey("never stored");
    store->synchronize();
    EXPECT_EQ(inodeOf(path), written);
    EXPECT_EQ(posted, 0);
    store->setInteger("count", 4);
    center.removeObserver(token);
    EXPECT_NE(inodeOf(path), written);
    EXPECT_EQ(posted, 1);
}

// Inside a render call the store neither reads nor writes its file: the change is kept, read back
// at once, and written by the store's next use on another thread.
TEST_F(UserDefaultsTest, AChangeInsideARenderCallIsWrittenLaterElsewhere) {
    auto store = UserDefaults::atPath(path);
    store->setInteger("count", 1);
    ino_t const before = inodeOf(path);
    std::thread([&] {
        Platform::RenderThread::Scope const rendering;
        store->setInteger("count", 2);
        EXPECT_FALSE(store->synchronize());
        store->writeDeferred();
        EXPECT_EQ(store->integerForKey("count"), 2);
    }).join();
    EXPECT_EQ(inodeOf(path), before);
    EXPECT_EQ(UserDefaults(path).integerForKey("count"), 1);
    store->writeDeferred();
    EXPECT_NE(inodeOf(path), before);
    EXPECT_EQ(UserDefaults(path).integerForKey("count"), 2);
}

// A change made to be written later is read back at once, leaves the file alone, and reaches it
// with whichever comes first: the tick (writeDeferred), a synchronize, another change's write, or
// the end of the store. Another program's key written in between is kept beside it.
TEST_F(UserDefaultsTest, AChangeForLaterReachesTheFileWithTheFirstWriteThatFollows) {
    enum class Then { Tick, Synchronize, AnotherChange, StoreGoes };
    for (Then const then : {Then::Tick, Then::Synchronize, Then::AnotherChange, Then::StoreGoes}) {
        SCOPED_TRACE(static_cast<int>(then));
        boost::filesystem::remove(path);
        auto store = std::make_unique<UserDefaults>(path);
        store->setInteger("count", 1);
        ino_t const before = inodeOf(path);
        int posted = 0;
        auto& center = Platform::NotificationCenter::defaultCenter();
        auto token = center.addObserver(UserDefaults::didChangeNotification, store.get(),
                                        [&](Platform::Notification const&) { ++posted; });
        store->setObjectLater("count", Value(2));
        center.removeObserver(token);
        EXPECT_EQ(posted, 1);
        EXPECT_EQ(store->integerForKey("count"), 2);
        EXPECT_EQ(inodeOf(path), before);
        UserDefaults(path).setInteger("theirs", 7);
        EXPECT_EQ(store->integerForKey("count"), 2);
        EXPECT_EQ(store->integerForKey("theirs"), 7);
        EXPECT_EQ(UserDefaults(path).integerForKey("count"), 1);
        switch (then) {
        case Then::Tick: store->writeDeferred(); break;
        case Then::Synchronize: EXPECT_TRUE(store->synchronize()); break;
        case Then::AnotherChange: store->setInteger("other", 3); break;
        case Then::StoreGoes: store.reset(); break;
        }
        UserDefaults file(path);
        EXPECT_EQ(file.integerForKey("count"), 2);
        EXPECT_EQ(file.integerForKey("theirs"), 7);
        if (store) {
            // Written once: the next tick has nothing to write.
            ino_t const written = inodeOf(path);
            store->writeDeferred();
            EXPECT_EQ(inodeOf(path), written);
        }
    }
}

// A change for later and one made inside a render call wait together; the tick, or the end of the
// store, writes both at once.
TEST_F(UserDefaultsTest, ChangesForLaterAndFromARenderCallAreWrittenTogether) {
    for (bool const storeGoes : {false, true}) {
        boost::filesystem::remove(path);
        auto store = std::make_unique<UserDefaults>(path);
        store->setObjectLater("count", Value(2));
        std::thread([&] {
            Platform::RenderThread::Scope const rendering;
            store->setInteger("rendered", 5);
        }).join();
        if (storeGoes)
            store.reset();
        else
            store->writeDeferred();
        UserDefaults file(path);
        EXPECT_EQ(file.integerForKey("count"), 2);
        EXPECT_EQ(file.integerForKey("rendered"), 5);
    }
}

TEST(UserDefaultsSuites, EverySuiteLivesInTheConfigHome) {
    ScratchFolder home(true);
    auto group = UserDefaults::forSuite("group.com.corvane.shared");
    EXPECT_EQ(group->filePath(), home.configPath() + "/group.com.corvane.shared.defaults");
    auto own = UserDefaults::forSuite("com.corvane.app");
    EXPECT_EQ(own->filePath(), home.configPath() + "/com.corvane.app.defaults");
    auto sneaky = UserDefaults::forSuite("../../etc/passwd");
    EXPECT_EQ(sneaky->filePath().rfind(home.configPath() + "/", 0), 0u);
    EXPECT_EQ(UserDefaults::forSuite("group.com.corvane.shared"), group);

    // Registered once, answered to every later caller of the suite.
    UserDefaults::forSuite("com.corvane.registering")->registerDefaults({{"restoreLastState", true}});
    EXPECT_TRUE(UserDefaults::forSuite("com.corvane.registering")->boolForKey("restoreLastState"));
}

// A suite is found again by its path as named: that look-up must still follow the config home
// as it is now, and find its store's folder gone without losing a write.
TEST(UserDefaultsSuites, ASuiteFollowsTheConfigHomeAndMakesItsFolderAgain) {
    ScratchFolder home(true);
    auto first = UserDefaults::forSuite("group.com.corvane.shared");
    first->setInteger("count", 1);
    {
        ScratchFolder other(true);
        auto moved = UserDefaults::forSuite("group.com.corvane.shared");
        EXPECT_NE(moved, first);
        EXPECT_EQ(moved->filePath(), other.configPath() + "/group.com.corvane.shared.defaults");
        EXPECT_EQ(moved->integerForKey("count"), 0);
    }
    auto again = UserDefaults::forSuite("group.com.corvane.shared");
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->integerForKey("count"), 1);

    boost::filesystem::remove_all(home.configPath());
    again->setInteger("count", 2);
    EXPECT_TRUE(again->synchronize());
    EXPECT_EQ(UserDefaults(first->filePath()).integerForKey("count"), 2);
    EXPECT_EQ(UserDefaults::forSuite("group.com.corvane.shared")->integerForKey("count"), 2);
}

// A process told to write no file (an offline render) keeps every change in memory: read back
// here, with no store, lock file, folder or copy made and the file found left as it was.
TEST_F(UserDefaultsTest, AProcessThatWritesNoFileKeepsItsChangesInMemory) {
    std::string const damagedPath = folder / "kept/damaged.defaults";
    boost::filesystem::create_directories(folder / "kept");
    std::string const damaged = "good = 1\n\x01\x02\n";
    std::ofstream(damagedPath, std::ios::binary) << damaged;
    UserDefaults::setWritesFiles(false);
    {
        UserDefaults fresh(path);
        fresh.setInteger("bootCounter", 7);
        fresh.setObjectLater("later", Value(1));
        fresh.writeDeferred();
        EXPECT_FALSE(fresh.synchronize());
        EXPECT_EQ(fresh.integerForKey("bootCounter"), 7);
        UserDefaults existing(damagedPath);
        EXPECT_EQ(existing.integerForKey("good"), 1);
        existing.setInteger("good", 2);
        EXPECT_EQ(existing.integerForKey("good"), 2);
    }
    UserDefaults::setWritesFiles(true);
    EXPECT_FALSE(boost::filesystem::exists(folder / "prefs")) << "a folder was made";
    EXPECT_EQ(fileText(damagedPath), damaged);
    std::vector<std::string> names;
    for (auto const& entry : boost::filesystem::directory_iterator(folder / "kept"))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"damaged.defaults"});
}
