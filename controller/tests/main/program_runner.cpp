/*
 * Runs the program binary as a child with the given arguments, reads its stdout and stderr through
 * poll until both reach end of file, then polls for its exit status. One deadline, taken at the
 * start, bounds both phases: once it has passed, the child is killed and timed_out is set.
 * ScopedEnv records a variable's earlier value when built and, when destroyed, puts that value
 * back or removes the variable.
 */
#include "program_runner.hpp"

#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

ProgramRun run_program(const std::vector<std::string>& args, std::chrono::milliseconds timeout) {
  ProgramRun run;
  std::error_code error;
  auto child = util::Child::spawn(VORNZORPCONTROL_PATH, args, error);
  // A failed spawn returns at once with the error in exit.error, empty out and err, and timed_out
  // false.
  if (!child) {
    run.exit.error = error;
    return run;
  }
  int fds[2] = {child->take_stdout(), child->take_stderr()};
  std::string* sinks[2] = {&run.out, &run.err};
  auto deadline = std::chrono::steady_clock::now() + timeout;
  int open = 2;
  while (open > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      run.timed_out = true;
      child->kill();
      break;
    }
    pollfd polls[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
    // A poll timeout or error goes back to the top, where the remaining time is checked again.
    if (::poll(polls, 2, static_cast<int>(left.count())) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i] < 0 || !polls[i].revents) continue;
      char buffer[4096];
      ssize_t n = ::read(fds[i], buffer, sizeof buffer);
      // A zero read means end of file; a failed read also closes the stream, so a bad descriptor
      // cannot keep the loop spinning.
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        ::close(fds[i]);
        fds[i] = -1;
        --open;
      }
    }
  }
  for (int fd : fds) {
    if (fd >= 0) ::close(fd);
  }
  // After a kill, the loop keeps polling every 5 ms until the child is reaped, so exit always
  // holds a real wait status.
  while (true) {
    if (auto exit = child->try_wait()) {
      run.exit = *exit;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      run.timed_out = true;
      child->kill();
    }
    ::usleep(5000);
  }
  return run;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  if (const char* old = ::getenv(name)) {
    had_value_ = true;
    old_value_ = old;
  }
  if (value) {
    ::setenv(name, value, 1);
  } else {
    ::unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (had_value_) {
    ::setenv(name_.c_str(), old_value_.c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

}  // namespace test
