// The notification handler of "zorp-control": keeps the device's display and MIDI capture
// private to the controller and asks for the runner's graph-reset port once it appears. It
// only posts requests; the main loop makes and breaks the connections.
#pragma once

#include <atomic>
#include <string_view>

#include "main/jack/jack_api.hpp"
#include "rt/shared.hpp"

namespace rt {

// The runner's port whose resets the controller listens to.
inline constexpr std::string_view GRAPH_RESET_PORT = "vorn-control:graphreset";

class ConnectionControl {
 public:
  // The two permitted connections: display -> system:display and system:midi_capture -> midi_in.
  struct Ports {
    jack_port_t* display = nullptr;              // the controller's own "display"
    jack_port_t* system_display = nullptr;       // "system:display"
    jack_port_t* midi_in = nullptr;              // the controller's own "midi_in"
    jack_port_t* system_midi_capture = nullptr;  // "system:midi_capture"
  };

  // reset_in is the controller's own "reset_in" port, the destination of connect requests.
  ConnectionControl(const app::JackApi& api, jack_client_t* client, const Ports& ports,
                    jack_port_t* reset_in, Shared& shared)
      : api_(api), client_(client), ports_(ports), reset_in_(reset_in), shared_(shared) {}

  // A connection whose one end only is a permitted pair's end is foreign and posted on
  // disconnect_requests. Disconnections are ignored.
  void ports_connected(jack_port_id_t source, jack_port_id_t destination, int connected);

  // The registration of "vorn-control:graphreset" posts its connection to "reset_in" on
  // connect_requests. Other registrations and every unregistration are ignored.
  void port_registration(jack_port_id_t port, int registered);

  static void on_connect(jack_port_id_t a, jack_port_id_t b, int connected, void* self) {
    static_cast<ConnectionControl*>(self)->ports_connected(a, b, connected);
  }
  static void on_registration(jack_port_id_t port, int registered, void* self) {
    static_cast<ConnectionControl*>(self)->port_registration(port, registered);
  }

 private:
  void post(RequestRing& ring, const char* source, const char* destination);

  const app::JackApi& api_;
  jack_client_t* client_;
  Ports ports_;
  jack_port_t* reset_in_;
  Shared& shared_;
};

// The shutdown notice of either client: marks the server as lost and clears running, so
// that the main loop ends and the program stops in order.
struct ServerWatch {
  Shared* shared = nullptr;
  std::atomic<bool>* running = nullptr;

  static void on_shutdown(jack_status_t, const char*, void* self) {
    auto* watch = static_cast<ServerWatch*>(self);
    watch->shared->server_lost.store(true, std::memory_order_relaxed);
    if (watch->running) watch->running->store(false, std::memory_order_relaxed);
  }
};

}  // namespace rt
