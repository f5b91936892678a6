// "Gate~" and "Chorus~" in process.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "chorus.hpp"
#include "feedback.hpp"
#include "section_fixture.hpp"

namespace reverb_test {
namespace {

// The gate's gain, read from its output for a constant input of `level` dB after its envelope
// has settled (attack 250 ms).
double gate_gain(double level_db) {
  Rig<VORN::VORNSubpatcher_1119> rig(48000, 480);
  rig.section.initializeObjects();
  for (VORN::ClockId clock : VORN::VORNSubpatcher_1119::CLOCK_LOADMESS)
    rig.section.processClockEvent(0, clock, false, 0);
  const double x = std::pow(10.0, level_db / 20);
  std::vector<double> in(480, x), outL(480), outR(480);
  for (int b = 0; b < 40; ++b) rig.run({in.data(), in.data()}, {outL.data(), outR.data()}, 480);
  return outL.back() / x;
}

uint64_t bits(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

TEST(Gate, ClosedBelowMinus36OpenFromMinus24) {
  EXPECT_EQ(gate_gain(-40), 0);
  EXPECT_EQ(gate_gain(-24), 1);
  EXPECT_EQ(gate_gain(-10), 1);
  const double middle = gate_gain(-30);
  EXPECT_GT(middle, 0);
  EXPECT_LT(middle, 1);
}

// Feedback~'s silent loop frame by frame: both channels' wandering frequency shifts (seeded as
// the tests seed the section) and each output's +0 times the shifted cosines, through the gate.
struct SilentSteps {
  ops::RandomRamp wander[2];
  ops::PhaseRamp oscillator[2];

  explicit SilentSteps(double rate) {
    wander[0].seed(1234.5);
    wander[1].seed(6789.25);
    for (int k = 0; k < 2; ++k) wander[k].prepare(rate), oscillator[k].prepare(rate);
  }
  // Channel k's next output.
  double next(int k) {
    constexpr double TWO_PI = 6.283185307179586;
    const double p = oscillator[k].next(-1, 2 * wander[k].next());
    const double shifted = 0.0 * std::cos(TWO_PI * (p + 0.25)) + 0.0 * std::cos(TWO_PI * p);
    return 0.0 * shifted;
  }
};

// Without loop gain Feedback~'s network stays at +0, so each output is +0 times the cosines of
// the wandering frequency shift's phase, summed, through the closed gate: only the cosines' signs
// reach it. Bit for bit the per-sample steps with the library's cosine, over three seconds
// (the phases turn and each random ramp draws new segments), for blocks of uneven lengths; the
// oscillators' phases after each block too. At 12 Hz a block's phases may pass every sign
// without a wrap.
TEST(Feedback, SilentLoopGivesTheSignsOfItsShiftedZeros) {
  for (const double rate : {48000.0, 12.0}) {
    SCOPED_TRACE(rate);
    Rig<VORN::VORNSubpatcher_1127> rig(rate, 1000);
    rig.section.initializeObjects(1234.5, 6789.25);
    SilentSteps model(rate);
    const VORN::Index sizes[] = {128, 7, 1000, 300, 64};
    std::vector<double> in(1000, 0.25), outL(1000), outR(1000);
    int negative = 0;
    for (int block = 0, frames = 0; frames < std::max(3 * rate, 60000.0); ++block) {
      const VORN::Index n = sizes[block % 5];
      rig.run({in.data(), in.data()}, {outL.data(), outR.data()}, n);
      for (VORN::Index i = 0; i < n; ++i)
        for (int k = 0; k < 2; ++k) {
          const double want = model.next(k);
          ASSERT_EQ(bits((k == 0 ? outL : outR)[i]), bits(want))
              << "channel " << k << " block " << block << " sample " << i;
          negative += std::signbit(want);
        }
      for (int k = 0; k < 2; ++k)  // the phases the loop takes up again once it has gain
        ASSERT_EQ(bits(rig.section.shift_phase(k)), bits(model.oscillator[k].phase)) << block;
      frames += int(n);
    }
    EXPECT_GT(negative, 10000);  // both signs seen
  }
}

// While Feedback~ says it ignores its input, the block gives the same outputs and leaves the
// same state whatever the input: a second Feedback~ gets other input (NaN, infinities, -0,
// louder noise) in those blocks and the same otherwise, and every output stays alike. The loop
// gain rises from 0 and falls back to 0 (the filters then still ring); meanwhile the loop sounds
// through its started gate.
TEST(Feedback, IgnoresItsInputOnlyWhenItSaysSo) {
  Rig<VORN::VORNSubpatcher_1127> told(48000, 128), other(48000, 128);
  for (auto* rig : {&told, &other}) {
    rig->section.initializeObjects(1.5, 2.5);
    for (VORN::ClockId clock : VORN::VORNSubpatcher_1119::CLOCK_LOADMESS)  // the gate's set-up
      rig->section.gate.processClockEvent(0, clock, false, 0);
  }
  std::vector<double> in(128), strange(128), outL(128), outR(128), gotL(128), gotR(128);
  int ignored = 0, heard = 0, sounding = 0, ringing = 0;
  for (int b = 0; b < 120; ++b) {
    SCOPED_TRACE(b);
    if (b == 20 || b == 60) {
      told.number("valin", "Feedback~/number_obj-16", b == 20 ? 60 : 0, told.engine.now);
      other.number("valin", "Feedback~/number_obj-16", b == 20 ? 60 : 0, other.engine.now);
    }
    for (int i = 0; i < 128; ++i) {
      in[i] = 0.5 * std::sin(0.05 * (b * 128 + i));
      const double odd[] = {std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -0.0, -HUGE_VAL};
      strange[i] = i % 5 == 0 ? odd[i % 4] : 3 * in[i] - 0.5;
    }
    const bool ignores = told.section.ignores_input();
    (ignores ? ignored : heard) += 1;
    told.run({in.data(), in.data()}, {outL.data(), outR.data()}, 128);
    const double* otherIn = ignores ? strange.data() : in.data();
    other.run({otherIn, otherIn}, {gotL.data(), gotR.data()}, 128);
    for (int i = 0; i < 128; ++i) {
      ASSERT_EQ(bits(gotL[i]), bits(outL[i])) << i;
      ASSERT_EQ(bits(gotR[i]), bits(outR[i])) << i;
      sounding += outL[i] != 0 && outR[i] != 0;
      ringing += b >= 64 && outL[i] != 0 && outR[i] != 0;
    }
  }
  EXPECT_GE(ignored, 20);
  EXPECT_GE(heard, 40);
  EXPECT_GE(sounding, 1280);  // the loop sounds once it has gain
  EXPECT_GE(ringing, 1280);   // and rings on without it
}

// A gate started with a 4 ms attack (longer than a block) and a 2 ms release, so that its
// envelope comes to rest quickly.
struct QuickGate : Rig<VORN::VORNSubpatcher_1119> {
  QuickGate() : Rig(48000, 128) {
    section.initializeObjects();
    for (VORN::ClockId clock : VORN::VORNSubpatcher_1119::CLOCK_LOADMESS)
      section.processClockEvent(0, clock, false, 0);
    number("valin", "Feedback~/Gate~/number_obj-20", 4, 0);
    number("valin", "Feedback~/Gate~/number_obj-22", 2, 0);
  }
};

// Blocks whose level rests (the envelope at its level, one threshold) give the same bits when
// the same threshold comes again on the block's last sample before every block, as the
// reference gate gets it. Same bits throughout: levels in the
// middle of the cosine curve, closed and open, signed zeros, non-finite input (level 0), a level
// held while the envelope still climbs towards it.
TEST(Gate, RestingBlocksMatchTheFrameByFrameSteps) {
  QuickGate gate, reference;
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Stretch {
    double left, right;  // magnitudes; the left one alternates its sign
    int blocks;
  };
  const Stretch stretches[] = {
      {0.02, 0.01, 6}, {0.0, 0.0, 4}, {0.1, 0.3, 4},   {-0.0, 0.0, 3}, {0.03, 0.02, 5},
      {inf, 0.0, 2},   {nan, 0.0, 2}, {0.001, 0.0, 3}, {0.5, 0.5, 2},  {0.04, 0.045, 40},
  };
  std::vector<double> inL(128), inR(128), outL(128), outR(128), refL(128), refR(128);
  int block = 0;
  for (const Stretch& s : stretches) {
    for (int b = 0; b < s.blocks; ++b, ++block) {
      SCOPED_TRACE(block);
      for (int i = 0; i < 128; ++i) {
        inL[i] = i % 2 == 0 ? s.left : -s.left;
        inR[i] = s.right;
      }
      gate.number("valin", "Feedback~/Gate~/number_obj-50", -24, gate.engine.now);
      reference.number("valin", "Feedback~/Gate~/number_obj-50", -24, reference.engine.now + 1e3);
      gate.run({inL.data(), inR.data()}, {outL.data(), outR.data()}, 128);
      reference.run({inL.data(), inR.data()}, {refL.data(), refR.data()}, 128);
      for (int i = 0; i < 128; ++i) {
        ASSERT_EQ(bits(outL[i]), bits(refL[i])) << i;
        ASSERT_EQ(bits(outR[i]), bits(refR[i])) << i;
      }
    }
  }
  // The last stretch ends at rest part-way open.
  EXPECT_GT(std::fabs(outR[0]), 0);
  EXPECT_LT(std::fabs(outR[0]), 0.045);
}

TEST(Chorus, ZeroPassesTheInputAndTheSweepStaysWithinAHundredSamples) {
  Rig<VORN::VORNSubpatcher_1126> rig(48000, 128);
  rig.section.numberobj_28_value_set(0);
  std::vector<double> in(128), outL(128), outR(128);
  for (int b = 0; b < 20; ++b) {
    for (int i = 0; i < 128; ++i) in[i] = std::sin(0.01 * (b * 128 + i));
    rig.run({in.data(), in.data()}, {outL.data(), outR.data()}, 128);
    ASSERT_EQ(outL, in);
    ASSERT_EQ(outR, in);
  }
  // Full chorus on a unit impulse train: every echo lies within 100 samples of its impulse.
  rig.section.numberobj_28_value_set(100);
  std::vector<double> pulses(128, 0.0);
  pulses[0] = 1;
  for (int b = 0; b < 400; ++b) {
    rig.run({pulses.data(), pulses.data()}, {outL.data(), outR.data()}, 128);
    for (int i = 101; i < 128; ++i) ASSERT_EQ(outL[i], 0) << b << " " << i;
  }
}

// At chorus 0 the wet gain ramps to +0 and a block without -0 input only writes the lines; the
// reference chorus gets a -0 in each block where the other gets a +0, which keeps it reading its
// lines. Same outputs bit for bit but at those samples while silent (NaN, infinite and -0
// input included; a block of samples near the largest double, whose reads overflow, makes NaN in
// both), and once the chorus opens again the lines read the same samples at the same delays.
// A gain that has come to rest at +0 in short blocks, then a -0 input in longer ones: the wet
// samples are heard again (their zeros' signs) and must be weighed by that +0 all block, not by
// the gain an earlier long block left further on.
TEST(Chorus, AGainRestingAtZeroWeighsEveryWetSampleOnceHeard) {
  Rig<VORN::VORNSubpatcher_1126> chorus(48000, 128);
  std::vector<double> in(128), outL(128), outR(128);
  const auto play = [&](int blocks, VORN::Index n, bool negativeZeros) {
    for (int b = 0; b < blocks; ++b) {
      for (VORN::Index i = 0; i < n; ++i)
        in[i] = negativeZeros && i % 3 == 0 ? -0.0 : std::sin(0.013 * double(b * n + i)) + 0.25;
      chorus.run({in.data(), in.data()}, {outL.data(), outR.data()}, n);
    }
  };
  chorus.number("valin", "Chorus~/number_obj-18", 100, 0);
  play(30, 128, false);  // the wet at full gain
  chorus.number("valin", "Chorus~/number_obj-18", 0, chorus.engine.now);
  play(50, 64, false);  // the gain falls to +0 (50 ms) and rests there
  play(1, 128, true);
  for (int i = 0; i < 128; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(outL[i], in[i]);  // a zero (of either sign) added
    ASSERT_EQ(outR[i], in[i]);
  }
}

TEST(Chorus, SilentLinesKeepWhatTheirReadsWouldLeave) {
  Rig<VORN::VORNSubpatcher_1126> chorus(48000, 128), reference(48000, 128);
  chorus.section.numberobj_28_value_set(0);
  reference.section.numberobj_28_value_set(0);
  std::vector<double> in(128), signed_in(128), outL(128), outR(128), refL(128), refR(128);
  const double inf = std::numeric_limits<double>::infinity();
  int negativeZeros = 0;
  for (int b = 0; b < 100; ++b) {
    SCOPED_TRACE(b);
    // Silent, opening on the last sample of block 29, silent again from block 50.
    if (b == 29 || b == 50) {
      for (auto* rig : {&chorus, &reference})
        rig->number("valin", "Chorus~/number_obj-18", b == 29 ? 100 : 0, rig->engine.now + 1e3);
    }
    for (int i = 0; i < 128; ++i) in[i] = std::sin(0.013 * (b * 128 + i)) + 0.25;
    if (b == 20) in[5] = inf;
    if (b == 21) in[77] = std::numeric_limits<double>::quiet_NaN();
    if (b >= 60 && b < 75)  // -0 in both: the wet samples' signs reach the outputs
      for (int i = 0; i < 128; i += 3) in[i] = -0.0;
    if (b == 90)
      for (int i = 0; i < 128; ++i) in[i] = i % 2 == 0 ? 1.5e308 : -1.5e308;
    const int zero = b < 29 || b >= 75 ? (b * 37) % 128 : -1;
    signed_in = in;
    if (zero >= 0) {
      in[zero] = 0.0;
      signed_in[zero] = -0.0;
    }
    chorus.run({in.data(), in.data()}, {outL.data(), outR.data()}, 128);
    reference.run({signed_in.data(), signed_in.data()}, {refL.data(), refR.data()}, 128);
    for (int i = 0; i < 128; ++i) {
      if (i == zero) continue;
      ASSERT_EQ(bits(outL[i]), bits(refL[i])) << i;
      ASSERT_EQ(bits(outR[i]), bits(refR[i])) << i;
    }
    if (b >= 70 && b < 75)  // silent again: a -0 input gives the wet sample's sign
      for (int i = 0; i < 128; i += 3) negativeZeros += std::signbit(outL[i]) ? 1 : 0;
    if (b == 90) {
      EXPECT_TRUE(std::isnan(outL[127]));
    }
  }
  EXPECT_GT(negativeZeros, 0);
}

}  // namespace
}  // namespace reverb_test
