#include "jack_reaper.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "main/jack/jack_api.hpp"
#include "testkit/jack_server.hpp"

extern char** environ;

namespace test {
namespace {

using namespace std::chrono_literals;

bool ended(pid_t pid, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Starts a JACK server under the name, its output discarded; -1 when it cannot be started.
pid_t spawn_server(const std::string& name) {
  std::vector<std::string> args = {"jackd", "-n", name,    "-r", "-d",
                                   "dummy", "-r", "48000", "-p", "256"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  }
  pid_t pid = -1;
  int failed = posix_spawnp(&pid, "jackd", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : pid;
}

// One attempt: a server under the name, ended with SIGTERM once it accepts clients, upon which
// it gives everything back. False when it ended by itself first (as when an older server of
// the name is still ending) or did not come up before the deadline.
bool release_once(const app::JackApi& api, const std::string& name,
                  std::chrono::steady_clock::time_point deadline) {
  pid_t pid = spawn_server(name);
  if (pid < 0) return true;  // nothing to try again
  bool serving = false;
  while (!serving && std::chrono::steady_clock::now() < deadline) {
    jack_status_t status{};
    jack_client_t* probe =
        api.open("vorn-reaper", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                 &status, name.c_str());
    if (probe) {
      api.client_close(probe);
      serving = true;
    } else if (ended(pid, 50ms)) {
      return false;
    }
  }
  // The client may have reached the older server while this one gave up.
  if (ended(pid, 0ms)) return false;
  ::kill(pid, serving ? SIGTERM : SIGKILL);
  if (!ended(pid, 5s)) {
    ::kill(pid, SIGKILL);
    ended(pid, 5s);
  }
  return serving;
}

}  // namespace

void release_server_name(const std::string& name) {
  const app::JackApi* api = app::JackApi::get();
  if (!api) return;
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!release_once(*api, name, deadline) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
  }
}

AllServerSlots::AllServerSlots() {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = tmp && *tmp ? tmp : "/tmp";
  for (int slot = 0; slot < testkit::SERVER_SLOTS; ++slot) {
    std::string path = dir + "/vorn-jack-slot-" + std::to_string(slot) + ".lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) continue;
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    locks_.push_back(fd);
  }
}

AllServerSlots::~AllServerSlots() {
  for (int fd : locks_) ::close(fd);
}

}  // namespace test
