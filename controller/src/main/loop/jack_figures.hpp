// The JACK figures the display loop copies into the controller state once per frame: the audio
// CPU load and the transport, as the "zorp-control" client reads them.
#pragma once

#include <jack/types.h>

#include <optional>

#include "controller/state_records.hpp"
#include "main/jack/jack_api.hpp"

namespace app {

struct JackFigures {
  float cpu_load_percent = 0;
  std::optional<controller::TransportReading> transport;  // none: the query failed
};

JackFigures read_jack_figures(const JackApi& jack, jack_client_t* client);

}  // namespace app
