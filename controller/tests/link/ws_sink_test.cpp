// The WebSocket sink against the stand-in runner: frames go out whole, and a runner that
// stops reading costs at most the flush limit before the connection is given up.
#include "main/runner/ws_sink.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/beast/websocket.hpp>

#include "testkit/stand_in_runner.hpp"
#include "util/osc_packet.hpp"

namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using testkit::StandInRunner;

class WsSinkTest : public ::testing::Test {
 protected:
  WsSinkTest() {
    auto stream = std::make_shared<app::WsSink::Stream>(io);
    auto& tcp = boost::beast::get_lowest_layer(*stream);
    tcp.connect({asio::ip::address_v4::loopback(), runner.port()});
    stream->handshake("127.0.0.1", "/");
    sink.emplace(stream);
  }

  // Runs one send on the test's io_context and gives its result.
  bool send(std::span<const char> packet) {
    auto result = asio::co_spawn(io, sink->send(packet), asio::use_future);
    io.restart();
    io.run();
    return result.get();
  }

  StandInRunner runner;
  asio::io_context io;
  std::optional<app::WsSink> sink;
};

TEST_F(WsSinkTest, SendsOnePacketPerBinaryFrame) {
  EXPECT_TRUE(send(util::osc_packet("/vorn/jack/transport/bpm", {125.0f})));
  EXPECT_TRUE(send(util::osc_packet("/vorn/inst/control/sets/presets/rename",
                                    {std::string("a"), std::string("b")})));
  ASSERT_TRUE(StandInRunner::wait_until([&] { return runner.messages().size() == 2; }));
  const auto messages = runner.messages();
  EXPECT_EQ(messages[0], (testkit::OscMessage{"/vorn/jack/transport/bpm", {125.0f}}));
  EXPECT_EQ(messages[1], (testkit::OscMessage{"/vorn/inst/control/sets/presets/rename",
                                              {std::string("a"), std::string("b")}}));
}

TEST_F(WsSinkTest, GivesUpAConnectionThatIsNotFlushedWithinTheLimit) {
  ASSERT_TRUE(send(util::osc_packet("/first")));
  ASSERT_TRUE(StandInRunner::wait_until([&] { return runner.messages().size() == 1; }));
  runner.set_mode(StandInRunner::Mode::Stall);
  ASSERT_TRUE(send(util::osc_packet("/last/read")));  // read, then the runner reads no more
  // More than the kernel's socket buffers on both sides can hold.
  const std::vector<char> huge(std::size_t{64} << 20, '\0');
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(send(huge));
  EXPECT_GE(std::chrono::steady_clock::now() - started, app::WsSink::FLUSH_LIMIT);
  EXPECT_FALSE(send(util::osc_packet("/after")));  // the connection is given up
}

}  // namespace
