// Modulation sums, amplitude LFO and LFO sections of the voice, driven alone.
#include <gtest/gtest.h>

#include <cmath>

#include "section_harness.hpp"
#include "vorn_source/lfo.hpp"
#include "vorn_source/modulation_math.hpp"

namespace {

using synthtest::Driven;
using VORN::sdbm;
using VORN::synth::ModulationMath;
using VORN::synth::SNAPSHOT_CLOCK;
using Kind = ModulationMath::Kind;
using AmplitudeLfo = VORN::synth::VORNSubpatcher_316;
using LfoShape = VORN::synth::VORNSubpatcher_318;
using LfoRate = VORN::synth::VORNSubpatcher_319;

// A modulation section with zero slew time, so targets take effect after one sample.
struct Math : Driven<ModulationMath> {
  explicit Math(Kind kind) : Driven(48000, 64, kind) { section.slew_time_set(0, 0); }
  double settle(double env, double lfo) {
    const std::vector<double> e(64, env), l(64, lfo);
    block(64, {e.data(), l.data()});
    return block(64, {e.data(), l.data()}).back();
  }
};

TEST(ModulationMath, EnvelopeAmountsInNormalizedUnits) {
  Math pw(Kind::PulseWidth);
  pw.section.base_set(0.5, 0);
  pw.section.env_amount_set(0.5, 0);  // osc_pw_env_amt 0.5 -> 0.25
  EXPECT_DOUBLE_EQ(pw.settle(1, 0), 1 - 0.75);

  Math pitch(Kind::PitchOffset);
  pitch.section.base_set(0.5, 0);
  pitch.section.env_amount_set((12 + 48) / 96.0, 0);  // osc_pitch_env_amt 12 semitones
  EXPECT_EQ(96 * pitch.settle(1, 0) - 48, 12);

  Math filter(Kind::FilterFrequency);
  filter.section.base_set(0.7228819, 0);
  filter.section.env_amount_set(1, 0);
  EXPECT_EQ(filter.settle(1, 0), 1);
}

TEST(ModulationMath, SumIsClampedAndReported) {
  Math pw(Kind::PulseWidth);
  pw.section.base_set(0.5, 0);
  pw.section.env_amount_set(-1, 0);  // -0.5
  EXPECT_EQ(pw.settle(1, 0), 1);     // x = 0, output 1 - x
  Math pitch(Kind::PitchOffset);
  pitch.section.base_set(0.5, 0);
  pitch.section.lfo_amount_set(1, 0);  // +0.5
  EXPECT_EQ(pitch.settle(0, 1), 1);
  const auto reports = pitch.engine.clocks_of(SNAPSHOT_CLOCK);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.front().value, 0);  // sample 0, before the targets arrive
}

TEST(ModulationMath, ReportsFallDueEvery16MsStampedAtTheBlockEnd) {
  Driven<ModulationMath> d(44100, 64, Kind::FilterFrequency);
  d.run(3000, 64);
  const auto reports = d.engine.clocks_of(SNAPSHOT_CLOCK);
  const int due[] = {0, 706, 1412, 2117, 2823};
  ASSERT_EQ(reports.size(), 5u);
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(due[k]);
    EXPECT_NEAR(reports[k].time, d.ms((due[k] / 64 + 1) * 64), 1e-9);
  }
  d.section.processClockEvent(5, SNAPSHOT_CLOCK, true, 0.25);
  ASSERT_EQ(d.engine.numbers.size(), 1u);
  EXPECT_EQ(d.engine.numbers[0].tag, sdbm("filter_frequency_modulated"));
  EXPECT_EQ(d.engine.numbers[0].value, 0.25);
  d.section.processClockEvent(6, 12345, true, 0.5);
  EXPECT_EQ(d.engine.numbers.size(), 1u);
}

TEST(AmplitudeLfo, FullAmountSwingsBetweenZeroAndTheLevel) {
  Driven<AmplitudeLfo> d(48000, 4);
  d.section.slew_time_set(0, 0);
  d.section.amount_set(1, 0);  // a = 0.5
  const double level[] = {0.5, 0.5, 0.5, 0.5};
  const double lfo[] = {1, -1, 0, 0.5};
  d.block(4, {level, lfo});
  EXPECT_EQ(d.block(4, {level, lfo}), (std::vector<double>{0.5, 0, 0.25, 0.375}));
}

TEST(AmplitudeLfo, ZeroAmountPassesTheLevel) {
  Driven<AmplitudeLfo> d(48000, 4);
  const double level[] = {0.1, 0.2, 0.3, 0.4};
  const double lfo[] = {1, -1, 0, 0.5};
  EXPECT_EQ(d.block(4, {level, lfo}), (std::vector<double>{0.1, 0.2, 0.3, 0.4}));
}

TEST(LfoRate, ControlValueIsClamped) {
  Driven<LfoRate> d(48000, 4);
  d.section.base_set(0.75, 0);
  d.section.env_amount_set(0.5, 0);
  const double env[] = {0, 1, -4, 0.1};
  EXPECT_EQ(d.block(4, {env}), (std::vector<double>{0.75, 1, 0, 0.8}));
}

