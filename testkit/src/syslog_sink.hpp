// A syslog daemon stand-in for tests: a Unix datagram socket in a temporary folder that
// collects and parses every RFC 3164 message sent to it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testkit {

struct SyslogMessage {
  std::string raw;        // the datagram as received
  int priority = -1;      // facility * 8 + severity; -1 when the header is malformed
  std::string timestamp;  // "Mmm dd hh:mm:ss"
  std::string identity;
  long pid = -1;
  std::string text;
  std::chrono::steady_clock::time_point received;

  int facility() const { return priority / 8; }
  int severity() const { return priority % 8; }
};

// Parses "<PRI>Mmm dd hh:mm:ss identity[pid]: text"; nullopt when it is not of that form.
std::optional<SyslogMessage> parse_syslog(const std::string& raw);

class SyslogSink {
 public:
  // Binds "<folder>/log"; the folder must exist. Throws std::runtime_error on failure.
  explicit SyslogSink(const std::string& folder);
  ~SyslogSink();
  SyslogSink(const SyslogSink&) = delete;
  SyslogSink& operator=(const SyslogSink&) = delete;

  const std::string& path() const { return path_; }

  std::vector<SyslogMessage> messages() const;

  // Waits until a message with this text has arrived (from any sender) and returns it.
  std::optional<SyslogMessage> wait_for_text(const std::string& text,
                                             std::chrono::milliseconds timeout) const;
  std::optional<SyslogMessage> wait_for(const std::function<bool(const SyslogMessage&)>& match,
                                        std::chrono::milliseconds timeout) const;

 private:
  void receive_loop();

  std::string path_;
  int fd_ = -1;
  int wake_[2] = {-1, -1};
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::vector<SyslogMessage> messages_;
  std::thread thread_;
};

}  // namespace testkit
