// The notification handler of "zorp-control". Runs on JACK's notification thread and only
// posts requests without waiting; a full ring loses the request (counted).
#include "main/jack/rt_connections.hpp"

namespace rt {

void ConnectionControl::ports_connected(jack_port_id_t a, jack_port_id_t b, int connected) {
  if (!connected) return;
  jack_port_t* source = api_.port_by_id(client_, a);
  jack_port_t* destination = api_.port_by_id(client_, b);
  if (!source || !destination) return;
  // Ports are compared by identity: the device's ports are reached through aliases.
  const bool display_alone = (source == ports_.display) != (destination == ports_.system_display);
  const bool capture_alone =
      (source == ports_.system_midi_capture) != (destination == ports_.midi_in);
  if (!display_alone && !capture_alone) return;
  post(shared_.disconnect_requests, api_.port_name(source), api_.port_name(destination));
}

void ConnectionControl::port_registration(jack_port_id_t id, int registered) {
  if (!registered) return;
  jack_port_t* port = api_.port_by_id(client_, id);
  if (!port) return;
  const char* name = api_.port_name(port);
  if (!name || name != GRAPH_RESET_PORT) return;
  post(shared_.connect_requests, name, api_.port_name(reset_in_));
}

void ConnectionControl::post(RequestRing& ring, const char* source, const char* destination) {
  PortPair pair;
  if (!source || !destination || !pair.set(source, destination) || !ring.push(pair)) {
    shared_.dropped_requests.fetch_add(1, std::memory_order_relaxed);
  }
}

}  // namespace rt
