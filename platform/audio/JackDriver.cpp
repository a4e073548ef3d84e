#include "platform/audio/JackDriver.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/transport.h>

#include "platform/audiounit/LiveMidi.h"

namespace Platform {

namespace {

// libjack writes its own complaints to standard error (a missing server is several lines); the
// driver answers with one line of its own instead.
void quiet(const char*) {}

std::string reasonFor(jack_status_t status) {
    if (status & JackServerFailed) {
        return "no JACK server is running (start one, e.g. with qjackctl or `jackd -d alsa`, or use "
               "PipeWire's JACK layer)";
    }
    if (status & JackNameNotUnique) {
        return "a JACK client of that name exists already";
    }
    if (status & JackVersionError) {
        return "the JACK server speaks another protocol version";
    }
    return "the JACK server refused the client (status " + std::to_string(static_cast<int>(status)) + ")";
}

// Every driver of the process, for closeLostClientsBesides (controlling thread only).
std::mutex driversLock;
std::vector<JackDriver*>& drivers() {
    static std::vector<JackDriver*> all;
    return all;
}

bool isChannelOrSystemStatus(uint8_t status) {
    // System exclusive has no place in a three-byte event; data bytes cannot start an event.
    return status >= 0x80 && status != 0xF0 && status != 0xF7;
}

} // namespace

JackDriver::JackDriver(OutputUnit& unit) : unit_(unit) {
    std::lock_guard lock(driversLock);
    drivers().push_back(this);
}

JackDriver::~JackDriver() {
    close();
    std::lock_guard lock(driversLock);
    drivers().erase(std::find(drivers().begin(), drivers().end(), this));
}

namespace {

// A server that answers can refuse a client for a moment with a server error (seen while it still
// tears down a client that has just closed); such a refusal is tried again a few times, so that
// a start does not fall back to another back-end for it. A server that is not there is not
// waited for.
constexpr int kOpenAttempts = 3;
constexpr auto kRefusalPause = std::chrono::milliseconds(100);
// Names tried beside a taken one: "Corvane-2" up to this.
constexpr unsigned kMostSameNames = 99;

jack_client_t* openNamed(const std::string& name, const JackDriver::Options& options, jack_options_t flags,
                         jack_status_t& status) {
    status = {};
    if (!options.serverName.empty()) flags = static_cast<jack_options_t>(flags | JackServerName);
    return options.serverName.empty() ? jack_client_open(name.c_str(), flags, &status)
                                      : jack_client_open(name.c_str(), flags, &status, options.serverName.c_str());
}

// The server refuses a taken name (asked for exactly) with no more than a server error, so a
// client whose name the server picks asks it whether the refused name is taken. Nothing when it
// is not (the refusal was the server's passing trouble) or no client could ask; else the first
// free one of the base name and the base name with "-2", "-3" ..., as JACK clients name a second
// instance.
std::optional<std::string> freeNameInsteadOf(const std::string& refused, const JackDriver::Options& options) {
    jack_status_t status{};
    jack_client_t* asking = openNamed(options.clientName, options, JackNoStartServer, status);
    if (asking == nullptr) return std::nullopt;
    const auto taken = [asking](const std::string& name) {
        char* uuid = jack_get_uuid_for_client_name(asking, name.c_str());
        if (uuid != nullptr) jack_free(uuid);
        return uuid != nullptr;
    };
    const std::string own = jack_get_client_name(asking);
    std::optional<std::string> free;
    if (taken(refused)) {
        for (unsigned n = 1; n <= kMostSameNames && !free; ++n) {
            const std::string name = n == 1 ? options.clientName : options.clientName + "-" + std::to_string(n);
            if (name != own && !taken(name)) free = name;
        }
    }
    jack_client_close(asking);
    return free;
}

// Under the name asked for when it is free, else under a free one beside it (name tells which).
jack_client_t* openClientOf(const JackDriver::Options& options, std::string& name, jack_status_t& status) {
    const auto exact = static_cast<jack_options_t>(JackNoStartServer | JackUseExactName);
    for (int attempt = 1;; ++attempt) {
        jack_client_t* client = openNamed(name, options, exact, status);
        if (client != nullptr || (status & JackServerError) == 0 || attempt == kOpenAttempts) return client;
        if (auto free = freeNameInsteadOf(name, options)) {
            name = *free;
        } else {
            std::this_thread::sleep_for(kRefusalPause);
        }
    }
}

} // namespace

bool JackDriver::open(const Options& options, std::string* error) { return openAs(options, options.clientName, error); }

bool JackDriver::openAs(const Options& options, const std::string& name, std::string* error) {
    close();
    options_ = options;
    closeLostClientsBesides(this);
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);

