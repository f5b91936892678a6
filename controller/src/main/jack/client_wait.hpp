// Waiting until the JACK client "zorp-control" can be opened.
#pragma once

#include <jack/jack.h>

#include <boost/asio/awaitable.hpp>

#include "main/jack/jack_api.hpp"
#include "main/startup/jack_supervisor.hpp"
#include "util/syslog.hpp"

namespace app {

inline constexpr const char* CONTROL_CLIENT_NAME = "zorp-control";

struct OpenClient {
  const JackApi* api = nullptr;
  jack_client_t* client = nullptr;
};

// Every 500 ms (a 10 ms pause, a check, a 490 ms pause): when the supervised server's task
// has ended, logs "failed to start jack" and returns no client; else tries to open the client
// without starting a server and returns it once it opens. A library that cannot be loaded
// counts as a failed attempt. Without a supervisor this waits as long as it takes.
boost::asio::awaitable<OpenClient> wait_for_client(const JackSupervisor* jack,
                                                   const util::Syslog& log);

}  // namespace app
