#pragma once

// Test clients of a real JACK server: one sends MIDI at chosen frames of the server's timeline,
// another records two audio inputs with the frame at which the recording began. Header-only, so
// that the tests of every folder can use them. A test that needs the server skips without one,
// and fails instead when CORVANE_REQUIRE_SERVICES=1 (scripts/with-services.sh sets it).
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include "tests/common/ChildProgram.h"
#include "tests/common/WaitFor.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace JackTest {

inline bool servicesRequired() {
    const char* value = std::getenv("CORVANE_REQUIRE_SERVICES");
    return value != nullptr && std::string(value) == "1";
}

// The server the suite runs beside; empty for the default one.
inline std::string defaultServer() {
    const char* value = std::getenv("JACK_DEFAULT_SERVER");
    return value ? value : "";
}

inline void quiet(const char*) {}

inline jack_client_t* openClient(const std::string& name, const std::string& server) {
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    jack_status_t status{};
    auto options = static_cast<jack_options_t>(JackNoStartServer | JackUseExactName);
    if (server.empty()) return jack_client_open(name.c_str(), options, &status);
    options = static_cast<jack_options_t>(options | JackServerName);
    return jack_client_open(name.c_str(), options, &status, server.c_str());
}

inline bool serverAnswers(const std::string& server) {
    jack_client_t* probe = openClient("corvane-probe-" + std::to_string(getpid()), server);
    if (probe == nullptr) return false;
    jack_client_close(probe);
    return true;
}

using TestWait::waitFor;

// A server the test needs must answer; only a machine without jackd, outside CI, may skip.
#define REQUIRE_JACK_SERVER(name)                                                     \
    if (!JackTest::serverAnswers(name)) {                                             \
        if (JackTest::servicesRequired()) FAIL() << "no JACK server " << (name);      \
        GTEST_SKIP() << "no JACK server " << (name);                                  \
    }

