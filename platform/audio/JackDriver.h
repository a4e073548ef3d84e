#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include <jack/types.h>

#include "platform/audio/CycleMidi.h"
#include "platform/audio/MidiPhrase.h"
#include "platform/audio/NoteReleaseRequests.h"
#include "platform/audio/OutputUnit.h"
#include "platform/audiounit/HostBarCount.h"

namespace Platform {

// Plays an output unit through a JACK server: a client with two audio output ports, a MIDI input
// port for the system's MIDI sources and a second one, "Virtual Midi Input", that other programs
// connect to. The process callback reads both MIDI inputs, pulls the unit in pieces of at most its
// maximum frames per call (so any server buffer size plays without re-allocating anything) with
// each piece's events at their sample times, and copies the unit's channels to the output ports.
//
// The driver never starts a server. When the server goes away the client is closed on the next
// poll and opened again, quietly, once a server answers; a server that comes back at another rate
// is reported to the unit (changeDeviceSampleRate) before the client is activated, so the owner
// re-allocates its render resources while nothing renders. Opening a driver first closes the lost
// clients of the process's other drivers (libjack would otherwise free them under their drivers when
// another client opens); their next poll still reports the loss.
//
// Threads: open, close, poll, connections and transport control on one controlling thread (the
// main thread); the process callback on JACK's process thread, where it allocates nothing, takes
// no lock and makes no system call; the other server callbacks on JACK's notification thread,
// where they only set atomics and run the ports-changed handler.
class JackDriver {
public:
    struct Options {
        std::string clientName = "Corvane";
        std::string serverName;         // empty: the default server ($JACK_DEFAULT_SERVER)
        bool connectOutputs = true;     // to the first two physical playback ports
    };

    // The event's origin (MidiEvent::port): the port that the MIDI sources connect to, or the
    // virtual input that other programs connect to themselves.
    static constexpr uint8_t kSourcesPort = 0;
    static constexpr uint8_t kVirtualInputPort = 1;
    static constexpr const char* kVirtualInputName = "Virtual Midi Input";
    static constexpr const char* kSourcesInputName = "midi_in";
    // libjack keeps an event of up to four bytes in 8 bytes of a port's MIDI buffer (JACK1 and
    // PipeWire's libjack; JACK2 in 12): a buffer of the server's size holds no more events than its
    // bytes over this, which is what the driver's store takes per input.
    static constexpr std::size_t kLeastBytesPerEvent = 8;

    // The server's transport as the process callback last saw it.
    struct Transport {
        bool rolling = false;
        bool hasBarBeat = false;
        double tempo = 0.0;           // beats per minute
        double beat = 0.0;            // beats since the song's start, at the cycle's first frame
        double barStartBeat = 0.0;    // the beat at which the current bar began
        float beatsPerBar = 4.0f;
        uint32_t beatType = 4;
        uint32_t frame = 0;           // the transport's position at the cycle's first frame
    };

    explicit JackDriver(OutputUnit& unit);
    ~JackDriver();
    JackDriver(const JackDriver&) = delete;
    JackDriver& operator=(const JackDriver&) = delete;

    // Opens the client and activates it; false with a one-line reason when no server answers.
    // When another client has the name (a second Corvane), the client takes the first free one of
    // the name with "-2", "-3" ... ("Corvane-2"), as clientName() then tells; after a server's
    // restart it asks for the name it had.
    bool open(const Options& options, std::string* error = nullptr);
    void close();
    // close() on a helper thread, waited for at most the bound: a server that stops answering
    // (stopped, hung) keeps libjack's deactivation or close waiting for good. False when the bound
    // passed: the helper goes on closing, libjack may still call into the driver, so from then on
    // the driver must be neither used nor destroyed (its owner abandons it and ends soon).
    bool closeWithin(std::chrono::milliseconds bound);
    bool isOpen() const { return client_ != nullptr; }

    // Controlling thread, now and then (the live program: a timer). After the server went away it
    // closes the client and tries to open it again; answers what happened.
    enum class PollResult { Running, Lost, StillLost, Reconnected, Closed };
    PollResult poll();
    bool serverLost() const { return serverLost_.load(std::memory_order_acquire); }

