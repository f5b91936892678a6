// The syslog sink: one receiving thread, messages kept in arrival order.
#include "syslog_sink.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace testkit {

// "<13>Jan  5 10:00:00 app[42]: hi" gives priority 13, timestamp "Jan  5 10:00:00", identity
// "app", pid 42 and text "hi".
std::optional<SyslogMessage> parse_syslog(const std::string& raw) {
  // "<PRI>" then the 15-character "Mmm dd hh:mm:ss", a space, "identity[pid]: text".
  SyslogMessage message;
  message.raw = raw;
  size_t close = raw.find('>');
  // Requiring the '>' at index 2 to 4 allows one to three priority digits; "<>" and longer
  // priorities fail.
  if (raw.empty() || raw[0] != '<' || close == std::string::npos || close < 2 || close > 4) {
    return std::nullopt;
  }
  std::string priority = raw.substr(1, close - 1);
  if (priority.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  message.priority = std::stoi(priority);
  size_t stamp = close + 1;
  // Needs the full 15-character stamp and the space after it.
  if (raw.size() < stamp + 16 || raw[stamp + 15] != ' ') return std::nullopt;
  message.timestamp = raw.substr(stamp, 15);
  size_t identity = stamp + 16;
  size_t open = raw.find('[', identity);
  size_t end = open == std::string::npos ? open : raw.find("]: ", open);
  // Fails when there is no '[', no later "]: ", or an empty identity; the search starts after the
  // stamp, so an identity cannot hold a '['.
  if (end == std::string::npos || open == identity) return std::nullopt;
  std::string pid = raw.substr(open + 1, end - open - 1);
  if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  message.identity = raw.substr(identity, open - identity);
  message.pid = std::stol(pid);
  // The text is everything after the first "]: " that follows the '[', and may be empty.
  message.text = raw.substr(end + 3);
  return message;
}

SyslogSink::SyslogSink(const std::string& folder) : path_(folder + "/log") {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path must also hold the terminating NUL, hence the >= check.
  if (path_.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long");
  std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
  fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::pipe2(wake_, O_CLOEXEC) != 0) {
    std::string why = std::strerror(errno);
    if (fd_ >= 0) ::close(fd_);
    throw std::runtime_error("syslog sink at " + path_ + ": " + why);
  }
  // The thread starts last, once the socket and wake pipe are both open.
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
  // Each datagram is read into this 64 KiB buffer; any part beyond it is lost.
  std::vector<char> buffer(65536);
  pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
  while (true) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      // Any poll error other than an interrupt ends the loop for good.
      return;
    }
    // The wake pipe is checked first, so shutdown wins even while datagrams are waiting.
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
    // Waiters wake on each arrival and rescan the whole list.
    arrived_.notify_all();
  }
}

std::vector<SyslogMessage> SyslogSink::messages() const {
  std::lock_guard lock(mutex_);
  // Returns a copy, so callers can iterate it without the lock.
  return messages_;
}

std::optional<SyslogMessage> SyslogSink::wait_for(
    const std::function<bool(const SyslogMessage&)>& match,
    std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  std::optional<SyslogMessage> found;
  // Each wake scans every stored message, including ones that arrived before the call, so the
  // first match in arrival order is returned; on timeout found stays empty.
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
  // Matches the parsed text exactly; unparsed messages have empty text and only match an empty
  // search.
  return wait_for([&](const SyslogMessage& m) { return m.text == text; }, timeout);
}

}  // namespace testkit
