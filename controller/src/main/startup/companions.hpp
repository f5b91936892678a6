// The companion programs of the startup file: started one by one once the controller state
// exists, their output forwarded to syslog under each program's file name, their exits
// reported to the main loop, and at the end of the run killed and collected.
#pragma once

#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "config/startup.hpp"
#include "util/child.hpp"
#include "util/syslog.hpp"

namespace app {

// A companion program that ended: its file name and exit result. When its task stopped
// because running was found clear, the result is a successful exit.
struct CompanionExit {
  std::string name;
  util::ExitResult result;
};

// A companion task that failed before its program could be watched ("to get syslog").
struct CompanionTaskFailed {
  std::string error;
};

using CompanionOutcome = std::variant<CompanionExit, CompanionTaskFailed>;

// The syslog identity of a command: its last path component. Throws SetupError "to get file
// name" when there is none (as for "..") and "to get string" when it is not valid UTF-8.
std::string companion_name(const std::string& cmd);

// How long the end of a run waits for all companion programs to be collected.
constexpr std::chrono::seconds COMPANION_STOP_BOUND{1};

class CompanionSet {
 public:
  // Tasks run on the worker executor; running and the set must outlive them (the owner
  // joins the workers before releasing running).
  CompanionSet(boost::asio::any_io_executor workers, std::atomic<bool>& running);
  // Kills every companion program still running; their tasks end with them.
  ~CompanionSet();
  CompanionSet(const CompanionSet&) = delete;
  CompanionSet& operator=(const CompanionSet&) = delete;

  // Logs "spawning {cmd}" and starts the program. When it cannot be started, logs "failed to
  // spawn child process {cmd}" and returns the start error's text. Throws SetupError when
  // the program runs but its name cannot be derived (see companion_name).
  std::optional<std::string> start(const config::StartupProcess& app, const util::Syslog& log);

  bool empty() const { return tasks_.empty(); }

  // The first task to end that has not been reported yet; waits while none has ended. Only
  // to be awaited while the set is not empty.
  boost::asio::awaitable<CompanionOutcome> next_exit();

  // The end of the run, on the owner's executor: kills every companion program, waits until
  // each task has ended and each program's exit is collected (by its task, else here), for at
  // most COMPANION_STOP_BOUND in all, and empties the set. A program not collected by then is
  // logged ("failed to cleanly stop {file name}", error) and left to its killed handle.
  boost::asio::awaitable<void> stop(const util::Syslog& log);

  struct Shared;

 private:
  // A started program, shared with its output task until the task has ended.
  struct Task {
    std::string name;
    std::shared_ptr<util::Child> child;
    std::shared_ptr<std::atomic<bool>> ended;  // set on the worker once the task is over
  };

  boost::asio::any_io_executor workers_;
  std::atomic<bool>& running_;
  std::shared_ptr<Shared> shared_;
  std::vector<Task> tasks_;
};

}  // namespace app