    jack_status_t status{};
    clientName_ = name;
    client_ = openClientOf(options, clientName_, status);
    if (client_ == nullptr) {
        if (error) *error = reasonFor(status);
        return false;
    }
    sampleRate_.store(jack_get_sample_rate(client_));
    bufferSize_.store(jack_get_buffer_size(client_));
    serverLost_.store(false);
    xrunsAtOpen_ = xruns();

    jack_set_process_callback(client_, &JackDriver::processEntry, this);
    jack_set_buffer_size_callback(client_, &JackDriver::bufferSizeEntry, this);
    jack_set_sample_rate_callback(client_, &JackDriver::sampleRateEntry, this);
    jack_set_xrun_callback(client_, &JackDriver::xrunEntry, this);
    jack_on_info_shutdown(client_, &JackDriver::shutdownEntry, this);
    jack_set_port_registration_callback(client_, &JackDriver::portRegistrationEntry, this);
    jack_set_port_connect_callback(client_, &JackDriver::portConnectEntry, this);
    if (!registerPorts(error)) {
        closeClient();
        return false;
    }
    allocateMidi();

    // The owner re-sizes its render resources for another rate now, while nothing renders.
    if (unit_.sampleRate() != sampleRate()) {
        unit_.changeDeviceSampleRate(sampleRate());
    }
    if (willActivate_) willActivate_(sampleRate());
    if (jack_activate(client_) != 0) {
        if (error) *error = "the JACK server did not activate the client";
        closeClient();
        return false;
    }
    if (options.connectOutputs) {
        connectOutputs();
    }
    return true;
}

