/*
 * Answers the program's data, documents, group and settings folders from environment variables,
 * with XDG and home-folder fallbacks. homeFolder does the choosing, and ensured creates each
 * answered folder, logging a failure and still returning the path. preferencesPath answers the
 * settings folder without creating it.
 */
#include "platform/foundation/Containers.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/TemporaryDirectory.h"

#include <boost/filesystem/operations.hpp>
#include <boost/system/error_code.hpp>

#include <cstdlib>

namespace Platform::Containers {

namespace {

// An empty variable counts as unset, so CORVANE_DATA_HOME="" falls through to XDG_DATA_HOME.
std::string variable(char const* name) {
    char const* value = std::getenv(name);
    return value && *value ? std::string(value) : std::string();
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string ensured(std::string path) {
    boost::system::error_code error;
    boost::filesystem::create_directories(path, error);
    if (error)
        log("ERROR: createDirectory(" + path + ") " + error.message());
    return path;
}

// A group identifier names one folder: separators and parent steps cannot lead elsewhere.
std::string folderName(std::string name) {
    for (char& c : name) {
        if (c == '/' || c == '\0')
            c = '-';
    }
    // Names that are empty or pure dot steps get a prefix: "" becomes "_" and ".." becomes "_..",
    // while "a/b" has already become "a-b" in the loop above.
    if (name.empty() || name == "." || name == "..")
        name = "_" + name;
    return name;
}

// A home folder of the program's: the variable that names it, else the program's folder under the
// XDG variable's, else under the user's home, else in the temporary folder.
std::string homeFolder(char const* own, char const* xdg, char const* underUser, char const* underTemporary) {
    std::string home = variable(own);
    if (home.empty()) {
        // With XDG_DATA_HOME="/x/" the data home is "/x/Corvane"; without it, and with HOME="/u",
        // it is "/u/.local/share/Corvane".
        if (std::string base = variable(xdg); !base.empty())
            home = withoutTrailingSlash(base) + "/Corvane";
        else if (std::string user = variable("HOME"); !user.empty())
            home = withoutTrailingSlash(user) + underUser;
        else
            home = temporaryDirectory() + underTemporary;
    }
    return withoutTrailingSlash(home);
}

std::string configHomePath() {
    return homeFolder("CORVANE_CONFIG_HOME", "XDG_CONFIG_HOME", "/.config/Corvane", "Corvane/Config");
}

} // namespace

std::string dataHome() {
    return ensured(homeFolder("CORVANE_DATA_HOME", "XDG_DATA_HOME", "/.local/share/Corvane", "Corvane"));
}

std::string configHome() {
    return ensured(configHomePath());
}

// create_directories makes the data home and its Shared/AppGroup parents along with the group's
// own folder.
std::string appGroup(std::string const& groupIdentifier) {
    return ensured(dataHome() + "/Shared/AppGroup/" + folderName(groupIdentifier));
}

std::string documents() {
    return ensured(dataHome() + "/Documents");
}

std::string preferences() {
    return configHome();
}

std::string preferencesPath() {
    return configHomePath();
}

} // namespace Platform::Containers
