// Two shifters on one pair of phases and one span (Shifter::process_pair) give what each gives
// alone, bit for bit: phases resting and sweeping down an octave and up, a moving span, phases
// outside 0..1 and NaN, non-finite input, and the first's output over the second's input or
// output.
#include "shifter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "operators/phase_ramp.hpp"
#include "same_bits.hpp"
#include "section_fixture.hpp"

namespace {

using reverb_test::Rig;

constexpr double RATE = 48000;
constexpr VORN::Index MAX_BLOCK = 256;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// One block of a shift pair's inputs.
struct Block {
  std::vector<double> left, right, phaseA, phaseB, span;
};

// Blocks of noise under phases that rest, then sweep at the octave's 4 Hz and at -5 Hz, with a
// span ramping from 6000 to 4800 samples; one block holds phases outside 0..1 and NaNs.
std::vector<Block> blocks() {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> noise(-1, 1);
  ops::PhaseRamp ramp;
  ramp.prepare(RATE);
  std::vector<Block> all;
  int b = 0;
  for (std::size_t n : {128u, 1u, 7u, 128u, 256u, 64u, 129u, 128u, 33u, 128u, 200u, 128u}) {
    Block k{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n),
            std::vector<double>(n), std::vector<double>(n)};
    const double hz = b < 2 ? 0 : b < 7 ? 4 : -5;
    for (std::size_t i = 0; i < n; ++i) {
      k.left[i] = noise(random);
      k.right[i] = noise(random);
      k.phaseA[i] = ramp.next(-1, hz);
      k.phaseB[i] = ops::wrap_phase(k.phaseA[i] - 0.5);
      k.span[i] = b < 5 ? 6000 : std::max(4800.0, 6000 - 2.0 * double(i + 128 * (b - 5)));
    }
    if (b == 6) {
      k.left[3] = NaN, k.right[4] = std::numeric_limits<double>::infinity();
      k.phaseA[10] = 1.5, k.phaseB[11] = -0.25, k.phaseA[12] = NaN, k.span[13] = NaN;
    }
    all.push_back(std::move(k));
    ++b;
  }
  return all;
}

// Where the first's output goes: its own buffer, over the second's input (which the second then
// reads), the second's output buffer, or one sample before it (the second's output then written
// over all but the first's first sample).
enum class FirstOut { Apart, OverInput, OnSecondOut, OneOn };

TEST(Shifter, PairMatchesEachShifterAlone) {
  for (FirstOut place :
       {FirstOut::Apart, FirstOut::OverInput, FirstOut::OnSecondOut, FirstOut::OneOn}) {
    SCOPED_TRACE(int(place));
    const bool outputOverInput = place == FirstOut::OverInput;
    Rig<VORN::VORNSubpatcher_1109> aloneL{RATE, MAX_BLOCK}, pairL{RATE, MAX_BLOCK};
    Rig<VORN::VORNSubpatcher_1110> aloneR{RATE, MAX_BLOCK}, pairR{RATE, MAX_BLOCK};
    int b = 0;
    for (Block& k : blocks()) {
      SCOPED_TRACE(b++);
      const VORN::Index n = k.left.size();
      std::vector<double> wantR(n), wantL(n), gotR(n), gotL(n + 1);
      // With outputOverInput the right one's output goes to the left input's buffer, which the
      // left one then reads.
      std::vector<double> leftIn = k.left;
      aloneR.run({k.right.data(), k.phaseA.data(), k.phaseB.data(), k.span.data()},
                 {outputOverInput ? k.left.data() : wantR.data()}, n);
      if (outputOverInput) wantR = k.left, k.left = leftIn;
      aloneL.run({(outputOverInput ? wantR : leftIn).data(), k.phaseA.data(), k.phaseB.data(),
                  k.span.data()},
                 {wantL.data()}, n);
      double* const firstOuts[] = {gotR.data(), k.left.data(), gotL.data(), gotL.data()};
      double* firstOut = firstOuts[int(place)];
      double* secondOut = gotL.data() + (place == FirstOut::OneOn ? 1 : 0);
      VORN::reverb::Shifter::process_pair(pairR.section, pairL.section, k.right.data(),
                                          k.left.data(), k.phaseA.data(), k.phaseB.data(),
                                          k.span.data(), firstOut, secondOut, n);
      for (VORN::Index i = 0; i < n; ++i) {
        if (place == FirstOut::Apart || place == FirstOut::OverInput) {
          ASSERT_TRUE(same_bits(firstOut[i], wantR[i])) << i;
        }
        ASSERT_TRUE(same_bits(secondOut[i], wantL[i])) << i;
      }
      if (place == FirstOut::OneOn) {
        ASSERT_TRUE(same_bits(firstOut[0], wantR[0]));
      }
    }
  }
}