// A JACK server of the test's own (a unique name), on the dummy driver; without realtime
// scheduling unless asked (a benchmark measuring callback deadlines asks, as musicians run JACK).
class Server {
public:
    Server(std::string name, unsigned rate, unsigned period, bool realtime = false)
        : name_(std::move(name)), realtime_(realtime) {
        start(rate, period);
    }
    // The log of a server that would not start stays for whoever reads the test's output.
    ~Server() {
        stop();
        if (started_) std::remove(logPath().c_str());
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // A server that ends at once (its name still taken by one going away) is started again. On
    // failure log() tells what jackd said.
    bool start(unsigned rate, unsigned period) {
        stop();
        started_ = false;
        for (int attempt = 0; attempt < 3; ++attempt) {
            TestProcess::Launch launch{"jackd",
                                       {"jackd", realtime_ ? "--realtime" : "--no-realtime", "-n", name_, "-d", "dummy",
                                        "-r", std::to_string(rate), "-p", std::to_string(period)},
                                       {{"JACK_NO_AUDIO_RESERVATION", "1"}},
                                       logPath()};
            pid_ = TestProcess::start(launch);
            if (pid_ <= 0) return false;
            // Asked from another process: a client opened here while a driver's server is away
            // would make libjack delete that driver's lost client behind its back.
            bool ended = false;
            if (waitFor([&] { return (ended = hasEnded()) || answersOutside(); }, std::chrono::seconds(30)) && !ended)
                return started_ = true;
            stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return false;
    }
    // What the last jackd started printed.
    std::string log() const {
        std::string text;
        if (FILE* file = std::fopen(logPath().c_str(), "r")) {
            char buffer[512];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
            std::fclose(file);
        }
        return text;
    }
    void stop() {
        if (pid_ <= 0) return;
        resume();
        ::kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 500 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }
    // Ends the server as a crash does (SIGKILL): it tells its clients nothing, undoes no
    // connection one by one.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Stops the server's process and lets it go on (SIGSTOP, SIGCONT): a server that stops
    // answering, and a slow one.
    void pause() {
        if (pid_ > 0) ::kill(pid_, SIGSTOP);
    }
    void resume() {
        if (pid_ > 0) ::kill(pid_, SIGCONT);
    }
    const std::string& name() const { return name_; }

private:
    std::string logPath() const { return "/tmp/corvane-jackd-" + name_ + ".log"; }
    bool hasEnded() {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return false;
        pid_ = -1;
        return true;
    }
    bool answersOutside() const {
        // Without JACK_NO_START_SERVER a probe that comes before the server answers starts a
        // server of that name itself. Not jack_lsp: it copies the server's name into a buffer one
        // byte short, and with names of 24 or 40 characters (ours, where the pid has four
        // digits) the byte lands on the heap's bookkeeping and it aborts, every time.
        const pid_t probe = TestProcess::start(
            {"jack_wait", {"jack_wait", "-s", name_, "-w", "-t", "1"}, {{"JACK_NO_START_SERVER", "1"}}});
        if (probe <= 0) return false;
        // A probe stuck on a server half started is ended, and the next look asks again.
        int status = 0;
        const bool ended = waitFor([&] { return waitpid(probe, &status, WNOHANG) == probe; }, std::chrono::seconds(5));
        if (!ended) {
            ::kill(probe, SIGKILL);
            waitpid(probe, &status, 0);
        }
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::string name_;
    bool realtime_ = false;
    bool started_ = false;
    pid_t pid_ = -1;
};

// Sends three-byte MIDI messages at frames of the server's timeline. A message whose frame has
// passed by the time its cycle runs (a loaded machine may run the test late) goes out at the
// cycle's first frame; stampedFrame tells where each one really went, so that a test measures
// against what the server carried rather than what it asked for.
class Sender {
public:
    // queuedEvents: how many events may wait to go out; a burst of one cycle must fit in it whole.
    bool open(const std::string& name, const std::string& server, std::size_t queuedEvents = 256) {
        client_ = openClient(name, server);
        if (client_ == nullptr) return false;
        port_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        // One byte more: a ring of n bytes holds n - 1.
        queue_ = jack_ringbuffer_create(sizeof(Event) * queuedEvents + 1);
        jack_set_process_callback(client_, &Sender::processEntry, this);
        return port_ != nullptr && jack_activate(client_) == 0;
    }
    ~Sender() {
        if (client_) jack_client_close(client_);
        if (queue_) jack_ringbuffer_free(queue_);
    }
    std::string portName() const { return jack_port_name(port_); }
    jack_client_t* client() const { return client_; }
    jack_nframes_t now() const { return jack_frame_time(client_); }
    // Takes the port away while the client stays (a program dropping one of its ports).
    void unregisterPort() {
        jack_deactivate(client_);
        jack_port_unregister(client_, port_);
        port_ = nullptr;
    }

    // Events go out in the order given; each at its frame (or at once when that has passed). An
    // event of fewer bytes (1 or 2) carries the first of them only, as a broken sender's would.
    void sendAt(jack_nframes_t frame, uint8_t status, uint8_t data1, uint8_t data2, uint8_t size = 3) {
        const Event event{frame, {status, data1, data2}, size};
        jack_ringbuffer_write(queue_, reinterpret_cast<const char*>(&event), sizeof event);
    }
    // How many events have gone out, and the server frame each one was written at, in order (the
    // first 256 of them).
    std::size_t sentCount() const { return sent_.load(); }
    jack_nframes_t stampedFrame(std::size_t index) const {
        return index < stamped_.size() ? stamped_[index].load() : 0;
    }
    // Where in its cycle's buffer each one was written: unlike the frame, which a cycle run late
    // reads from a later cycle's clock, what the port carries to its readers.
    jack_nframes_t stampedOffset(std::size_t index) const {
        return index < offsets_.size() ? offsets_[index].load() : 0;
    }
    bool waitUntilSent(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const {
        return waitFor([&] { return sentCount() >= count; }, timeout);
    }

private:
    struct Event {
        jack_nframes_t frame;
        std::array<uint8_t, 3> bytes;
        uint8_t size;
    };
    static int processEntry(jack_nframes_t frames, void* self) {
        auto* sender = static_cast<Sender*>(self);
        void* buffer = jack_port_get_buffer(sender->port_, frames);
        jack_midi_clear_buffer(buffer);
        const jack_nframes_t start = jack_last_frame_time(sender->client_);
        Event event;
        while (jack_ringbuffer_peek(sender->queue_, reinterpret_cast<char*>(&event), sizeof event) == sizeof event) {
            const auto offset = static_cast<int32_t>(event.frame - start);
            if (offset >= static_cast<int32_t>(frames)) break;
            const auto at = static_cast<jack_nframes_t>(std::max(offset, 0));
            jack_midi_event_write(buffer, at, event.bytes.data(), event.size);
            jack_ringbuffer_read_advance(sender->queue_, sizeof event);
            const std::size_t n = sender->sent_.load();
            if (n < sender->stamped_.size()) {
                sender->stamped_[n].store(start + at);
                sender->offsets_[n].store(at);
            }
            sender->sent_.store(n + 1);
        }
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    jack_ringbuffer_t* queue_ = nullptr;
    std::array<std::atomic<jack_nframes_t>, 256> stamped_{};
    std::array<std::atomic<jack_nframes_t>, 256> offsets_{};
    std::atomic<std::size_t> sent_{0};
};

// Sends the messages at once, and again while the reader has not received them a few of its own
// cycles after they went out: a server that runs a cycle again over a late client (an xrun) can
// overwrite a port's buffer before its reader has read it. False if they never arrived.
template <typename Received, typename ReaderCycles>
bool sendUntilReceived(Sender& sender, std::initializer_list<std::array<uint8_t, 3>> messages, Received received,
                       ReaderCycles readerCycles, int attempts = 20) {
    for (int attempt = 0; attempt < attempts && !received(); ++attempt) {
        const std::size_t sent = sender.sentCount();
        for (const auto& m : messages) sender.sendAt(sender.now(), m[0], m[1], m[2]);
        if (!sender.waitUntilSent(sent + messages.size())) return false;
        const uint64_t cycles = readerCycles();
        waitFor([&] { return received() || readerCycles() > cycles + 4; });
    }
    return received();
}

// Records two audio inputs into buffers sized up front, from the cycle after record() on.
class Recorder {
public:
    bool open(const std::string& name, const std::string& server, std::size_t capacityFrames) {
        client_ = openClient(name, server);
        if (client_ == nullptr) return false;
        for (unsigned c = 0; c < 2; ++c) {
            ports_[c] = jack_port_register(client_, ("in_" + std::to_string(c + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                           JackPortIsInput, 0);
            channels_[c].assign(capacityFrames, 0.0f);
        }
        cycles_.assign(capacityFrames / 16 + 1, Cycle{});
        jack_set_process_callback(client_, &Recorder::processEntry, this);
        jack_set_xrun_callback(client_, &Recorder::xrunEntry, this);
        return ports_[0] && ports_[1] && jack_activate(client_) == 0;
    }
    ~Recorder() {
        if (client_) jack_client_close(client_);
    }
    std::string portName(unsigned c) const { return jack_port_name(ports_[c]); }
    jack_client_t* client() const { return client_; }

    void record() {
        recorded_.store(0);
        cycleCount_.store(0);
        startFrame_.store(0);
        recording_.store(true);
    }
    bool waitUntilFull(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        return waitFor([&] { return !recording_.load(); }, timeout);
    }
    std::size_t recorded() const { return recorded_.load(); }
    jack_nframes_t startFrame() const { return startFrame_.load(); }
    // The server frame at which the recorded sample was played: a loaded machine may skip cycles,
    // so the recording is not one run of consecutive frames.
    jack_nframes_t frameOf(std::size_t index) const {
        const std::size_t n = cycleCount_.load();
        for (std::size_t i = n; i-- > 0;)
            if (cycles_[i].index <= index) return cycles_[i].frame + static_cast<jack_nframes_t>(index - cycles_[i].index);
        return 0;
    }
    const std::vector<float>& channel(unsigned c) const { return channels_[c]; }
    // The recording so far is one run of consecutive server frames: no cycle was skipped.
    bool consecutive() const {
        const std::size_t n = cycleCount_.load();
        for (std::size_t i = 1; i < n; ++i)
            if (cycles_[i].frame - cycles_[i - 1].frame != cycles_[i].index - cycles_[i - 1].index) return false;
        return true;
    }
    // The xruns the server has reported since the client opened. A report comes on the
    // notification thread a little after the cycle it is about.
    uint64_t xruns() const { return xruns_.load(); }

private:
    static int xrunEntry(void* self) {
        static_cast<Recorder*>(self)->xruns_.fetch_add(1);
        return 0;
    }
    static int processEntry(jack_nframes_t frames, void* self) {
        auto* recorder = static_cast<Recorder*>(self);
        if (!recorder->recording_.load()) return 0;
        std::size_t at = recorder->recorded_.load();
        const jack_nframes_t frame = jack_last_frame_time(recorder->client_);
        if (at == 0) recorder->startFrame_.store(frame);
        if (const std::size_t n = recorder->cycleCount_.load(); n < recorder->cycles_.size()) {
            recorder->cycles_[n] = Cycle{at, frame};
            recorder->cycleCount_.store(n + 1);
        }
        const std::size_t n = std::min<std::size_t>(frames, recorder->channels_[0].size() - at);
        for (unsigned c = 0; c < 2; ++c) {
            const auto* in = static_cast<const float*>(jack_port_get_buffer(recorder->ports_[c], frames));
            std::memcpy(recorder->channels_[c].data() + at, in, n * sizeof(float));
        }
        recorder->recorded_.store(at + n);
        if (at + n == recorder->channels_[0].size()) recorder->recording_.store(false);
        return 0;
    }

    jack_client_t* client_ = nullptr;
    std::array<jack_port_t*, 2> ports_{};
    struct Cycle {
        std::size_t index = 0;
        jack_nframes_t frame = 0;
    };
    std::array<std::vector<float>, 2> channels_;
    std::vector<Cycle> cycles_;
    std::atomic<std::size_t> cycleCount_{0};
    std::atomic<bool> recording_{false};
    std::atomic<std::size_t> recorded_{0};
    std::atomic<jack_nframes_t> startFrame_{0};
    std::atomic<uint64_t> xruns_{0};
};

} // namespace JackTest
