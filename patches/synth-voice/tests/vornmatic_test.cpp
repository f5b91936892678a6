// The voice through the host: tables, start-up, pitch, envelope, reports and clamps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "voice_host.hpp"

namespace {

using namespace synthtest;

// Checks the parameter table that a host runner reads. There are 30 parameters; the rows give
// range, initial value, exponent and step count for a subset, all with empty display names and
// units.
TEST(VoiceTables, ParametersAsTheRunnerSeesThem) {
  VoiceHost v;
  VORN::PatcherInterface& p = v.patcher();
  ASSERT_EQ(p.getNumParameters(), 30u);
  struct Row {
    const char* id;
    double min, max, initial, exponent;
    int steps;
  };
  const Row ROWS[] = {{"filter_freq", 20, 20000, 3000, 1, 0},
                      {"amp_env_attack", 0, 5000, 30, 3, 0},
                      {"amp_env_release", 1, 90000, 300, 5, 0},
                      {"osc_pulse_amp", 0, 1, 1, 0.8, 0},
                      {"lfo_shape", 0, 3, 0, 1, 4},
                      {"lfo_freq", 0.1, 1000, 1, 8, 0},
                      {"osc_pitch", -48, 48, 0, 1, 0},
                      {"glide_time", 0, 5000, 0, 3, 0},
                      {"global_slew_time", 0, 5000, 50, 1, 0}};
  for (const Row& r : ROWS) {
    SCOPED_TRACE(r.id);
    const auto index = v.host().parameter_index(r.id);
    ASSERT_TRUE(index);
    VORN::ParameterInfo info{};
    p.getParameterInfo(*index, &info);
    EXPECT_EQ(info.min, r.min);
    EXPECT_EQ(info.max, r.max);
    EXPECT_EQ(info.initialValue, r.initial);
    EXPECT_EQ(info.exponent, r.exponent);
    EXPECT_EQ(info.steps, r.steps);
    EXPECT_STREQ(info.displayName, "");
    EXPECT_STREQ(info.unit, "");
  }
  VORN::ParameterInfo shape{};
  // Parameter 16 is the one carrying the four enum names.
  p.getParameterInfo(16, &shape);
  ASSERT_NE(shape.enumValues, nullptr);
  EXPECT_STREQ(shape.enumValues[0], "sin");
  EXPECT_STREQ(shape.enumValues[3], "sample_hold");
  // Index 30 is one past the last parameter.
  EXPECT_STREQ(p.getParameterName(30), "bogus");
  EXPECT_EQ(p.getNumInputChannels(), 0u);
  EXPECT_EQ(p.getNumOutputChannels(), 1u);
  EXPECT_EQ(p.getNumMidiInputPorts(), 1u);
  EXPECT_EQ(p.getNumMidiOutputPorts(), 0u);
  // There are two data refs, and an index past them gives nullptr.
  EXPECT_EQ(p.getNumDataRefs(), 2u);
  EXPECT_STREQ(p.getDataRef(0)->name, "VORNDefaultMtofLookupTable256");
  EXPECT_STREQ(p.getDataRef(1)->name, "VORNDefaultSinus");
  EXPECT_EQ(p.getDataRef(2), nullptr);
  const char* OUTPORTS[] = {"oscillator_pulse_width_modulated",
                            "oscillator_pitch_offset_modulated",
                            "filter_frequency_modulated",
                            "amplitude_modulated",
                            "lfo_phase_modulated",
                            "lfo_frequency_modulated"};
  ASSERT_EQ(p.getNumMessages(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(p.getMessageInfo(i).tag, OUTPORTS[i]);
    EXPECT_EQ(p.getMessageInfo(i).kind, VORN::Outport);
  }
  // Past the six outports, the message kind is NoMessage.
  EXPECT_EQ(p.getMessageInfo(6).kind, VORN::NoMessage);
}

TEST(VoiceTables, ConversionsAtTheEdges) {
  VoiceHost v;
  VORN::PatcherInterface& p = v.patcher();
  struct Case {
    std::size_t index;
    double value, normalized;
  };
  // Index 0 normalizes as log2(v / 20) / 10. For example, 20480 / 20 = 1024 gives 1, which is
  // above the 20000 maximum. For index 4, 625 / 5000 = 0.125, whose cube root is 0.5. Index 6 uses
  // the power 1 / 0.8 = 1.25. Index 16 has three steps over 0 to 3, so 1.4 rounds to 1 (1/3) and
  // 1.5 rounds up to 2 (2/3). An index past the table passes 7 through unchanged.
  const Case TO[] = {{0, 20000, std::log2(1000.0) / 10},
                     {0, 20, 0},
                     {0, 20480, 1},
                     {4, 625, 0.5},
                     {4, 5000, 1},
                     {5, 1, 0},
                     {6, 0.5, std::pow(0.5, 1.25)},
                     {17, 0.1, 0},
                     {16, 1.4, 1 / 3.0},
                     {16, 1.5, 2 / 3.0},
                     {16, -2, 0},
                     {40, 7, 7}};
  for (const Case& c : TO) {
    SCOPED_TRACE(c.index);
    SCOPED_TRACE(c.value);
    EXPECT_NEAR(p.convertToNormalizedParameterValue(c.index, c.value), c.normalized, 1e-12);
  }
  // The reverse conversions: index 0 at 0.5 gives 20 × 2^5 = 640. Index 16 scales by 3 and rounds,
  // so 0.1 gives 0 (0.3) and 1/6 gives 1 (0.5 rounds up). The out-of-range index turns 1.7 into 1.
  const Case FROM[] = {{0, 640, 0.5}, {0, 20480, 1}, {0, 20, 0},   {4, 625, 0.5},    {5, 1, 0},
                       {17, 0.1, 0},  {16, 2, 0.5},  {16, 0, 0.1}, {16, 1, 1 / 6.0}, {40, 1, 1.7}};
  for (const Case& c : FROM) {
    SCOPED_TRACE(c.index);
    SCOPED_TRACE(c.normalized);
    EXPECT_NEAR(p.convertFromNormalizedParameterValue(c.index, c.normalized), c.value, 1e-9);
  }
  // Constraining a stepped value rounds a half up and clamps below at 0.
  EXPECT_EQ(p.constrainParameterValue(16, 2.5), 3);
  EXPECT_EQ(p.constrainParameterValue(16, -1), 0);
}

// The first block sends the two data refs (0 and 1) first, then one parameter message per index
// from 0 to 29, all stamped at time 0: 32 messages in all.
TEST(VoiceStartup, DataRefsThenThirtyBangsInIndexOrder) {
  VoiceHost v;
  v.run(128);
  std::vector<Sent> order;
  for (const Sent& s : v.sent)
    if (s.kind == Kind::DataRef || s.kind == Kind::Parameter) order.push_back(s);
  ASSERT_EQ(order.size(), 32u);
  EXPECT_EQ(order[0].kind, Kind::DataRef);
  EXPECT_EQ(order[0].index, 0);
  EXPECT_EQ(order[1].index, 1);
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(order[2 + i].kind, Kind::Parameter);
    EXPECT_EQ(order[2 + i].index, i);
    EXPECT_EQ(order[2 + i].time, 0);
  }
}

TEST(VoiceStartup, ClampEventsComeBeforeTheParameterBangs) {
  VoiceHost v;
  vornhost::HostEngine& engine = v.host().engine();
  // Before any processing, 33 events wait: three clock events, then the 30 parameter bangs in
  // index order.
  ASSERT_EQ(engine.pending(), 33u);
  vornhost::ScheduledEvent e;
  for (int k = 0; k < 3; ++k) {
    // pop_due(1, e) takes the next event due by 1 ms; all of these are due at start-up.
    ASSERT_TRUE(engine.pop_due(1, e));
    EXPECT_EQ(e.kind, vornhost::ScheduledEvent::Kind::Clock);
    EXPECT_EQ(e.index, -871642103);  // 0xCC0BCC09, sign-extended
  }
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(engine.pop_due(1, e));
    EXPECT_EQ(e.kind, vornhost::ScheduledEvent::Kind::ParameterBang);
    EXPECT_EQ(e.index, i);
    EXPECT_EQ(e.time, 0);
  }
}

