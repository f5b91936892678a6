// A child process with its standard input on the null device and both outputs in pipes.
// It is killed (SIGKILL) when its handle is released while it still runs, and when the thread
// that started it ends: start children from the main thread, which ends only with the program,
// so that no child outlives the program, however the program ends.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace util {

// How a child ended: its wait status, or the error of waiting for it.
struct ExitResult {
  int wait_status = 0;
  std::error_code error;

  static ExitResult exited(int code) { return {code << 8, {}}; }

  bool success() const;
  // "exit status: 3", "signal: 9 (SIGKILL)", or the wait error's message.
  std::string to_string() const;
};

class Child {
 public:
  // Starts cmd (a path, or a name looked up in PATH) with args. Other descriptors of this
  // process are not inherited; signal mask and dispositions start at their defaults. A cmd
  // that cannot be executed is an error here, not a child that exits.
  static std::optional<Child> spawn(const std::string& cmd, const std::vector<std::string>& args,
                                    std::error_code& error);

  Child(Child&& other) noexcept;
  Child& operator=(Child&&) = delete;
  Child(const Child&) = delete;
  ~Child();

  pid_t pid() const { return pid_; }

  // Readable once the child has exited (a pidfd); owned by this handle.
  int exit_fd() const { return pidfd_; }

  // The read ends of the output pipes; each can be taken once (then -1 here), the caller
  // owns and closes it.
  int take_stdout() { return std::exchange(stdout_fd_, -1); }
  int take_stderr() { return std::exchange(stderr_fd_, -1); }

  // Sends SIGKILL; false when the signal could not be sent (already reaped, or an error).
  // Safe from any thread while the handle lives.
  bool kill() const;

  // Collects the exit when the child has ended; nullopt while it runs. Once collected the
  // result is kept and returned again.
  std::optional<ExitResult> try_wait();

 private:
  Child(pid_t pid, int pidfd, int out, int err)
      : pid_(pid), pidfd_(pidfd), stdout_fd_(out), stderr_fd_(err) {}

  pid_t pid_ = -1;
  int pidfd_ = -1;
  int stdout_fd_ = -1;
  int stderr_fd_ = -1;
  std::optional<ExitResult> exit_;
};

}  // namespace util
