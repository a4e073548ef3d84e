#include "app/StateLocations.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

#include <boost/filesystem/operations.hpp>

#include "platform/foundation/FileLock.h"

namespace AppShell {

namespace {

std::string fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : "";
}

// More instances than anyone runs at once; beyond them an instance shares the first file.
constexpr unsigned kMostInstances = 64;

InstanceStateFile lockFirstFree(const std::string& folder, const std::string& name) {
    for (unsigned number = 1; number <= kMostInstances; ++number) {
        std::string path = folder + name;
        if (number != 1) path.append("-").append(std::to_string(number));
        // Kept open, and so locked, until the process ends; a program it starts does not inherit it.
        const int descriptor = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (descriptor < 0) break;
        if (Platform::FileLock::tryLockExclusive(descriptor)) return {path, number};
        ::close(descriptor);
    }
    return {folder + name, 0};
}

} // namespace

std::string stateDirectory() {
    std::string folder = fromEnvironment("CORVANE_STATE_HOME");
    if (folder.empty()) {
        std::string base = fromEnvironment("XDG_STATE_HOME");
        if (base.empty()) {
            const std::string home = fromEnvironment("HOME");
            base = (home.empty() ? std::string(".") : home) + "/.local/state";
        }
        folder = base + "/Corvane";
    }
    boost::system::error_code ignored;
    boost::filesystem::create_directories(folder, ignored);
    return folder.back() == '/' ? folder : folder + "/";
}

InstanceStateFile instanceStateFile(const std::string& name) {
    // One per process and state folder: every delegate of a process (tests make several) is the
    // same instance.
    static std::mutex lock;
    static std::map<std::string, InstanceStateFile> chosen;
    const std::string folder = stateDirectory();
    std::lock_guard guard(lock);
    const std::string key = folder + name;
    auto found = chosen.find(key);
    if (found == chosen.end()) found = chosen.emplace(key, lockFirstFree(folder, name)).first;
    return found->second;
}

} // namespace AppShell
