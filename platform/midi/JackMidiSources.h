#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi/JackMidiSource.h"
#include "platform/foundation/RunLoop.h"
#include "platform/midi/RoutedMidiSources.h"

namespace Platform {

class JackDriver;

// Keeps the MIDI system's sources in step with the MIDI output ports of the JACK server's other
// clients: a port that appears is published (the MIDI clients hear "object added" and connect to
// it), one that disappears is removed. The driver's port notifications arrive on JACK's thread
// and only post a refresh to the main run loop; since the server keeps listing a port that left
// until its next cycle, each announcement is refreshed for again once the driver has seen that
// cycle, so a source that leaves is removed even when nothing is announced after it.
//
// Threads: construction, refresh and destruction on the main thread.
class JackMidiSources {
public:
    explicit JackMidiSources(JackDriver& driver);
    ~JackMidiSources();
    JackMidiSources(const JackMidiSources&) = delete;
    JackMidiSources& operator=(const JackMidiSources&) = delete;

    // Publishes and removes sources to match the server's ports, and routes every kept source
    // again (after the server came back its connections are gone). A source routed into the
    // driver that leaves has its notes released by the driver, as the server undoes its connection.
    void refresh();
    std::vector<std::string> portNames() const;
    std::shared_ptr<JackMidiSource> source(const std::string& portName) const;

private:
    // Main thread, for each announcement of the driver: refreshes now, and again once the server
    // lists its ports from the graph the announcement was about.
    void portsAnnounced(uint64_t settledAtCycle);
    void refreshOnceSettled();

    JackDriver& driver_;
    RoutedMidiSources published_;
    uint64_t settledAtCycle_ = 0;
    std::chrono::steady_clock::time_point settleDeadline_{};
    std::shared_ptr<Timer> settleLook_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace Platform
