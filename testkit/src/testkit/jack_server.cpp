// Starting and stopping a private jackd for a test.
#include "testkit/jack_server.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace testkit {
namespace {

std::string unique_name() {
  static std::atomic<unsigned> counter{0};
  return "vorn-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

void quiet(const char*) {}
void to_stderr(const char* message) { std::fprintf(stderr, "jack: %s\n", message); }

jack_client_t* try_open(const std::string& server, const std::string& client) {
  jack_status_t status{};
  return jack_client_open(client.c_str(), jack_options_t(JackNoStartServer | JackServerName),
                          &status, server.c_str());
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

JackServer::JackServer(unsigned period_frames) : name_(unique_name()), period_(period_frames) {
  const std::string period = std::to_string(period_frames);
  std::vector<std::string> args = {"jackd", "-n", name_, "-r", "-d", "dummy",
                                   "-r", "48000", "-p", period};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The server's chatter goes nowhere; the test reads the graph, not the log.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const int err = posix_spawnp(&pid_, "jackd", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) throw std::runtime_error("cannot start jackd");

  // While the server comes up every attempt fails with a few lines of noise.
  jack_set_error_function(quiet);
  jack_client_t* probe = nullptr;
  wait_until([&] { return (probe = try_open(name_, "vorn-probe")) != nullptr; },
             std::chrono::seconds(10));
  jack_set_error_function(to_stderr);
  if (!probe) {
    crash();
    throw std::runtime_error("jackd " + name_ + " did not come up");
  }
  jack_client_close(probe);
  ::setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
}

JackServer::~JackServer() { stop(SIGTERM); }

void JackServer::crash() { stop(SIGKILL); }

void JackServer::stop(int signal) {
  if (pid_ <= 0) return;
  ::kill(pid_, signal);
  int status = 0;
  const bool ended = wait_until([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; },
                                std::chrono::seconds(2));
  if (!ended) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
  }
  pid_ = -1;
}

jack_client_t* JackServer::open_client(const std::string& client_name) const {
  jack_client_t* client = try_open(name_, client_name);
  if (!client) throw std::runtime_error("cannot open JACK client " + client_name);
  return client;
}

}  // namespace testkit
