// The supervised JACK server: started from the startup file, its output forwarded to syslog
// under "jackd", killed on the stop signal.
#pragma once

#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <memory>

#include "config/startup.hpp"
#include "util/syslog.hpp"

namespace app {

class JackSupervisor {
 public:
  // Starts the server on the calling thread (the main thread, whose end ends the server too)
  // and its supervisor task on the worker executor, and returns at once. The task ends
  // when the server exits ("jack exited"), on the stop signal or when running is found clear
  // after an output line (in both cases SIGKILL, then its exit is awaited), or when the server
  // cannot be started at all.
  static std::unique_ptr<JackSupervisor> start(const boost::asio::any_io_executor& workers,
                                               config::StartupProcess server,
                                               std::atomic<bool>& running);

  ~JackSupervisor();  // counts as the stop signal

  bool finished() const;

  // The stop signal; ignored once the task has ended.
  void stop();

  struct Shared;

 private:
  explicit JackSupervisor(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  std::shared_ptr<Shared> shared_;
};

// Stops the server at the end of the run: "killing jack", the stop signal, then checks 100 ms
// later and up to four more times one second apart whether the task has finished ("jack isn't
// finished" after each failed check, "failed to cleanly stop jack" after the last).
boost::asio::awaitable<void> stop_jack(JackSupervisor& jack, const util::Syslog& log);

}  // namespace app
