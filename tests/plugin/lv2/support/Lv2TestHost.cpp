/*
 * A small LV2 host built on lilv for the tests. World points LV2_PATH at the built bundle, loads
 * every bundle, finds the plug-in by its URI and hands out a URID map and unmap whose ids count up
 * from 1. Instance instantiates with map, unmap, an optional worker schedule and an optional
 * maxBlockLength option, connects each control port to a bundle default and the event, audio and
 * notify ports to its own buffers, then activates. Each run writes an atom sequence with the
 * forge, calls the plug-in between optional callbacks and checks what came back on notify. State
 * goes through lilv as Turtle text or straight through the plug-in's state interface as property
 * maps.
 */
#include "plugin/lv2/support/Lv2TestHost.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/presets/presets.h>
#include <lv2/time/time.h>

#ifndef CORVANE_LV2_BUNDLE
#error "CORVANE_LV2_BUNDLE names the built bundle"
#endif

namespace Lv2Test {

namespace {

// The URI the plug-in is looked up by among everything lilv loads.
constexpr char const* kPluginUri = "urn:corvane:lv2:Corvane";

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

// The built bundle's parent folder comes before /usr/lib/lv2 and replaces any LV2_PATH already
// set; it has to be set before lilv_world_load_all, which is why World's constructor calls this
// first.
void useBuildBundle() {
    std::string const parent = boost::filesystem::path(CORVANE_LV2_BUNDLE).parent_path().string();
    ::setenv("LV2_PATH", (parent + ":/usr/lib/lv2").c_str(), 1);
}

// One folder for the whole process: the static lambda runs once, mkdtemp replaces the XXXXXX in
// place, and the static Remover deletes the tree at exit, ignoring errors; later calls only set
// CORVANE_TMPDIR again.
void useProgramTemporaryFolder() {
    static std::string const folder = [] {
        std::string pattern = (boost::filesystem::temp_directory_path() / "corvane-lv2-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        return pattern;
    }();
    struct Remover {
        ~Remover() {
            boost::system::error_code ignored;
            boost::filesystem::remove_all(folder, ignored);
        }
    };
    static Remover const remover;
    ::setenv("CORVANE_TMPDIR", folder.c_str(), 1);
}

// Note on, channel 1, per the MIDI standard.
Event Event::note(std::uint32_t frame, std::uint8_t key, std::uint8_t velocity) {
    Event e;
    e.frame = frame;
    e.midi = {0x90, key, velocity};
    return e;
}

// Note off, channel 1, with release velocity 0.
Event Event::noteOff(std::uint32_t frame, std::uint8_t key) {
    Event e;
    e.frame = frame;
    e.midi = {0x80, key, 0};
    return e;
}

// Control change, channel 1.
Event Event::controller(std::uint32_t frame, std::uint8_t number, std::uint8_t value) {
    Event e;
    e.frame = frame;
    e.midi = {0xB0, number, value};
    return e;
}

// A host position: writeEvents also writes positionFrame, beatUnit and beatsPerBar, which this
// leaves untouched.
Event Event::time(std::uint32_t frame, double bpm, double speed, double bar, double barBeat) {
    Event e;
    e.frame = frame;
    e.position = true;
    e.bpm = bpm;
    e.speed = speed;
    e.bar = bar;
    e.barBeat = barBeat;
    return e;
}

// ---- World

World::World() {
    // Must precede lilv_world_load_all, or lilv would not search the built bundle's folder.
    useBuildBundle();
    // A host may unload a plug-in's object when its last instance goes; the tests keep it, as
    // long-running hosts do, so that the object's process-wide singletons stay reachable.
    static void* const kept = ::dlopen(CORVANE_LV2_BUNDLE "/Corvane.so", RTLD_NOW | RTLD_NODELETE);
    (void)kept;
    world_ = lilv_world_new();
    lilv_world_load_all(world_);
    LilvNode* uri = lilv_new_uri(world_, kPluginUri);
    // plugin_ stays null when no loaded bundle has the URI; portDefaults, presets and Instance's
    // constructor all check for that.
    plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
    lilv_node_free(uri);
    map_.handle = this;
    // Capture-free lambdas turn into the C function pointers LV2 expects; the handle is this
    // World, so the features stay tied to this object's address.
    map_.map = [](LV2_URID_Map_Handle handle, char const* text) { return static_cast<World*>(handle)->map(text); };
    unmap_.handle = this;
    unmap_.unmap = [](LV2_URID_Unmap_Handle handle, LV2_URID urid) {
        return static_cast<World*>(handle)->unmap(urid);
    };
}

World::~World() {
    lilv_world_free(world_);
}

// Ids start at 1 and count up: the first new URI gets 1, the second 2, and id n's text sits in
// uris_[n - 1], which unmap relies on.
LV2_URID World::map(char const* uri) {
    // Looked up first, so that a known URI costs no allocation inside a run.
    if (auto found = ids_.find(std::string_view(uri)); found != ids_.end())
        return found->second;
    // emplace only adds when the text is absent, so a URI never gets two ids.
    auto [it, added] = ids_.emplace(uri, static_cast<LV2_URID>(uris_.size() + 1));
    if (added)
        uris_.push_back(uri);
    return it->second;
}

// 0 and any id above the count give null.
char const* World::unmap(LV2_URID urid) const {
    return urid >= 1 && urid <= uris_.size() ? uris_[urid - 1].c_str() : nullptr;
}

// Filled on first use and kept; while plugin_ is null it stays empty and each call tries again.
std::vector<float> const& World::portDefaults() {
    if (portDefaults_.empty() && plugin_ != nullptr) {
        portDefaults_.assign(lilv_plugin_get_num_ports(plugin_), 0.0f);
        lilv_plugin_get_port_ranges_float(plugin_, nullptr, nullptr, portDefaults_.data());
    }
    return portDefaults_;
}

// Every preset related to the plug-in, as (URI, rdfs:label) pairs; a preset without a label gets
// an empty text.
std::vector<std::pair<std::string, std::string>> World::presets() const {
    std::vector<std::pair<std::string, std::string>> found;
    if (plugin_ == nullptr)
        return found;
    LilvNode* presetClass = lilv_new_uri(world_, LV2_PRESETS__Preset);
    LilvNode* label = lilv_new_uri(world_, LILV_NS_RDFS "label");
    LilvNodes* related = lilv_plugin_get_related(plugin_, presetClass);
    LILV_FOREACH (nodes, i, related) {
        LilvNode const* preset = lilv_nodes_get(related, i);
        // Loads the preset's own data, so that its label can be found below.
        lilv_world_load_resource(world_, preset);
        LilvNodes* labels = lilv_world_find_nodes(world_, preset, label, nullptr);
        std::string text = labels != nullptr && lilv_nodes_size(labels) > 0
                               ? lilv_node_as_string(lilv_nodes_get_first(labels))
                               : std::string();
        lilv_nodes_free(labels);
        found.emplace_back(lilv_node_as_uri(preset), text);
    }
    lilv_nodes_free(related);
    lilv_node_free(label);
    lilv_node_free(presetClass);
    return found;
}

// ---- Instance

Instance::Instance(World& world, double sampleRate, bool withWorker, bool alignedEvents, std::uint32_t maxBlockLength)
    : world_(world), sampleRate_(sampleRate), maxBlockLength_(static_cast<std::int32_t>(maxBlockLength)) {
    // An early return leaves instance_ null, and the destructor then does nothing.
    if (world.plugin() == nullptr)
        return;
    midiEvent_ = world.map(LV2_MIDI__MidiEvent);
    atomObject_ = world.map(LV2_ATOM__Object);
    atomSequence_ = world.map(LV2_ATOM__Sequence);
    stateChanged_ = world.map(LV2_STATE__StateChanged);
    mapFeature_ = {LV2_URID__map, world.uridMap()};
    unmapFeature_ = {LV2_URID__unmap, world.uridUnmap()};
    schedule_ = {this, &Instance::scheduleWork};
    scheduleFeature_ = {LV2_WORKER__schedule, &schedule_};
    // The features list ends with a null entry, pushed below once the optional features are in.
    features_ = {&mapFeature_, &unmapFeature_};
    if (withWorker)
        features_.push_back(&scheduleFeature_);
    // One maxBlockLength entry as atom:Int pointing at maxBlockLength_, then an all-zero entry
    // ending the list; options_ must not grow after data() is taken here.
    if (maxBlockLength != 0) {
        options_.push_back({LV2_OPTIONS_INSTANCE, 0, world.map(LV2_BUF_SIZE__maxBlockLength), sizeof maxBlockLength_,
                            world.map(LV2_ATOM__Int), &maxBlockLength_});
        options_.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
        optionsFeature_ = {LV2_OPTIONS__options, options_.data()};
        features_.push_back(&optionsFeature_);
    }
    features_.push_back(nullptr);

    // setupSeconds_ covers instantiation and activation only, not the port lookups between them.
    auto const instantiating = std::chrono::steady_clock::now();
    instance_ = lilv_plugin_instantiate(world.plugin(), sampleRate, features_.data());
    setupSeconds_ = secondsSince(instantiating);
    if (instance_ == nullptr)
        return;
    // Either interface is null when the plug-in does not offer it; work and the property calls use
    // them without checking.
    worker_ = static_cast<LV2_Worker_Interface const*>(lilv_instance_get_extension_data(instance_, LV2_WORKER__interface));
    state_ = static_cast<LV2_State_Interface const*>(lilv_instance_get_extension_data(instance_, LV2_STATE__interface));

    std::uint32_t const ports = lilv_plugin_get_num_ports(world.plugin());
    controls_.assign(ports, 0.0f);
    std::vector<float> const& defaults = world.portDefaults();
    LilvNode* controlClass = lilv_new_uri(world.world(), LV2_CORE__ControlPort);
    // One extra 64-bit word, so that shifting events_ by 4 bytes for a misaligned buffer still
    // leaves kEventBytes of room.
    eventsIn_.assign(kEventBytes / sizeof(std::uint64_t) + 1, 0);
    events_ = reinterpret_cast<std::uint8_t*>(eventsIn_.data()) + (alignedEvents ? 0 : 4);
    notify_.assign(kEventBytes / sizeof(std::uint64_t), 0);
    left_.assign(kMaxFrames, 0.0f);
    right_.assign(kMaxFrames, 0.0f);
    // Every control port starts at the bundle's default and is connected to its own slot of
    // controls_; the plug-in keeps these addresses, so controls_ must not be resized afterwards.
    for (std::uint32_t i = 0; i < ports; ++i) {
        LilvPort const* port = lilv_plugin_get_port_by_index(world.plugin(), i);
        std::string const symbol = lilv_node_as_string(lilv_port_get_symbol(world.plugin(), port));
        portIndex_[symbol] = i;
        if (lilv_port_is_a(world.plugin(), port, controlClass)) {
            controls_[i] = defaults[i];
            lilv_instance_connect_port(instance_, i, &controls_[i]);
        }
    }
    lilv_node_free(controlClass);
    // at() throws if the bundle names none of these symbols.
    lilv_instance_connect_port(instance_, portIndex_.at("events_in"), events_);
    lilv_instance_connect_port(instance_, portIndex_.at("out_left"), left_.data());
    lilv_instance_connect_port(instance_, portIndex_.at("out_right"), right_.data());
    lilv_instance_connect_port(instance_, portIndex_.at("notify"), notify_.data());
    lv2_atom_forge_init(&forge_, world.uridMap());
    auto const activating = std::chrono::steady_clock::now();
    lilv_instance_activate(instance_);
    setupSeconds_ += secondsSince(activating);
}

Instance::~Instance() {
    if (instance_ != nullptr) {
        lilv_instance_deactivate(instance_);
        lilv_instance_free(instance_);
    }
}

// The plug-in is deactivated and activated again without being freed, keeping its ports connected.
void Instance::reactivate() {
    lilv_instance_deactivate(instance_);
    lilv_instance_activate(instance_);
}

// Called by the plug-in, often from inside run. The request's bytes are not kept: a deferred
// request is later worked with a zero 32-bit value instead.
LV2_Worker_Status Instance::scheduleWork(LV2_Worker_Schedule_Handle handle, std::uint32_t size, void const* data) {
    auto* self = static_cast<Instance*>(handle);
    ++self->workRequests_;
    if (self->workInsideRun_)
        self->work(size, data);
    else
        ++self->pendingWork_;
    return LV2_WORKER_SUCCESS;
}

// Responses are dropped: the respond callback only returns success, so the plug-in's work_response
// is never reached through this host.
void Instance::work(std::uint32_t size, void const* data) {
    worker_->work(lilv_instance_get_handle(instance_), [](LV2_Worker_Respond_Handle, std::uint32_t, void const*) {
        return LV2_WORKER_SUCCESS;
    }, nullptr, size, data);
}

// Works each pending request in turn and returns how many ran; the counter is atomic, since
// scheduleWork may bump it from the audio thread while this drains it.
int Instance::runWorker() {
    int ran = 0;
    for (; pendingWork_.load() > 0; --pendingWork_, ++ran) {
        std::uint32_t request = 0;
        work(sizeof request, &request);
    }
    return ran;
}

// Events must fit into kEventBytes of forge space.
void Instance::writeEvents(std::vector<Event> const& events) {
    // A cycle without events gets the bare sequence header, as hosts reset their event buffers.
    if (events.empty()) {
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(events_);
        sequence->atom.type = atomSequence_;
        sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
        sequence->body.unit = 0;
        sequence->body.pad = 0;
        return;
    }
    lv2_atom_forge_set_buffer(&forge_, events_, kEventBytes);
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head(&forge_, &sequence, 0);
    for (Event const& e : events) {
        lv2_atom_forge_frame_time(&forge_, e.frame);
        // MIDI goes out as a midi:MidiEvent atom holding the raw bytes.
        if (!e.position) {
            lv2_atom_forge_atom(&forge_, static_cast<std::uint32_t>(e.midi.size()), midiEvent_);
            lv2_atom_forge_write(&forge_, e.midi.data(), static_cast<std::uint32_t>(e.midi.size()));
            continue;
        }
        // A position goes out as a time:Position object; bar is truncated to an integer long.
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_object(&forge_, &object, 0, world_.map(LV2_TIME__Position));
        lv2_atom_forge_key(&forge_, world_.map(LV2_TIME__frame));
        lv2_atom_forge_long(&forge_, e.positionFrame);
        lv2_atom_forge_key(&forge_, world_.map(LV2_TIME__speed));
        lv2_atom_forge_float(&forge_, static_cast<float>(e.speed));
        lv2_atom_forge_key(&forge_, world_.map(LV2_TIME__bar));
        lv2_atom_forge_long(&forge_, static_cast<std::int64_t>(e.bar));
        lv2_atom_forge_key(&forge_, world_.map(LV2_TIME__barBeat));
        lv2_atom_forge_float(&forge_, static_cast<float>(e.barBeat));
        lv2_atom_forge_key(&forge_, world_.map(LV2_TIME__beatUnit));
        lv2_atom_forge_int(&forge_, static_cast<std::int32_t>(e.beatUnit));
        lv2_atom_forge_key(&forge_, world_.map(LV2_TIME__beatsPerBar));
        lv2_atom_forge_float(&forge_, static_cast<float>(e.beatsPerBar));
        lv2_atom_forge_key(&forge_, world_.map(LV2_TIME__beatsPerMinute));
        lv2_atom_forge_float(&forge_, static_cast<float>(e.bpm));
        lv2_atom_forge_pop(&forge_, &object);
    }
    lv2_atom_forge_pop(&forge_, &sequence);
}

// Checks that the plug-in's output is a sequence whose size is within the room it was given, then
// walks it and notes whether any object event has the StateChanged type.
void Instance::readNotifications() {
    stateChangedSeen_ = false;
    auto const* sequence = reinterpret_cast<LV2_Atom_Sequence const*>(notify_.data());
    notificationsWellFormed_ = sequence->atom.type == atomSequence_ && sequence->atom.size <= notifyRoom_ &&
                               sequence->atom.size >= sizeof(LV2_Atom_Sequence_Body);
    if (!notificationsWellFormed_)
        return;
    // Every event's header and body lie inside the sequence, or none is read.
    auto const* bytes = reinterpret_cast<std::uint8_t const*>(&sequence->body);
    std::uint32_t offset = sizeof(LV2_Atom_Sequence_Body);
    while (offset < sequence->atom.size) {
        LV2_Atom_Event const* event = reinterpret_cast<LV2_Atom_Event const*>(bytes + offset);
        // Example: size 40 leaves 32 bytes after the 8-byte body header; an event header takes 16,
        // so body.size may be at most 16. With body.size 3 the step is 16 + 3 = 19, padded to 24,
        // giving offset 32, where only 8 bytes remain and the sequence is malformed.
        if (sequence->atom.size - offset < sizeof(LV2_Atom_Event) ||
            sequence->atom.size - offset - sizeof(LV2_Atom_Event) < event->body.size) {
            notificationsWellFormed_ = false;
            return;
        }
        offset += lv2_atom_pad_size(static_cast<std::uint32_t>(sizeof(LV2_Atom_Event)) + event->body.size);
    }
    // Only reached once every event has been checked, so this walk stays inside the buffer.
    LV2_ATOM_SEQUENCE_FOREACH(sequence, ev) {
        if (ev->body.type == atomObject_ &&
            reinterpret_cast<LV2_Atom_Object const*>(&ev->body)->body.otype == stateChanged_)
            stateChangedSeen_ = true;
    }
}

// More than kMaxFrames throws before anything is written.
void Instance::run(std::uint32_t frames, std::vector<Event> const& events) {
    if (frames > kMaxFrames)
        throw std::invalid_argument("more frames than the test host's buffers");
    writeEvents(events);
    // The host tells the plug-in how much room the output sequence has.
    auto* notify = reinterpret_cast<LV2_Atom_Sequence*>(notify_.data());
    // When the stated room is smaller than the buffer, the header and that room are refilled with
    // a fixed byte each cycle, so bytes from an earlier cycle can't pass for this one's output.
    if (notifyRoom_ < kEventBytes - sizeof(LV2_Atom))
        std::memset(notify_.data(), 0xEE, sizeof(LV2_Atom) + notifyRoom_);
    notify->atom.type = 0;
    // Type 0 with the size set to the capacity is how an LV2 host offers an output atom port; the
    // plug-in writes its sequence over it.
    notify->atom.size = notifyRoom_;
    // The callbacks run on the calling thread around only the plug-in's run, so writing events and
    // reading notifications fall outside them.
    if (enterRun_ != nullptr)
        enterRun_();
    lilv_instance_run(instance_, frames);
    if (leaveRun_ != nullptr)
        leaveRun_();
    readNotifications();
}

// Splits frames into blocks of at most block frames, each event going to the block holding its
// frame with the frame made relative: with 1000 frames and block 256 the blocks are 256, 256, 256
// and 232, and an event at frame 300 runs in the second one at frame 44.
std::vector<float> Instance::render(std::uint32_t frames, std::vector<Event> events, std::uint32_t block,
                                    std::vector<float>* right) {
    std::vector<float> out;
    out.reserve(frames);
    std::size_t next = 0;
    for (std::uint32_t start = 0; start < frames; start += block) {
        std::uint32_t const n = std::min(block, frames - start);
        std::vector<Event> cycle;
        for (; next < events.size() && events[next].frame < start + n; ++next) {
            Event e = events[next];
            // Events must be sorted by frame; one that is out of order lands at frame 0 of the
            // block it is read in.
            e.frame = e.frame < start ? 0 : e.frame - start;
            cycle.push_back(std::move(e));
        }
        run(n, cycle);
        // The block's left output is appended, and the right output too when asked for.
        out.insert(out.end(), left_.begin(), left_.begin() + n);
        if (right != nullptr)
            right->insert(right->end(), right_.begin(), right_.begin() + n);
    }
    return out;
}

bool Instance::hasPort(std::string const& symbol) const {
    return portIndex_.count(symbol) != 0;
}

float Instance::control(std::string const& symbol) const {
    return controls_.at(portIndex_.at(symbol));
}

void Instance::setControl(std::string const& symbol, float value) {
    controls_.at(portIndex_.at(symbol)) = value;
}

// Symbols of the ports with index 4 or above, the same ports portValue and setPortValue accept.
std::vector<std::string> Instance::controlSymbols() const {
    std::vector<std::string> symbols;
    for (auto const& [symbol, index] : portIndex_) {
        if (index >= 4)
            symbols.push_back(symbol);
    }
    return symbols;
}

// lilv's port-value callback when saving: unknown symbols and indices below 4 give null with size
// and type 0, so those ports are left out of the state.
void const* Instance::portValue(char const* symbol, void* user, std::uint32_t* size, std::uint32_t* type) {
    auto* self = static_cast<Instance*>(user);
    auto found = self->portIndex_.find(symbol);
    if (found == self->portIndex_.end() || found->second < 4) {
        *size = 0;
        *type = 0;
        return nullptr;
    }
    *size = sizeof(float);
    *type = self->world_.map(LV2_ATOM__Float);
    return &self->controls_[found->second];
}

// A value is only taken for a known port with index 4 or above, given as a 4-byte atom:Float;
// anything else is ignored.
void Instance::setPortValue(char const* symbol, void* user, void const* value, std::uint32_t size,
                            std::uint32_t type) {
    auto* self = static_cast<Instance*>(user);
    auto found = self->portIndex_.find(symbol);
    if (found == self->portIndex_.end() || found->second < 4 || size != sizeof(float) ||
        type != self->world_.map(LV2_ATOM__Float))
        return;
    self->controls_[found->second] = *static_cast<float const*>(value);
}

// Saves port values through portValue plus the plug-in's properties, and returns the state as
// Turtle under a fixed test URI, or an empty text when lilv makes no state.
std::string Instance::saveState() {
    LilvState* state = lilv_state_new_from_instance(world_.plugin(), instance_, world_.uridMap(), nullptr, nullptr,
                                                    nullptr, nullptr, &Instance::portValue, this,
                                                    LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features_.data());
    if (state == nullptr)
        return {};
    char* text = lilv_state_to_string(world_.world(), world_.uridMap(), world_.uridUnmap(), state,
                                      "urn:corvane:test:state", nullptr);
    std::string out = text != nullptr ? text : "";
    lilv_free(text);
    lilv_state_free(state);
    return out;
}

// Takes ownership of state and frees it; false only when it is null.
bool Instance::restore(LilvState* state) {
    if (state == nullptr)
        return false;
    lilv_state_restore(state, instance_, &Instance::setPortValue, this, 0, features_.data());
    lilv_state_free(state);
    return true;
}

bool Instance::restoreState(std::string const& text) {
    return restore(lilv_state_new_from_string(world_.world(), world_.uridMap(), text.c_str()));
}

// The preset's own data is loaded first, so lilv can build its state from the world.
bool Instance::loadPreset(std::string const& uri) {
    LilvNode* node = lilv_new_uri(world_.world(), uri.c_str());
    lilv_world_load_resource(world_.world(), node);
    bool const ok = restore(lilv_state_new_from_world(world_.world(), world_.uridMap(), node));
    lilv_node_free(node);
    return ok;
}

// Bypasses lilv and calls the plug-in's restore directly. The retrieve callback hands out pointers
// into the caller's strings, which must outlive this call; an absent key gives null, and every
// value is flagged as plain portable data.
LV2_State_Status Instance::restoreProperties(std::map<std::string, Property> const& properties) {
    struct Retrieval {
        World* world;
        std::map<LV2_URID, std::pair<LV2_URID, std::string const*>> values;
    } retrieval{&world_, {}};
    for (auto const& [key, property] : properties)
        retrieval.values[world_.map(key.c_str())] = {world_.map(property.type.c_str()), &property.bytes};
    LV2_State_Retrieve_Function retrieve = [](LV2_State_Handle handle, std::uint32_t key, std::size_t* size,
                                              std::uint32_t* type, std::uint32_t* flags) -> void const* {
        auto* r = static_cast<Retrieval*>(handle);
        auto found = r->values.find(key);
        if (found == r->values.end())
            return nullptr;
        *size = found->second.second->size();
        *type = found->second.first;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return found->second.second->data();
    };
    return state_->restore(lilv_instance_get_handle(instance_), retrieve, &retrieval, 0, features_.data());
}

} // namespace Lv2Test

namespace Lv2Test {

// Calls the plug-in's save directly; the store callback turns each key and type back into URIs and
// copies the bytes, and a second store of the same key replaces the first.
std::map<std::string, Instance::Property> Instance::saveProperties() {
    struct Saving {
        World* world;
        std::map<std::string, Property> properties;
    } saving{&world_, {}};
    LV2_State_Store_Function store = [](LV2_State_Handle handle, std::uint32_t key, void const* value,
                                        std::size_t size, std::uint32_t type, std::uint32_t) {
        auto* s = static_cast<Saving*>(handle);
        s->properties[s->world->unmap(key)] = {s->world->unmap(type),
                                              std::string(static_cast<char const*>(value), size)};
        return LV2_STATE_SUCCESS;
    };
    state_->save(lilv_instance_get_handle(instance_), store, &saving, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                 features_.data());
    return saving.properties;
}

} // namespace Lv2Test
