// Mix~ and Balance~ through the whole patch: the dry/wet and low/high crossfades and their
// 10 ms glides.
#include <gtest/gtest.h>

#include "rotary_host.hpp"

namespace rotary_test {
namespace {

TEST(RotaryMix, DryOnlyPassesTheInputsBitForBit) {
  const Signal left = sine(440, 1000), right = sine(1234, 1000, 0.3);
  for (std::size_t block : {1u, 7u, 128u}) {
    SCOPED_TRACE(block);
    RotaryHost r;
    r.settle();
    const auto out = r.run(left, right, block);
    EXPECT_EQ(out[0], left);
    EXPECT_EQ(out[1], right);
  }
}

TEST(RotaryMix, GlidesOverTenMillisecondsFromTheEventsSample) {
  RotaryHost r;
  r.settle();
  r.run(Signal(128, 0.0), Signal(128, 0.0));
  // Mix 100 at sample 64 of the next block: the wet path (balance 0, colour 0) is the
  // crossover's two bands at cos(pi/4) each, which differs from the dry input.
  r.host().set_parameter(MIX, 100, r.host().now_ms() + 64 * 1000 / RATE);
  const Signal x = sine(3000, 1024);
  const Signal y = r.run_mono(x);
  for (std::size_t i = 0; i <= 64; ++i) ASSERT_EQ(y[i], x[i]) << i;
  EXPECT_NE(y[65], x[65]);
}

TEST(RotaryMix, ValinToTheTopBoxRampsWithoutAParameterChange) {
  RotaryHost r;
  r.settle();
  r.sent.clear();
  r.number("valin", "number_obj-44", 42);
  EXPECT_TRUE(r.of(Kind::Parameter).empty());
  EXPECT_EQ(r.patcher().getParameterValue(MIX), 0);
  EXPECT_EQ(r.valouts("Mix~/number_obj-37"), std::vector<double>{0.42});
  const Signal dc(2048, 1.0);
  // A constant input: the wet signal settles to the low band at cos(pi/4), the dry stays 1.
  RotaryHost wet;
  wet.settle();
  wet.set(MIX, 100);
  const double w = wet.run_mono(dc).back();
  const double y = r.run_mono(dc).back();
  EXPECT_NEAR(y, std::cos(0.42 * std::numbers::pi / 2) + w * std::cos(0.58 * std::numbers::pi / 2),
              1e-9);
}

TEST(RotaryBalance, CentreScalesBothBandsByCosQuarterPi) {
  const Signal x = sine(700, 4096);
  auto play = [&](double balance) {
    RotaryHost r;
    r.settle();
    r.set(MIX, 100);
    r.set(BALANCE, balance);
    return r.run_mono(x);
  };
  const Signal low = play(-100), high = play(100), centre = play(0);
  for (std::size_t i = 2048; i < x.size(); i += 97)
    EXPECT_NEAR(centre[i], std::cos(std::numbers::pi / 4) * (low[i] + high[i]), 1e-12) << i;
}

}  // namespace
}  // namespace rotary_test
