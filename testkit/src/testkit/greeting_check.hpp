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

// The device's records up to and including the first that is not a greeting record (all of
// them when there is none).
std::vector<std::vector<uint8_t>> up_to_first_other(
    const std::vector<std::vector<uint8_t>>& records);

// True when `first` (as up_to_first_other gives it) holds, before the first other record if
// any, nothing but greeting records, ending in one whole greeting: the controller writes the
// greeting again when the server may have lost it, so the device can get it, or a part of it,
// more than once.
bool greeted_first(const std::vector<std::vector<uint8_t>>& first);

struct StartOutcome {
  bool greeted = false;
  std::vector<std::vector<uint8_t>> first;  // the device's records up to its first other one
  std::string problem;                      // why the start could not be judged, if so
};

// Starts `program` with the configuration and startup files in `folder` (written here: no
// JACK server of its own, no companions), waits up to `timeout` for the device's first record
// that is not part of its greeting, then stops the program with SIGINT (SIGKILL when it does
// not end within `timeout`).
// The environment must name the server, a syslog socket and a user-data folder.
StartOutcome start_and_check_greeting(StandInDevice& device, const std::string& program,
                                      const std::string& folder,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(10));

// "ff | f0 00 21 | ..." for a report.
std::string describe(const std::vector<std::vector<uint8_t>>& records);

}  // namespace testkit
