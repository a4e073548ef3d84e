// Instances of the LV2 plug-in as a host makes them: the resident memory each added instance
// costs and the time from instantiate to its first rendered sample, through the bundle of this
// build loaded by the LV2 tests' lilv host.
//
// For each way a host may state its block length (bufsz:maxBlockLength of 256 frames, or none,
// when the plug-in falls back to 1024 frames), a child process makes eight instances one after
// another at 48 kHz. Each is instantiated, activated and run for its first cycle of 256 frames
// (the time to the first sample), then runs a second of silence; in a second child each also
// plays one held note of the start-up sound for two seconds. It prints the time to the first
// sample of the first instance (which also builds what the process shares) and the median and
// worst of the later ones, with the median of the CPU time the thread spent on them (a loaded
// machine stretches the wall time) and of the plug-in's own part (its instantiate, activate and
// first run, without the test host's port buffers, which a host sized for long blocks makes dear),
// the resident memory the first instance added, and the growth of the resident set per added
// instance (the eighth against the first, divided by seven),
// resting and playing, and the median page faults (traps) of the later instances: from instantiate
// through activate, in their first cycle, and in the cycle that starts their first note (played).
//
//   corvane_instance_bench [--instances N]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <linux/perf_event.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/synthesis/voice/WholeProcessResult.h"
#include "platform/foundation/support/ScratchFolder.h"
#include "plugin/lv2/support/Lv2TestHost.h"

