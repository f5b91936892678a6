// One start of the controller program against a running JACK server and the stand-in device,
// judged by the device's first MIDI: its reset and status request, before anything else.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "testkit/stand_in_device.hpp"

namespace testkit {

// What the device must receive first: System Reset, then the status request in three pieces.
const std::vector<std::vector<uint8_t>>& device_greeting();

struct StartOutcome {
  bool greeted = false;
  std::vector<std::vector<uint8_t>> first;  // the device's first records (up to 4)
  std::string problem;                      // why the start could not be judged, if so
};

// Starts `program` with the configuration and startup files in `folder` (written here: no
// JACK server of its own, no companions), waits up to `timeout` for the device's first four
// records, then stops the program with SIGINT (SIGKILL when it does not end within `timeout`).
// The environment must name the server, a syslog socket and a user-data folder.
StartOutcome start_and_check_greeting(StandInDevice& device, const std::string& program,
                                      const std::string& folder,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(10));

// "ff | f0 00 21 | ..." for a report.
std::string describe(const std::vector<std::vector<uint8_t>>& records);

}  // namespace testkit
