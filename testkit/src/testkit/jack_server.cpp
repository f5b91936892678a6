// Starting and stopping a private jackd for a test.
#include "testkit/jack_server.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace testkit {
namespace {

void quiet(const char*) {}
void to_stderr(const char* message) {
  std::fprintf(stderr, "jack: %s\n", message);
}

jack_client_t* try_open(const std::string& server, const std::string& client) {
  jack_status_t status{};
  return jack_client_open(client.c_str(), jack_options_t(JackNoStartServer | JackServerName),
                          &status, server.c_str());
}

// The server of slot N is always named alike: JACK reclaims the registry entry of a dead
// server only for a new server of the same name.
constexpr std::string_view SLOT_PREFIX = "vorn-test-slot-";
std::string slot_name(int slot) {
  return std::string(SLOT_PREFIX) + std::to_string(slot);
}

// A server killed with SIGKILL leaves its semaphores and sockets in /dev/shm, which would
// confuse the next server of the same name; only the holder of the name's slot calls this.
void remove_leftovers(const std::string& name) {
  const std::string uid = std::to_string(::getuid());
  const std::string semaphores = "jack_sem." + uid + "_" + name + "_";
  const std::string sockets = "jack_" + name + "_" + uid + "_";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ec)) {
    const std::string file = entry.path().filename().string();
    if (file.starts_with(semaphores) || file.starts_with(sockets)) {
      std::filesystem::remove_all(entry.path(), ec);
    }
  }
}

pid_t spawn_jackd(const std::string& name, unsigned period_frames) {
  const std::string period = std::to_string(period_frames);
  std::vector<std::string> args = {"jackd", "-n", name,    "-r", "-d",
                                   "dummy", "-r", "48000", "-p", period};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  // The server dies with the test, however the test ends.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);
  // Its chatter goes nowhere; the test reads the graph, not the log.
  const int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, STDIN_FILENO);
  ::dup2(null, STDOUT_FILENO);
  ::dup2(null, STDERR_FILENO);
  ::execvp("jackd", argv.data());
  ::_exit(127);
}

// The servers JACK's registry lists, with their process ids.
struct Registered {
  pid_t pid;
  std::string name;
};

std::vector<Registered> registered_servers() {
  constexpr std::size_t HEADER = 24, ENTRY = 264, NAME = 257, SERVERS = 8;
  std::vector<Registered> servers;
  std::FILE* f = std::fopen("/dev/shm/jack-shm-registry", "rb");
  if (!f) return servers;
  std::vector<char> data(HEADER + ENTRY * SERVERS);
  const std::size_t got = std::fread(data.data(), 1, data.size(), f);
  std::fclose(f);
  if (got < data.size()) return servers;
  for (std::size_t i = 0; i < SERVERS; ++i) {
    const char* entry = data.data() + HEADER + ENTRY * i;
    pid_t pid = 0;
    std::memcpy(&pid, entry, sizeof pid);
    // Stored as "jack-<uid>:<name>:".
    std::string name(entry + 4, strnlen(entry + 4, NAME));
    const auto first = name.find(':');
    if (pid <= 0 || first == std::string::npos || name.back() != ':') continue;
    servers.push_back({pid, name.substr(first + 1, name.size() - first - 2)});
  }
  return servers;
}

bool alive(pid_t pid) {
  return ::kill(pid, 0) == 0 || errno != ESRCH;
}

// The names of servers that JACK's registry still lists although their process is gone (a
// server killed with SIGKILL never unregisters). JACK keeps at most 8 entries per machine.
std::vector<std::string> stale_servers() {
  std::vector<std::string> names;
  for (const Registered& r : registered_servers()) {
    if (!alive(r.pid)) names.push_back(r.name);
  }
  return names;
}

// A live server under a slot's name outlived the test that held the slot: it goes.
void kill_orphan(const std::string& name) {
  for (const Registered& r : registered_servers()) {
    if (r.name != name || !alive(r.pid)) continue;
    std::ifstream cmdline("/proc/" + std::to_string(r.pid) + "/cmdline");
    std::string command;
    std::getline(cmdline, command, '\0');
    if (command.find("jackd") == std::string::npos) continue;
    ::kill(r.pid, SIGKILL);
    wait_until([&] { return !alive(r.pid); }, std::chrono::seconds(2));
  }
}

