// The controller's two JACK clients: "zorp-control" (display and device MIDI) and
// "zorp-volume" (the output volume stage), their ports and metadata, their callbacks, and the
// private routing of the device's display and MIDI capture ports.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "main/jack/jack_api.hpp"
#include "main/jack/rt_connections.hpp"
#include "main/jack/rt_driver.hpp"
#include "main/jack/rt_volume.hpp"
#include "rt/shared.hpp"

namespace app {

// An open client; closing deactivates it first (a failure to deactivate is ignored).
class ClientHandle {
 public:
  ClientHandle() = default;
  ClientHandle(const JackApi& api, jack_client_t* client) : api_(&api), client_(client) {}
  ClientHandle(ClientHandle&& other) noexcept { *this = std::move(other); }
  ClientHandle& operator=(ClientHandle&& other) noexcept;
  ~ClientHandle() { close(); }

  jack_client_t* get() const { return client_; }
  void close();

 private:
  const JackApi* api_ = nullptr;
  jack_client_t* client_ = nullptr;
};

class JackClients {
 public:
  // Takes the open client "zorp-control", registers its five ports, looks up and labels the
  // device's ports, opens "zorp-volume" with its four ports and activates it with the volume
  // stage feeding "system:playback_1/2" (silent while shared.volume is 0). Throws SetupError
  // naming the failed step. running, when given, is cleared if the server goes away.
  JackClients(const JackApi& api, jack_client_t* control, rt::Shared& shared,
              std::atomic<bool>* running);

  // A connection carries data only from the cycle in which the server switches to the graph
  // that has it, which a loaded server can put off for many cycles: what the driver sends
  // before then (the device's reset and status request) is lost.
  static constexpr std::chrono::seconds FIXED_CONNECTIONS_LIMIT{2};

  // Activates "zorp-control" with the driver and the connection watch, waits 200 ms (blocking),
  // removes every foreign connection of the private ports and makes the fixed connections,
  // the runner's graph-reset port included when it exists, then waits (blocking, at most
  // FIXED_CONNECTIONS_LIMIT) until the server's graph carries them. Throws SetupError.
  void activate_control();

  // Deactivates and closes "zorp-volume", then "zorp-control".
  ~JackClients();
  JackClients(const JackClients&) = delete;
  JackClients& operator=(const JackClients&) = delete;

  jack_client_t* control() const { return control_.get(); }
  jack_client_t* volume() const { return volume_.get(); }
  // The actual name of "zorp-control" as the server gave it.
  const std::string& control_name() const { return control_name_; }

 private:
  void register_control_ports();
  void label_device_ports();
  void open_volume();
  void sweep_private_ports();
  void connect_fixed();
  void wait_for_fixed_connections();
  // True when the graph in force connects port to other.
  bool connected(jack_port_t* port, jack_port_t* other) const;

  const JackApi& api_;
  rt::Shared& shared_;
  // The handlers outlive the clients that call them (members go in reverse order).
  rt::ServerWatch watch_;
  std::optional<rt::Driver> driver_;
  std::optional<rt::ConnectionControl> connections_;
  std::optional<rt::VolumeStage> volume_stage_;
  rt::Driver::Ports control_ports_;
  jack_port_t* system_display_ = nullptr;
  jack_port_t* system_midi_capture_ = nullptr;
  jack_port_t* system_midi_playback_ = nullptr;
  std::string control_name_;
  ClientHandle control_;
  ClientHandle volume_;
};

}  // namespace app