    double sampleRate() const { return sampleRate_.load(std::memory_order_acquire); }
    // The server's period in frames (0 while closed).
    unsigned bufferSize() const { return bufferSize_.load(std::memory_order_acquire); }
    // Asks the server to run at that period, for every client of it (jack_set_buffer_size);
    // false with the reason when it refuses or no server answers.
    bool requestBufferSize(unsigned frames, std::string* error = nullptr);
    // Since the driver was made, and since the client was last opened (a server's return starts
    // the count again).
    uint64_t xruns() const { return xruns_.load(std::memory_order_relaxed); }
    uint64_t xrunsSinceOpen() const { return xruns() - xrunsAtOpen_; }
    uint64_t cycles() const { return cycles_.load(std::memory_order_relaxed); }
    // MIDI events that found no room in the cycle's store, since the driver was made (CycleMidi).
    uint64_t droppedMidi() const { return midi_.dropped(); }
    // How many events one cycle's store holds (0 before the first open).
    std::size_t midiCapacity() const { return midi_.capacity(); }
    // The server's DSP load in percent (0 while closed).
    float dspLoad() const;
    // The longest process callback since the last reset, in nanoseconds.
    uint64_t worstCallbackNanos() const { return worstCallback_.load(std::memory_order_relaxed); }
    void resetWorstCallback() { worstCallback_.store(0, std::memory_order_relaxed); }
    // The last finished process callback, in nanoseconds: a tracer on the process thread reads the
    // previous cycle's whole time here, the driver's own work included.
    uint64_t lastCallbackNanos() const { return lastCallback_.load(std::memory_order_acquire); }
    // Whether the server runs its clients' process threads with realtime scheduling.
    bool realtime() const;

    // The client's name ("Corvane", "Corvane-2") and full port names ("Corvane:out_1"); empty
    // while closed.
    std::string clientName() const;
    std::string outputPortName(unsigned channel) const;
    std::string midiInputPortName(uint8_t port) const;

    // Ports of the server, by type ("audio", "midi") and direction flags (JackPortIsOutput...).
    std::vector<std::string> ports(bool midi, unsigned long flags) const;
    bool connect(const std::string& source, const std::string& destination);
    bool disconnect(const std::string& source, const std::string& destination);
    // Runs on JACK's notification thread whenever a port is registered or unregistered, and on
    // the controlling thread after a reconnection; it should only post to the main run loop.
    void setPortsChangedHandler(std::function<void()> handler);

    // Runs on the controlling thread inside open (also a reconnection), after the unit heard the
    // server's rate and before the client is activated: the one moment at which the owner may
    // re-allocate what the render callback uses.
    void setWillActivateHandler(std::function<void(double sampleRate)> handler) { willActivate_ = std::move(handler); }

    // What one process cycle handed the server, as the driver itself stamped it: a test that
    // cannot trust the server's timing (a cycle run late reads a later frame time, and a skipped
    // cycle leaves a stale or silent block on the ports) judges the driver against these stamps.
    struct CycleReport {
        jack_nframes_t serverFrame = 0;  // the cycle's first frame on the server's clock
        uint64_t sampleTime = 0;         // the same frame on the unit's timeline
        unsigned frames = 0;
        std::span<const MidiEvent> midi; // the cycle's events as the unit got them
        std::array<const float*, OutputUnit::kChannelCount> output{}; // the ports' samples
    };
    // Told of every cycle that the unit rendered, on the process thread, after the ports are
    // written: it must allocate nothing, take no lock and return at once. It must outlive the
    // client (close() or the driver's end), or be taken away while no cycle runs.
    class CycleObserver {
    public:
        virtual void cycleRendered(const CycleReport& cycle) = 0;

    protected:
        ~CycleObserver() = default;
    };
    void setCycleObserver(CycleObserver* observer) { observer_.store(observer, std::memory_order_release); }

