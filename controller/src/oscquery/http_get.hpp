// One HTTP GET to the runner's OSCQuery endpoint: a connection of its own, the path sent as
// given, the whole body returned whatever the status, within a time-out.
//
//   GetResult got = co_await http_get(endpoint, "/vorn/inst");
//   if (!got.body) ...;  // the read failed: what is loaded stays, the caller tries again
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

namespace oscquery {

inline constexpr uint16_t RUNNER_PORT = 5678;
// A runner that accepts and then stalls must not hold the reader forever.
inline constexpr std::chrono::milliseconds READ_TIMEOUT{2000};
// A reply body larger than this is refused.
inline constexpr std::uint64_t MAX_BODY_BYTES = 64u << 20;

// Where the runner answers: 127.0.0.1:5678 on the device; tests pass their own port.
struct Endpoint {
  boost::asio::ip::tcp::endpoint address{boost::asio::ip::address_v4::loopback(), RUNNER_PORT};
  std::chrono::steady_clock::duration timeout = READ_TIMEOUT;  // for the whole read
};

// Why a GET gave no body.
enum class GetFailure : uint8_t {
  NoReply,   // refused, reset, closed before the reply was whole, or not HTTP: no runner
  TimedOut,  // the reply was not whole within the time-out: a runner, slow or stalled
  TooLarge,  // a body over MAX_BODY_BYTES
};

// A whole reply's body, or none: the read failed, whatever the reason, and tells nothing
// about the runner's state.
struct GetResult {
  std::optional<std::string> body;
  GetFailure failure = GetFailure::NoReply;  // when there is no body
};

// How long reads of one kind wait: the endpoint's time-out at first; each read of the kind
// that runs out of time doubles the wait of the next one, up to 16 times the time-out, so a
// runner that is slow rather than silent is heard in the end; any other outcome sets it back.
class Patience {
 public:
  std::chrono::steady_clock::duration timeout(std::chrono::steady_clock::duration base) const {
    return base * (1 << doublings_);
  }
  void after(const GetResult& got) {
    if (got.body || got.failure != GetFailure::TimedOut) {
      doublings_ = 0;
    } else if (doublings_ < MAX_DOUBLINGS) {
      ++doublings_;
    }
  }

 private:
  static constexpr int MAX_DOUBLINGS = 4;
  int doublings_ = 0;
};

// GETs target (a path, with "?VALUE" or "?RANGE" as needed) within the endpoint's time-out,
// or the one `patience` gives, which learns from the outcome. A time-out and a body over the
// limit write one line to standard error.
boost::asio::awaitable<GetResult> http_get(Endpoint endpoint, std::string target,
                                           Patience* patience = nullptr);

}  // namespace oscquery
