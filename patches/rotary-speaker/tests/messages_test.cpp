// MIDI control, message routing, the external rotor phase, transport events and presets of
// the rotary speaker through the whole patch.
#include <gtest/gtest.h>

#include "host/preset_state.hpp"
#include "rotary_host.hpp"

namespace rotary_test {
namespace {

// Controller k sets parameter k - 1 on any channel: 13 reaches MIX (index 12) and 2 reaches
// RATEHIGH (index 1), whatever the low nibble of the 0xB_ status byte holds.
TEST(RotaryMidi, ControllersOneToThirteenSetTheParametersOnAnyChannel) {
  RotaryHost r;
  r.settle();
  // 0xB4 is a control change on channel 5; 64 of 127 scales to 64 / 127 * 100 = 50.3937… on MIX.
  r.midi({0xB4, 13, 64});
  EXPECT_NEAR(r.patcher().getParameterValue(MIX), 50.3937007872, 1e-9);
  // RATEHIGH comes out in whole steps: full scale gives 8 here and 70 gives 4 below, not a
  // proportional value.
  r.midi({0xB0, 2, 127});
  EXPECT_EQ(r.patcher().getParameterValue(RATEHIGH), 8);
  r.midi({0xBF, 2, 70});
  EXPECT_EQ(r.patcher().getParameterValue(RATEHIGH), 4);
  // Every accepted controller adds a Parameter record, so an unchanged count shows that the next
  // three messages set nothing.
  const auto before = r.of(Kind::Parameter).size();
  // Controller 14 lies past the thirteen parameters, 0x90 is a note-on rather than a control
  // change, and the two-byte message lacks its value byte.
  r.midi({0xB0, 14, 100});
  r.midi({0x90, 13, 100});
  r.midi({0xB0, 13});  // too short
  EXPECT_EQ(r.of(Kind::Parameter).size(), before);
}

// Only the 7.5 format keeps the fraction; a negative format, 3.9 and NaN all show 42.7 truncated
// to 42.
TEST(RotaryRouting, FormatLimitsAndTruncates) {
  struct Case {
    double format, value, shown;
  };
  for (Case c :
       {Case{7.5, 42.7, 42.7}, Case{-1, 42.7, 42}, Case{3.9, 42.7, 42}, Case{NAN, 42.7, 42}}) {
    SCOPED_TRACE(c.format);
    RotaryHost r;
    r.settle();
    // The format goes to the box first, so the value sent next is shown under it.
    r.number("format", "number_obj-44", c.format);
    r.number("valin", "number_obj-44", c.value);
    EXPECT_EQ(r.valouts("number_obj-44").back(), c.shown);
    EXPECT_EQ(r.valouts("Mix~/number_obj-5").back(), c.shown);  // the section came after
  }
}

// In lfo-mode the third input replaces the internal oscillator as the rotor phase, so the low
// band's amplitude dips follow the ramp's 3 Hz.
TEST(RotaryLfoMode, TheThirdInputBecomesTheRotorPhase) {
  RotaryHost r;
  r.settle();
  r.set(MIX, 100);
  r.set(XOVER, 100);
  r.set(BALANCE, -100);
  r.set(PANLOW, 100);
  r.set(RATELOW, 4);
  r.set(RATE_PCT, 80);
  // The object tag is empty, so the number goes to the mode's tag alone.
  r.number("lfo-mode", "", 1);
  const std::size_t n = 3 * 48000;
  Signal ramp(n);
  for (std::size_t i = 0; i < n; ++i) ramp[i] = std::fmod(3.0 * double(i) / RATE, 1.0);
  const Signal x = sine(200, n);
  // The ramp rides in as the external phase, 128 frames per call like the left and right signals.
  const Signal y = r.run(x, x, 128, &ramp)[0];
  // Count the envelope's dips over the last two seconds: one per turn of the 3 Hz ramp.
  int dips = 0;
  double previous = 1;
  // Windows of 240 samples (5 ms, one period of the 200 Hz tone) step by 24 samples from the
  // one-second mark to the end.
  for (std::size_t at = RATE; at + 240 <= n; at += 24) {
    double sum = 0;
    for (std::size_t i = at; i < at + 240; ++i) sum += y[i] * y[i];
    const double env = std::sqrt(sum / 240);
    // A dip is counted only on the downward crossing of 0.05, so a dip that spans several windows
    // counts once.
    if (previous >= 0.05 && env < 0.05) ++dips;
    previous = env;
  }
  EXPECT_NEAR(dips, 6, 1);
  // bang does not settle by itself, so settle delivers the return to the oscillator before box 35
  // is read.
  r.bang("lfo-mode");
  r.settle();
  EXPECT_EQ(r.valouts("LFO~/number_obj-35").back(), 1);  // the internal oscillator again
}

// Tempo, transport, beat time, time signature and a NaN tempo, all at 5 to 9 ms, must give exactly
// the same samples as a run with no events.
TEST(RotaryTransport, EventsLeaveTheAudioUnchanged) {
  const Signal x = sine(300, 4096);
  auto play = [&](bool events) {
    RotaryHost r;
    r.settle();
    r.set(MIX, 100);
    r.set(PANLOW, 60);
    if (events) {
      r.host().send_tempo(90, 5);
      r.host().send_transport(VORN::TransportState(1), 6);
      r.host().send_beat_time(17, 7);
      r.host().send_time_signature(7, 8, 8);
      r.host().send_tempo(NAN, 9);
    }
    return r.run_mono(x);
  };
  EXPECT_EQ(play(true), play(false));
}

// The three taps are 400 ms apart and scheduled ahead of the clock; run_until(3900) runs silence
// past the last of them so they are delivered before the preset is taken.
TEST(RotaryPresets, RestoreEveryValueAfterTapsAndMidi) {
  RotaryHost r;
  r.settle();
  r.midi({0xB0, 13, 90});
  r.midi({0xB0, 3, 127});
  r.set(PANHIGH, -40);
  for (double t : {3000.0, 3400.0, 3800.0}) r.bang("tap-tempo", {}, t);
  r.run_until(3900);
  vornhost::PresetState preset;
  r.host().get_preset(preset);
  RotaryHost other;
  other.settle();
  other.host().set_preset(preset, other.host().now_ms());
  // The 13 indices are every entry of Param, from RATE_PCT to MIX.
  for (std::size_t i = 0; i < 13; ++i)
    EXPECT_EQ(other.patcher().getParameterValue(i), r.patcher().getParameterValue(i)) << i;
}

}  // namespace
}  // namespace rotary_test
