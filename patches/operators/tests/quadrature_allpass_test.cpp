#include "operators/quadrature_allpass.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Amplitudes and the phase difference of H and Q for a sine of hz at 48 kHz, after settling.
TEST(QuadratureAllpass, KeepsUnitGainAndAQuarterTurnAcrossTheBand) {
  for (double hz : {200.0, 1000.0, 5000.0}) {
    SCOPED_TRACE(hz);
    ops::QuadratureAllpass net;
    double hc = 0, hs = 0, qc = 0, qs = 0, hh = 0, qq = 0;
    for (int i = 0; i < 96000; ++i) {
      const double w = 2 * M_PI * hz * i / 48000;
      double h, q;
      net.process(std::sin(w), h, q);
      if (i < 48000) continue;
      hc += h * std::cos(w), hs += h * std::sin(w), qc += q * std::cos(w), qs += q * std::sin(w);
      hh += h * h, qq += q * q;
    }
    EXPECT_NEAR(std::sqrt(hh / 24000), 1, 0.01);
    EXPECT_NEAR(std::sqrt(qq / 24000), 1, 0.01);
    double diff = std::atan2(hc, hs) - std::atan2(qc, qs);
    diff = std::remainder(diff, 2 * M_PI);
    EXPECT_NEAR(std::fabs(diff), M_PI / 2, 0.05);
  }
}

TEST(QuadratureAllpass, NonFiniteInputEntersAsZero) {
  ops::QuadratureAllpass net;
  double h, q;
  net.process(std::numeric_limits<double>::quiet_NaN(), h, q);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(q, 0);
}

// At rest (every state +0), a +0 input keeps it so and gives +0 on both outputs; any other
// input (-0 included: it is kept as the last input) or a -0 state ends the rest.
TEST(QuadratureAllpass, StaysAtRestOnPositiveZeros) {
  ops::QuadratureAllpass net;
  EXPECT_TRUE(net.at_rest());
  double h = -1, q = -1;
  for (int k = 0; k < 3; ++k) {
    net.process(0.0, h, q);
    EXPECT_TRUE(net.at_rest());
    EXPECT_FALSE(std::signbit(h) || std::signbit(q) || h != 0 || q != 0);
  }
  for (double x : {-0.0, 1e-300}) {
    net.clear();
    net.process(x, h, q);
    EXPECT_FALSE(net.at_rest()) << x;
  }
  net.clear();
  net.clear();
  net.first[0].y2 = -0.0;
  EXPECT_FALSE(net.at_rest());
}

}  // namespace
