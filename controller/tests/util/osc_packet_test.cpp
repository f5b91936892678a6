// Outgoing OSC: typed arguments encoded as one message, and no packet for a number that is not
// finite.
#include "util/osc_packet.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "testkit/osc_message.hpp"

namespace util {
namespace {

TEST(OscPacket, EncodesTheTypedArguments) {
  const auto packet = osc_packet("/a", {int32_t{-1}, 0.5f, 0.25, std::string("s"), true});
  EXPECT_EQ(testkit::decode(packet),
            (testkit::OscMessage{"/a", {int32_t{-1}, 0.5f, 0.25, std::string("s"), true}}));
}

TEST(OscPacket, GivesNoPacketForANonFiniteNumber) {
  constexpr float INF_F = std::numeric_limits<float>::infinity();
  constexpr double INF_D = std::numeric_limits<double>::infinity();
  const OscOutArg CASES[] = {std::nanf(""), INF_F, -INF_F, std::nan(""), INF_D, -INF_D};
  for (std::size_t i = 0; i < std::size(CASES); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(osc_packet("/vorn/jack/transport/bpm", {int32_t{1}, CASES[i]}).empty());
  }
}

}  // namespace
}  // namespace util
