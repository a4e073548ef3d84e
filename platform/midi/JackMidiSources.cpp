#include "platform/midi/JackMidiSources.h"

#include <algorithm>
#include <chrono>

#include <jack/jack.h>

#include "platform/audio/JackDriver.h"
#include "platform/foundation/RunLoop.h"

namespace Platform {

namespace {

// How often a refresh waiting for the server's graph looks at the driver's cycle count, and how
// long it waits at most (a server that stalls without going away).
constexpr double kSettleLookSeconds = 0.005;
constexpr auto kSettleLimit = std::chrono::seconds(2);

} // namespace

// The sources leave no release of their own to ask for: the server undoes a leaving port's
// connections, and the driver releases all notes whenever one to its inputs is undone.
JackMidiSources::JackMidiSources(JackDriver& driver) : driver_(driver), published_(nullptr) {
    std::weak_ptr<bool> alive = alive_;
    driver_.setPortsChangedHandler([this, alive] {
        // The server announces a change as soon as it has written it into its next graph, but
        // lists ports from the graph in force until its next cycle begins: a port that left is
        // still listed until then. The driver's callback in progress may have begun before the
        // announcement, so the graph is sure to be in force only once two more have ended.
        const uint64_t settledAtCycle = driver_.cycles() + 2;
        RunLoop::main().post([this, alive, settledAtCycle] {
            if (alive.lock()) portsAnnounced(settledAtCycle);
        });
    });
    refresh();
}

JackMidiSources::~JackMidiSources() {
    driver_.setPortsChangedHandler(nullptr);
    if (settleLook_) settleLook_->invalidate();
    alive_.reset();
}

void JackMidiSources::portsAnnounced(uint64_t settledAtCycle) {
    refresh();
    settledAtCycle_ = std::max(settledAtCycle_, settledAtCycle);
    settleDeadline_ = std::chrono::steady_clock::now() + kSettleLimit;
    if (settleLook_) return;
    std::weak_ptr<bool> alive = alive_;
    settleLook_ = RunLoop::main().scheduledTimer(kSettleLookSeconds, true, [this, alive](Timer&) {
        if (alive.lock()) refreshOnceSettled();
    });
}

void JackMidiSources::refreshOnceSettled() {
    const bool cycling = driver_.isOpen() && !driver_.serverLost();
    if (cycling && driver_.cycles() < settledAtCycle_ && std::chrono::steady_clock::now() < settleDeadline_) return;
    settleLook_->invalidate();
    settleLook_.reset();
    refresh();
}

void JackMidiSources::refresh() {
    const std::string own = driver_.clientName() + ":";
    std::vector<std::string> present;
    if (driver_.isOpen()) {
        for (auto& name : driver_.ports(true, JackPortIsOutput))
            if (name.compare(0, own.size(), own) != 0) present.push_back(std::move(name));
    }
    published_.removeLeft([&](const RoutedMidiSource& source) {
        return std::find(present.begin(), present.end(), source.portName()) != present.end();
    });
    published_.routeAll();
    for (const auto& name : present) {
        if (!published_.contains(name)) published_.publish(JackMidiSource::create(driver_, name));
    }
}

std::vector<std::string> JackMidiSources::portNames() const { return published_.portNames(); }

std::shared_ptr<JackMidiSource> JackMidiSources::source(const std::string& portName) const {
    return std::static_pointer_cast<JackMidiSource>(published_.find(portName));
}

} // namespace Platform
