// A small syslog client: RFC 3164 messages, facility user, on the local datagram socket.
// Each connection carries its own identity and process id, so one program can log as itself,
// as the JACK server and as each companion program at once.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace util {

enum class Severity : int { Error = 3, Warning = 4, Info = 6 };

// The wire form: "<PRI>Mmm dd hh:mm:ss identity[pid]: text" with PRI = 8 (user) + severity,
// local time, no host name.
std::string format_syslog(Severity severity, std::string_view identity, pid_t pid,
                          std::string_view text);

class Syslog {
 public:
  // Connects to the syslog socket (util::paths::syslog_socket()).
  static std::optional<Syslog> open(std::string identity, pid_t pid, std::error_code& error);

  Syslog(Syslog&& other) noexcept;
  Syslog& operator=(Syslog&& other) noexcept;
  Syslog(const Syslog&) = delete;
  Syslog& operator=(const Syslog&) = delete;
  ~Syslog();

  // A message that cannot be sent is lost without a report. Safe to call from any thread.
  void log(Severity severity, std::string_view text) const;
  void info(std::string_view text) const { log(Severity::Info, text); }
  void warning(std::string_view text) const { log(Severity::Warning, text); }
  void error(std::string_view text) const { log(Severity::Error, text); }

  const std::string& identity() const { return identity_; }

 private:
  Syslog(int fd, std::string identity, pid_t pid)
      : fd_(fd), identity_(std::move(identity)), pid_(pid) {}

  int fd_ = -1;
  std::string identity_;
  pid_t pid_ = 0;
};

}  // namespace util
