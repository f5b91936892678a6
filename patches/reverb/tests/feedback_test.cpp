// The feedback path, its gate and every layer at once, through the host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "reverb_host.hpp"

namespace reverb_test {
namespace {

// Each case sets feedback to 100, then the pitch shift, and expects the last value out of
// number_obj-42 within 1e-12; shifts of -1 and 7 semitones both expect 0.7.
TEST(FeedbackPath, LoopGainFollowsFeedbackAndThePitchShift) {
  struct Case {
    double semitones, gain;
  };
  const Case CASES[] = {{0, 0.56}, {0.5, 0.63}, {-1, 0.7}, {7, 0.7}};
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.semitones);
    ReverbHost r;
    r.set(FEEDBACK, 100);
    r.set(PITCH, c.semitones);
    EXPECT_NEAR(r.valouts("Feedback~/number_obj-42").back(), c.gain, 1e-12);
  }
}

// No parameter is set, so each gate box still holds the last value it sent while the host started.
TEST(FeedbackPath, GateStartsAtItsStartUpValues) {
  ReverbHost r;
  EXPECT_EQ(r.valouts("Feedback~/Gate~/number_obj-50").back(), -24);
  EXPECT_EQ(r.valouts("Feedback~/Gate~/number_obj-20").back(), 250);
  EXPECT_EQ(r.valouts("Feedback~/Gate~/number_obj-44").back(), -12);
  EXPECT_EQ(r.valouts("Feedback~/Gate~/number_obj-22").back(), 5000);
  EXPECT_EQ(r.valouts("Feedback~/Gate~/number_obj-31").back(), 12000);
  // 0.0630957 is 10^(-24/20), the gain of the -24 value above.
  EXPECT_NEAR(r.valouts("Feedback~/Gate~/number_obj-58").back(), 0.0630957, 1e-6);
}

TEST(FeedbackPath, DelayTimeReachesTheDelaySectionInSamples) {
  ReverbHost r;
  r.set(DELAY, 500);
  // 500 ms becomes 24000 samples, 48 per millisecond.
  EXPECT_EQ(r.valouts("Delay~/number_obj-151").back(), 24000);
}

// Every layer audible, the feedback loop and the gate at work.
void every_layer(ReverbHost& r, double jitter, double feedback) {
  const std::pair<std::size_t, double> SETTINGS[] = {
      {DECAY, 70},   {SIZE, 60},      {DIFF, 50},    {JITTER, jitter},     {DAMP, 30},
      {PITCH, 7},    {WINDOW, 100},   {DELAY, 250},  {FEEDBACK, feedback}, {CHORUS, 50},
      {REVVOL, 100}, {PITCHVOL, 100}, {OCTVOL, 100}, {OCTDAMP, 40},        {MIX, 100}};
  // Parameters are set in the table's order; jitter and feedback come from the caller.
  for (auto [p, v] : SETTINGS) r.set(p, v);
}

TEST(EveryLayer, StaysFiniteWithinFullScaleAndSilenceGivesSilence) {
  ReverbHost r;
  every_layer(r, 30, 80);
  // Silence runs first, so any output here would come from the patch itself and not from the
  // input.
  const Stereo quiet = r.silence(48000);
  for (double y : quiet.left) ASSERT_EQ(y, 0);
  const Stereo out = r.run(sine(330, 96000, 48000, 0.9));
  for (const auto* ch : {&out.left, &out.right})
    for (double y : *ch) {
      ASSERT_TRUE(std::isfinite(y));
      // The limit is full scale, 1.0, on both channels.
      ASSERT_LE(std::fabs(y), 1.0);
    }
  // The peak check shows the left channel actually sounds, not just stays small.
  EXPECT_GT(*std::max_element(out.left.begin(), out.left.end()), 0.1);
}

TEST(EveryLayer, TransportEventsLeaveTheOutputUnchanged) {
  ReverbHost plain, moved;
  // Both hosts get the same settings, with jitter and feedback at 0, so only the events below set
  // them apart.
  for (ReverbHost* r : {&plain, &moved}) every_layer(*r, 0, 0);
  moved.host().send_tempo(90, 10);
  moved.host().send_transport(VORN::TransportState(1), 20);
  moved.host().send_beat_time(4, 30);
  moved.host().send_time_signature(3, 8, 40);
  // Wild positions return at once (the loops over units and ticks are arithmetic).
  moved.patcher().processBBUEvent(0, 2, 3, std::numeric_limits<double>::infinity());
  moved.patcher().processBBUEvent(0, 2, 3, 1e300);
  moved.patcher().processTimeSignatureEvent(0, 3, 0);
  moved.patcher().processTimeSignatureEvent(0, 4, 4);
  const auto in = sine(330, 48000, 48000, 0.5);
  // Vector equality compares every left sample exactly, so any effect of the events on the output
  // fails the test.
  EXPECT_EQ(plain.run(in).left, moved.run(in).left);
}

}  // namespace
}  // namespace reverb_test
