#pragma once

#include "platform/foundation/PropertyList.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// A persistent key-value store, one file per suite. Every write goes to the file at once, through
// a temporary file renamed over the old one, under an advisory lock on a companion lock file, so
// that two programs sharing a suite never lose each other's keys and a crash never leaves half a
// file. Reads notice a file that another program replaced and load it again, so a value written
// by one program is what the other reads next. Registered defaults are answered for keys that
// were never stored; they are not written.
//
// Every set or removal that changes the store posts didChangeNotification (object: this store) on
// the calling thread, after the store's own lock is released; one that leaves the value as it was
// writes nothing and posts nothing. All operations may be called from any thread. Inside a render
// call (RenderThread: a host that runs a plug-in's worker in its audio callback) the store works in
// memory only: a change waits and is written by the store's next use on another thread. A change
// made with setObjectLater is read back at once everywhere in the process and reaches the file with
// the store's next write, writeDeferred or synchronize, at the latest when the store goes: for a
// value no one waits to find on disk, so that setting it never waits on the disk.
//
// A damaged file never stops the store: unreadable lines are skipped, the others are kept, and
// the next write rewrites the file cleanly; the file as it was is first kept beside it as
// "<file>.unreadable" (one copy, the latest), and one line says so. What is no store at all (a
// folder, a device, a pipe, a file beyond Platform::RegularFile's bound) is moved to that name.
class UserDefaults {
public:
    static constexpr char const* didChangeNotification = "UserDefaultsDidChangeNotification";
    static constexpr char const* fileExtension = ".defaults";
    static constexpr char const* unreadableExtension = ".unreadable";

    // The program's own defaults (suite: the main bundle's identifier, or "Corvane").
    static std::shared_ptr<UserDefaults> standard();
    // The defaults of a suite, an application group's ("group." ...) or any other: its file lies in
    // the config home (Containers::preferences()), named after the suite. The store of a
    // suite, with the defaults registered with it, stays for the life of the process.
    static std::shared_ptr<UserDefaults> forSuite(std::string const& suiteName);
    // The store of one file; every caller in the process gets the same store while one lives.
    static std::shared_ptr<UserDefaults> atPath(std::string const& filePath);

    // Whether the stores of this process write their files (true unless told otherwise). A run
    // that must change no file (an offline render) turns it off before any store is used: every
    // change is then kept in memory only and read back in this process, and neither a lock file,
    // a folder nor an "….unreadable" copy is made.
    static void setWritesFiles(bool writes);
    static bool writesFiles();

    // A store of its own over the file, as another program would open it.
    explicit UserDefaults(std::string filePath);
    UserDefaults(UserDefaults const&) = delete;
    UserDefaults& operator=(UserDefaults const&) = delete;

    std::string const& filePath() const { return filePath_; }

    void registerDefaults(Dictionary const& defaults);

    std::optional<Value> objectForKey(std::string_view key);
    bool boolForKey(std::string_view key);
    std::int64_t integerForKey(std::string_view key);
    float floatForKey(std::string_view key);
    double doubleForKey(std::string_view key);
    std::optional<std::string> stringForKey(std::string_view key);   // strings and numbers
    std::optional<Array> arrayForKey(std::string_view key);
    std::optional<Data> dataForKey(std::string_view key);
    std::optional<Dictionary> dictionaryForKey(std::string_view key);
    // Stored values over the registered defaults.
    Dictionary dictionaryRepresentation();

    void setObject(std::string_view key, Value value);
    void setBool(std::string_view key, bool value) { setObject(key, Value(value)); }
    void setInteger(std::string_view key, std::int64_t value) { setObject(key, Value(value)); }
    void setFloat(std::string_view key, float value) { setObject(key, Value(value)); }
    void setDouble(std::string_view key, double value) { setObject(key, Value(value)); }
    void removeObjectForKey(std::string_view key);
    // As setObject, but the file takes the change later (see above); posts as setObject does.
    void setObjectLater(std::string_view key, Value value);

    // Writes what an earlier write could not store and loads what other programs stored; false
    // while a change of this store is not on disk.
    bool synchronize();
    // Writes a change that was made inside a render call or with setObjectLater, when one waits and
    // the calling thread is not rendering; touches nothing otherwise, so it may be asked at every tick.
    void writeDeferred();
    // Writes what waits: a change made with setObjectLater or inside a render call.
    ~UserDefaults();

private:
    struct FileStamp {
        bool exists = false;
        unsigned long long device = 0, inode = 0, size = 0;
        long long modified = 0, changed = 0;
        bool operator==(FileStamp const&) const = default;
    };

    enum class Write { Now, Later };
    void change(std::string_view key, std::optional<Value> value, Write write = Write::Now);
    // Whether the store holds exactly this value for the key (nullopt: holds none).
    bool holdsLocked(std::string_view key, std::optional<Value> const& value) const;
    void refreshLocked();
    bool persistLocked();
    bool writeFileLocked(std::string const& text);
    static bool writeFileAtomically(std::string const& path, std::string const& text);
    std::string unreadablePath() const;
    void keepUnreadableCopy(std::string const& text, std::size_t lines);
    void keepUnreadableAside(std::string const& reason);
    void applyPendingLocked();
    static FileStamp stampOf(std::string const& path);

    std::string const filePath_;
    std::mutex lock_;
    Dictionary stored_;     // the file's entries with this store's unsaved changes applied
    Dictionary registered_;
    std::map<std::string, std::optional<Value>, std::less<>> pending_;   // not yet on disk
    FileStamp loadedStamp_;
    bool loaded_ = false;
    std::atomic<bool> deferred_{false};   // a change made inside a render call waits in pending_
    std::atomic<bool> later_{false};      // a change made with setObjectLater waits in pending_
};

} // namespace Platform