void stop_process(pid_t pid, int signal) {
  ::kill(pid, signal);
  int status = 0;
  const bool ended =
      wait_until([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, std::chrono::seconds(2));
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
}

// Frees the entries of dead servers of other names (those of the slots are taken over by the
// slot's next server): a server of the same name takes the entry over and gives it back when
// it ends normally.
void reap_stale_servers() {
  jack_set_error_function(quiet);
  for (const std::string& name : stale_servers()) {
    const bool slot = name.starts_with(SLOT_PREFIX) && name.size() == SLOT_PREFIX.size() + 1 &&
                      name.back() - '0' < SERVER_SLOTS;
    if (slot) continue;
    const pid_t pid = spawn_jackd(name, 256);
    if (pid <= 0) continue;
    wait_until([&] {
      jack_client_t* probe = try_open(name, "vorn-reaper");
      if (probe) jack_client_close(probe);
      int status = 0;
      return probe != nullptr || ::waitpid(pid, &status, WNOHANG) == pid;
    });
    stop_process(pid, SIGTERM);
  }
  jack_set_error_function(to_stderr);
}

std::string lock_dir() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

// Takes one of the machine's server slots, waiting while all are taken (tests time out after
// two minutes); -1 when none came free.
int take_slot(int& slot) {
  const std::string dir = lock_dir();
  int fd = -1;
  wait_until(
      [&] {
        for (int i = 0; i < SERVER_SLOTS; ++i) {
          const std::string path = dir + "/vorn-jack-slot-" + std::to_string(i) + ".lock";
          const int candidate = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
          if (candidate < 0) continue;
          if (::flock(candidate, LOCK_EX | LOCK_NB) == 0) {
            fd = candidate;
            slot = i;
            return true;
          }
          ::close(candidate);
        }
        return false;
      },
      std::chrono::seconds(100));
  return fd;
}

}  // namespace

bool wait_until(const std::function<bool()>& cond, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!cond()) {
    if (std::chrono::steady_clock::now() >= end) return cond();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

JackServer::JackServer(unsigned period_frames) : period_(period_frames) {
  int slot = -1;
  slot_fd_ = take_slot(slot);
  if (slot_fd_ < 0) throw std::runtime_error("no JACK server slot came free");
  name_ = slot_name(slot);
  // A server that finds JACK's registry full exits at once: free stale entries first.
  reap_stale_servers();
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (launch()) {
      ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
      return;
    }
    reap_stale_servers();
    // A server killed while writing leaves the shared metadata database unusable ("run
    // recovery"), and no server starts until it is gone; servers delete it themselves when
    // they end normally.
    std::error_code error;
    std::filesystem::remove_all("/dev/shm/jack_db-" + std::to_string(::getuid()), error);
  }
  ::close(slot_fd_);
  throw std::runtime_error("jackd " + name_ + " did not come up");
}

bool JackServer::launch() {
  kill_orphan(name_);
  remove_leftovers(name_);
  pid_ = spawn_jackd(name_, period_);
  if (pid_ <= 0) return false;

  // While the server comes up every attempt fails with a few lines of noise.
  jack_set_error_function(quiet);
  jack_client_t* probe = nullptr;
  bool exited = false;
  wait_until(
      [&] {
        int status = 0;
        exited = ::waitpid(pid_, &status, WNOHANG) == pid_;
        return exited || (probe = try_open(name_, "vorn-probe")) != nullptr;
      },
      std::chrono::seconds(10));
  jack_set_error_function(to_stderr);
  if (exited) pid_ = -1;
  if (!probe) {
    crash();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return false;
  }
  jack_client_close(probe);
  return true;
}

JackServer::~JackServer() {
  stop(SIGTERM);
  ::close(slot_fd_);
}

void JackServer::crash() {
  stop(SIGKILL);
  remove_leftovers(name_);
}

void JackServer::stop(int signal) {
  if (pid_ <= 0) return;
  stop_process(pid_, signal);
  pid_ = -1;
}

jack_client_t* JackServer::open_client(const std::string& client_name) const {
  jack_client_t* client = try_open(name_, client_name);
  if (!client) throw std::runtime_error("cannot open JACK client " + client_name);
  return client;
}

}  // namespace testkit
