// The resource limits the program asks for: unlimited locked memory and real-time priority 95.
#pragma once

namespace app {

struct Capabilities {
  bool memlock_ok = false;
  bool rtprio_ok = false;
};

// Each request the system refuses clears its flag; nothing is reported here.
Capabilities raise_limits();

}  // namespace app
