/*
 * Tests FilterCoefficients, which writes normalised biquad coefficients b0, b1, b2, a1, a2 into
 * five caller-owned arrays. prepare sets it up and perform computes them. make runs one sample,
 * and magnitude evaluates the response from the five numbers. The tests pin down reference values,
 * linear gains, the allpass and the type 15 passthrough. They also cover keeping the old
 * coefficients on bad input, the hold length, and recomputing at a new rate.
 */
#include "operators/filter_coefficients.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

// Owns one array of n doubles per coefficient. view hands perform raw pointers into them, and
// at(i) gathers the five values of sample i.
struct Coefficients {
  std::array<std::vector<double>, 5> s;
  explicit Coefficients(std::size_t n) {
    for (auto& v : s) v.assign(n, 0);
  }
  ops::BiquadCoefficients view() {
    return {s[0].data(), s[1].data(), s[2].data(), s[3].data(), s[4].data()};
  }
  std::array<double, 5> at(std::size_t i) const {
    return {s[0][i], s[1][i], s[2][i], s[3][i], s[4][i]};
  }
};

std::array<double, 5> make(double f, double g, double q, int type, double rate) {
  ops::FilterCoefficients gen;
  gen.prepare(64, true);
  Coefficients c(1);
  gen.perform(f, g, q, type, c.view(), 1, rate);
  return c.at(0);
}

// |H(e^jw)| of one normalised biquad.
double magnitude(const std::array<double, 5>& c, double hz, double rate) {
  // z1 is e^-jw with w = 2 * pi * hz / rate, so the ratio below is H(z) evaluated on the unit
  // circle.
  const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * hz / rate);
  const std::complex<double> z2 = z1 * z1;
  return std::abs((c[0] + c[1] * z1 + c[2] * z2) / (1.0 + c[3] * z1 + c[4] * z2));
}

struct Case {
  double f, g, q;
  int type;
  double rate;
  std::array<double, 5> expected;
};
const Case COLOUR[] = {
    {2500, 0.7, 0.7, 6, 44100, {0.735416, -1.030402, 0.378008, -1.489793, 0.572816}},
    {2500, 2, 2.5, 4, 44100, {1.046997, -1.786371, 0.859010, -1.786371, 0.906006}},
    {500, 0.5, 1.5, 4, 44100, {0.983768, -1.930164, 0.951304, -1.930164, 0.935072}},
    {2500, 0.7, 0.7, 6, 48000, {0.732697, -1.059209, 0.397853, -1.528443, 0.599785}},
    {2500, 2, 2.5, 4, 48000, {1.043482, -1.811512, 0.869555, -1.811512, 0.913036}},
    {500, 0.5, 1.5, 4, 48000, {0.985045, -1.936028, 0.955136, -1.936028, 0.940182}},
};

TEST(FilterCoefficients, MakesTheColourFilters) {
  for (const Case& c : COLOUR) {
    SCOPED_TRACE(testing::Message() << c.f << " Hz type " << c.type << " at " << c.rate);
    const auto got = make(c.f, c.g, c.q, c.type, c.rate);
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(got[k], c.expected[k], 1e-6);
  }
}

TEST(FilterCoefficients, PeakAndShelfGainsAreLinearAmplitudes) {
  EXPECT_NEAR(magnitude(make(1000, 2, 1, 4, 48000), 1000, 48000), 2, 1e-9);
  // Gain 0.25 is checked near Nyquist for type 6 and near DC for type 5, where each reaches its
  // full gain.
  EXPECT_NEAR(magnitude(make(1000, 0.25, 0.7, 6, 48000), 23999, 48000), 0.25, 1e-3);
  EXPECT_NEAR(magnitude(make(1000, 0.25, 0.7, 5, 48000), 1, 48000), 0.25, 1e-3);
}

TEST(FilterCoefficients, AllpassHasUnitMagnitudeAndOffPassesThrough) {
  const auto ap = make(1000, 1, 0.7, 8, 48000);
  EXPECT_EQ(ap[2], 1);
  for (double hz : {20.0, 1000.0, 15000.0}) EXPECT_NEAR(magnitude(ap, hz, 48000), 1, 1e-12);
  // Type 15 must give the identity biquad: b0 = 1 and every other coefficient 0.
  EXPECT_EQ(make(1000, 1, 0.7, 15, 48000), (std::array<double, 5>{1, 0, 0, 0, 0}));
}

TEST(FilterCoefficients, UnknownTypeOrUndefinedResultKeepsThePreviousCoefficients) {
  ops::FilterCoefficients gen;
  gen.prepare(0, true);
  Coefficients c(1);
  gen.perform(1000, 2, 1, 4, c.view(), 1, 48000);
  const auto peak = c.at(0);
  gen.perform(1000, 2, 1, 16, c.view(), 1, 48000);
  EXPECT_EQ(c.at(0), peak);
  gen.perform(1000, 2, 0, 4, c.view(), 1, 48000);  // Q 0: alpha would be infinite
  EXPECT_EQ(c.at(0), peak);
}

TEST(FilterCoefficients, HoldsForTheHoldLengthWhileTheInputsMove) {
  ops::FilterCoefficients gen;
  gen.prepare(3, true);
  Coefficients c(6);
  gen.perform(1000, 2, 1, 4, c.view(), 1, 48000);
  const auto first = c.at(0);
  std::vector<double> seen;
  for (int i = 1; i <= 5; ++i) {
    // The cutoff moves by 1 Hz on each call, so every recomputation shows up in b1, which seen
    // records.
    gen.perform(1000 + i, 2, 1, 4, c.view(), 1, 48000);
    seen.push_back(c.at(0)[1]);
  }
  // Three samples hold the old coefficients, the fourth computes, then the hold starts again.
  EXPECT_EQ(seen[0], first[1]);
  EXPECT_EQ(seen[2], first[1]);
  EXPECT_NE(seen[3], first[1]);
  EXPECT_EQ(seen[4], seen[3]);
}

TEST(FilterCoefficients, ANewRateComputesAtOnceDespiteUnchangedInputs) {
  ops::FilterCoefficients gen;
  gen.prepare(128, true);
  Coefficients c(1);
  gen.perform(2500, 0.7, 0.7, 6, c.view(), 1, 44100);
  // Preparing again and switching to 48000 Hz with the same f, g, q and type must still recompute;
  // 0.732697 is the 48000 Hz value from COLOUR.
  gen.prepare(128, true);
  gen.perform(2500, 0.7, 0.7, 6, c.view(), 1, 48000);
  EXPECT_NEAR(c.at(0)[0], 0.732697, 1e-6);
}

}  // namespace
