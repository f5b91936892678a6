// Starting the controller program and checking what reaches the device first.
#include "testkit/greeting_check.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <thread>

// Passed to posix_spawn so the program inherits this process's environment, including the server
// name and folders the caller set.
extern char** environ;

namespace testkit {
namespace {

void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
}

// Waits for the child's end up to timeout; true when it ended.
bool wait_end(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // WNOHANG returns at once; a return equal to pid means the child ended and has also been
    // reaped, so no further waitpid is needed.
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

}  // namespace

// Built once on first call; callers match records against these pieces by whole-vector equality.
const std::vector<std::vector<uint8_t>>& device_greeting() {
  static const std::vector<std::vector<uint8_t>> greeting = {
      {0xFF}, {0xF0, 0x00, 0x21}, {0x1D, 0x01, 0x01}, {0x3A, 0xF7}};
  return greeting;
}

std::vector<std::vector<uint8_t>> up_to_first_other(
    const std::vector<std::vector<uint8_t>>& records) {
  const auto& greeting = device_greeting();
  std::vector<std::vector<uint8_t>> first;
  for (const auto& record : records) {
    first.push_back(record);
    // The record that breaks the run is kept, so a non-empty result whose last record is not a
    // greeting piece means something else arrived; e.g. three greeting records then one other give
    // four records.
    if (std::find(greeting.begin(), greeting.end(), record) == greeting.end()) break;
  }
  return first;
}

bool greeted_first(const std::vector<std::vector<uint8_t>>& first) {
  const auto& greeting = device_greeting();
  auto end = first.end();
  if (!first.empty() &&
      std::find(greeting.begin(), greeting.end(), first.back()) == greeting.end()) {
    --end;  // the first other record
  }
  // Only the last greeting.size() records before end are compared, in order; the earlier ones are
  // greeting pieces by how up_to_first_other builds `first`. E.g. the first piece twice, then the
  // rest of the greeting, then another record: end drops the other, five remain and the last four
  // match, so true.
  return end - first.begin() >= std::ptrdiff_t(greeting.size()) &&
         std::equal(greeting.begin(), greeting.end(), end - greeting.size());
}

std::string describe(const std::vector<std::vector<uint8_t>>& records) {
  std::string text;
  for (const auto& record : records) {
    if (!text.empty()) text += " |";
    for (uint8_t b : record) {
      char hex[4];
      // Each byte adds a space and two hex digits; hex holds those three characters plus the
      // terminator, so the text starts with a space.
      std::snprintf(hex, sizeof hex, " %02x", b);
      text += hex;
    }
  }
  return text;
}

StartOutcome start_and_check_greeting(StandInDevice& device, const std::string& program,
                                      const std::string& folder,
                                      std::chrono::milliseconds timeout) {
  const std::string config = folder + "/control.json", startup = folder + "/startup.json";
  write_file(config, R"({"volume": 178, "oscport": 0, "param_step_detents": 1})");
  write_file(startup, R"({"apps": []})");
  // Clearing both ports first keeps records from an earlier start out of this judgement.
  device.clear(DevicePort::MidiPlayback);
  device.clear(DevicePort::Display);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Only stdin and stdout are redirected; stderr stays shared with the test.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string args[] = {program, "-c", config, "-s", startup};
  char* argv[] = {const_cast<char*>(args[0].c_str()), const_cast<char*>(args[1].c_str()),
                  const_cast<char*>(args[2].c_str()), const_cast<char*>(args[3].c_str()),
                  const_cast<char*>(args[4].c_str()), nullptr};
  pid_t pid = -1;
  // posix_spawn reports failure through its return value, not errno; argv points into args, which
  // must outlive this call.
  const int failed = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  StartOutcome outcome;
  if (failed != 0) {
    outcome.problem = "cannot start " + program;
    return outcome;
  }

  // Re-reads the device on each call, so every poll sees the records received so far.
  auto records = [&] {
    std::vector<std::vector<uint8_t>> bytes;
    for (const ReceivedMidi& record : device.received(DevicePort::MidiPlayback)) {
      bytes.push_back(record.bytes);
    }
    return bytes;
  };
  const auto& greeting = device_greeting();
  const bool other_came = wait_until(
      [&] {
        const auto first = up_to_first_other(records());
        return !first.empty() &&
               std::find(greeting.begin(), greeting.end(), first.back()) == greeting.end();
      },
      timeout);
  // first and greeted are still filled from whatever arrived, so a report can show it.
  if (!other_came) outcome.problem = "nothing after the greeting reached the device";
  outcome.first = up_to_first_other(records());
  outcome.greeted = greeted_first(outcome.first);

  // Stopped once its main loop runs (its first frame is out), so that it ends in order.
  device.wait_received(DevicePort::Display, 1, timeout);
  ::kill(pid, SIGINT);
  // SIGINT follows even when no display record came within timeout; after SIGKILL the blocking
  // waitpid reaps the child.
  if (!wait_end(pid, timeout)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // An earlier problem takes precedence over this one.
    if (outcome.problem.empty()) outcome.problem = "the program did not end on SIGINT";
  }
  return outcome;
}

}  // namespace testkit
