// RFC 3164 syslog over a connected Unix datagram socket.
#include "util/syslog.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <utility>

#include "util/paths.hpp"

namespace util {
namespace {

// The RFC 3164 facility code for user-level messages; PRI is facility * 8 + severity.
constexpr int FACILITY_USER = 1;

}  // namespace

std::string format_syslog(Severity severity, std::string_view identity, pid_t pid,
                          std::string_view text) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  // "%e" pads a one-digit day with a space, as the RFC 3164 time stamp requires.
  std::strftime(stamp, sizeof stamp, "%b %e %H:%M:%S", &local);

  // Facility 1 with Severity::Warning (4) gives "<12>".
  std::string out = "<" + std::to_string(FACILITY_USER * 8 + static_cast<int>(severity)) + ">";
  out += stamp;
  out += ' ';
  out += identity;
  out += '[' + std::to_string(pid) + "]: ";
  out += text;
  return out;
}

std::optional<Syslog> Syslog::open(std::string identity, pid_t pid, std::error_code& error) {
  std::string path = paths::syslog_socket();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path must hold the path plus its terminating NUL, so a path of sizeof sun_path bytes or
  // more is refused before any socket is opened.
  if (path.size() >= sizeof address.sun_path) {
    error = std::make_error_code(std::errc::filename_too_long);
    return std::nullopt;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::error_code(errno, std::system_category());
    return std::nullopt;
  }
  // Connecting once fixes the destination, so each send needs no address; it fails when nothing
  // listens at the path.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // errno is read before close, so the close cannot replace the reported cause.
    error = std::error_code(errno, std::system_category());
    ::close(fd);
    return std::nullopt;
  }
  error.clear();
  return Syslog(fd, std::move(identity), pid);
}

// The moved-from object keeps fd -1, so its destructor and log() do nothing.
Syslog::Syslog(Syslog&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), identity_(std::move(other.identity_)), pid_(other.pid_) {}

Syslog& Syslog::operator=(Syslog&& other) noexcept {
  if (this != &other) {
    // The descriptor this object held is closed before it takes over the other's.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    identity_ = std::move(other.identity_);
    pid_ = other.pid_;
  }
  return *this;
}

Syslog::~Syslog() {
  if (fd_ >= 0) ::close(fd_);
}

void Syslog::log(Severity severity, std::string_view text) const {
  if (fd_ < 0) return;
  // Each message is formatted at the time of the call, so its time stamp is the send time; with
  // MSG_DONTWAIT a full socket buffer drops the message instead of blocking the caller.
  std::string message = format_syslog(severity, identity_, pid_, text);
  // MSG_NOSIGNAL: a vanished reader must not raise SIGPIPE in the program.
  (void)::send(fd_, message.data(), message.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace util
