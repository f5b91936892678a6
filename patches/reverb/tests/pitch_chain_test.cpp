// The pitch chain, the octave layer and the chorus through the host.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "reverb_host.hpp"

namespace reverb_test {
namespace {

// Energy of x[from..] at hz (Goertzel).
double energy_at(const std::vector<double>& x, std::size_t from, double hz, double rate) {
  const double w = 2 * M_PI * hz / rate, c = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (std::size_t i = from; i < x.size(); ++i) {
    const double s = x[i] + c * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// Of the bands around 110, 220, 440 and 880 Hz (plus or minus 10 %), the centre of the one with
// the most energy in the output's last second for a 440 Hz input. A shifter's windows modulate
// its output, so the energy lies in lines a few hertz around the shifted frequency.
double strongest(ReverbHost& r) {
  const Stereo out = r.run(sine(440, 96000, 48000, 0.3));
  double best = 0, best_hz = 0;
  for (double hz : {110.0, 220.0, 440.0, 880.0}) {
    double e = 0;
    for (double f = 0.9 * hz; f <= 1.1 * hz; f += 1) e += energy_at(out.left, 48000, f, 48000);
    if (e > best) {
      best = e;
      best_hz = hz;
    }
  }
  return best_hz;
}

TEST(PitchChain, BoxesGiveFrequencyAndSpanOfPitchAndWindow) {
  struct Case {
    double semitones, ratio, frequency;
  };
  const Case CASES[] = {{12, -1, -10}, {-12, 0.5, 5}};
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.semitones);
    ReverbHost r;
    r.set(WINDOW, 100);
    r.set(PITCH, c.semitones);
    EXPECT_EQ(r.valouts("Pitch~/number_obj-122").back(), c.ratio);
    EXPECT_EQ(r.valouts("Pitch~/number_obj-124").back(), c.frequency);
    EXPECT_EQ(r.valouts("Pitch~/number_obj-151").back(), 4800);
  }
}

TEST(PitchChain, ShiftsASineByThePitch) {
  struct Case {
    double semitones, hz;
  };
  const Case CASES[] = {{12, 880}, {-12, 220}, {0, 440}};
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.semitones);
    ReverbHost r;
    r.set(MIX, 100);
    r.set(PITCHVOL, 100);
    r.set(WINDOW, 100);
    r.set(PITCH, c.semitones);
    EXPECT_EQ(strongest(r), c.hz);
  }
}

TEST(OctaveLayer, StartsOneOctaveDownAndStopsOnValinZero) {
  ReverbHost r;
  EXPECT_EQ(r.valouts("Octave~/number_obj-124").back(), 4);
  EXPECT_EQ(r.valouts("Octave~/number_obj-151").back(), 6000);
  r.set(MIX, 100);
  r.set(OCTVOL, 100);
  EXPECT_EQ(strongest(r), 220);
  r.host().send_number(sdbm("valin"), sdbm("Octave~/number_obj-89"), 0, r.host().now_ms());
  EXPECT_EQ(strongest(r), 440);
}

TEST(OctaveLayer, SpanFollowsTheRateAt44100) {
  ReverbHost r(44100, 128);
  EXPECT_EQ(r.valouts("Octave~/number_obj-151").back(), 5512.5);
}

TEST(Chorus, MapsChorusToSweepRateAndWetGain) {
  ReverbHost r;
  r.set(CHORUS, 0);
  EXPECT_EQ(r.valouts("Chorus~/number_obj-6").back(), 0.5);
  EXPECT_EQ(r.valouts("Chorus~/number_obj-22").back(), 0);
  r.set(CHORUS, 100);
  EXPECT_EQ(r.valouts("Chorus~/number_obj-6").back(), 2);
}

}  // namespace
}  // namespace reverb_test