    // Controlling thread: the next process cycle hands the unit All Notes Off (control change 123)
    // on all 16 channels at its first frame, with the hold pedal lifted and the pitch bend centred
    // (NoteReleaseRequests), as if from the sources' port, ahead of that cycle's own events. For a
    // source that left with keys down: its note-offs, pedal-up and bend return will never come.
    // Also asked by the driver itself whenever a connection to one of its MIDI inputs is undone,
    // and when its server goes away (the first cycle after the return leads with it).
    void releaseAllNotes();

    // The transport as read at the start of the process cycle; from the render callback of a
    // later slice of a cycle longer than the unit's largest slice, moved on to that slice's first
    // frame while it rolls with bars and beats.
    Transport transport() const;
    // Asks the server now (controlling thread): rolling or starting, rather than as the last cycle
    // saw it, so that a command given twice quickly is not taken for two starts.
    bool transportMoving() const;
    void startTransport();
    void stopTransport();
    void locateTransport(uint64_t frame);

private:
    static int processEntry(jack_nframes_t frames, void* self);
    static int bufferSizeEntry(jack_nframes_t frames, void* self);
    static int sampleRateEntry(jack_nframes_t rate, void* self);
    static int xrunEntry(void* self);
    static void shutdownEntry(jack_status_t code, const char* reason, void* self);
    static void portRegistrationEntry(jack_port_id_t port, int registered, void* self);
    static void portConnectEntry(jack_port_id_t a, jack_port_id_t b, int connected, void* self);

    bool openAs(const Options& options, const std::string& name, std::string* error = nullptr);
    int process(jack_nframes_t frames);
    std::span<const MidiEvent> gatherMidi(jack_nframes_t frames, uint64_t firstSampleTime);
    void gatherPort(uint8_t port, jack_nframes_t frames, uint64_t firstSampleTime);
    void allocateMidi();
    void readTransport();
    void renderInto(jack_nframes_t frames);
    void writeSilence(jack_nframes_t frames);
    void standAside();
    bool registerPorts(std::string* error);
    void connectOutputs();
    void closeClient();
    void closeIfLost();
    static void closeLostClientsBesides(const JackDriver* opening);
    void portsChanged();
    // The client is open and its server has not gone away.
    bool answers() const;

    OutputUnit& unit_;
    Options options_;
    std::string clientName_;
    jack_client_t* client_ = nullptr;
    std::array<jack_port_t*, OutputUnit::kChannelCount> outputs_{};
    std::array<jack_port_t*, 2> midiInputs_{};
    CycleMidi midi_;

    std::atomic<bool> serverLost_{false};
    std::atomic<double> sampleRate_{0.0};
    std::atomic<unsigned> bufferSize_{0};
    std::atomic<uint64_t> xruns_{0};
    std::atomic<uint64_t> cycles_{0};
    std::atomic<uint64_t> worstCallback_{0};
    std::atomic<uint64_t> lastCallback_{0};
    bool reconnecting_ = false;
    uint64_t xrunsAtOpen_ = 0;   // controlling thread
    NoteReleaseRequests releases_;

    // Written by the process callback field by field, read by any thread: a reader may see two
    // neighbouring cycles mixed, which host sync tolerates (it reads once per block).
    std::atomic<bool> rolling_{false};
    std::atomic<bool> hasBarBeat_{false};
    std::atomic<double> tempo_{0.0};
    std::atomic<double> beat_{0.0};
    // The process thread's alone: where bars start across changes of signature.
    HostBarCount barCount_;
    std::atomic<double> barStartBeat_{0.0};
    std::atomic<float> beatsPerBar_{4.0f};
    std::atomic<uint32_t> beatType_{4};
    std::atomic<uint32_t> frame_{0};
    // Frames of the process cycle rendered before the slice being rendered.
    std::atomic<unsigned> sliceOffset_{0};

    std::atomic<CycleObserver*> observer_{nullptr};
    // The process callback is in its cycle; the controlling thread is closing the client.
    std::atomic<bool> rendering_{false};
    std::atomic<bool> closing_{false};

    std::function<void(double)> willActivate_;
    std::mutex handlerLock_;
    std::function<void()> portsChanged_;
};

} // namespace Platform
