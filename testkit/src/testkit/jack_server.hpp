// A private JACK server for one test: jackd with the dummy driver (48 kHz, 256 frames, two
// audio ports each way), named "vorn-test-slot-N".
//
// JACK servers of one user are not independent: all share one registry of at most 8 servers
// (a killed server's entry is freed only by a new server of the same name) and one port
// metadata database, keyed by port UUIDs that repeat from server to server and deleted by
// every server that ends. So the testkit runs at most SERVER_SLOTS servers at once, each
// holding the lock file $TMPDIR/vorn-jack-slot-N.lock while it runs; tests run in parallel
// (ctest -j) wait for a free slot. With one slot, metadata read back is the test's own.
#pragma once

#include <sys/types.h>

#include <jack/jack.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace testkit {

inline constexpr int SERVER_SLOTS = 1;

class JackServer {
 public:
  // Waits for a slot, starts "jackd -n <name> -r -d dummy -r 48000 -p <period>" and waits
  // until a client can connect; throws std::runtime_error when it does not come up. Also
  // sets JACK_DEFAULT_SERVER to the name, so this process and its children find the server.
  explicit JackServer(unsigned period_frames = 256);
  ~JackServer();  // stops the server (SIGTERM, then SIGKILL after 2 s) and waits for it
  JackServer(const JackServer&) = delete;
  JackServer& operator=(const JackServer&) = delete;

  const std::string& name() const { return name_; }
  unsigned period_frames() const { return period_; }
  pid_t pid() const { return pid_; }

  // Opens a client on this server (never starts another one); throws on failure.
  jack_client_t* open_client(const std::string& client_name) const;

  // Kills the server now with SIGKILL, as a crash would, and reaps it.
  void crash();

 private:
  void stop(int signal);

  bool launch();

  int slot_fd_ = -1;
  std::string name_;
  unsigned period_;
  pid_t pid_ = -1;
};

// Polls cond every millisecond until it holds or timeout passes; returns its last value.
bool wait_until(const std::function<bool()>& cond,
                std::chrono::milliseconds timeout = std::chrono::seconds(5));

}  // namespace testkit
