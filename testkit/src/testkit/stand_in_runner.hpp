// The patch runner as the controller's peer, for tests and run-main: an HTTP and WebSocket
// server on 127.0.0.1 that serves an OSCQuery tree, upgrades "/" to a WebSocket carrying OSC
// in binary frames and notifications in text frames, changes its tree on the OSC it receives
// and records every GET and OSC frame with its arrival time. Runs on a thread of its own.
//
//   testkit::StandInRunner runner;  // the fixture tree on a free port
//   ::setenv("VORNZORP_RUNNER_PORT", std::to_string(runner.port()).c_str(), 1);
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testkit/osc_message.hpp"

namespace testkit {

using RunnerClock = std::chrono::steady_clock;

struct RecordedGet {
  std::string target;  // path with its query, e.g. "/vorn/info/version?VALUE"
  RunnerClock::time_point at;
  bool upgrade = false;  // a WebSocket upgrade
};

struct RecordedOsc {
  std::vector<char> packet;           // the frame as received
  std::optional<OscMessage> message;  // none when it is not one OSC message
  RunnerClock::time_point at;
};

class StandInRunner {
 public:
  enum class Mode : uint8_t {
    Up,     // answers reads, accepts WebSockets
    Down,   // not listening: connections are refused
    Stall,  // accepts connections and never answers; open WebSockets are no longer read
    Reset,  // accepts connections and closes them at once: to a client, no runner
  };

  // The tree shipped with the testkit: instances 0 and 3, views, sets, presets, patchers.
  static nlohmann::json fixture();

  // Serves `tree` on 127.0.0.1:port; port 0 picks a free one.
  explicit StandInRunner(nlohmann::json tree = fixture(), uint16_t port = 0);
  ~StandInRunner();
  StandInRunner(const StandInRunner&) = delete;
  StandInRunner& operator=(const StandInRunner&) = delete;

  uint16_t port() const { return port_; }

  // Down closes the listener and every connection; Up listens again on the same port.
  void set_mode(Mode mode);

  // How the runner answers the GETs of one target (path and query), in place of its tree.
  struct Answer {
    std::chrono::milliseconds delay{0};  // before it replies or hangs up
    bool hang_up = false;                // closes the connection instead of replying
    // Sends this many bytes of the reply (head and body) and then resets the connection.
    std::optional<std::size_t> reset_after{};
    std::optional<std::string> body{};  // a body of its own instead of the tree's
  };
  void answer(const std::string& target, Answer answer);
  // Every target is answered from the tree again.
  void clear_answers();
  // Closes every WebSocket, as a runner that goes away and comes back.
  void close_connections();

  // Sends a notification (text frame) or OSC (binary frame) to every WebSocket client.
  void notify(const nlohmann::json& notification);
  // Sends text as it stands in a text frame, JSON or not.
  void send_text(std::string text);
  void push_osc(const OscMessage& message);

  std::vector<RecordedGet> gets() const;
  // When each connection was accepted, in every mode but Down.
  std::vector<RunnerClock::time_point> accepts() const;
  std::vector<RecordedOsc> osc() const;
  // The OSC messages received, in order.
  std::vector<OscMessage> messages() const;
  void clear_records();
  std::size_t connections() const;

  // A copy of the tree, and a change made to it as the runner's own.
  nlohmann::json tree() const;
  void edit_tree(const std::function<void(nlohmann::json& root)>& change);

  // Polls `condition` every 2 ms; false when it did not hold within `timeout`.
  static bool wait_until(const std::function<bool()>& condition,
                         std::chrono::milliseconds timeout = std::chrono::seconds(5));

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  uint16_t port_ = 0;
};

}  // namespace testkit
