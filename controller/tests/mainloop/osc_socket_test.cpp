// Tests of the UDP OSC port: packet splitting, the sender rule, binding and reception.
#include "main/osc/osc_socket.hpp"

#include <gtest/gtest.h>
#include <oscpack/osc/OscOutboundPacketStream.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cstring>
#include <random>

namespace app {
namespace {

namespace asio = boost::asio;
using asio::ip::udp;

// Builds OSC packets with oscpack's encoder.
struct Packet {
  // out keeps a pointer into buffer, so a Packet is used where it is built and never copied; a
  // copy's stream would still write to the original buffer.
  std::array<char, 4096> buffer{};
  osc::OutboundPacketStream out{buffer.data(), buffer.size()};

  // Appends one message with a single int32 argument. Returning *this lets calls chain.
  Packet& message(const char* address, int32_t arg) {
    out << osc::BeginMessage(address) << arg << osc::EndMessage;
    return *this;
  }
  // Opens a bundle with the immediate time tag. Each begin_bundle needs a matching end_bundle
  // before bytes() gives a complete packet.
  Packet& begin_bundle() {
    out << osc::BeginBundleImmediate;
    return *this;
  }
  Packet& end_bundle() {
    out << osc::EndBundle;
    return *this;
  }
  // A view of the bytes written so far, valid only while this Packet lives.
  std::span<const char> bytes() const { return {out.Data(), out.Size()}; }
};

// Flattens a packet into its message addresses in order, or the single entry "(malformed)" when
// decode_osc_packet gives nothing. This lets a test compare whole results at once.
std::vector<std::string> addresses(std::span<const char> bytes) {
  std::vector<std::string> out;
  if (auto messages = decode_osc_packet(bytes)) {
    for (const auto& m : *messages) out.push_back(m.AddressPattern());
  } else {
    out.push_back("(malformed)");
  }
  return out;
}

using Strings = std::vector<std::string>;

TEST(OscPacket, OpensBundlesInOrder) {
  EXPECT_EQ(addresses(Packet().message("/a", 1).bytes()), Strings{"/a"});
  EXPECT_EQ(
      addresses(Packet().begin_bundle().message("/a", 1).message("/b", 2).end_bundle().bytes()),
      (Strings{"/a", "/b"}));
  // Nested bundles flatten depth first: /a, then /b from the inner bundle, then /c after it.
  EXPECT_EQ(addresses(Packet()
                          .begin_bundle()
                          .message("/a", 1)
                          .begin_bundle()
                          .message("/b", 2)
                          .end_bundle()
                          .message("/c", 3)
                          .end_bundle()
                          .bytes()),
            (Strings{"/a", "/b", "/c"}));
}

TEST(OscPacket, RefusesMalformedBytes) {
  Packet bundle;
  bundle.begin_bundle().message("/a", 1).message("/b", 2).end_bundle();
  auto full = bundle.bytes();
  const std::string garbage = "not an osc packet";
  Packet blob;
  std::vector<char> data(64, 'x');
  blob.out << osc::BeginMessage("/a") << osc::Blob(data.data(), data.size()) << osc::EndMessage;
  // A bundle whose element claims a negative size.
  const char negative[] = "#bundle\0\0\0\0\0\0\0\0\1\xFF\xFF\xFF\xFC/a\0\0";
  // Each case must fail to decode as a whole, rather than yield the messages that come before the
  // damage.
  const std::span<const char> cases[] = {
      {},
      full.first(full.size() - 1),  // not a multiple of four
      full.first(full.size() - 4),  // the last element cut short
      {garbage.data(), 16},
      blob.bytes().first(blob.bytes().size() - 8),  // a blob longer than the datagram
      {negative, sizeof negative - 1},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(addresses(cases[i]), Strings{"(malformed)"});
  }
}

// Reads every argument of every message, so that a read outside the packet shows up under the
// address sanitizer.
void read_all(const std::vector<osc::ReceivedMessage>& messages) {
  // Reads only string, blob and double arguments and skips other tags. strlen walks to the
  // terminator, so it would leave the packet if a string had none inside.
  for (const auto& m : messages) {
    for (auto a = m.ArgumentsBegin(); a != m.ArgumentsEnd(); ++a) {
      const void* data;
      osc::osc_bundle_element_size_t size;
      switch (a->TypeTag()) {
        case 's':
          // The comparison is always true for an unsigned size; calling strlen is the point.
          EXPECT_GE(std::strlen(a->AsString()), 0u);
          break;
        case 'b':
          a->AsBlob(data, size);
          break;
        case 'd':
          (void)a->AsDouble();
          break;
        default:
          break;
      }
    }
  }
}

TEST(OscPacket, NeverReadsOutsideMutatedPackets) {
  Packet p;
  std::vector<char> data(40, 'x');
  // One bundle holding an int, a string, a blob and a double, so mutations hit each type read_all
  // reads.
  p.begin_bundle().message("/vorn/a", 1);
  p.out << osc::BeginMessage("/vornctl/b") << "text" << osc::Blob(data.data(), data.size()) << 2.5
        << osc::EndMessage;
  p.end_bundle();
  const auto original = p.bytes();
  // Fixed seed 7, so every run tries the same 3000 mutations.
  std::minstd_rand random(7);
  for (int round = 0; round < 3000; ++round) {
    // Truncates to a random multiple of four between zero and the full size. For a 96-byte packet,
    // random() % 25 keeps 0 to 24 words.
    std::vector<char> bytes(original.begin(),
                            original.begin() + 4 * (random() % (original.size() / 4 + 1)));
    // Then overwrites 1 to 4 random bytes (flips runs from its start value down to 0), or none
    // when truncation left nothing.
    for (int flips = random() % 4; flips >= 0 && !bytes.empty(); --flips) {
      bytes[random() % bytes.size()] = char(random());
    }
    // Packets that fail to decode are fine here. What is tested is that reading a decoded one
    // never leaves the buffer.
    if (auto messages = decode_osc_packet(bytes)) read_all(*messages);
  }
}

TEST(OscPacket, AcceptsRunnerStateOnlyFromThisMachine) {
  struct Case {
    const char* address;
    const char* sender;
    bool accepted;
  };
  // The runner address is accepted from any 127.x.x.x, from ::1 and from IPv4-mapped loopback, and
  // from no other sender. /vornctl/ addresses are accepted from anywhere; bare /vornctl and /other
  // are accepted from nobody.
  const Case cases[] = {
      {"/vorn/jack/transport/bpm", "127.0.0.1", true},
      {"/vorn/jack/transport/bpm", "127.3.4.5", true},
      {"/vorn/jack/transport/bpm", "::1", true},
      {"/vorn/jack/transport/bpm", "::ffff:127.0.0.1", true},
      {"/vorn/jack/transport/bpm", "192.168.1.20", false},
      {"/vorn/jack/transport/bpm", "::ffff:192.168.1.20", false},
      {"/vornctl/show/main", "192.168.1.20", true},
      {"/vornctl", "192.168.1.20", false},
      {"/other", "10.0.0.1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.address) + " from " + c.sender);
    Packet p;
    p.message(c.address, 0);
    auto messages = decode_osc_packet(p.bytes());
    ASSERT_TRUE(messages);
    // make_address parses both IPv4 and IPv6 text, including the ::ffff: mapped form.
    EXPECT_EQ(accepts_osc_from(messages->front(), asio::ip::make_address(c.sender)), c.accepted);
  }
}

TEST(OscSocket, ReportsAPortInUse) {
  asio::io_context io;
  // Port 0 lets the system choose. The second bind on that port must give the error text instead
  // of a socket.
  auto first = OscSocket::bind(io.get_executor(), 0);
  ASSERT_TRUE(std::holds_alternative<OscSocket>(first));
  const uint16_t port = std::get<OscSocket>(first).port();
  auto second = OscSocket::bind(io.get_executor(), port);
  ASSERT_TRUE(std::holds_alternative<std::string>(second));
  EXPECT_EQ(
      std::get<std::string>(second),
      "error Address already in use getting osc socket at addr 0.0.0.0:" + std::to_string(port));
}

TEST(OscSocket, HandlesEachMessageOfEachDatagramInOrder) {
  asio::io_context io;
  auto bound = OscSocket::bind(io.get_executor(), 0);
  auto& socket = std::get<OscSocket>(bound);
  // serve keeps going until the handler clears running at the fourth message.
  std::atomic<bool> running{true};
  Strings seen;

  asio::co_spawn(io,
                 socket.serve(running,
                              [&](const osc::ReceivedMessage& m) -> asio::awaitable<void> {
                                // Handling suspends, as a handler waiting for the controller lock
                                // would.
                                asio::steady_timer pause(co_await asio::this_coro::executor,
                                                         std::chrono::milliseconds(1));
                                // The expected order below shows each message is handled in full,
                                // suspension included, before the next one.
                                co_await pause.async_wait(asio::use_awaitable);
                                seen.push_back(m.AddressPattern());
                                // Four is the number of messages that should decode from the five
                                // datagrams.
                                if (seen.size() == 4) running = false;
                              }),
                 asio::detached);

  udp::socket sender(io, udp::endpoint(asio::ip::address_v4::loopback(), 0));
  const udp::endpoint to(asio::ip::address_v4::loopback(), socket.port());
  auto send = [&](std::span<const char> bytes) {
    sender.send_to(asio::buffer(bytes.data(), bytes.size()), to);
  };

  // The bundle yields two messages, /vorn/a then /vornctl/b.
  send(Packet().begin_bundle().message("/vorn/a", 1).message("/vornctl/b", 2).end_bundle().bytes());
  // Eight bytes, a multiple of four, that do not decode and are skipped.
  send(std::string_view("garbage!"));
  Packet big;  // longer than a datagram may be: arrives cut short and does not decode
  std::vector<char> blob(2000, 'x');
  big.out << osc::BeginMessage("/vorn/big") << osc::Blob(blob.data(), blob.size())
          << osc::EndMessage;
  send(big.bytes());
  send(Packet().message("/vornctl/c", 3).bytes());
  Packet near_limit;  // a datagram of exactly the limit still arrives whole
  // The address "/vorn/d" padded to 8 bytes, the 4-byte type tags and the 4-byte blob size add up
  // to 16 bytes. The whole packet is therefore exactly OSC_DATAGRAM_SIZE, as the assert checks.
  std::vector<char> fits(OSC_DATAGRAM_SIZE - 16, 'y');
  near_limit.out << osc::BeginMessage("/vorn/d") << osc::Blob(fits.data(), fits.size())
                 << osc::EndMessage;
  ASSERT_EQ(near_limit.bytes().size(), OSC_DATAGRAM_SIZE);
  send(near_limit.bytes());

  // Caps the run at five seconds. It returns sooner once serve ends and nothing else is left to
  // run.
  io.run_for(std::chrono::seconds(5));
  // The garbage and cut-short datagrams leave no trace, and the others keep their sending order.
  EXPECT_EQ(seen, (Strings{"/vorn/a", "/vornctl/b", "/vornctl/c", "/vorn/d"}));
}

TEST(OscSocket, KeepsABurstOfFullDatagramsUntilItIsRead) {
  constexpr int BURST = 400;
  asio::io_context io;
  auto bound = OscSocket::bind(io.get_executor(), 0);
  auto& socket = std::get<OscSocket>(bound);
  // The burst needs a receive buffer of at least OSC_BURST_BUFFER_BYTES. When the system allows
  // less, the test is skipped instead of failing.
  if (socket.receive_buffer_bytes() < OSC_BURST_BUFFER_BYTES) {
    GTEST_SKIP() << "this machine limits socket buffers to " << socket.receive_buffer_bytes()
                 << " bytes (net.core.rmem_max) and the test runs unprivileged";
  }
  udp::socket sender(io, udp::endpoint(asio::ip::address_v4::loopback(), 0));
  const udp::endpoint to(asio::ip::address_v4::loopback(), socket.port());
  // All sent back to back before the port reads the first.
  std::vector<char> fill(OSC_DATAGRAM_SIZE - 20, 'z');
  // All 400 are sent before serve is spawned, so they must wait in the receive buffer. Any
  // datagram dropped for lack of room would leave seen below 400.
  for (int i = 0; i < BURST; ++i) {
    Packet p;
    p.out << osc::BeginMessage("/vorn/x") << osc::Blob(fill.data(), fill.size()) << osc::EndMessage;
    ASSERT_LE(p.bytes().size(), OSC_DATAGRAM_SIZE);
    sender.send_to(asio::buffer(p.bytes().data(), p.bytes().size()), to);
  }

  std::atomic<bool> running{true};
  int seen = 0;
  asio::co_spawn(io,
                 socket.serve(running,
                              [&](const osc::ReceivedMessage&) -> asio::awaitable<void> {
                                // Stops serving once the last datagram of the burst is counted.
                                if (++seen == BURST) running = false;
                                co_return;
                              }),
                 asio::detached);
  io.run_for(std::chrono::seconds(2));
  EXPECT_EQ(seen, BURST);
}

}  // namespace
}  // namespace app
