// One HTTP GET to the runner's OSCQuery endpoint: a connection of its own, the path sent as
// given, the whole body returned whatever the status.
//
//   auto body = co_await http_get(endpoint, "/vorn/inst");  // none: no reply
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
// A reply body larger than this counts as no reply.
inline constexpr std::uint64_t MAX_BODY_BYTES = 64u << 20;

// Where the runner answers: 127.0.0.1:5678 on the device; tests pass their own port.
struct Endpoint {
  boost::asio::ip::tcp::endpoint address{boost::asio::ip::address_v4::loopback(), RUNNER_PORT};
  std::chrono::steady_clock::duration timeout = READ_TIMEOUT;  // for the whole read
};

// GETs target (a path, with "?VALUE" or "?RANGE" as needed) and yields the body; none when
// the connection fails or breaks, the reply is not HTTP, or the time-out expires first.
boost::asio::awaitable<std::optional<std::string>> http_get(Endpoint endpoint,
                                                            std::string target);

}  // namespace oscquery