// The LFO at 1 Hz, 48 kHz.
struct Lfo : Driven<LfoShape> {
  Lfo() : Driven(48000, 64) {}
  std::vector<double> rate = std::vector<double>(64, 1);
  std::vector<double> next() { return block(64, {rate.data()}); }
};

TEST(LfoShape, PhaseAdvancesAndShapesFollowIt) {
  Lfo saw;
  saw.section.shape_set(1, 0);  // saw_down
  const auto s = saw.next();
  for (int i = 0; i < 64; ++i) EXPECT_NEAR(s[i], 1 - 2 * (i / 48000.0), 1e-12);
  Lfo square;
  square.section.shape_set(2, 0);
  for (double v : square.next()) EXPECT_EQ(v, 1);
  Lfo sine;
  EXPECT_EQ(sine.next()[0], 1);  // "sin" is 1 at phase 0 (the table is not bound: computed)
}

TEST(LfoShape, GateRiseRestartsThePhaseAtItsSample) {
  Lfo lfo;
  lfo.section.shape_set(1, 0);  // saw_down shows the phase
  lfo.next();
  lfo.section.reset_set(1, lfo.engine.now + lfo.ms(10));
  const auto out = lfo.next();
  EXPECT_EQ(out[10], 1);  // phase exactly 0
  EXPECT_NEAR(out[11], 1 - 2 / 48000.0, 1e-15);
  // A further note (the gate does not change) touches nothing: no call reaches the section.
  lfo.section.reset_set(0, lfo.engine.now + lfo.ms(5));
  const auto after = lfo.next();
  EXPECT_NEAR(after[5], out[63] - 6 * 2 / 48000.0, 1e-12);
}

TEST(LfoShape, SampleAndHoldTakesAValueAtEachWrap) {
  Lfo lfo;
  VORN::xoshiro_reset(1.5, lfo.section.noise_state());  // the top seeds it
  lfo.section.shape_set(3, 0);
  lfo.rate.assign(64, 6000);  // eight samples per cycle; a phase of exactly 1 passes
  const auto out = lfo.next();
  EXPECT_EQ(out[8], 0);  // nothing held before the first wrap
  EXPECT_NE(out[9], 0);
  for (int i = 9; i < 17; ++i) EXPECT_EQ(out[i], out[9]);
  EXPECT_NE(out[17], out[9]);
  for (double v : out) EXPECT_TRUE(v >= -1 && v < 1);
}

// Unread blocks give 0, while the phase and the sample-and-hold run on as if read: once read
// again, the output is that of an LFO read all along.
TEST(LfoShape, UnreadBlocksKeepThePhaseAndTheHeldValue) {
  Lfo read, unread;
  for (Lfo* lfo : {&read, &unread}) {
    VORN::xoshiro_reset(1.5, lfo->section.noise_state());
    lfo->section.shape_set(3, 0);
    lfo->rate.assign(64, 1100);
  }
  unread.section.set_output_used(false);
  for (int b = 0; b < 5; ++b) {
    read.next();
    for (double v : unread.next()) EXPECT_EQ(v, 0);
  }
  unread.section.set_output_used(true);
  for (double shape : {3.0, 1.0}) {  // sample and hold, then saw_down (the phase)
    read.section.shape_set(shape, 0);
    unread.section.shape_set(shape, 0);
    EXPECT_EQ(unread.next(), read.next());
  }
}

TEST(LfoShape, ChoiceOutsideTheShapesIsSilent) {
  for (double index : {-1.0, 4.0, double(NAN)}) {
    SCOPED_TRACE(index);
    Lfo lfo;
    lfo.section.shape_set(index, 0);
    for (double v : lfo.next()) EXPECT_EQ(v, 0);
  }
}

}  // namespace

namespace {

TEST(LfoShape, DataViewNoticeRereadsTheSineTable) {
  Driven<LfoShape> d(48000, 64);
  VORN::DataRef sinus;
  sinus.setup("VORNDefaultSinus", 1);
  d.section.bind_table_view(sinus);
  d.section.table_view()->requestSize(16384, 1);
  d.section.table_view()->allocateIfNeeded();
  d.section.rebind_table();
  EXPECT_EQ(d.section.last_table_index(), 16383);
  // The runner replaces the table with one of 32768 frames.
  std::vector<double> bigger(32768, 0.25);
  sinus.freeMemory();
  sinus.data = reinterpret_cast<char*>(bigger.data());
  sinus.size = sinus.allocatedSize = bigger.size() * sizeof(double);
  d.section.processDataViewUpdate(0, 0);
  EXPECT_EQ(d.section.last_table_index(), 16383);
  d.section.processDataViewUpdate(1, 0);
  EXPECT_EQ(d.section.last_table_index(), 32767);
  const double rate[] = {1, 1, 1, 1};
  EXPECT_EQ(d.block(4, {rate})[0], 0.25);  // "sin" reads the new table
  sinus.data = nullptr;
  sinus.size = sinus.allocatedSize = 0;
}

}  // namespace
