// Tests of the whole analysis path against a plain model of the detector: the frequencies and
// amplitudes the library reports across 20-2500 Hz, including where it reports none, and the
// note and cents a steady tone ends at.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "detector_model.hpp"
#include "tuner_host.hpp"

namespace tuner_test {
namespace {

// One analysis as the library reported it: its amplitude, and its frequency if one was sent.
struct Reported {
  double amplitude;
  std::optional<double> frequency;
};

// Pairs the detected amplitude and frequency boxes' values: every analysis sends the amplitude
// and, when it has one, the frequency after it.
std::vector<Reported> reported(const TunerHost& t) {
  std::vector<Reported> r;
  for (const Sent& s : t.sent) {
    if (s.kind != Kind::Number || s.tag != tag("valout")) continue;
    if (s.object == tag("number_obj-128")) r.push_back({s.value, std::nullopt});
    if (s.object == tag("number_obj-18") && !r.empty()) r.back().frequency = s.value;
  }
  return r;
}

struct Sweep {
  double sample_rate;
  std::size_t block;
};

class Detection : public ::testing::TestWithParam<Sweep> {};

TEST_P(Detection, MatchesTheModelAcrossTheRange) {
  const Sweep sweep = GetParam();
  const std::size_t frames = std::size_t(sweep.sample_rate * 0.2);
  int with_frequency = 0;
  int without_frequency = 0;
  for (double hz = 20; hz <= 2500; hz *= 1.07) {
    SCOPED_TRACE(hz);
    const auto left = sine(hz, 0.5, sweep.sample_rate, frames);
    const auto right = sine(hz * 1.5, 0.1, sweep.sample_rate, frames);
    TunerHost t(sweep.sample_rate, sweep.block);
    t.settle();
    t.run(left, right, sweep.block);
    t.host().deliver_events(t.host().now_ms() + 1);

    DetectorModel model(sweep.sample_rate);
    std::vector<ModelAnalysis> expected;
    for (std::size_t done = 0; done < frames; done += sweep.block) {
      const int n = int(std::min(sweep.block, frames - done));
      if (auto a = model.block(left.data() + done, right.data() + done, n)) expected.push_back(*a);
    }
    const std::vector<Reported> got = reported(t);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].amplitude, expected[i].amplitude);
      EXPECT_EQ(got[i].frequency, expected[i].frequency);
    }
    if (expected.back().frequency)
      ++with_frequency;
    else
      ++without_frequency;
  }
  // The sweep covers both kinds of answer.
  EXPECT_GT(with_frequency, 40);
  EXPECT_GT(without_frequency, 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, Detection,
                         ::testing::Values(Sweep{48000, 128}, Sweep{44100, 64}, Sweep{32000, 256}),
                         [](const ::testing::TestParamInfo<Sweep>& info) {
                           return std::to_string(int(info.param.sample_rate)) + "Hz_blocks_of_" +
                                  std::to_string(info.param.block);
                         });

TEST(Detection, FindsA440SineWithinAFifthOfAHertz) {
  // The input low-passes change the sine's level but not its period.
  TunerHost t(44100, 128);
  t.settle();
  const auto x = sine(440, 0.5, 44100, 44100 / 4);
  t.run(x, std::vector<double>(x.size(), 0.0), 128);
  t.host().deliver_events(t.host().now_ms() + 1);
  EXPECT_NEAR(t.valouts("number_obj-18").back(), 440, 0.2);
}

TEST(Detection, ASteady445HzToneEndsAtNote69Plus20Cents) {
  TunerHost t(48000, 128);
  t.settle();
  const auto x = sine(445, 0.5, 48000, 48000);
  t.run(x, x, 128);
  t.host().deliver_events(t.host().now_ms() + 1);
  ASSERT_FALSE(t.outport("pitch").empty());
  ASSERT_FALSE(t.outport("cents").empty());
  EXPECT_EQ(t.outport("pitch").back(), 69);
  EXPECT_NEAR(t.outport("cents").back(), 20, 1e-9);
  EXPECT_GT(t.outport("velocity").back(), 0);
}

TEST(Detection, SilenceAfterAToneSendsVelocityZeroOnce) {
  TunerHost t(48000, 128);
  t.settle();
  const auto x = sine(330, 0.5, 48000, 9600);
  t.run(x, std::vector<double>(x.size(), 0.0), 128);
  t.run_silence(19200, 128);
  t.host().deliver_events(t.host().now_ms() + 1);
  const auto v = t.outport("velocity");
  ASSERT_GE(v.size(), 2u);
  EXPECT_EQ(v.back(), 0);
  EXPECT_NE(v[v.size() - 2], 0);
}

}  // namespace
}  // namespace tuner_test