namespace {

using WholeProcess::threadCpuSeconds;

constexpr double kRate = 48000.0;
constexpr std::uint32_t kBlock = 256;

double residentMiB() {
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The page faults this thread has taken as traps: on a virtual machine each costs some microseconds,
// so the fresh pages an instance touches before its first sample are most of that time. Pages
// populated in one call (MAP_POPULATE, MADV_POPULATE_WRITE) cost a fraction of that and are not
// trapped; the kernel's own count (getrusage) counts them too, and stands in where the system
// refuses the performance counter.
long minorFaults() {
    static int const counter = [] {
        perf_event_attr attr{};
        attr.type = PERF_TYPE_SOFTWARE;
        attr.size = sizeof attr;
        attr.config = PERF_COUNT_SW_PAGE_FAULTS;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        return static_cast<int>(::syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
    }();
    long long count = 0;
    if (counter >= 0 && ::read(counter, &count, sizeof count) == static_cast<ssize_t>(sizeof count))
        return static_cast<long>(count);
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Answers the page faults of the first cycle.
long renderSeconds(Lv2Test::Instance& instance, double seconds, std::vector<Lv2Test::Event> const& first) {
    auto const frames = static_cast<std::uint64_t>(seconds * kRate);
    std::vector<Lv2Test::Event> const none;
    long firstFaults = 0;
    for (std::uint64_t done = 0; done < frames; done += kBlock) {
        long const faults = minorFaults();
        instance.run(kBlock, done == 0 ? first : none);
        if (done == 0)
            firstFaults = minorFaults() - faults;
        instance.runWorker();
    }
    return firstFaults;
}

struct Row {
    double firstMs = 0.0;
    double laterMedianMs = 0.0; // wall time
    double laterMaxMs = 0.0;
    double laterCpuMs = 0.0; // the thread's CPU time, median
    double laterPluginMs = 0.0; // instantiate, activate and the first run, median
    double firstMiB = 0.0; // what the first instance added to the process
    double addedMiB = 0.0; // per later instance
    double laterMadeFaults = 0.0; // instantiate and activate, median of the later instances
    double laterFirstRunFaults = 0.0; // the first cycle
    double laterNoteFaults = 0.0; // the cycle that starts the first note, played only
};

Row measure(Lv2Test::World& world, std::uint32_t maxBlock, unsigned count, bool play) {
    std::vector<std::unique_ptr<Lv2Test::Instance>> instances;
    std::vector<double> ms;
    std::vector<double> cpuMs;
    std::vector<double> pluginMs;
    std::vector<double> madeFaults;
    std::vector<double> firstRunFaults;
    std::vector<double> noteFaults;
    double const before = residentMiB();
    double afterFirst = before;
    for (unsigned i = 0; i < count; ++i) {
        auto const start = std::chrono::steady_clock::now();
        double const cpuStart = threadCpuSeconds();
        long const faultsStart = minorFaults();
        auto instance = std::make_unique<Lv2Test::Instance>(world, kRate, true, true, maxBlock);
        if (!instance->valid()) {
            std::fprintf(stderr, "the plug-in did not instantiate\n");
            std::exit(1);
        }
        long const faultsMade = minorFaults();
        auto const running = std::chrono::steady_clock::now();
        instance->run(kBlock);
        pluginMs.push_back(1000.0 * (instance->setupSeconds() + secondsSince(running)));
        ms.push_back(1000.0 * secondsSince(start));
        cpuMs.push_back(1000.0 * (threadCpuSeconds() - cpuStart));
        madeFaults.push_back(static_cast<double>(faultsMade - faultsStart));
        firstRunFaults.push_back(static_cast<double>(minorFaults() - faultsMade));
        instance->runWorker();
        renderSeconds(*instance, 1.0, {});
        if (play) {
            long const faults = renderSeconds(*instance, 2.0, {Lv2Test::Event::note(0, 60, 100)});
            noteFaults.push_back(static_cast<double>(faults));
        }
        if (i == 0)
            afterFirst = residentMiB();
        instances.push_back(std::move(instance));
    }
    Row row;
    row.firstMs = ms.front();
    row.laterMedianMs = median({ms.begin() + 1, ms.end()});
    row.laterCpuMs = median({cpuMs.begin() + 1, cpuMs.end()});
    row.laterPluginMs = median({pluginMs.begin() + 1, pluginMs.end()});
    row.laterMadeFaults = median({madeFaults.begin() + 1, madeFaults.end()});
    row.laterFirstRunFaults = median({firstRunFaults.begin() + 1, firstRunFaults.end()});
    if (play)
        row.laterNoteFaults = median({noteFaults.begin() + 1, noteFaults.end()});
    for (std::size_t i = 1; i < ms.size(); ++i)
        row.laterMaxMs = std::max(row.laterMaxMs, ms[i]);
    row.firstMiB = afterFirst - before;
    row.addedMiB = count > 1 ? (residentMiB() - afterFirst) / static_cast<double>(count - 1) : 0.0;
    return row;
}

// In a child process of its own, so that no row finds the memory an earlier one freed.
Row measureApart(Lv2Test::World& world, std::uint32_t maxBlock, unsigned count, bool play) {
    int fds[2];
    if (::pipe(fds) != 0)
        std::exit(1);
    pid_t const child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        Row const row = measure(world, maxBlock, count, play);
        bool const written = ::write(fds[1], &row, sizeof row) == static_cast<ssize_t>(sizeof row);
        ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    Row row;
    bool const read = child > 0 && ::read(fds[0], &row, sizeof row) == static_cast<ssize_t>(sizeof row);
    ::close(fds[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "a measuring child failed\n");
        std::exit(1);
    }
    return row;
}

[[noreturn]] void usage(char const* program) {
    std::fprintf(stderr, "usage: %s [--instances N]\n", program);
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    unsigned count = 8;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--instances") == 0 && i + 1 < argc) {
            int const n = std::atoi(argv[++i]);
            if (n < 1 || n > 64)
                usage(argv[0]);
            count = static_cast<unsigned>(n);
        } else {
            usage(argv[0]);
        }
    }
    Lv2Test::useProgramTemporaryFolder();
    ScratchFolder home{true};
    Lv2Test::World world;
    if (world.plugin() == nullptr) {
        std::fprintf(stderr, "Corvane not found on LV2_PATH (build the target CorvaneLv2Bundle)\n");
        return 1;
    }
    std::printf("Corvane LV2 instances: %u in one process, %.0f Hz, cycles of %u frames\n", count, kRate, kBlock);
    std::printf("%-9s %-8s %10s %10s %10s %10s %10s %10s %12s %8s %8s %8s\n", "maxBlock", "state", "1st ms",
                "later ms", "worst ms", "later cpu", "plug-in ms", "1st MiB", "MiB/added", "faults", "1st run",
                "1st note");
    for (std::uint32_t maxBlock : {kBlock, 0u}) {
        std::string const stated = maxBlock == 0 ? "none" : std::to_string(maxBlock);
        for (bool play : {false, true}) {
            Row const r = measureApart(world, maxBlock, count, play);
            std::printf("%-9s %-8s %10.2f %10.2f %10.2f %10.2f %10.2f %10.2f %12.2f %8.0f %8.0f %8.0f\n",
                        stated.c_str(), play ? "played" : "resting", r.firstMs, r.laterMedianMs, r.laterMaxMs,
                        r.laterCpuMs, r.laterPluginMs, r.firstMiB, r.addedMiB, r.laterMadeFaults,
                        r.laterFirstRunFaults, r.laterNoteFaults);
            std::fflush(stdout);
        }
    }
    return 0;
}