bool JackDriver::registerPorts(std::string* error) {
    for (unsigned c = 0; c < outputs_.size(); ++c) {
        const std::string name = "out_" + std::to_string(c + 1);
        outputs_[c] = jack_port_register(client_, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    }
    midiInputs_[kSourcesPort] =
        jack_port_register(client_, kSourcesInputName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    midiInputs_[kVirtualInputPort] =
        jack_port_register(client_, kVirtualInputName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    const bool ok = std::all_of(outputs_.begin(), outputs_.end(), [](auto* p) { return p != nullptr; }) &&
                    std::all_of(midiInputs_.begin(), midiInputs_.end(), [](auto* p) { return p != nullptr; });
    if (!ok && error) *error = "the JACK server refused Corvane's ports";
    return ok;
}

// Every event the inputs' buffers can carry in one cycle, and the releases ahead of them: only a
// server whose buffers outgrow the bound after the open (or a libjack packing events tighter)
// can still overflow the store, and then into its reserve for note-ending messages and a count.
void JackDriver::allocateMidi() {
    const std::size_t bufferBytes = jack_port_type_get_buffer_size(client_, JACK_DEFAULT_MIDI_TYPE);
    midi_.allocate(NoteReleaseRequests::kEvents + midiInputs_.size() * (bufferBytes / kLeastBytesPerEvent));
}

void JackDriver::connectOutputs() {
    const auto playback = ports(false, JackPortIsPhysical | JackPortIsInput);
    for (unsigned c = 0; c < outputs_.size() && c < playback.size(); ++c) {
        connect(outputPortName(c), playback[c]);
    }
}

void JackDriver::close() {
    reconnecting_ = false;
    closeClient();
    serverLost_.store(false);
}

bool JackDriver::closeWithin(std::chrono::milliseconds bound) {
    if (client_ == nullptr) {
        close();
        return true;
    }
    // Shared, so that a helper still closing after the bound has what it sets.
    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> done = closed->get_future();
    std::thread([this, closed] {
        close();
        closed->set_value();
    }).detach();
    return done.wait_for(bound) == std::future_status::ready;
}

// When a client of the process opens while another one's server has gone away, libjack closes and
// deletes that lost client itself, behind its owner's back: the owner's later jack_client_close
// would call into freed memory. So before opening, every driver of the process closes its lost
// client now; its next poll still reports the loss. (A JACK client opened in this process other
// than through a driver does the same, and must wait until the drivers have polled.)
void JackDriver::closeLostClientsBesides(const JackDriver* opening) {
    std::lock_guard lock(driversLock);
    for (JackDriver* driver : drivers()) {
        if (driver != opening) driver->closeIfLost();
    }
}

void JackDriver::closeIfLost() {
    if (client_ != nullptr && serverLost_.load()) closeClient();
}

void JackDriver::closeClient() {
    if (client_ == nullptr) return;
    // A client whose server went away cannot be deactivated, only closed.
    if (!serverLost_.load()) {
        standAside();
        jack_deactivate(client_);
    }
    jack_client_close(client_);
    closing_.store(false);
    client_ = nullptr;
    outputs_.fill(nullptr);
    midiInputs_.fill(nullptr);
    sampleRate_.store(0.0);
    bufferSize_.store(0);
    rolling_.store(false);
}

// Deactivating a client makes libjack cancel its process thread, asynchronously, wherever it is:
// a render under way would be cut off mid-block, the unit's state half-written and the locals it
// holds unwound by force. So the process callback is asked to stand aside first, and the render
// it may be in is waited for (a server that stopped calling it is not waited for long).
void JackDriver::standAside() {
    closing_.store(true);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (rendering_.load() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

JackDriver::PollResult JackDriver::poll() {
    if (client_ != nullptr && !serverLost_.load()) return PollResult::Running;
    if (serverLost_.load()) {   // still open, or closed early by another driver's open
        closeClient();
        serverLost_.store(false);
        reconnecting_ = true;
        return PollResult::Lost;
    }
    if (!reconnecting_) return PollResult::Closed;
    // The name it had, so that two instances keep theirs across a server's restart.
    if (!openAs(options_, clientName_)) {
        reconnecting_ = true;   // open() began with close()
        return PollResult::StillLost;
    }
    reconnecting_ = false;
    portsChanged();
    return PollResult::Reconnected;
}

// A client whose server went away is kept until poll() closes it, but asking anything of it reads
// the server's unmapped memory: until then it answers as if closed.
bool JackDriver::answers() const { return client_ != nullptr && !serverLost_.load(std::memory_order_acquire); }

float JackDriver::dspLoad() const { return answers() ? jack_cpu_load(client_) : 0.0f; }

bool JackDriver::realtime() const { return answers() && jack_is_realtime(client_) != 0; }

std::string JackDriver::clientName() const { return client_ ? clientName_ : std::string(); }

std::string JackDriver::outputPortName(unsigned channel) const {
    if (!answers() || channel >= outputs_.size() || outputs_[channel] == nullptr) return {};
    return jack_port_name(outputs_[channel]);
}

std::string JackDriver::midiInputPortName(uint8_t port) const {
    if (!answers() || port >= midiInputs_.size() || midiInputs_[port] == nullptr) return {};
    return jack_port_name(midiInputs_[port]);
}

std::vector<std::string> JackDriver::ports(bool midi, unsigned long flags) const {
    std::vector<std::string> names;
    if (!answers()) return names;
    const char** found = jack_get_ports(client_, nullptr, midi ? JACK_DEFAULT_MIDI_TYPE : JACK_DEFAULT_AUDIO_TYPE, flags);
    if (found == nullptr) return names;
    for (const char** p = found; *p != nullptr; ++p) names.emplace_back(*p);
    jack_free(found);
    return names;
}

bool JackDriver::connect(const std::string& source, const std::string& destination) {
    if (!answers()) return false;
    const int result = jack_connect(client_, source.c_str(), destination.c_str());
    return result == 0 || result == EEXIST;
}

bool JackDriver::disconnect(const std::string& source, const std::string& destination) {
    return answers() && jack_disconnect(client_, source.c_str(), destination.c_str()) == 0;
}

void JackDriver::setPortsChangedHandler(std::function<void()> handler) {
    std::lock_guard lock(handlerLock_);
    portsChanged_ = std::move(handler);
}

void JackDriver::portsChanged() {
    std::lock_guard lock(handlerLock_);
    if (portsChanged_) portsChanged_();
}

bool JackDriver::requestBufferSize(unsigned frames, std::string* error) {
    if (!answers()) {
        if (error) *error = "no JACK server is running";
        return false;
    }
    if (frames == bufferSize()) return true;
    if (jack_set_buffer_size(client_, frames) != 0) {
        if (error) {
            *error = "the JACK server refused a buffer of " + std::to_string(frames) + " frames; it plays " +
                     std::to_string(jack_get_buffer_size(client_)) + " frames";
        }
        return false;
    }
    // The server has changed its period when the call returns; its callback may come later.
    bufferSize_.store(jack_get_buffer_size(client_), std::memory_order_release);
    return true;
}

// ---- transport

JackDriver::Transport JackDriver::transport() const {
    Transport t;
    t.rolling = rolling_.load(std::memory_order_acquire);
    t.hasBarBeat = hasBarBeat_.load(std::memory_order_relaxed);
    t.tempo = tempo_.load(std::memory_order_relaxed);
    t.beat = beat_.load(std::memory_order_relaxed);
    t.barStartBeat = barStartBeat_.load(std::memory_order_relaxed);
    t.beatsPerBar = beatsPerBar_.load(std::memory_order_relaxed);
    t.beatType = beatType_.load(std::memory_order_relaxed);
    t.frame = frame_.load(std::memory_order_relaxed);
    const unsigned offset = sliceOffset_.load(std::memory_order_relaxed);
    const double rate = sampleRate_.load(std::memory_order_relaxed);
    if (offset != 0 && t.rolling && t.hasBarBeat && rate > 0.0) {
        t.beat += offset * t.tempo / (60.0 * rate);
        t.frame += offset;
    }
    return t;
}

bool JackDriver::transportMoving() const {
    return answers() && jack_transport_query(client_, nullptr) != JackTransportStopped;
}

void JackDriver::startTransport() {
    if (answers()) jack_transport_start(client_);
}

void JackDriver::stopTransport() {
    if (answers()) jack_transport_stop(client_);
}

void JackDriver::locateTransport(uint64_t frame) {
    if (answers()) jack_transport_locate(client_, static_cast<jack_nframes_t>(frame));
}

void JackDriver::readTransport() {
    jack_position_t position;
    const jack_transport_state_t state = jack_transport_query(client_, &position);
    const bool barBeat = (position.valid & JackPositionBBT) != 0 && position.beats_per_minute > 0.0 &&
                         position.beats_per_bar > 0.0f && position.ticks_per_beat > 0.0;
    hasBarBeat_.store(barBeat, std::memory_order_relaxed);
    if (barBeat) {
        // Bars and beats count from 1; the engine counts beats from the song's start.
        const double barStart =
            barCount_.barStart(static_cast<double>(position.bar - 1), position.beats_per_bar, position.beat_type);
        tempo_.store(position.beats_per_minute, std::memory_order_relaxed);
        barStartBeat_.store(barStart, std::memory_order_relaxed);
        beat_.store(barStart + (position.beat - 1) + position.tick / position.ticks_per_beat,
                    std::memory_order_relaxed);
        beatsPerBar_.store(position.beats_per_bar, std::memory_order_relaxed);
        beatType_.store(static_cast<uint32_t>(position.beat_type), std::memory_order_relaxed);
    }
    frame_.store(position.frame, std::memory_order_relaxed);
    rolling_.store(state == JackTransportRolling, std::memory_order_release);
}

// ---- the process thread

int JackDriver::processEntry(jack_nframes_t frames, void* self) {
    return static_cast<JackDriver*>(self)->process(frames);
}

int JackDriver::process(jack_nframes_t frames) {
    // Once closing has begun, a cycle only plays silence (see standAside). The two flags are
    // sequentially consistent: either the closer sees this cycle rendering, or the cycle sees it
    // closing.
    rendering_.store(true);
    if (closing_.load()) {
        writeSilence(frames);
        rendering_.store(false);
        return 0;
    }
    const jack_time_t begin = jack_get_time();
    readTransport();
    renderInto(frames);
    cycles_.fetch_add(1, std::memory_order_relaxed);
    const uint64_t nanos = (jack_get_time() - begin) * 1000;
    if (nanos > worstCallback_.load(std::memory_order_relaxed)) {
        worstCallback_.store(nanos, std::memory_order_relaxed);
    }
    // After the worst: whoever reads this time finds the worst at least as long.
    lastCallback_.store(nanos, std::memory_order_release);
    rendering_.store(false);
    return 0;
}

void JackDriver::writeSilence(jack_nframes_t frames) {
    for (jack_port_t* port : outputs_) {
        std::memset(jack_port_get_buffer(port, frames), 0, frames * sizeof(float));
    }
}

void JackDriver::releaseAllNotes() { releases_.request(); }

std::span<const MidiEvent> JackDriver::gatherMidi(jack_nframes_t frames, uint64_t firstSampleTime) {
    midi_.beginCycle();
    // The releases lead: their run comes first, so the merge keeps them before the cycle's events
    // at frame 0.
    std::array<MidiEvent, NoteReleaseRequests::kEvents> releases;
    const unsigned count = releases_.take(releases.data(), firstSampleTime, kSourcesPort);
    midi_.beginRun();
    for (unsigned i = 0; i < count; ++i) midi_.add(releases[i]);
    for (uint8_t port = 0; port < midiInputs_.size(); ++port) gatherPort(port, frames, firstSampleTime);
    return midi_.merged();
}

void JackDriver::gatherPort(uint8_t port, jack_nframes_t frames, uint64_t firstSampleTime) {
    midi_.beginRun();
    void* buffer = jack_port_get_buffer(midiInputs_[port], frames);
    const uint32_t n = jack_midi_get_event_count(buffer);
    for (uint32_t i = 0; i < n; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0 ||
            !isChannelOrSystemStatus(event.buffer[0]) || !LiveMidi::wellFormed(event.buffer, event.size)) {
            continue;
        }
        MidiEvent e;
        e.sampleTime = firstSampleTime + std::min<jack_nframes_t>(event.time, frames - 1);
        e.status = event.buffer[0];
        e.data1 = event.size > 1 ? event.buffer[1] : 0;
        e.data2 = event.size > 2 ? event.buffer[2] : 0;
        e.port = port;
        midi_.add(e);
    }
}

void JackDriver::renderInto(jack_nframes_t frames) {
    if (!unit_.isRunning()) {
        // The cycle's MIDI has nowhere to go; a requested release waits for the unit to run.
        writeSilence(frames);
        return;
    }
    std::array<float*, OutputUnit::kChannelCount> out{};
    for (unsigned c = 0; c < out.size(); ++c) {
        out[c] = static_cast<float*>(jack_port_get_buffer(outputs_[c], frames));
    }
    const uint64_t base = unit_.sampleTime();
    const std::span<const MidiEvent> events = gatherMidi(frames, base);
    const auto eventCount = static_cast<unsigned>(events.size());
    const unsigned slice = std::max(1u, unit_.maximumFramesPerSlice());
    // A cycle longer than a slice is rendered slice by slice at once: each slice is stamped with
    // the time its first frame stands for in the cycle, and reads the transport moved on to it,
    // rather than all sharing the cycle's start.
    const uint64_t cycleHostTime = OutputUnit::hostTimeNow();
    const double rate = sampleRate_.load(std::memory_order_relaxed);
    unsigned done = 0;
    unsigned next = 0;
    while (done < frames) {
        const unsigned n = std::min<unsigned>(slice, frames - done);
        const unsigned first = next;
        while (next < eventCount && events[next].sampleTime < base + done + n) ++next;
        sliceOffset_.store(done, std::memory_order_relaxed);
        const uint64_t hostTime = OutputUnit::hostTimeAfter(cycleHostTime, done, rate);
        const auto status = unit_.render(n, events.subspan(first, next - first), hostTime);
        const bool rendered = status != OutputUnit::Status::NotInitialized && status != OutputUnit::Status::TooManyFrames;
        for (unsigned c = 0; c < out.size(); ++c) {
            if (rendered) {
                std::memcpy(out[c] + done, unit_.channel(c), n * sizeof(float));
            } else {
                std::memset(out[c] + done, 0, n * sizeof(float));
            }
        }
        done += n;
    }
    sliceOffset_.store(0, std::memory_order_relaxed);
    if (CycleObserver* observer = observer_.load(std::memory_order_acquire)) {
        CycleReport report{jack_last_frame_time(client_), base, frames, events, {}};
        std::copy(out.begin(), out.end(), report.output.begin());
        observer->cycleRendered(report);
    }
}

// ---- the notification thread

int JackDriver::bufferSizeEntry(jack_nframes_t frames, void* self) {
    // Nothing to re-allocate: the process callback pulls the unit in pieces of its own size.
    static_cast<JackDriver*>(self)->bufferSize_.store(frames, std::memory_order_release);
    return 0;
}

int JackDriver::sampleRateEntry(jack_nframes_t rate, void* self) {
    static_cast<JackDriver*>(self)->sampleRate_.store(rate, std::memory_order_release);
    return 0;
}

int JackDriver::xrunEntry(void* self) {
    static_cast<JackDriver*>(self)->xruns_.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

// A server that dies undoes every connection without a word: the notes its sources held would sound
// on once a server runs again, their note-offs gone with it. So the first cycle after the return
// releases them, as an undone connection does.
void JackDriver::shutdownEntry(jack_status_t, const char*, void* self) {
    auto* driver = static_cast<JackDriver*>(self);
    driver->releaseAllNotes();
    driver->serverLost_.store(true, std::memory_order_release);
}

void JackDriver::portRegistrationEntry(jack_port_id_t, int, void* self) {
    static_cast<JackDriver*>(self)->portsChanged();
}

// A source unplugged in a patchbay (or by the app's own routing) is as good as gone for the notes
// it holds: their note-offs, pedal-up and bend return now go nowhere. Called on libjack's
// notification thread; the request is an atomic count.
void JackDriver::portConnectEntry(jack_port_id_t a, jack_port_id_t b, int connected, void* self) {
    auto* driver = static_cast<JackDriver*>(self);
    if (connected || driver->client_ == nullptr) return;
    for (jack_port_id_t id : {a, b}) {
        const jack_port_t* port = jack_port_by_id(driver->client_, id);
        if (port != nullptr && std::find(driver->midiInputs_.begin(), driver->midiInputs_.end(), port) !=
                                   driver->midiInputs_.end()) {
            driver->releaseAllNotes();
            return;
        }
    }
}

} // namespace Platform
