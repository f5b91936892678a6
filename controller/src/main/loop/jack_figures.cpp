// Reading the JACK figures through the client table.
#include "main/loop/jack_figures.hpp"

#include <jack/transport.h>

namespace app {

JackFigures read_jack_figures(const JackApi& jack, jack_client_t* client) {
  jack_position_t position{};
  const jack_transport_state_t state = jack.transport_query(client, &position);
  JackFigures figures;
  switch (state) {
    case JackTransportStopped:
    case JackTransportRolling:
    case JackTransportLooping:
    case JackTransportStarting:
    case JackTransportNetStarting:
      figures.transport = controller::TransportReading{state == JackTransportRolling, position};
      break;
    default:  // not a transport state: the query failed
      break;
  }
  figures.cpu_load_percent = jack.cpu_load(client);
  return figures;
}

}  // namespace app
