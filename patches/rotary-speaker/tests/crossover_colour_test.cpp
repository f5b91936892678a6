// Xover~ and Color~ through the whole patch: where the bands split, and the colour filter's
// magnitude.
#include <gtest/gtest.h>

#include <complex>

#include "rotary_host.hpp"

namespace rotary_test {
namespace {

// Small enough for the drives' arctangent to be linear.
constexpr double AMPLITUDE = 1e-4;

// The low band's drive at rest ends in a one-pole high-pass at 20 Hz: its gain at hz.
double low_drive_tone(double hz) {
  const double c = 1 - std::exp(-2 * std::numbers::pi * 20 / RATE);
  const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * hz / RATE);
  return std::abs(1.0 - c / (1.0 - (1 - c) * z1));
}

// A sine at hz through the wet path with the given settings.
Signal wet(double hz, double xover, double balance, double color) {
  RotaryHost r;
  r.settle();
  r.set(MIX, 100);
  r.set(XOVER, xover);
  r.set(BALANCE, balance);
  r.set(COLOR, color);
  return r.run_mono(sine(hz, 19200, AMPLITUDE));
}
double level(double hz, double xover, double balance, double color) {
  return amplitude(wet(hz, xover, balance, color));
}

struct Split {
  double xover, hz;
};
constexpr Split SPLITS[] = {{0, 100}, {25, 358.1}, {50, 800.3}, {75, 1355.6}, {100, 2000}};

TEST(RotaryCrossover, SplitsWhereTheXoverSettingSays) {
  for (const Split& s : SPLITS) {
    SCOPED_TRACE(s.xover);
    const double low = level(s.hz, s.xover, -100, 0) / low_drive_tone(s.hz),
                 high = level(s.hz, s.xover, 100, 0);
    EXPECT_NEAR(db(low / high), 0, 0.02);
    // The flangers at rest add each sample to the one before, times 0.7; the drives at rest
    // scale by 0.99958.
    const double flanger = 1.4 * std::cos(std::numbers::pi * s.hz / RATE);
    EXPECT_NEAR(db(low / (AMPLITUDE * flanger * 0.99958)), -3.01, 0.02);
  }
}

TEST(RotaryCrossover, TheNearerBandLeadsByEighteenDecibelsAnOctaveAway) {
  const double below = db(level(400, 50, -100, 0) / low_drive_tone(400) / level(400, 50, 100, 0));
  const double above =
      db(level(1600, 50, 100, 0) / (level(1600, 50, -100, 0) / low_drive_tone(1600)));
  EXPECT_NEAR(below, 18.1, 0.1);
  EXPECT_NEAR(above, 18.1, 0.1);
}

TEST(RotaryColour, FollowsTheEqualiserMagnitude) {
  struct Point {
    double hz, db;
  };
  for (const Point p : {Point{20, 2.92}, Point{500, -3.11}, Point{2500, 7.27}}) {
    SCOPED_TRACE(p.hz);
    EXPECT_NEAR(db(level(p.hz, 50, 0, 100) / level(p.hz, 50, 0, 0)), p.db, 0.05);
  }
}

TEST(RotaryColour, HalfwayIsTheMeanOfInputAndEqualiser) {
  const Signal full = wet(2500, 50, -100, 100), none = wet(2500, 50, -100, 0),
               half = wet(2500, 50, -100, 50);
  for (std::size_t i = 9600; i < half.size(); i += 101)
    EXPECT_NEAR(half[i], (full[i] + none[i]) / 2, 1e-12 * AMPLITUDE) << i;
}

}  // namespace
}  // namespace rotary_test
