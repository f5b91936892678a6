// Child processes through posix_spawnp and pidfds.
#include "util/child.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <utility>

extern char** environ;

namespace util {
namespace {

std::error_code errno_code(int value) {
  return {value, std::system_category()};
}

int pidfd_open(pid_t pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

bool ExitResult::success() const {
  return !error && WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0;
}

std::string ExitResult::to_string() const {
  if (error) return error.message();
  if (WIFEXITED(wait_status)) return "exit status: " + std::to_string(WEXITSTATUS(wait_status));
  if (WIFSIGNALED(wait_status)) {
    int signal = WTERMSIG(wait_status);
    const char* abbreviation = sigabbrev_np(signal);
    std::string text = "signal: " + std::to_string(signal);
    if (abbreviation) text += std::string(" (SIG") + abbreviation + ")";
    if (WCOREDUMP(wait_status)) text += " (core dumped)";
    return text;
  }
  return "wait status: " + std::to_string(wait_status);
}

std::optional<Child> Child::spawn(const std::string& cmd, const std::vector<std::string>& args,
                                  std::error_code& error) {
  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    error = errno_code(errno);
    for (int* fd : {&out[0], &out[1], &err[0], &err[1]}) close_fd(*fd);
    return std::nullopt;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(cmd.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t pid = -1;
  int failed = posix_spawnp(&pid, cmd.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close_fd(out[1]);
  close_fd(err[1]);
  if (failed != 0) {
    error = errno_code(failed);
    close_fd(out[0]);
    close_fd(err[0]);
    return std::nullopt;
  }

  int pidfd = pidfd_open(pid);
  if (pidfd < 0) {
    error = errno_code(errno);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    close_fd(out[0]);
    close_fd(err[0]);
    return std::nullopt;
  }
  error.clear();
  return Child(pid, pidfd, out[0], err[0]);
}

Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      pidfd_(std::exchange(other.pidfd_, -1)),
      stdout_fd_(std::exchange(other.stdout_fd_, -1)),
      stderr_fd_(std::exchange(other.stderr_fd_, -1)),
      exit_(std::move(other.exit_)) {}

Child::~Child() {
  if (pidfd_ >= 0 && !exit_) {
    kill();
    // SIGKILL ends the child at once in all but exceptional cases; collect it if it has gone,
    // else leave it for the system rather than block here.
    siginfo_t info{};
    ::waitid(P_PIDFD, static_cast<id_t>(pidfd_), &info, WEXITED | WNOHANG);
  }
  close_fd(pidfd_);
  close_fd(stdout_fd_);
  close_fd(stderr_fd_);
}

bool Child::kill() const {
  if (pidfd_ < 0) return false;
  return ::syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0) == 0;
}

std::optional<ExitResult> Child::try_wait() {
  if (exit_) return exit_;
  if (pidfd_ < 0) return std::nullopt;
  siginfo_t info{};
  while (::waitid(P_PIDFD, static_cast<id_t>(pidfd_), &info, WEXITED | WNOHANG) != 0) {
    if (errno == EINTR) continue;
    exit_ = ExitResult{0, errno_code(errno)};
    return exit_;
  }
  if (info.si_pid == 0) return std::nullopt;
  int status = 0;
  switch (info.si_code) {
    case CLD_EXITED:
      status = (info.si_status & 0xff) << 8;
      break;
    case CLD_DUMPED:
      status = (info.si_status & 0x7f) | 0x80;
      break;
    default:  // CLD_KILLED
      status = info.si_status & 0x7f;
      break;
  }
  exit_ = ExitResult{status, {}};
  return exit_;
}

}  // namespace util
