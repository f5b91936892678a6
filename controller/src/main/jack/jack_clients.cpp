// Set-up and teardown of the controller's two JACK clients.
#include "main/jack/jack_clients.hpp"

#include <chrono>
#include <string_view>
#include <thread>
#include <utility>

#include "main/startup/setup_error.hpp"

namespace app {
namespace {

// Values for the port-group metadata property: hidden ports, user-visible sources and user-visible
// sinks.
constexpr const char* HIDDEN = "vorn-graph-hidden";
constexpr const char* USER_SRC = "vorn-graph-user-src";
constexpr const char* USER_SINK = "vorn-graph-user-sink";
// MIME type sent with every property value.
constexpr const char* TEXT_PLAIN = "text/plain";

// A port whose UUID is empty cannot carry metadata, so it is left unlabelled. key is one of the
// library's metadata names taken from JackApi.
void set_property(const JackApi& api, jack_client_t* client, jack_port_t* port, const char* key,
                  const char* value) {
  const jack_uuid_t uuid = api.port_uuid(port);
  if (api.uuid_empty(uuid)) return;
  api.set_property(client, uuid, key, value, TEXT_PLAIN);  // a failure only loses the label
}

void port_set_group(const JackApi& api, jack_client_t* client, jack_port_t* port,
                    const char* group) {
  set_property(api, client, port, api.metadata_port_group, group);
}

void port_set_pretty(const JackApi& api, jack_client_t* client, jack_port_t* port,
                     const char* name) {
  set_property(api, client, port, api.metadata_pretty_name, name);
}

// Any registration failure ends set-up with a SetupError naming the port, such as "error creating
// midi_out".
jack_port_t* register_port(const JackApi& api, jack_client_t* client, const char* name,
                           const char* type, unsigned long flags) {
  jack_port_t* port = api.port_register(client, name, type, flags, 0);
  if (!port) throw SetupError(std::string("error creating ") + name);
  return port;
}

// Looks up a port by its full name, such as "system:display"; a missing device port is a set-up
// error.
jack_port_t* device_port(const JackApi& api, jack_client_t* client, const char* name) {
  jack_port_t* port = api.port_by_name(client, name);
  if (!port) throw SetupError(std::string("error getting ") + name);
  return port;
}

// Any non-zero result from the library becomes a SetupError naming both ends.
void connect(const JackApi& api, jack_client_t* client, const std::string& source,
             const std::string& destination) {
  if (api.connect(client, source.c_str(), destination.c_str()) != 0) {
    throw SetupError("cannot connect " + source + " to " + destination);
  }
}

}  // namespace

// Closes whatever this handle held before taking over other's client. other is left empty, so
// closing it later does nothing, and the self check keeps a handle from closing its own client.
ClientHandle& ClientHandle::operator=(ClientHandle&& other) noexcept {
  if (this != &other) {
    close();
    api_ = other.api_;
    client_ = std::exchange(other.client_, nullptr);
  }
  return *this;
}

// Deactivates before closing. A null client (never set, moved from or already closed) makes this a
// no-op, so it may be called more than once.
void ClientHandle::close() {
  if (!client_) return;
  api_->deactivate(client_);
  api_->client_close(client_);
  client_ = nullptr;
}

// The steps run in order: the control client's ports must exist before they are labelled, and the
// volume client is opened last. Any SetupError they throw leaves the constructor.
JackClients::JackClients(const JackApi& api, jack_client_t* control, rt::Shared& shared,
                         std::atomic<bool>* running)
    : api_(api), shared_(shared), watch_{&shared, running}, control_(api, control) {
  register_control_ports();
  label_device_ports();
  open_volume();
}

JackClients::~JackClients() = default;

void JackClients::register_control_ports() {
  jack_client_t* c = control_.get();
  const char* midi = JACK_DEFAULT_MIDI_TYPE;
  rt::Driver::Ports& p = control_ports_;
  // Same check as register_port, but with its own message.
  p.display = api_.port_register(c, "display", midi, JackPortIsOutput, 0);
  if (!p.display) throw SetupError("error creating display port");
  p.midi_out = register_port(api_, c, "midi_out", midi, JackPortIsOutput);
  p.midi_control_out = register_port(api_, c, "midi_control_out", midi, JackPortIsOutput);
  p.midi_in = register_port(api_, c, "midi_in", midi, JackPortIsInput);
  p.reset_in = register_port(api_, c, "reset_in", midi, JackPortIsInput);
}

void JackClients::label_device_ports() {
  jack_client_t* c = control_.get();
  system_display_ = device_port(api_, c, "system:display");
  system_midi_capture_ = device_port(api_, c, "system:midi_capture");
  // Internal control ports and the device's display and MIDI capture ports are tagged hidden; of
  // the control ports, only midi_out is shown to users, as a source.
  for (jack_port_t* port :
       {control_ports_.display, control_ports_.midi_control_out, control_ports_.midi_in,
        control_ports_.reset_in, system_display_, system_midi_capture_}) {
    port_set_group(api_, c, port, HIDDEN);
  }
  port_set_group(api_, c, control_ports_.midi_out, USER_SRC);
  port_set_pretty(api_, c, control_ports_.midi_out, "Zorp In MIDI");

  jack_port_t* capture_1 = device_port(api_, c, "system:capture_1");
  jack_port_t* capture_2 = device_port(api_, c, "system:capture_2");
  jack_port_t* playback_1 = device_port(api_, c, "system:playback_1");
  jack_port_t* playback_2 = device_port(api_, c, "system:playback_2");
  jack_port_t* midi_playback = device_port(api_, c, "system:midi_playback");
  // Kept for wait_for_fixed_connections, which checks midi_control_out against it.
  system_midi_playback_ = midi_playback;
  jack_port_t* midi_capture_ext = device_port(api_, c, "system:midi_capture_ext");
  jack_port_t* midi_playback_ext = device_port(api_, c, "system:midi_playback_ext");
  // Audio inputs and external MIDI in become user sources. The hardware audio playbacks are
  // hidden, since open_volume wires the volume client's outputs to them, and both MIDI playbacks
  // become user sinks.
  for (jack_port_t* port : {capture_1, capture_2, midi_capture_ext}) {
    port_set_group(api_, c, port, USER_SRC);
  }
  for (jack_port_t* port : {playback_1, playback_2}) port_set_group(api_, c, port, HIDDEN);
  for (jack_port_t* port : {midi_playback, midi_playback_ext}) {
    port_set_group(api_, c, port, USER_SINK);
  }
  port_set_pretty(api_, c, capture_1, "Zorp In Left");
  port_set_pretty(api_, c, capture_2, "Zorp In Right");
  port_set_pretty(api_, c, midi_playback, "Zorp Out MIDI");
  port_set_pretty(api_, c, midi_capture_ext, "External In MIDI");
  port_set_pretty(api_, c, midi_playback_ext, "External Out MIDI");
}

void JackClients::open_volume() {
  jack_status_t status{};
  // A second client, opened with no special options; on failure the status bits are reported as a
  // number.
  jack_client_t* client = api_.open("zorp-volume", JackNullOption, &status);
  if (!client) {
    throw SetupError("cannot open the JACK client zorp-volume (status " +
                     std::to_string(unsigned(status)) + ")");
  }
  // From here the handle owns the client, so its close deactivates and closes it.
  volume_ = ClientHandle(api_, client);

  const char* audio = JACK_DEFAULT_AUDIO_TYPE;
  rt::VolumeStage::Ports p;
  p.in1 = register_port(api_, client, "in1", audio, JackPortIsInput);
  p.in2 = register_port(api_, client, "in2", audio, JackPortIsInput);
  p.out1 = register_port(api_, client, "out1", audio, JackPortIsOutput);
  p.out2 = register_port(api_, client, "out2", audio, JackPortIsOutput);
  // Users see in1 and in2 as the sinks "Zorp Out Left" and "Zorp Out Right"; the outputs are
  // hidden and wired straight to the hardware playbacks below.
  port_set_group(api_, client, p.in1, USER_SINK);
  port_set_group(api_, client, p.in2, USER_SINK);
  port_set_pretty(api_, client, p.in1, "Zorp Out Left");
  port_set_pretty(api_, client, p.in2, "Zorp Out Right");
  port_set_group(api_, client, p.out1, HIDDEN);
  port_set_group(api_, client, p.out2, HIDDEN);

  // The stage lives in the optional member, so the pointer handed to JACK as the callback argument
  // stays valid as long as this object does.
  volume_stage_.emplace(api_, p, shared_);
  // Callbacks are installed before activation so the stage receives process cycles from the start.
  api_.set_process_callback(client, &rt::VolumeStage::on_process, &*volume_stage_);
  api_.on_info_shutdown(client, &rt::ServerWatch::on_shutdown, &watch_);
  if (api_.activate(client) != 0) throw SetupError("cannot activate the JACK client zorp-volume");
  // Connections use the name the server reports, which may differ from the requested
  // "zorp-volume".
  const std::string name = api_.get_client_name(client);
  connect(api_, client, name + ":out1", "system:playback_1");
  connect(api_, client, name + ":out2", "system:playback_2");
}

void JackClients::activate_control() {
  jack_client_t* c = control_.get();
  // The driver and connection control are built before their callbacks are registered, because
  // JACK is handed pointers to them.
  driver_.emplace(api_, c, control_ports_, shared_);
  connections_.emplace(api_, c,
                       rt::ConnectionControl::Ports{control_ports_.display, system_display_,
                                                    control_ports_.midi_in, system_midi_capture_},
                       control_ports_.reset_in, shared_);
  api_.set_process_callback(c, &rt::Driver::on_process, &*driver_);
  api_.set_port_connect_callback(c, &rt::ConnectionControl::on_connect, &*connections_);
  api_.set_port_registration_callback(c, &rt::ConnectionControl::on_registration, &*connections_);
  api_.set_xrun_callback(c, &rt::Driver::on_xrun, &*driver_);
  api_.on_info_shutdown(c, &rt::ServerWatch::on_shutdown, &watch_);
  if (api_.activate(c) != 0) throw SetupError("error activating client");

  // The real client name is needed to build the full port names for the sweep and the fixed
  // connections.
  control_name_ = api_.get_client_name(c);
  // Lets the server deliver the notifications of the activation before the sweep.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Order matters: stale connections are removed, the fixed ones are made, and only then does the
  // code wait for them to appear.
  sweep_private_ports();
  connect_fixed();
  wait_for_fixed_connections();
}

void JackClients::sweep_private_ports() {
  jack_client_t* c = control_.get();
  struct Swept {
    std::string name;
    bool source;
  };
  // source marks ports whose connections run out of them, so disconnect takes them as its first
  // argument; the other ports take them as its second.
  const Swept swept[] = {{control_name_ + ":display", true},
                         {control_name_ + ":midi_in", false},
                         {control_name_ + ":reset_in", false},
                         {"system:midi_capture", true},
                         {"system:display", false}};
  for (const Swept& s : swept) {
    jack_port_t* port = api_.port_by_name(c, s.name.c_str());
    // Every swept port must exist; a missing one aborts set-up.
    if (!port) throw SetupError("to get " + s.name + " port");
    const char* own = api_.port_name(port);  // the real name behind an alias
    const char** others = api_.port_get_connections(port);
    // A null list means the port has no connections.
    if (!others) continue;
    for (const char** other = others; *other; ++other) {
      // A failure leaves the connection; the connection watch reports it again if it matters.
      if (s.source) {
        api_.disconnect(c, own, *other);
      } else {
        api_.disconnect(c, *other, own);
      }
    }
    // The list comes from the library and is released with the library's own free.
    api_.free(others);
  }
}

void JackClients::connect_fixed() {
  jack_client_t* c = control_.get();
  // Each of these three must succeed, or set-up fails.
  connect(api_, c, control_name_ + ":display", "system:display");
  connect(api_, c, control_name_ + ":midi_control_out", "system:midi_playback");
  connect(api_, c, "system:midi_capture", control_name_ + ":midi_in");
  // The runner may not be there yet; the registration of its port asks for this again.
  api_.connect(c, std::string(rt::GRAPH_RESET_PORT).c_str(), (control_name_ + ":reset_in").c_str());
}

bool JackClients::connected(jack_port_t* port, jack_port_t* other) const {
  const char** names = api_.port_get_connections(port);
  if (!names) return false;
  bool found = false;
  // Listings give real names, never aliases: ports are compared by identity.
  for (const char** name = names; *name && !found; ++name) {
    found = api_.port_by_name(control_.get(), *name) == other;
  }
  // Freed whether or not a match was found; the loop stops at the first match.
  api_.free(names);
  return found;
}

void JackClients::wait_for_fixed_connections() {
  // Polls every 2 ms for the three fixed links; reset_in is not awaited. When the deadline passes
  // it returns without error, so later code cannot assume the links exist.
  const auto deadline = std::chrono::steady_clock::now() + FIXED_CONNECTIONS_LIMIT;
  while (std::chrono::steady_clock::now() < deadline) {
    if (connected(control_ports_.midi_control_out, system_midi_playback_) &&
        connected(control_ports_.display, system_display_) &&
        connected(control_ports_.midi_in, system_midi_capture_)) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace app
