// Runs the real vornzorpcontrol as a child process and collects what it printed.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "util/child.hpp"

namespace test {

struct ProgramRun {
  std::string out;
  std::string err;
  util::ExitResult exit;
  bool timed_out = false;
  int status() const { return WIFEXITED(exit.wait_status) ? WEXITSTATUS(exit.wait_status) : -1; }
};

// The program inherits this process's environment; a run that outlives the timeout is
// killed and marked timed_out.
ProgramRun run_program(const std::vector<std::string>& args,
                       std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Sets or (value nullptr) unsets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_value_ = false;
  std::string old_value_;
};

}  // namespace test
