// Tap tempo through the whole patch: taps set "rate", the multiplier scales the period, long
// gaps start over.
#include <gtest/gtest.h>

#include <algorithm>

#include "rotary_host.hpp"

namespace rotary_test {
namespace {

// The rate after taps at the given times (ms).
double tapped_rate(RotaryHost& r, std::initializer_list<double> taps) {
  for (double t : taps) r.bang("tap-tempo", {}, t);
  r.run_until(*std::max(taps.begin(), taps.end() - 1) + 10);
  return r.patcher().getParameterValue(RATE_PCT);
}

TEST(RotaryTapTempo, ThreeTapsHalfASecondApartGiveTwoHertz) {
  RotaryHost r;
  r.settle();
  r.bang("tap-tempo", {}, 3000);
  r.run_until(3010);
  EXPECT_EQ(r.bangouts(), (std::vector<VORN::MessageTag>{tag("TapTempo/button_obj-3"),
                                                         tag("TapTempo/button_obj-52")}));
  EXPECT_NEAR(tapped_rate(r, {3500, 4000}), 34.3672, 1e-4);
  EXPECT_EQ(r.bangouts().back(), tag("TapTempo/button_obj-35"));
  EXPECT_NEAR(r.valouts("LFO~/number_obj-47").back(), 2, 1e-12);  // Hz
}

TEST(RotaryTapTempo, TheMultiplierScalesThePeriod) {
  RotaryHost r;
  r.settle();
  r.number("tap-mult", "", 2);
  EXPECT_NEAR(tapped_rate(r, {3000, 3500, 4000}), 23.4772, 1e-4);
}

TEST(RotaryTapTempo, ARateComesFromTheMeanOfTwoIntervals) {
  RotaryHost r;
  r.settle();
  EXPECT_NEAR(tapped_rate(r, {3000, 3100, 3400}), 55.4154, 1e-4);
}

TEST(RotaryTapTempo, AGapOfTwoSecondsCountsAndALongerOneStartsOver) {
  RotaryHost r;
  r.settle();
  tapped_rate(r, {3000, 5000, 7000});  // two gaps of 2000 ms: 0.5 Hz
  EXPECT_NEAR(r.valouts("TapTempo/number_obj-19").back(), 0.5, 1e-12);
  const auto before = r.bangouts();
  const auto resets_before =
      std::count(before.begin(), before.end(), tag("TapTempo/button_obj-52"));
  tapped_rate(r, {9000.5});
  const auto outs = r.bangouts();
  EXPECT_EQ(std::count(outs.begin(), outs.end(), tag("TapTempo/button_obj-52")), resets_before + 1);
}

TEST(RotaryTapTempo, ATapMultListAtIntegerFormatIsTruncated) {
  RotaryHost r;
  r.settle();
  r.number("format", "TapTempo/number_obj-70", 0);
  r.host().send_list(tag("tap-mult"), 0, {2.7}, r.host().now_ms());
  r.settle();
  EXPECT_EQ(r.valouts("TapTempo/number_obj-70").back(), 2);
}

TEST(RotaryTapTempo, ABangOnTapMultSendsTheBoxAsItsFormatShowsItAndKeepsItsValue) {
  RotaryHost r;
  r.settle();
  r.number("tap-mult", "", 2.7);
  r.number("format", "TapTempo/number_obj-70", 0);
  r.bang("tap-mult");
  r.settle();
  r.number("format", "TapTempo/number_obj-70", 6);
  r.bang("tap-mult");
  r.settle();
  EXPECT_EQ(r.valouts("TapTempo/number_obj-70"), (std::vector<double>{2.7, 2, 2.7}));
  tapped_rate(r, {3000, 3500, 4000});
  EXPECT_NEAR(r.valouts("TapTempo/number_obj-75").back(), 500 * 2.7, 1e-9);  // period, ms
}

TEST(RotaryTapTempo, ThePhaseMessageKeepsAWholeListin) {
  RotaryHost r;
  r.settle();
  std::vector<double> phases;
  VORN::list payload;
  for (int i = 0; i < 40; ++i) {
    phases.push_back(0.25 + i / 100.0);
    payload.push(phases.back());
  }
  // Straight to the patcher: the host's scheduled lists are shorter.
  r.patcher().processListMessage(tag("listin"), tag("TapTempo/message_obj-7"), r.host().now_ms(),
                                 payload);
  const auto outs = r.of(Kind::List, "listout");
  ASSERT_FALSE(outs.empty());
  EXPECT_EQ(outs.back().object, tag("TapTempo/message_obj-7"));
  EXPECT_EQ(outs.back().list, phases);
}

// Left level of a 5 kHz tone on the high band's rotor (pan 100) in the 10 ms after the third of
// three taps, with the phase message holding phase.
double level_after_taps(double phase) {
  RotaryHost r;
  r.settle();
  r.set(MIX, 100);
  r.set(XOVER, 0);
  r.set(BALANCE, 100);
  r.set(PANHIGH, 100);
  r.set(RATEHIGH, 4);
  r.number("listin", "TapTempo/message_obj-7", phase);
  for (double t : {3000.0, 3500.0, 4000.0}) r.bang("tap-tempo", {}, t);
  const std::size_t to_tap = std::size_t(4000 * RATE / 1000);
  const Signal x = sine(5000, to_tap + 480, 1e-3);
  const Signal y = r.run(x, x)[0];
  double sum = 0;
  for (std::size_t i = to_tap; i < y.size(); ++i) sum += y[i] * y[i];
  return std::sqrt(sum / 480);
}

TEST(RotaryTapTempo, TheTapRestartsTheRotorAtThePhaseMessage) {
  // Left is 1 + cos(2 pi (phase + 1/8)) times the tone: near its top at 0, low at 0.25.
  EXPECT_GT(level_after_taps(0) / level_after_taps(0.25), 3);
}

// Taps and the tap boxes before the first prepare write nothing into the LFO's reset signal,
// which has no samples yet; once prepared the patch sounds.
TEST(RotaryTapTempo, TapsBeforeTheFirstPrepareAreHarmless) {
  vorntest::RecordingHost r(ROTARY_LIBRARY);
  r.host().set_log_sink([](VORN::LogLevel, const char*) {});
  r.host().initialize();
  r.host().send_bang(tag("tap-tempo"), 0, 0);
  r.host().send_bang(tag("tap-tempo"), 0, 400);
  for (const char* box : {"TapTempo/number_obj-6", "TapTempo/number_obj-19",
                          "TapTempo/number_obj-64", "TapTempo/number_obj-75"})
    r.host().send_number(tag("valin"), tag(box), 500, 500);
  r.host().deliver_events(1000);
  r.host().prepare(RATE, 128);
  const Signal x = sine(440, 4800);
  std::vector<Signal> y(2, Signal(x.size()));
  const double* ins[] = {x.data(), x.data(), nullptr};
  double* outs[] = {y[0].data(), y[1].data()};
  r.host().process(ins, 3, outs, 2, x.size());
  EXPECT_GT(amplitude(y[0]), 0.1);
  for (double v : y[0]) ASSERT_TRUE(std::isfinite(v));
}

}  // namespace
}  // namespace rotary_test
