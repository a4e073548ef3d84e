#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Lumora {
class AudioIO_for_iOS_App;
}
namespace Platform {
class AlsaDriver;
class AlsaMidiSources;
class AlsaSequencer;
class JackDriver;
class JackMidiSources;
} // namespace Platform

namespace AppShell {

// Plays the app's output unit live: through a JACK server when one answers (audio out, the MIDI
// inputs, JACK transport as the host that host sync follows and as the transport panel's host),
// else through ALSA's default PCM with MIDI from the ALSA sequencer where the machine has one,
// else not at all (the app still runs, and offline renders still work), unless asked to wait: then
// every poll looks for a JACK server again and plays through the first that answers. While it
// plays, the device's period is the app's buffer size, and the app's settings ask the device for
// another (AudioIO_for_iOS_App_Impl::setDevice): JACK's whole server, or ALSA's PCM opened anew.
//
// Threads: everything on the main thread; poll is called by a timer of the main run loop.
class LivePlayer {
public:
    struct Options {
        std::string clientName = "Corvane";
        std::string jackServer;          // empty: the default server
        bool connectOutputs = true;      // to the system's playback ports
        bool allowAlsa = true;
        std::string alsaDevice = "default";
        // With nothing to play through, poll looks for a JACK server that starts later.
        bool waitForServer = false;
    };
    enum class Backend { None, Jack, Alsa };

    explicit LivePlayer(Lumora::AudioIO_for_iOS_App& io);
    ~LivePlayer();
    LivePlayer(const LivePlayer&) = delete;
    LivePlayer& operator=(const LivePlayer&) = delete;

    // The first back-end that plays; message is the one line to show either way.
    Backend start(const Options& options, std::string& message);
    void stop();
    // stop, waiting at most the bound for the JACK server to let the client go (a server that
    // stopped answering can keep libjack waiting for good). False when it did not: the driver and
    // its sources are then left behind as they are, libjack still calling into them, and the
    // program should end soon without waiting for anything of the server's.
    bool stopWithin(std::chrono::milliseconds bound);
    Backend backend() const { return backend_; }

    // A lost JACK server and its return, or a first server found while waiting: the line to show,
    // or nothing. Also logs MIDI dropped since the last poll because a queue was full, and tells
    // the app of a server period that changed since the last poll (another client asked for it).
    std::string poll();
    // Started with nothing to play through, and looking for a server.
    bool waiting() const { return waiting_; }
    // The JACK client's name when it is not the one asked for (another client has that name:
    // another Corvane); else empty.
    std::string otherJackName() const;
    // "JACK, 48000 Hz, 256 frames, 0 xruns": the xruns since the client (re)joined its server.
    std::string describe() const;

    Platform::JackDriver* jack() const { return jack_.get(); }
    Platform::JackMidiSources* midiSources() const { return sources_.get(); }
    Platform::AlsaDriver* alsa() const { return alsa_.get(); }
    Platform::AlsaSequencer* sequencer() const { return sequencer_.get(); }
    Platform::AlsaMidiSources* alsaMidiSources() const { return alsaSources_.get(); }

private:
    // closeJack closes the driver and answers whether it let go.
    bool release(const std::function<bool(Platform::JackDriver&)>& closeJack);
    bool startJack(const Options& options, std::string& message);
    bool startAlsa(const Options& options, std::string& message);
    void reportDroppedMidi();
    void reportJackDrops();
    void willActivate(double sampleRate);
    void useJackPeriod();
    void useAlsaPeriod();
    void reportJackPeriod();
    bool reopenAlsa(unsigned frames, std::string& refusal);

    Lumora::AudioIO_for_iOS_App& io_;
    Backend backend_ = Backend::None;
    std::unique_ptr<Platform::JackDriver> jack_;
    std::unique_ptr<Platform::JackMidiSources> sources_;
    std::unique_ptr<Platform::AlsaDriver> alsa_;
    std::unique_ptr<Platform::AlsaSequencer> sequencer_;
    std::unique_ptr<Platform::AlsaMidiSources> alsaSources_;
    uint64_t reportedSequencerDrops_ = 0;
    uint64_t reportedJackDrops_ = 0;
    std::string midiLine_;   // how the ALSA fallback takes MIDI, for the start line
    double activeRate_ = 0.0;
    // The server's period the app was last told of.
    unsigned reportedPeriod_ = 0;
    Options options_;
    bool waiting_ = false;
};

} // namespace AppShell
