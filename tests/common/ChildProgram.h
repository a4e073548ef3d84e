#pragma once

// Starting another program from a test. The test process has many threads (the app's run loop,
// JACK's, the sanitizers'), and a forked child holds only a copy of their locks: one that was
// held at the fork (malloc's, stdio's, the environment's) stays held for ever in the child. So
// everything the child needs (arguments, environment, the program's path, the output file) is
// made here before the fork, and the child makes only system calls (dup2, close, signal,
// setrlimit, execve) before it becomes the program.
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

extern char** environ;

namespace TestProcess {

struct Launch {
    // The program: a path, or a name looked up on PATH.
    std::string program;
    // The arguments, argv[0] first.
    std::vector<std::string> arguments;
    // Variables set (or replaced) in the program's environment, beside the test's own.
    std::vector<std::pair<std::string, std::string>> environment;
    // Where the program's standard output and error go; /dev/null when empty.
    std::string output = {};
    // The program's standard input, when not the test's.
    int input = -1;
    // Descriptors of the test's the program must not hold (the other ends of its pipes).
    std::vector<int> closed = {};
    // Started as nohup starts a program.
    bool ignoreHangUp = false;
    // Writes beyond this size fail as on a full disk, instead of ending the program.
    std::optional<rlim_t> fileSizeLimit = {};
};

namespace detail {

inline std::string onPath(const std::string& program) {
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t from = 0;
    while (from <= folders.size()) {
        std::size_t end = folders.find(':', from);
        if (end == std::string::npos) end = folders.size();
        const std::string candidate = folders.substr(from, end - from) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        from = end + 1;
    }
    return program;
}

inline std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& set) {
    std::vector<std::string> all;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string line = *entry;
        bool replaced = false;
        for (const auto& [name, value] : set) replaced = replaced || line.rfind(name + "=", 0) == 0;
        if (!replaced) all.push_back(line);
    }
    for (const auto& [name, value] : set) all.push_back(name + "=" + value);
    return all;
}

inline std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

} // namespace detail

// The child's process id, or -1 when it could not be started.
inline pid_t start(const Launch& launch) {
    const std::string path = detail::onPath(launch.program);
    std::vector<std::string> arguments = launch.arguments;
    if (arguments.empty()) arguments.push_back(launch.program);
    std::vector<std::string> environment = detail::environmentWith(launch.environment);
    std::vector<char*> argv = detail::pointers(arguments);
    std::vector<char*> envp = detail::pointers(environment);
    const int out = launch.output.empty()
                        ? ::open("/dev/null", O_WRONLY | O_CLOEXEC)
                        : ::open(launch.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return -1;
    const rlimit limit{launch.fileSizeLimit.value_or(RLIM_INFINITY), launch.fileSizeLimit.value_or(RLIM_INFINITY)};

    // Without a signal or limit to set, posix_spawn makes the child in the C library's own way
    // (a vfork-like clone that runs no code of ours or of the sanitizers' before the exec).
    if (!launch.ignoreHangUp && !launch.fileSizeLimit) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (launch.input >= 0) posix_spawn_file_actions_adddup2(&actions, launch.input, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out, STDERR_FILENO);
        for (const int fd : launch.closed) posix_spawn_file_actions_addclose(&actions, fd);
        pid_t child = -1;
        const int failed = ::posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(out);
        return failed ? -1 : child;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        if (launch.input >= 0) ::dup2(launch.input, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        for (const int fd : launch.closed) ::close(fd);
        if (launch.ignoreHangUp) ::signal(SIGHUP, SIG_IGN);
        if (launch.fileSizeLimit) {
            ::signal(SIGXFSZ, SIG_IGN);
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execve(path.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out);
    return child;
}

} // namespace TestProcess
