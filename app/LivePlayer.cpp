/*
 * Drives the app's output unit live through one back-end at a time: a JACK driver with its MIDI
 * sources and transport host, or an ALSA driver with an optional sequencer and its sources. start
 * releases whatever ran, tries JACK, then ALSA if allowed, and otherwise may set waiting_ so that
 * poll retries JACK. Each back-end installs a device through setDevice, so the app's buffer-size
 * setting reads and changes its period. release clears that device first and frees the objects in
 * a fixed order.
 */
#include "app/LivePlayer.h"

#include <cstdio>
#include <string>

#include "app/AudioIO_for_iOS_App.h"
#include "app/AudioIO_for_iOS_App_Impl.h"
#include "app/HostTransport.h"
#include "app/JackHostTransport.h"
#include "app/JackTransportHost.h"
#include "platform/audio/AlsaDriver.h"
#include "platform/audio/JackDriver.h"
#include "platform/audio/OutputUnit.h"
#include "platform/foundation/Log.h"
#include "platform/midi/AlsaMidiSources.h"
#include "platform/midi/AlsaSequencer.h"
#include "platform/midi/JackMidiSources.h"

namespace AppShell {

LivePlayer::LivePlayer(Lumora::AudioIO_for_iOS_App& io) : io_(io) {}

LivePlayer::~LivePlayer() { stop(); }

LivePlayer::Backend LivePlayer::start(const Options& options, std::string& message) {
    // Whatever a previous start left open is released and backend_ goes back to None, so every
    // refused start returns None.
    stop();
    options_ = options;
    if (io_.audioUnit() == nullptr) {
        message = "the app's audio output is not open";
        return backend_;
    }
    std::string jackReason;
    if (startJack(options, jackReason)) {
        backend_ = Backend::Jack;
        message = "playing through " + describe();
        return backend_;
    }
    std::string alsaReason;
    if (options.allowAlsa && startAlsa(options, alsaReason)) {
        backend_ = Backend::Alsa;
        // Even when ALSA plays, the line carries why JACK failed and how MIDI arrives (midiLine_,
        // set by startAlsa).
        message = "playing through " + describe() + " (" + jackReason + "; " + midiLine_ + ")";
        return backend_;
    }
    // Only here can waiting_ become true; poll then retries startJack with the stored options_.
    waiting_ = options.waitForServer;
    message = "not playing live: " + jackReason + (alsaReason.empty() ? "" : "; " + alsaReason) +
              (waiting_ ? "; Corvane plays as soon as a JACK server runs" : "");
    return backend_;
}

bool LivePlayer::startJack(const Options& options, std::string& message) {
    auto driver = std::make_unique<Platform::JackDriver>(*io_.audioUnit());
    // The rate the render resources were made for; willActivate compares the server's rate against
    // it.
    activeRate_ = io_.sampleRate();
    // The handler captures the raw pointer because the driver moves into jack_ only after open
    // succeeds; it installs the JACK host callbacks before the app is told of activation.
    driver->setWillActivateHandler([this, raw = driver.get()](double rate) {
        io_.impl().setHostCallbacks(jackHostCallbacks(*raw));
        willActivate(rate);
    });
    // On a failed open the local driver is destroyed and jack_ stays empty.
    if (!driver->open({options.clientName, options.jackServer, options.connectOutputs}, &message)) {
        return false;
    }
    jack_ = std::move(driver);
    sources_ = std::make_unique<Platform::JackMidiSources>(*jack_);
    // The transport panel shows the server's transport and its buttons move it.
    HostTransport::setCurrent(std::make_shared<JackTransportHost>(*jack_));
    useJackPeriod();
    return true;
}

void LivePlayer::useJackPeriod() {
    Platform::JackDriver* jack = jack_.get();
    // Kept so that reportJackPeriod tells the app only of a period different from the one the
    // device gave here.
    reportedPeriod_ = jack->bufferSize();
    // The lambdas hold the raw driver pointer; release clears the device before it resets jack_.
    io_.impl().setDevice({[jack] { return jack->bufferSize(); },
                          [jack](unsigned frames, std::string& refusal) { return jack->requestBufferSize(frames, &refusal); }});
}

// The driver's buffer-size callback only stores the period (it runs on JACK's thread): the change
// reaches the app here, on the main thread.
void LivePlayer::reportJackPeriod() {
    // A closed client gives 0, which is ignored, as is an unchanged period. For example, if the
    // server moves from 256 to 512 frames, 512 differs from the stored 256, so the app is told 512
    // and the next poll stays silent.
    const unsigned period = jack_->isOpen() ? jack_->bufferSize() : 0;
    if (period == 0 || period == reportedPeriod_) return;
    reportedPeriod_ = period;
    io_.impl().devicePeriodChanged(period);
}

std::string LivePlayer::otherJackName() const {
    const std::string name = jack_ ? jack_->clientName() : std::string();
    return name == options_.clientName ? std::string() : name;
}

void LivePlayer::willActivate(double sampleRate) {
    // The unit already told the app the server's rate; a restart makes the render resources for
    // it while nothing renders.
    if (sampleRate != activeRate_) {
        // Stopping and starting the I/O rebuilds its render resources at the new rate; at the same
        // rate nothing restarts.
        io_.stop();
        io_.start();
        activeRate_ = sampleRate;
    }
}

bool LivePlayer::startAlsa(const Options& options, std::string& message) {
    // The sequencer first, so that the driver has its queue from its first period.
    auto sequencer = std::make_unique<Platform::AlsaSequencer>();
    std::string midiReason;
    // A sequencer that fails to open is not fatal: audio plays without MIDI, and midiReason goes
    // into midiLine_.
    const bool sequenced = sequencer->open(options.clientName, &midiReason);
    auto driver = std::make_unique<Platform::AlsaDriver>(*io_.audioUnit());
    if (sequenced) driver->setMidiInput(&sequencer->queue());
    // The app's buffer size, as its settings keep it.
    if (!driver->open(options.alsaDevice, io_.bufferSize(), &message)) return false;
    alsa_ = std::move(driver);
    useAlsaPeriod();
    // The unopened sequencer is dropped at scope end, so sequencer_ and alsaSources_ stay null.
    if (!sequenced) {
        midiLine_ = "no MIDI input: " + midiReason;
        return true;
    }
    sequencer_ = std::move(sequencer);
    alsaSources_ = std::make_unique<Platform::AlsaMidiSources>(*sequencer_, *alsa_);
    midiLine_ = "MIDI through the ALSA sequencer as client " + std::to_string(sequencer_->clientId());
    return true;
}

void LivePlayer::useAlsaPeriod() {
    // The period setter goes through reopenAlsa, so a new buffer size closes and reopens the PCM.
    io_.impl().setDevice({[alsa = alsa_.get()] { return alsa->periodFrames(); },
                          [this](unsigned frames, std::string& refusal) { return reopenAlsa(frames, refusal); }});
}

// The PCM's period is fixed while it is open: a new one opens it anew, or back at the old one.
bool LivePlayer::reopenAlsa(unsigned frames, std::string& refusal) {
    const unsigned before = alsa_->periodFrames();
    if (alsa_->open(options_.alsaDevice, frames, &refusal)) return true;
    std::string again;
    // When the old period fails too, the refusal reports both failures.
    if (!alsa_->open(options_.alsaDevice, before, &again)) refusal += "; and again at " + std::to_string(before) + " frames: " + again;
    return false;
}

void LivePlayer::stop() {
    release([](Platform::JackDriver& jack) {
        jack.close();
        return true;
    });
}

bool LivePlayer::stopWithin(std::chrono::milliseconds bound) {
    return release([bound](Platform::JackDriver& jack) { return jack.closeWithin(bound); });
}

bool LivePlayer::release(const std::function<bool(Platform::JackDriver&)>& closeJack) {
    // Cleared first, so that the app's buffer-size setting no longer reaches drivers that are
    // about to go.
    io_.impl().setDevice({});
    waiting_ = false;
    bool closed = true;
    if (jack_) {
        HostTransport::setCurrent(nullptr);
        // Before the sources go: their leaving then finds no client to undo routes through.
        closed = closeJack(*jack_);
    }
    if (!closed) {
        // libjack may still call into the driver, and the sources route through it: both stay.
        static_cast<void>(sources_.release());
        static_cast<void>(jack_.release());
    }
    sources_.reset();
    // Host callbacks are cleared only while a driver is still owned: after a failed close, jack_
    // is already released and null.
    if (jack_) io_.impl().setHostCallbacks({});
    jack_.reset();
    alsaSources_.reset();
    // The driver reads the sequencer's queue until it is closed.
    alsa_.reset();
    sequencer_.reset();
    reportedSequencerDrops_ = 0;
    reportedJackDrops_ = 0;
    backend_ = Backend::None;
    return closed;
}

void LivePlayer::reportDroppedMidi() {
    io_.impl().reportDroppedMidi();
    reportJackDrops();
    if (!sequencer_) return;
    const uint64_t dropped = sequencer_->queue().dropped();
    // Logs only the difference since the last report: a counter at 7 with 3 already reported logs
    // 4 and stores 7.
    if (dropped != reportedSequencerDrops_) {
        Platform::log("MIDI: " + std::to_string(dropped - reportedSequencerDrops_) +
                      " sequencer messages dropped, more than the ALSA driver took in time");
        reportedSequencerDrops_ = dropped;
    }
}

void LivePlayer::reportJackDrops() {
    if (!jack_) return;
    const uint64_t dropped = jack_->droppedMidi();
    if (dropped != reportedJackDrops_) {
        Platform::log("MIDI: " + std::to_string(dropped - reportedJackDrops_) +
                      " JACK events dropped, more than one cycle's store holds");
        reportedJackDrops_ = dropped;
    }
}

std::string LivePlayer::poll() {
    reportDroppedMidi();
    // While waiting, each poll tries a fresh JACK start; a failure returns nothing, and the next
    // poll tries again.
    if (waiting_) {
        std::string reason;
        if (!startJack(options_, reason)) return {};
        waiting_ = false;
        backend_ = Backend::Jack;
        return "a JACK server runs now: playing through " + describe();
    }
    if (!jack_) return {};
    // On Lost, jack_ is kept and polled on later ticks, where Reconnected brings a fresh
    // description.
    const Platform::JackDriver::PollResult polled = jack_->poll();
    reportJackPeriod();
    switch (polled) {
    case Platform::JackDriver::PollResult::Lost:
        return "the JACK server went away; Corvane plays again as soon as a server runs";
    case Platform::JackDriver::PollResult::Reconnected:
        return "the JACK server is back: playing through " + describe();
    default:
        return {};
    }
}

std::string LivePlayer::describe() const {
    char line[160];
    if (jack_ && jack_->isOpen()) {
        std::snprintf(line, sizeof line, "JACK as \"%s\", %.0f Hz, %u frames, %llu xruns", jack_->clientName().c_str(),
                      jack_->sampleRate(), jack_->bufferSize(), static_cast<unsigned long long>(jack_->xrunsSinceOpen()));
        return line;
    }
    // A driver that is owned but not open reads as waiting for a server.
    if (jack_) return "JACK (waiting for a server)";
    if (alsa_) {
        std::snprintf(line, sizeof line, "ALSA, %.0f Hz, %u frames, %llu xruns", io_.audioUnit()->sampleRate(),
                      alsa_->periodFrames(), static_cast<unsigned long long>(alsa_->xruns()));
        return line;
    }
    return "nothing";
}

} // namespace AppShell