TEST(VoiceStartup, TablesAreFilled) {
  VoiceHost v;
  const VORN::DataRef& mtof = *v.patcher().getDataRef(0);
  const auto* t = reinterpret_cast<const double*>(mtof.data);
  // Sizes are in bytes. 524288 / 8 = 65536 doubles, so t[65535] is the last entry.
  ASSERT_EQ(mtof.size, 524288u);
  EXPECT_DOUBLE_EQ(t[0], std::exp(-325 * 0.057762265));
  EXPECT_DOUBLE_EQ(t[65535], std::exp(187 * 0.057762265));
  const VORN::DataRef& sinus = *v.patcher().getDataRef(1);
  const auto* s = reinterpret_cast<const double*>(sinus.data);
  // 131072 / 8 = 16384 values. Index 4096 is a quarter of the cycle and 8192 is half, matching a
  // cosine that starts at 1.
  ASSERT_EQ(sinus.size, 131072u);
  EXPECT_EQ(s[0], 1);
  EXPECT_NEAR(s[4096], 0, 1e-15);
  EXPECT_EQ(s[8192], -1);
}

TEST(VoiceSignal, SilentWithoutNotes) {
  VoiceHost v;
  // Without a note, every sample of the first second is exactly zero.
  for (double x : v.run(48000)) ASSERT_EQ(x, 0);
}

