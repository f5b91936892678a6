// The syslog sink: one receiving thread, messages kept in arrival order.
#include "syslog_sink.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <regex>
#include <stdexcept>

namespace testkit {

std::optional<SyslogMessage> parse_syslog(const std::string& raw) {
  static const std::regex FORM(
      R"(^<(\d{1,3})>([A-Z][a-z]{2} [ \d]\d \d\d:\d\d:\d\d) ([^\[\]: ]+)\[(\d+)\]: ([\s\S]*)$)");
  std::smatch m;
  if (!std::regex_match(raw, m, FORM)) return std::nullopt;
  SyslogMessage message;
  message.raw = raw;
  message.priority = std::stoi(m[1]);
  message.timestamp = m[2];
  message.identity = m[3];
  message.pid = std::stol(m[4]);
  message.text = m[5];
  return message;
}

SyslogSink::SyslogSink(const std::string& folder) : path_(folder + "/log") {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path_.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long");
  std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
  fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::pipe2(wake_, O_CLOEXEC) != 0) {
    std::string why = std::strerror(errno);
    if (fd_ >= 0) ::close(fd_);
    throw std::runtime_error("syslog sink at " + path_ + ": " + why);
  }
  thread_ = std::thread([this] { receive_loop(); });
}

SyslogSink::~SyslogSink() {
  char byte = 0;
  (void)!::write(wake_[1], &byte, 1);
  thread_.join();
  ::close(fd_);
  ::close(wake_[0]);
  ::close(wake_[1]);
  ::unlink(path_.c_str());
}

void SyslogSink::receive_loop() {
  std::vector<char> buffer(65536);
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
  while (true) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
    if (n < 0) continue;
    std::string raw(buffer.data(), static_cast<size_t>(n));
    std::optional<SyslogMessage> parsed = parse_syslog(raw);
    SyslogMessage message;
    if (parsed) {
      message = std::move(*parsed);
    } else {
      message.raw = raw;
    }
    message.received = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(message));
    arrived_.notify_all();
  }
}

std::vector<SyslogMessage> SyslogSink::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::optional<SyslogMessage> SyslogSink::wait_for(
    const std::function<bool(const SyslogMessage&)>& match,
    std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  std::optional<SyslogMessage> found;
  arrived_.wait_for(lock, timeout, [&] {
    for (const SyslogMessage& m : messages_) {
      if (match(m)) {
        found = m;
        return true;
      }
    }
    return false;
  });
  return found;
}

std::optional<SyslogMessage> SyslogSink::wait_for_text(const std::string& text,
                                                       std::chrono::milliseconds timeout) const {
  return wait_for([&](const SyslogMessage& m) { return m.text == text; }, timeout);
}

}  // namespace testkit
