// UDP OSC reception: binding, packet splitting, sender check and the receive loop.
#include "main/osc/osc_socket.hpp"

#include <oscpack/osc/OscException.h>

#include <array>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <iostream>

#include <sys/socket.h>

#include "util/address_match.hpp"

namespace app {

namespace asio = boost::asio;
using asio::ip::udp;

namespace {

// Length of the zero-terminated, zero-padded OSC string at the start of `bytes`, or 0 when it
// runs past the end.
std::size_t padded_string_size(std::span<const char> bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\0') {
      const std::size_t padded = (i + 4) & ~std::size_t{3};
      return padded <= bytes.size() ? padded : 0;
    }
  }
  return 0;
}

uint32_t read_u32(std::span<const char> bytes) {
  return uint32_t(uint8_t(bytes[0])) << 24 | uint32_t(uint8_t(bytes[1])) << 16 |
         uint32_t(uint8_t(bytes[2])) << 8 | uint32_t(uint8_t(bytes[3]));
}

// Walks the address, the type tags and every argument of one message and checks that each one
// lies inside the message and that nothing is left over. The OSC decoder does not check blob
// sizes itself, and reading a message's arguments must never leave the datagram.
bool well_formed_message(std::span<const char> bytes) {
  const std::size_t address = padded_string_size(bytes);
  if (address == 0) return false;
  bytes = bytes.subspan(address);
  if (bytes.empty()) return true;  // no type tags: no arguments
  const std::size_t tags_size = padded_string_size(bytes);
  if (tags_size == 0 || bytes[0] != ',') return false;
  const std::string_view tags(bytes.data() + 1);
  auto args = bytes.subspan(tags_size);
  auto take = [&](std::size_t n) {
    if (n > args.size()) return false;
    args = args.subspan(n);
    return true;
  };
  for (char tag : tags) {
    bool ok = true;
    switch (tag) {
      case 'i':
      case 'f':
      case 'c':
      case 'r':
      case 'm':
        ok = take(4);
        break;
      case 'h':
      case 't':
      case 'd':
        ok = take(8);
        break;
      case 's':
      case 'S': {
        const std::size_t n = padded_string_size(args);
        ok = n > 0 && take(n);
        break;
      }
      case 'b': {
        if (args.size() < 4) return false;
        const std::size_t blob = (std::size_t{read_u32(args)} + 3) & ~std::size_t{3};
        ok = take(4) && take(blob);
        break;
      }
      case 'T':
      case 'F':
      case 'N':
      case 'I':
      case '[':
      case ']':
        break;
      default:
        return false;
    }
    if (!ok) return false;
  }
  return args.empty();
}

// Opens a bundle depth first. The decoder's own bundle walk would loop forever on an element
// with a negative size, so the walk is done here: "#bundle", an 8-byte time tag (unused), then
// elements of a 4-byte size (a multiple of four) and their contents.
bool collect(std::span<const char> bytes, std::vector<osc::ReceivedMessage>& out) {
  static constexpr std::string_view BUNDLE_TAG{"#bundle\0", 8};
  if (bytes.size() >= BUNDLE_TAG.size() &&
      std::string_view(bytes.data(), BUNDLE_TAG.size()) == BUNDLE_TAG) {
    if (bytes.size() < BUNDLE_TAG.size() + 8) return false;
    auto elements = bytes.subspan(BUNDLE_TAG.size() + 8);
    while (!elements.empty()) {
      if (elements.size() < 4) return false;
      const std::size_t size = read_u32(elements);
      if (size % 4 != 0 || size > elements.size() - 4) return false;
      if (!collect(elements.subspan(4, size), out)) return false;
      elements = elements.subspan(4 + size);
    }
    return true;
  }
  if (!well_formed_message(bytes)) return false;
  out.emplace_back(osc::ReceivedPacket(bytes.data(), bytes.size()));
  return true;
}

}  // namespace

std::optional<std::vector<osc::ReceivedMessage>> decode_osc_packet(std::span<const char> packet) {
  if (packet.empty() || packet.size() % 4 != 0) return std::nullopt;
  try {
    std::vector<osc::ReceivedMessage> messages;
    if (!collect(packet, messages)) return std::nullopt;
    return messages;
  } catch (const osc::Exception&) {
    return std::nullopt;
  }
}

bool accepts_osc_from(const osc::ReceivedMessage& message, const asio::ip::address& sender) {
  if (sender.is_loopback()) return true;
  if (sender.is_v6() && sender.to_v6().is_v4_mapped() &&
      asio::ip::make_address_v4(asio::ip::v4_mapped, sender.to_v6()).is_loopback()) {
    return true;
  }
  return util::is_control_address(message.AddressPattern());
}

std::variant<OscSocket, std::string> OscSocket::bind(const asio::any_io_executor& ex,
                                                     uint16_t port) {
  const udp::endpoint endpoint(asio::ip::address_v4::any(), port);
  udp::socket socket(ex);
  boost::system::error_code ec;
  socket.open(endpoint.protocol(), ec);
  if (!ec) socket.bind(endpoint, ec);
  if (ec)
    return "error " + ec.message() + " getting osc socket at addr 0.0.0.0:" + std::to_string(port);
  // Beyond the system's limit for unprivileged processes only a privileged one (as on the
  // device) may go; elsewhere the buffer is as large as the limit allows.
  const int bytes = int(OSC_BURST_BUFFER_BYTES);
  if (::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0) {
    socket.set_option(udp::socket::receive_buffer_size(bytes), ec);
  }
  return OscSocket(std::move(socket));
}

asio::awaitable<void> OscSocket::serve(const std::atomic<bool>& running, OscHandler handle) {
  std::array<char, OSC_DATAGRAM_SIZE> buffer;
  udp::endpoint sender;
  while (running.load(std::memory_order_relaxed)) {
    // A longer datagram arrives cut to the buffer's size.
    auto [ec, n] = co_await socket_.async_receive_from(asio::buffer(buffer), sender,
                                                       asio::as_tuple(asio::use_awaitable));
    if (ec == asio::error::operation_aborted) co_return;
    if (ec == asio::error::would_block || ec == asio::error::try_again) continue;
    if (ec) {
      std::cerr << "Error receiving from socket: " << ec.message() << std::endl;
      continue;
    }
    auto messages = decode_osc_packet(std::span<const char>(buffer.data(), n));
    if (!messages) continue;
    for (const auto& message : *messages) {
      if (accepts_osc_from(message, sender.address())) co_await handle(message);
    }
  }
}

std::size_t OscSocket::receive_buffer_bytes() const {
  udp::socket::receive_buffer_size size;
  boost::system::error_code ec;
  socket_.get_option(size, ec);
  return ec ? 0 : std::size_t(size.value());
}

}  // namespace app
