// The controller's OSC port: one UDP socket on all IPv4 interfaces that receives datagrams of
// up to 1536 bytes, splits bundles into their messages and hands each accepted one on.
#pragma once

#include <oscpack/osc/OscReceivedElements.h>

#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/udp.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace app {

inline constexpr std::size_t OSC_DATAGRAM_SIZE = 1536;
// The kernel keeps this many full datagrams for the port while the main thread is busy
// (a frame under the controller lock); the default buffer holds fewer than a hundred.
inline constexpr std::size_t OSC_BURST_DATAGRAMS = 400;
// The kernel charges each datagram with its bookkeeping, up to about 4 KiB for a full one.
inline constexpr std::size_t OSC_BURST_BUFFER_BYTES = OSC_BURST_DATAGRAMS * 4096;

// The messages of one OSC packet in order, bundles opened depth first; none when the bytes are
// not a well-formed packet. The messages point into `packet`.
std::optional<std::vector<osc::ReceivedMessage>> decode_osc_packet(std::span<const char> packet);

// Control messages under "/vornctl/" are open to any sender; everything else, notably the
// runner's state under "/vorn/", only to senders on this machine.
bool accepts_osc_from(const osc::ReceivedMessage& message, const boost::asio::ip::address& sender);

// Handles one message; runs to completion before the next datagram is read.
using OscHandler = std::function<boost::asio::awaitable<void>(const osc::ReceivedMessage&)>;

class OscSocket {
 public:
  // Binds 0.0.0.0:port. On failure, the line for standard error:
  // "error <reason> getting osc socket at addr 0.0.0.0:<port>".
  static std::variant<OscSocket, std::string> bind(const boost::asio::any_io_executor& ex,
                                                   uint16_t port);

  // Receives until `running` is found clear. Receive errors other than would-block go to
  // standard error and the loop goes on; undecodable datagrams and messages refused by
  // `accepts_osc_from` are dropped.
  boost::asio::awaitable<void> serve(const std::atomic<bool>& running, OscHandler handle);

  uint16_t port() const { return socket_.local_endpoint().port(); }
  // The receive buffer the kernel granted (it reports twice the size asked for).
  std::size_t receive_buffer_bytes() const;

 private:
  explicit OscSocket(boost::asio::ip::udp::socket socket) : socket_(std::move(socket)) {}
  boost::asio::ip::udp::socket socket_;
};

}  // namespace app
