// Cleans up after a test JACK server that was ended with SIGKILL.
#pragma once

#include <string>

namespace test {

// A server killed with SIGKILL never leaves JACK's machine-wide registry (eight entries) nor
// removes its files in /dev/shm; only a server of the same name reclaims them. Starts one
// under the name, waits until it accepts clients, and ends it with SIGTERM, upon which it
// gives everything back.
void release_server_name(const std::string& name);

}  // namespace test
