// What start-up hands to the JACK set-up once the client "zorp-control" is open.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <string>
#include <vector>

#include "config/startup.hpp"
#include "main/jack/jack_api.hpp"
#include "util/syslog.hpp"

namespace app {

struct Handover {
  const JackApi& api;
  jack_client_t* client;    // open, not yet activated; closed by the set-up
  std::string config_path;  // "~/" already expanded
  bool memlock_ok = false;  // the resource limits granted at start
  bool rtprio_ok = false;
  std::atomic<bool>& running;
  const util::Syslog& log;                   // the main connection, lent
  std::vector<config::StartupProcess> apps;  // companion programs, in file order
  boost::asio::any_io_executor workers;      // where companion output tasks run (CompanionSet)
};

}  // namespace app
