// Tests of the pitch detector on its worked examples.
#include "operators/pitch_detector.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// The sine starts at phase 0, so the window's largest magnitude depends on where the samples fall,
// not only on amplitude.
std::vector<double> sine(double hz, double amplitude, double sample_rate, int frames) {
  std::vector<double> x(frames);
  for (int i = 0; i < frames; ++i)
    x[i] = amplitude * std::sin(2 * std::numbers::pi * hz * i / sample_rate);
  return x;
}

// The whole window is written first and then analysed at the detector's write position, so each
// analysis covers the samples just written. The detector keeps its onset hold and last estimate
// across calls.
ops::PitchEstimate analyse(ops::PitchDetector& d, const std::vector<double>& x, double sr) {
  d.write(x.data(), static_cast<int64_t>(x.size()));
  return d.analyse(static_cast<double>(d.write_position), sr);
}

struct PitchDetectorTest : ::testing::Test {
  void SetUp() override {
    detector = std::make_unique<ops::PitchDetector>();
    // Each test starts from a newly initialized detector with a threshold of 0.001.
    detector->initialize();
    detector->set_threshold(0.001);
  }
  std::unique_ptr<ops::PitchDetector> detector;
};

TEST_F(PitchDetectorTest, FindsA440SineWithinAFifthOfAHertz) {
  const std::vector<double> x = sine(440, 0.5, 44100, 2048);
  double peak = 0;
  for (double v : x) peak = std::max(peak, std::fabs(v));
  const ops::PitchEstimate r = analyse(*detector, x, 44100);
  EXPECT_NEAR(r.frequency, 440, 0.2);
  // The amplitude is expected to equal the largest absolute sample exactly.
  EXPECT_EQ(r.amplitude, peak);
}

TEST_F(PitchDetectorTest, EstimatesLowStringsByTheLevels) {
  // 41.2 Hz lies beyond the pre-check's lags; the decimation levels find it.
  const ops::PitchEstimate r = analyse(*detector, sine(41.2, 0.5, 44100, 4096), 44100);
  EXPECT_NEAR(r.frequency, 41.2, 1.0);
}

TEST_F(PitchDetectorTest, SilenceReportsZeroFrequencyAndAmplitude) {
  struct Case {
    const char* name;
    std::vector<double> window;
  };
  std::vector<double> rising(2048);
  for (int i = 0; i < 2048; ++i) rising[i] = 0.01 + i * 1e-4;  // minimum never set: A = 0
  // Every case must yield no pitch: frequency and amplitude 0, an onset_frequency of -1, and
  // last_estimate cleared to 0. The 0.0005 sine lies under the 0.001 threshold.
  const Case cases[] = {
      {"zeros", std::vector<double>(2048, 0.0)},
      {"below threshold", sine(440, 0.0005, 44100, 2048)},
      {"strictly rising", rising},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ops::PitchEstimate r = analyse(*detector, c.window, 44100);
    EXPECT_EQ(r.frequency, 0);
    EXPECT_EQ(r.amplitude, 0);
    EXPECT_EQ(r.onset_frequency, -1);
    EXPECT_EQ(detector->last_estimate, 0);
  }
}

TEST_F(PitchDetectorTest, OnsetHoldsFor64Analyses) {
  const std::vector<double> x = sine(440, 0.5, 44100, 2048);
  ops::PitchEstimate r = analyse(*detector, x, 44100);
  EXPECT_NEAR(r.onset_frequency, 440, 0.2);
  EXPECT_EQ(r.onset_amplitude, r.amplitude);
  // The onset at 440 Hz starts a hold. The next 64 analyses report no onset even for a tone an
  // octave up, and the 65th reports 880.
  for (int i = 1; i <= 64; ++i) {
    // A new tone an octave up would be an onset, but the hold blocks it.
    r = analyse(*detector, sine(880, 0.5, 44100, 2048), 44100);
    ASSERT_EQ(r.onset_frequency, -1) << "analysis " << i;
  }
  r = analyse(*detector, sine(880, 0.5, 44100, 2048), 44100);
  EXPECT_NEAR(r.onset_frequency, 880, 1);
}

TEST_F(PitchDetectorTest, ALoudWindowAfterSilenceIsAnOnsetOnceTheHoldHasRunOut) {
  const std::vector<double> tone = sine(330, 0.5, 44100, 2048);
  const std::vector<double> silence(2048, 0.0);
  analyse(*detector, tone, 44100);  // onset; the hold starts
  // 70 silent analyses outlast the 64-analysis hold and bring onset_amplitude to 0, so the
  // returning tone counts as a new onset.
  for (int i = 0; i < 70; ++i) analyse(*detector, silence, 44100);
  EXPECT_EQ(detector->onset_amplitude, 0);
  const ops::PitchEstimate r = analyse(*detector, tone, 44100);
  EXPECT_NEAR(r.onset_frequency, 330, 0.5);
  EXPECT_EQ(r.onset_amplitude, r.amplitude);
}

TEST_F(PitchDetectorTest, GathersSixteenSamplesPerAnalysis) {
  struct Case {
    int64_t block, blocks_per_analysis;
  };
  // gather is expected to signal an analysis after every 16 samples. Blocks of 64 or 16 trigger
  // every time, blocks of 8 every second block, and single samples every sixteenth, so 64 blocks
  // give 64 / blocks_per_analysis analyses.
  constexpr Case CASES[] = {{64, 1}, {16, 1}, {8, 2}, {1, 16}};
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.block);
    ops::PitchDetector d;
    int due = 0;
    for (int b = 1; b <= 64; ++b) {
      if (d.gather(c.block)) {
        ++due;
        EXPECT_EQ(b % c.blocks_per_analysis, 0);
      }
    }
    EXPECT_EQ(due, 64 / c.blocks_per_analysis);
  }
}

TEST_F(PitchDetectorTest, IgnoresANaNThreshold) {
  detector->set_threshold(std::nan(""));
  // A NaN threshold is rejected, and the earlier 0.001 remains.
  EXPECT_EQ(detector->threshold, 0.001);
}

TEST_F(PitchDetectorTest, ReportsEstimatesBelowTwentyHertzWithoutAFrequency) {
  // At low sample rates the longest distances span frequencies under 20 Hz.
  ops::PitchEstimate r;
  bool seen = false;
  // The test steps up from 8 Hz in half-hertz steps at an 8 kHz rate until an estimate is flagged
  // below the minimum. Re-initializing on each try clears what the last try left. A flagged
  // estimate reports its frequency as -1, while last_estimate keeps the value between 0 and 20.
  for (double hz = 8; hz < 20 && !seen; hz += 0.5) {
    detector->initialize();
    detector->set_threshold(0.001);
    r = analyse(*detector, sine(hz, 0.5, 8000, 4096), 8000);
    seen = r.below_min_frequency;
  }
  ASSERT_TRUE(seen);
  EXPECT_EQ(r.frequency, -1);
  EXPECT_GT(detector->last_estimate, 0);
  EXPECT_LT(detector->last_estimate, 20);
}

}  // namespace
