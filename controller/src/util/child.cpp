// Child processes through fork and exec, with pidfds.
#include "util/child.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

// Where to look for cmd, in order: itself when it holds a "/", else each directory of PATH
// (the system's default search path when PATH is unset; an empty entry is the current folder).
std::vector<std::string> program_paths(const std::string& cmd) {
  if (cmd.empty()) return {};
  if (cmd.find('/') != std::string::npos) return {cmd};
  const char* path = std::getenv("PATH");
  const std::string search = path ? path : "/bin:/usr/bin";
  std::vector<std::string> paths;
  std::size_t begin = 0;
  while (true) {
    const std::size_t end = search.find(':', begin);
    const std::string dir = search.substr(begin, end - begin);
    paths.push_back(dir.empty() ? cmd : dir + "/" + cmd);
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  return paths;
}

// What the child runs, prepared by the parent.
struct ChildPlan {
  const std::vector<const char*>& paths;
  char* const* argv;
  char* const* envp;
  pid_t parent;
  int max_fd;  // the highest descriptor this process may hold
};

// Closes the descriptors first..last; one by one up to max_fd where the system cannot do it
// at once.
void close_range_of(int first, int last, int max_fd) {
  if (first > last) return;
  if (::syscall(SYS_close_range, unsigned(first), unsigned(last), 0) == 0) return;
  for (int fd = first; fd <= last && fd <= max_fd; ++fd) ::close(fd);
}

void put_fd(int fd, int target) {
  if (fd == target) {
    ::fcntl(fd, F_SETFD, 0);  // keep it across exec
  } else {
    ::dup2(fd, target);
  }
}

// The child between fork and exec: async-signal-safe calls only. It asks to be killed when the
// thread that forked it ends (with this program, when that is the main thread), sets up its
// descriptors and signals as a fresh program expects them, and runs the first path that
// executes. On failure the errno goes to status_fd and the child ends.
[[noreturn]] void run_child(const ChildPlan& plan, int out_fd, int err_fd, int status_fd) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have ended before the request took effect: then there is nobody to serve.
  if (::getppid() != plan.parent) ::_exit(127);

  int failure = 0;
  const int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null_fd < 0) failure = errno;
  if (!failure) {
    put_fd(null_fd, STDIN_FILENO);
    put_fd(out_fd, STDOUT_FILENO);
    put_fd(err_fd, STDERR_FILENO);
    // Nothing else of this process is inherited; the status pipe closes on exec.
    close_range_of(STDERR_FILENO + 1, status_fd - 1, plan.max_fd);
    close_range_of(status_fd + 1, plan.max_fd, plan.max_fd);

    struct sigaction fresh {};
    fresh.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &fresh, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    failure = ENOENT;
    bool denied = false;
    for (const char* path : plan.paths) {
      ::execve(path, plan.argv, plan.envp);
      if (errno == EACCES) {
        denied = true;
      } else if (errno != ENOENT && errno != ENOTDIR && errno != ESTALE && errno != ENODEV &&
                 errno != ETIMEDOUT) {
        failure = errno;
        denied = false;
        break;
      }
    }
    if (denied) failure = EACCES;
  }
  [[maybe_unused]] ssize_t written = ::write(status_fd, &failure, sizeof failure);
  ::_exit(127);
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
  // Everything the child needs is made here: after fork() a multi-threaded process may only
  // make async-signal-safe calls until exec.
  const std::vector<std::string> paths = program_paths(cmd);
  std::vector<const char*> path_list;
  for (const std::string& path : paths) path_list.push_back(path.c_str());
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(cmd.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const long open_max = ::sysconf(_SC_OPEN_MAX);
  const int max_fd = open_max > 0 && open_max < 65536 ? int(open_max) - 1 : 65535;
  const ChildPlan plan{path_list, argv.data(), environ, ::getpid(), max_fd};

  // out and err carry the child's output; status carries errno when no exec succeeds and
  // closes without a word when one does.
  int out[2] = {-1, -1}, err[2] = {-1, -1}, status[2] = {-1, -1};
  auto close_all = [&] {
    for (int* fd : {&out[0], &out[1], &err[0], &err[1], &status[0], &status[1]}) close_fd(*fd);
  };
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0 ||
      ::pipe2(status, O_CLOEXEC) != 0) {
    error = errno_code(errno);
    close_all();
    return std::nullopt;
  }

  // No handler of this process may run in the child before it has reset them all.
  sigset_t all, previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  const pid_t pid = ::fork();
  if (pid == 0) run_child(plan, out[1], err[1], status[1]);  // never returns
  const int fork_error = errno;
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  close_fd(out[1]);
  close_fd(err[1]);
  close_fd(status[1]);
  if (pid < 0) {
    error = errno_code(fork_error);
    close_all();
    return std::nullopt;
  }

  int exec_error = 0;
  ssize_t got;
  do {
    got = ::read(status[0], &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  close_fd(status[0]);
  if (got == sizeof exec_error) {
    ::waitpid(pid, nullptr, 0);  // it has ended without exec
    error = errno_code(exec_error);
    close_all();
    return std::nullopt;
  }

  int pidfd = pidfd_open(pid);
  if (pidfd < 0) {
    error = errno_code(errno);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    close_all();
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
