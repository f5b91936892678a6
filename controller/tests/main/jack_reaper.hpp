// Cleans up after a test JACK server that was ended with SIGKILL.
#pragma once

#include <string>
#include <vector>

namespace test {

// A server killed with SIGKILL never leaves JACK's machine-wide registry (eight entries) nor
// removes its files in /dev/shm; only a server of the same name reclaims them. Starts one
// under the name, waits until it accepts clients, and ends it with SIGTERM, upon which it
// gives everything back; tries again for up to 5 s while an older server of the name is
// still ending (the new one gives up at once then).
void release_server_name(const std::string& name);

// Holds every server slot of the testkit (its lock files $TMPDIR/vorn-jack-slot-N.lock) for
// one scope, so a server the program starts itself never runs beside a testkit server: all
// servers of a user share one registry and one metadata database.
class AllServerSlots {
 public:
  AllServerSlots();
  ~AllServerSlots();
  AllServerSlots(const AllServerSlots&) = delete;
  AllServerSlots& operator=(const AllServerSlots&) = delete;

 private:
  std::vector<int> locks_;
};

}  // namespace test