TEST(VoiceSignal, NotesSoundAtTheirFrequency) {
  struct Case {
    int note;
    double hz;
  };
  const Case CASES[] = {{69, 440}, {60, 261.62556541047064}, {57, 220.000000123188}};
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.note);
    VoiceHost v;
    v.note_on(c.note, 0);
    v.run(4800);  // the start-up slews settle over 50 ms
    // Measured over a full second after 100 ms of settling, to within 0.1 cent.
    EXPECT_NEAR(cents(frequency_of(v.run(48000), v.rate()), c.hz), 0, 0.1);
  }
}

TEST(VoiceSignal, EnvelopeAtDefaultsEndsExactlyAfterItsRelease) {
  VoiceHost v;
  v.note_on(60, 0);
  auto held = v.run(24000);
  double peak = 0;
  for (double x : held) peak = std::max(peak, std::fabs(x));
  EXPECT_GT(peak, 0.1);
  v.note_off(60, v.now());
  const auto released = v.run(24000);
  bool sounding = false;
  // Released at 24000 samples: between 0.28 s and 0.29 s after the note-off (samples 13440 to
  // 13920) the voice still sounds. From 0.31 s (sample 14880) every sample is exactly zero.
  for (int i = int(0.28 * 48000); i < int(0.29 * 48000); ++i) sounding |= released[i] != 0;
  EXPECT_TRUE(sounding);
  for (std::size_t i = std::size_t(0.31 * 48000); i < released.size(); ++i)
    ASSERT_EQ(released[i], 0) << i;
}

// Each outport reports once every 768 samples (16 ms at 48 kHz) and settles on its default.
TEST(VoiceReports, Every16MsSettlingOnTheDefaults) {
  VoiceHost v;
  v.run(48000);
  const auto pw = v.reports("oscillator_pulse_width_modulated");
  ASSERT_GE(pw.size(), 62u);
  EXPECT_NEAR(pw[1], 0.16, 1e-12);  // the base slews up from 0 over 50 ms
  EXPECT_EQ(pw.back(), 0.5);
  EXPECT_EQ(v.reports("oscillator_pitch_offset_modulated").back(), 0.5);
  EXPECT_NEAR(v.reports("filter_frequency_modulated").back(), 0.7228819, 1e-7);
  EXPECT_NEAR(v.reports("lfo_frequency_modulated").back(), 0.4161843, 1e-7);
  // Stamped at the end of the block in which they fell due: 768 samples apart.
  const auto times = v.find(Kind::Number, sdbm("lfo_phase_modulated"));
  ASSERT_GE(times.size(), 3u);
  // The first report is stamped at the end of the first 128-sample block, then at 128 + 768 = 896
  // and 896 + 768 = 1664.
  EXPECT_NEAR(times[0].time, v.ms(128), 1e-9);
  EXPECT_NEAR(times[1].time, v.ms(896), 1e-9);
  EXPECT_NEAR(times[2].time, v.ms(1664), 1e-9);
}

TEST(VoiceReports, ModulationEnvelopeAmounts) {
  VoiceHost v;
  // With an instant attack and full sustain, the modulation envelope sits at 1 throughout. The
  // pulse width goes from its 0.5 base to 0.75. The pitch offset report reads 0.625 for +12
  // semitones against 0.5 for none.
  v.set("mod_env_attack", 0, 0);
  v.set("mod_env_sustain", 1, 0);
  v.set("osc_pw_env_amt", 0.5, 0);
  v.set("filter_env_amt", 1, 0);
  v.set("osc_pitch_env_amt", 12, 0);
  v.note_on(60, 0);
  v.run(48000);
  EXPECT_NEAR(v.reports("oscillator_pulse_width_modulated").back(), 0.75, 1e-9);
  EXPECT_NEAR(v.reports("oscillator_pitch_offset_modulated").back(), 0.625, 1e-12);  // +12
  EXPECT_EQ(v.reports("filter_frequency_modulated").back(), 1);
}