// A resting pair (process_resting_pair: phases and span as numbers) gives what each shifter gives
// alone on blocks of those numbers: phases 0 and 0.5 (one tap a sample back), others, ends and
// outside 0..1, delays below 2, spans of 0 and NaN; a change of delay; the first's output over
// the second's input refused, with nothing done; both outputs in one buffer.
TEST(Shifter, RestingPairMatchesEachShifterAlone) {
  struct Rest {
    double pa, pb, span;
  };
  const Rest rests[] = {{0, 0.5, 4800},   {0, 0.5, 4800}, {0, 0.5, 4800},  {0.3, 0.8, 4800},
                        {0.3, 0.8, 4800}, {1, 0.5, 3},    {1, 0.5, 3},     {0.25, 0.75, 6000},
                        {1.5, -0.25, 40}, {0.7, 0.2, 0},  {0.7, 0.2, NaN}, {0.7, 0.2, NaN},
                        {0, 0.5, 4800},   {0, 0.5, 4800}};
  std::mt19937 random(6);
  std::uniform_real_distribution<double> noise(-1, 1);
  Rig<VORN::VORNSubpatcher_1109> aloneL{RATE, MAX_BLOCK}, pairL{RATE, MAX_BLOCK};
  Rig<VORN::VORNSubpatcher_1110> aloneR{RATE, MAX_BLOCK}, pairR{RATE, MAX_BLOCK};
  Rig<VORN::VORNSubpatcher_1109> twinL{RATE, MAX_BLOCK};
  Rig<VORN::VORNSubpatcher_1110> twinR{RATE, MAX_BLOCK};
  int b = 0;
  for (const Rest& r : rests) {
    const VORN::Index n = b % 3 == 2 ? 7 : 128;
    SCOPED_TRACE(testing::Message()
                 << "block " << b++ << ": " << r.pa << ", " << r.pb << ", " << r.span);
    std::vector<double> left(n), right(n), pa(n, r.pa), pb(n, r.pb), span(n, r.span);
    std::vector<double> wantL(n), wantR(n), gotL(n), gotR(n);
    for (VORN::Index i = 0; i < n; ++i) left[i] = noise(random), right[i] = noise(random);
    aloneR.run({right.data(), pa.data(), pb.data(), span.data()}, {wantR.data()}, n);
    aloneL.run({left.data(), pa.data(), pb.data(), span.data()}, {wantL.data()}, n);
    EXPECT_FALSE(VORN::reverb::Shifter::process_resting_pair(pairR.section, pairL.section,
                                                             right.data(), left.data(), r.pa, r.pb,
                                                             r.span, left.data(), gotL.data(), n));
    ASSERT_TRUE(VORN::reverb::Shifter::process_resting_pair(pairR.section, pairL.section,
                                                            right.data(), left.data(), r.pa, r.pb,
                                                            r.span, gotR.data(), gotL.data(), n));
    for (VORN::Index i = 0; i < n; ++i) {
      ASSERT_TRUE(same_bits(gotR[i], wantR[i])) << i;
      ASSERT_TRUE(same_bits(gotL[i], wantL[i])) << i;
    }
    // Both outputs in one buffer, the second's one sample on: written over all but the first's
    // first sample. The twin pair runs the same block on the same state.
    std::vector<double> both(n + 1);
    ASSERT_TRUE(VORN::reverb::Shifter::process_resting_pair(
        twinR.section, twinL.section, right.data(), left.data(), r.pa, r.pb, r.span, both.data(),
        both.data() + 1, n));
    ASSERT_TRUE(same_bits(both[0], wantR[0]));
    for (VORN::Index i = 0; i < n; ++i) ASSERT_TRUE(same_bits(both[i + 1], wantL[i])) << i;
  }
}

}  // namespace