TEST(VoiceSignal, PitchEnvelopeAmountRaisesByItsSemitones) {
  VoiceHost v;
  v.set("mod_env_attack", 0, 0);
  v.set("mod_env_sustain", 1, 0);
  v.set("osc_pitch_env_amt", 12, 0);
  // Twelve semitones above note 57 gives exactly twice the 220.000000123188 expected for 57
  // unraised.
  v.note_on(57, 0);
  v.run(24000);
  EXPECT_NEAR(cents(frequency_of(v.run(48000), v.rate()), 440.00000024637), 0, 0.1);
}

TEST(VoiceSignal, OscillatorsAreClampedBelowAQuarterOfTheRate) {
  VoiceHost v;
  v.set("filter_freq", 20000, 0);
  // Note 127 is asked for, but the oscillator is held at 48000 × 0.25 = 12000 Hz. The filter is
  // opened to 20000 so the clamped tone is measured.
  v.note_on(127, 0);
  v.run(4800);
  EXPECT_NEAR(frequency_of(v.run(48000), v.rate()), 12000, 0.5);
}

TEST(VoiceFaults, NonFiniteParametersKeepOrClamp) {
  VoiceHost v;
  // The changes are due at 10 ms, well inside the 1024 samples run below.
  v.set("filter_resonance", NAN, 10);
  v.set("glide_time", INFINITY, 10);
  v.set("global_slew_time", -INFINITY, 10);
  v.host().set_parameter_normalized(0, NAN, 10);
  v.run(1024);
  // NaN leaves a parameter at its previous value (0.2 here, and filter_freq at 3000 through the
  // normalized path). +infinity clamps to the maximum 5000, and -infinity to the minimum 0.
  EXPECT_EQ(v.value("filter_resonance"), 0.2);
  EXPECT_EQ(v.value("glide_time"), 5000);
  EXPECT_EQ(v.value("global_slew_time"), 0);
  EXPECT_EQ(v.value("filter_freq"), 3000);
}

TEST(VoiceFaults, ShortSineTableIsNotReadPastItsEnd) {
  VoiceHost v;
  // Data ref 1, the sine table, is replaced by one only 100 long. The LFO then drives the
  // amplitude at 50 Hz, and every sample must stay finite.
  double* table = v.host().replace_data(1, 100, 1);
  ASSERT_NE(table, nullptr);
  v.set("amp_lfo_amt", 1, 0);
  v.set("lfo_freq", 50, 0);
  v.note_on(60, 0);
  for (double x : v.run(9600)) ASSERT_TRUE(std::isfinite(x));
}

TEST(VoiceFaults, NonFiniteValuesInAReplacedSineTableNeverReachTheSound) {
  VoiceHost v;
  double* table = v.host().replace_data(1, 16384, 1);
  ASSERT_NE(table, nullptr);
  // Entries cycle NaN, infinity, 0.5. With the LFO routed to pitch, filter and amplitude, the
  // output must still stay finite.
  for (int i = 0; i < 16384; ++i) table[i] = i % 3 == 0 ? NAN : (i % 3 == 1 ? INFINITY : 0.5);
  v.set("osc_pitch_lfo_amt", 12, 0);
  v.set("filter_lfo_amt", 1, 0);
  v.set("amp_lfo_amt", 1, 0);
  v.note_on(60, 0);
  for (double x : v.run(9600)) ASSERT_TRUE(std::isfinite(x));
}

TEST(VoiceFaults, LongBlocksRunInPieces) {
  VoiceHost a(48000, 128);
  VoiceHost b(48000, 128);
  a.note_on(64, 0);
  b.note_on(64, 0);
  std::vector<double> whole(1000);
  double* outs[] = {whole.data()};
  a.host().patcher().process(nullptr, 0, outs, 1, 0);  // an empty block changes nothing
  // The host itself keeps to the prepared maximum: call the patcher with a long block.
  a.host().deliver_events(1);
  // Both voices get the same due events before the direct patcher calls, so they start from the
  // same state.
  b.host().deliver_events(1);
  a.host().patcher().process(nullptr, 0, outs, 1, 1000);
  std::vector<double> pieces(1000);
  // Eight calls: seven of 128 samples and a last one of 1000 - 896 = 104. They must match the
  // single 1000-sample call sample for sample.
  for (int at = 0; at < 1000; at += 128) {
    double* o[] = {pieces.data() + at};
    b.host().patcher().process(nullptr, 0, o, 1, std::min(128, 1000 - at));
  }
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(whole[i], pieces[i]) << i;
}

}  // namespace
