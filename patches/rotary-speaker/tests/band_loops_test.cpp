// The phaser's and the flanger's block loops, one band and both bands side by side, against
// the operators' steps sample by sample, bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "operators/cosine_table.hpp"
#include "operators/triangle.hpp"
#include "signal_loops.hpp"

namespace {

using VORN::Index;
using namespace VORN::rotary;

// Sample rate for every block loop and for the expected delay in samples: d = RATE * D * 0.001, so
// a D of 2 gives 96 samples.
constexpr double RATE = 48000;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Compares bit patterns, not values, so NaNs, which never compare equal, must match exactly, and
// so must the sign of a zero.
void expectSameBits(const std::vector<double>& got, const std::vector<double>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::bit_cast<uint64_t>(got[i]), std::bit_cast<uint64_t>(expected[i]));
  }
}

// A rotor phase ramp of a band (rising past 1, or falling below 0), with a NaN and an infinity
// in the second block.
std::vector<double> rotorPhase(int band, int block, Index n) {
  // Blocks continue one another: sample i of block b is ramp step b*n+i, so for band 0 with n =
  // 32, block 1 starts at 0.93 + 0.004*32 = 1.058, already past 1.
  std::vector<double> c(n);
  for (Index i = 0; i < n; ++i)
    c[i] = (band == 0 ? 0.93 : -0.05) + (band == 0 ? 0.004 : -0.003) * double(block * n + i);
  // Only blocks longer than 9 samples get the NaN and the infinity; band 1 gets the negative
  // infinity, in the direction of its falling ramp.
  if (block == 1 && n > 9) c[3] = NaN, c[9] = band == 0 ? INF : -INF;
  return c;
}

struct Sizes {
  const char* name;
  Index n;
};
// As the names say, these lengths fall short of a chunk, fill exactly one, and span several with a
// remainder.
constexpr Sizes SIZES[] = {{"short", 5}, {"one chunk", 32}, {"chunks and a rest", 77}};

// Each band's flanger control, sample by sample.
struct FlangerBand {
  ops::Slide slide;
  // c and x are inputs; s, D and d are filled both by step and by the loop under test, and then
  // compared.
  std::vector<double> c, x, s, D, d;

  FlangerBand(int band, int block, Index n, double coefficient)
      : c(rotorPhase(band, block, n)), x(n), s(n), D(n), d(n) {
    slide.coefficient = coefficient;
    // Band 1's depth runs one above band 0's, so a pair loop that mixed up its bands would give
    // different numbers.
    for (Index i = 0; i < n; ++i) x[i] = 0.5 + 0.01 * double(i) + double(band);
  }
  // The control holds the vectors' data pointers, so the vectors must not be resized while it is
  // in use.
  FlangerControl control() { return {slide, c.data(), x.data(), s.data(), D.data(), d.data()}; }
  void step(Index n) {
    for (Index i = 0; i < n; ++i) {
      // The reference flanger reads the triangle half a cycle on from the rotor phase, while the
      // phaser's reference uses the phase itself.
      s[i] = slide.step(ops::triangle(c[i] + 0.5));
      D[i] = x[i] * s[i];
      d[i] = RATE * D[i] * 0.001;
    }
  }
  void expectSame(const FlangerBand& expected) const {
    expectSameBits(s, expected.s);
    expectSameBits(D, expected.D);
    expectSameBits(d, expected.d);
    // The slide's state must also match, since the next block starts from it.
    EXPECT_EQ(slide.y, expected.slide.y);
  }
};

TEST(FlangerControlBlocks, GiveTheSlidesStepsBitForBit) {
  for (const Sizes& size : SIZES) {
    SCOPED_TRACE(size.name);
    const Index n = size.n;
    // The bands are rebuilt every block, so each slide's state is carried across blocks in these
    // variables and set back before stepping.
    double y_single = 0, y_pair[2] = {0, 0}, y_expected[2] = {0, 0};
    for (int block = 0; block < 3; ++block) {
      SCOPED_TRACE(block);
      // Band 1 slides with a different coefficient, so the pair's two bands take different paths.
      FlangerBand expected[] = {{0, block, n, 0.001}, {1, block, n, 0.0025}};
      FlangerBand single{0, block, n, 0.001};
      FlangerBand pair[] = {{0, block, n, 0.001}, {1, block, n, 0.0025}};
      single.slide.y = y_single;
      for (int k = 0; k < 2; ++k) expected[k].slide.y = y_expected[k], pair[k].slide.y = y_pair[k];
      for (FlangerBand& b : expected) b.step(n);
      flangerControlBlock(single.control(), n, RATE);
      // Single and pair run the same band-0 inputs, so both must equal expected[0] for band 0.
      flangerControlPairBlock({pair[0].control(), pair[1].control()}, n, RATE);
      single.expectSame(expected[0]);
      for (int k = 0; k < 2; ++k) pair[k].expectSame(expected[k]);
      y_single = single.slide.y;
      for (int k = 0; k < 2; ++k) y_pair[k] = pair[k].slide.y, y_expected[k] = expected[k].slide.y;
    }
  }
}

// A band's phaser state and signals; the expected band runs the single stages sample by sample.
struct PhaserBand {
  ops::Slide slide;
  ops::AllpassStage left_a, left_b, right_a, right_b;
  // Maps slide output 0..1 to 1500..4500 with exponent 1.5; map_three_halves is the call the
  // reference makes on it.
  ops::ScaleMap sweep = {.in_low = 0, .in_high = 1, .out_low = 1500, .out_high = 4500,
                         .exponent = 1.5};
  std::vector<double> c, L, R, m, g, s, f, b0, a1, outLeft, outRight;

  // c stays empty until fill, which every block calls before stepping.
  explicit PhaserBand(Index n)
      : L(n), R(n), m(n), g(n), s(n), f(n), b0(n), a1(n), outLeft(n), outRight(n) {}
  void fill(int band, int block, Index n) {
    c = rotorPhase(band, block, n);
    for (Index i = 0; i < n; ++i) {
      // t continues across blocks, so the signals run on unbroken from one block to the next.
      const double t = double(block * n + i);
      L[i] = std::sin(0.3 * t + band), R[i] = std::cos(0.11 * t) - 0.25 * band;
      // m crossfades from dry to wet and g scales the result: at m = 0.25, g = 1 + 0.41*0.25 =
      // 1.1025.
      m[i] = 0.25 + 0.002 * double(i), g[i] = 1 + 0.41 * m[i];
    }
  }
  PhaserSignals signals() {
    // Pointers go in the order of PhaserSignals' fields, so swapping two here swaps their meaning
    // in the loop.
    return {c.data(), L.data(), R.data(),  m.data(),        g.data(),        s.data(),
            f.data(), b0.data(), a1.data(), outLeft.data(), outRight.data()};
  }
  void step(Index n, double q) {
    for (Index i = 0; i < n; ++i) {
      s[i] = slide.step(ops::triangle(c[i]));
      f[i] = sweep.map_three_halves(s[i]);
      const ops::AllpassCoefficients k = ops::allpass_coefficients(f[i], q, RATE);
      b0[i] = k.b0, a1[i] = k.a1;
      // Each channel runs its two stages in series, left_a into left_b, both on the same
      // coefficients.
      const double wl = left_b.step(left_a.step(L[i], k), k);
      const double wr = right_b.step(right_a.step(R[i], k), k);
      // The loop must use this exact form, dry plus m times the difference, since an algebraically
      // equal form such as (1 - m) * L + m * wl can differ in the last bit.
      outLeft[i] = g[i] * (L[i] + m[i] * (wl - L[i]));
      outRight[i] = g[i] * (R[i] + m[i] * (wr - R[i]));
    }
  }
  void expectSame(const PhaserBand& expected) const {
    for (auto member : {&PhaserBand::s, &PhaserBand::f, &PhaserBand::b0, &PhaserBand::a1,
                        &PhaserBand::outLeft, &PhaserBand::outRight})
      expectSameBits(this->*member, expected.*member);
    EXPECT_EQ(slide.y, expected.slide.y);
    // All four stages' inputs and outputs back must match, as the next block starts from them.
    for (auto stage : {&PhaserBand::left_a, &PhaserBand::left_b, &PhaserBand::right_a,
                       &PhaserBand::right_b}) {
      for (auto member : {&ops::AllpassStage::x1, &ops::AllpassStage::x2,
                          &ops::AllpassStage::y1, &ops::AllpassStage::y2})
        EXPECT_EQ((this->*stage).*member, (expected.*stage).*member);
    }
  }
};

// One band's phaser through the block loop: the single one, or a pair's band k.
struct PhaserLoop {
  // Pairs each stage with the same stage of the other channel; keep writes the pair's state back
  // into the band, so the state lives in the band between blocks.
  ops::AllpassPair first, second;
  explicit PhaserLoop(const PhaserBand& b)
      : first(ops::AllpassPair::of(b.left_a, b.right_a)),
        second(ops::AllpassPair::of(b.left_b, b.right_b)) {}
  Phaser phaser(PhaserBand& b, double q) { return {b.slide, first, second, b.sweep, q}; }
  void keep(PhaserBand& b) const {
    first.keep(b.left_a, b.right_a);
    second.keep(b.left_b, b.right_b);
  }
};

// Second stages that start as they do from a reset (their inputs back are the first stages'
// outputs back), or with an input back of their own (the loop then takes the plain steps until
// the states join), in the low band's left channel or the high band's right channel.
struct SecondStageStart {
  const char* name;
  int band;
  // Selects which input back of the chosen second stage is set before the first block; value is
  // what it is set to.
  double ops::AllpassStage::*input;
  ops::AllpassStage PhaserBand::*stage;
  double value;
};
constexpr SecondStageStart STARTS[] = {
    {"in a row", 0, &ops::AllpassStage::x1, &PhaserBand::left_b, 0.0},
    {"low left x1 off", 0, &ops::AllpassStage::x1, &PhaserBand::left_b, 0.3},
    {"high right x2 off", 1, &ops::AllpassStage::x2, &PhaserBand::right_b, -0.2}};

// Qualities: 1 (the section's, whose division the coefficients leave out) and another.
constexpr double QUALITIES[] = {1, 0.7};

TEST(PhaserBlocks, GiveTheStagesStepsBitForBit) {
  for (const double q : QUALITIES)
    for (const SecondStageStart& start : STARTS)
      for (const Sizes& size : SIZES) {
        SCOPED_TRACE(q);
        SCOPED_TRACE(start.name);
        SCOPED_TRACE(size.name);
        const Index n = size.n;
        PhaserBand expected[] = {PhaserBand(n), PhaserBand(n)};
        PhaserBand pair[] = {PhaserBand(n), PhaserBand(n)};
        PhaserBand single(n);
        // Only band 1 gets the 0.003 slide coefficient; single runs band 0 and keeps the default.
        expected[1].slide.coefficient = pair[1].slide.coefficient = 0.003;
        for (PhaserBand* b : {&expected[start.band], &pair[start.band], &single})
          if (b != &single || start.band == 0) (b->*start.stage).*start.input = start.value;
        for (int block = 0; block < 3; ++block) {
          SCOPED_TRACE(block);
          for (int k = 0; k < 2; ++k) expected[k].fill(k, block, n), pair[k].fill(k, block, n);
          single.fill(0, block, n);
          for (PhaserBand& b : expected) b.step(n, q);
          // Loop objects are built afresh each block from the bands' current stages and kept back
          // afterwards, so state crosses blocks only through the bands.
          PhaserLoop one(single);
          phaserBlock(one.phaser(single, q), single.signals(), n, RATE);
          one.keep(single);
          PhaserLoop low(pair[0]), high(pair[1]);
          phaserPairBlock({low.phaser(pair[0], q), high.phaser(pair[1], q)},
                          {pair[0].signals(), pair[1].signals()}, n, RATE);
          low.keep(pair[0]);
          high.keep(pair[1]);
          single.expectSame(expected[0]);
          for (int k = 0; k < 2; ++k) pair[k].expectSame(expected[k]);
        }
      }
}

// Both bands' phasers with both bands' flanger controls made in their loop: each as its
// operators' steps give it.
TEST(PhaserBlocks, MakeTheFlangerControlsBesideBitForBit) {
  for (const double q : QUALITIES)
    for (const Sizes& size : SIZES) {
      SCOPED_TRACE(q);
      SCOPED_TRACE(size.name);
      const Index n = size.n;
      PhaserBand expected[] = {PhaserBand(n), PhaserBand(n)};
      PhaserBand got[] = {PhaserBand(n), PhaserBand(n)};
      expected[1].slide.coefficient = got[1].slide.coefficient = 0.003;
      // Band 1's flanger slide starts 0.4 above band 0's, so the two flanger controls never start
      // equal.
      double y_got[2] = {0, 0.4}, y_expected[2] = {0, 0.4};
      for (int block = 0; block < 3; ++block) {
        SCOPED_TRACE(block);
        FlangerBand expected_flanger[] = {{0, block, n, 0.001}, {1, block, n, 0.0025}};
        FlangerBand flanger[] = {{0, block, n, 0.001}, {1, block, n, 0.0025}};
        for (int k = 0; k < 2; ++k) {
          expected[k].fill(k, block, n), got[k].fill(k, block, n);
          expected_flanger[k].slide.y = y_expected[k], flanger[k].slide.y = y_got[k];
          expected[k].step(n, q);
          expected_flanger[k].step(n);
        }
        PhaserLoop low(got[0]), high(got[1]);
        // One call makes both bands' phasers and both flanger controls; each output must equal
        // what the separate reference steps give.
        phaserFlangerPairBlock({low.phaser(got[0], q), high.phaser(got[1], q)},
                               {got[0].signals(), got[1].signals()},
                               {flanger[0].control(), flanger[1].control()}, n, RATE);
        low.keep(got[0]);
        high.keep(got[1]);
        for (int k = 0; k < 2; ++k) {
          got[k].expectSame(expected[k]);
          flanger[k].expectSame(expected_flanger[k]);
          y_got[k] = flanger[k].slide.y, y_expected[k] = expected_flanger[k].slide.y;
        }
      }
    }
}

// Bands whose controls are one (the same phases through slides in one state, one sweep and
// quality: the loop then makes each once), or apart in one of these: each band as its
// operators' steps give it.
struct TwinCase {
  const char* name;
  // These are band 1's settings; each case but the first changes one of them from band 0's.
  double slide_y, last_phase_shift, sweep_high, q, flanger_coefficient;
};
constexpr TwinCase TWIN_CASES[] = {
    {"twins", 0, 0, 4500, 1, 0.001},
    {"phaser slides apart", 1e-9, 0, 4500, 1, 0.001},
    {"a phase apart", 0, 1e-12, 4500, 1, 0.001},
    {"sweeps apart", 0, 0, 4501, 1, 0.001},
    {"qualities apart", 0, 0, 4500, 0.7, 0.001},
    {"flanger slides apart", 0, 0, 4500, 1, 0.0025},
};

TEST(PhaserBlocks, MakeTwinControlsOnceBitForBit) {
  for (const TwinCase& t : TWIN_CASES)
    for (const Sizes& size : SIZES) {
      SCOPED_TRACE(t.name);
      SCOPED_TRACE(size.name);
      const Index n = size.n;
      PhaserBand expected[] = {PhaserBand(n), PhaserBand(n)};
      PhaserBand got[] = {PhaserBand(n), PhaserBand(n)};
      expected[1].slide.y = got[1].slide.y = t.slide_y;
      expected[1].sweep.out_high = got[1].sweep.out_high = t.sweep_high;
      const double q[] = {1, t.q};
      double y_got[2] = {0, 0}, y_expected[2] = {0, 0};
      for (int block = 0; block < 3; ++block) {
        SCOPED_TRACE(block);
        // Both bands on the low band's phases, each with its own signal and flanger depth.
        FlangerBand expected_flanger[] = {{0, block, n, 0.001},
                                          {1, block, n, t.flanger_coefficient}};
        FlangerBand flanger[] = {{0, block, n, 0.001}, {1, block, n, t.flanger_coefficient}};
        for (int k = 0; k < 2; ++k) {
          expected[k].fill(k, block, n), got[k].fill(k, block, n);
          // This is set after fill, which loads each band's own phases, so all four paths follow
          // band 0's ramp.
          expected[k].c = got[k].c = expected_flanger[k].c = flanger[k].c = rotorPhase(0, block, n);
          if (k == 1)
            for (std::vector<double>* c :
                 {&expected[k].c, &got[k].c, &expected_flanger[k].c, &flanger[k].c})
              c->back() += t.last_phase_shift;
          expected_flanger[k].slide.y = y_expected[k], flanger[k].slide.y = y_got[k];
          expected[k].step(n, q[k]);
          expected_flanger[k].step(n);
        }
        PhaserLoop low(got[0]), high(got[1]);
        phaserFlangerPairBlock({low.phaser(got[0], q[0]), high.phaser(got[1], q[1])},
                               {got[0].signals(), got[1].signals()},
                               {flanger[0].control(), flanger[1].control()}, n, RATE);
        low.keep(got[0]);
        high.keep(got[1]);
        for (int k = 0; k < 2; ++k) {
          SCOPED_TRACE(k);
          got[k].expectSame(expected[k]);
          flanger[k].expectSame(expected_flanger[k]);
          // The loop must leave band 1's phaser slide coefficient as it was set.
          EXPECT_EQ(got[k].slide.coefficient, expected[k].slide.coefficient);
          y_got[k] = flanger[k].slide.y, y_expected[k] = expected_flanger[k].slide.y;
        }
      }
    }
}

// A flanger line of 512 frames as the section sets it up.
struct FlangerLine {
  std::vector<double> memory = std::vector<double>(512, 0.0);
  ops::DelayLine line;
  FlangerLine() {
    // The delay is capped at 384 frames, inside the 512 frames bound below.
    line.max_delay = 384;
    line.bind(memory.data(), 512);
    line.clear();
  }
};

TEST(FlangerLinesBlock, GivesTheLinesStepsBitForBit) {
  // Delays at rest one sample back, at rest far back, moving far back, moving across both, and
  // a NaN; blocks of more than one chunk of the lines' read loops.
  const Index n = 100;
  FlangerLine left, right, expected_left, expected_right;
  for (int block = 0; block < 5; ++block) {
    SCOPED_TRACE(block);
    std::vector<double> L(n), R(n), d(n), g(n), wetLeft(n), wetRight(n), outLeft(n),
        outRight(n), expectLeft(n), expectRight(n);
    for (Index i = 0; i < n; ++i) {
      const double t = double(block * n + i);
      L[i] = std::sin(0.21 * t), R[i] = std::cos(0.05 * t) - 0.5;
      // Block 3's last delay is 0.5 + 0.9*99 = 89.6 samples; block 4 repeats block 3's ramp and
      // adds a NaN delay and an infinite input.
      const double moving[] = {0.0, 37.25, 2.5 + 0.3 * double(i), 0.5 + 0.9 * double(i),
                               0.5 + 0.9 * double(i)};
      d[i] = moving[block];
      g[i] = 0.7 + 0.001 * double(i);
    }
    if (block == 4) d[11] = NaN, R[5] = INF;
    for (Index i = 0; i < n; ++i) {
      expected_right.line.target = d[i];
      // The reference is each line's output plus the dry input, times g, taken one sample at a
      // time.
      expectRight[i] = g[i] * (expected_right.line.process(R[i]) + R[i]);
      expected_left.line.target = d[i];
      expectLeft[i] = g[i] * (expected_left.line.process(L[i]) + L[i]);
    }
    flangerLinesBlock(left.line, right.line, L.data(), R.data(), d.data(), g.data(),
                      wetLeft.data(), wetRight.data(), outLeft.data(), outRight.data(), n);
    expectSameBits(outLeft, expectLeft);
    expectSameBits(outRight, expectRight);
    // The lines' memory must match too, so the loop has to write the same frames as the single
    // steps.
    EXPECT_EQ(left.memory, expected_left.memory);
    EXPECT_EQ(right.memory, expected_right.memory);
  }
}

TEST(RotorBlock, GivesTheTableReadsBitForBit) {
  std::vector<double> table(16384);
  for (std::size_t i = 0; i < table.size(); ++i)
    table[i] = std::cos(2 * M_PI * double(i) / double(table.size()));
  ops::CosineTable cosine;
  cosine.bind(table.data(), Index(table.size()));
  const Index n = 150;  // chunks and a rest
  std::vector<double> phi(n), L(n), R(n), p(n), g(n), a(n), b(n), outLeft(n), outRight(n);
  for (Index i = 0; i < n; ++i) {
    // Phases run from -3.1 up to -3.1 + 0.0437*149 = 3.4113.
    phi[i] = -3.1 + 0.0437 * double(i);
    L[i] = std::sin(0.3 * double(i)), R[i] = std::cos(0.7 * double(i));
    p[i] = 0.5 - 0.001 * double(i), g[i] = 1 + 0.82 * p[i];
  }
  // Extreme and non-finite phases: whatever read gives for them, the block must give the same
  // bits.
  phi[7] = NaN, phi[20] = 3e9, phi[21] = -3e9, phi[90] = -INF;
  for (double offset : {0.25, 0.75}) {
    SCOPED_TRACE(offset);
    const double weight = 0.707107;
    rotorBlock(cosine, cosine, offset, weight, phi.data(), L.data(), R.data(), p.data(), g.data(),
               a.data(), b.data(), outLeft.data(), outRight.data(), n);
    std::vector<double> expectA(n), expectB(n), expectLeft(n), expectRight(n);
    for (Index i = 0; i < n; ++i) {
      expectA[i] = weight * cosine.read(phi[i]);
      expectB[i] = weight * cosine.read(phi[i] + offset);
      const double d = expectA[i] * L[i], e = expectB[i] * R[i];
      // Right takes the sum of the weighted products and left takes their difference, each
      // crossfaded by p and scaled by g.
      expectRight[i] = g[i] * (R[i] + p[i] * ((e + d) - R[i]));
      expectLeft[i] = g[i] * (L[i] + p[i] * ((d - e) - L[i]));
    }
    expectSameBits(a, expectA);
    expectSameBits(b, expectB);
    expectSameBits(outLeft, expectLeft);
    expectSameBits(outRight, expectRight);
    // Another band's blend on these weights.
    std::vector<double> blendLeft(n), blendRight(n);
    // The blend reuses a and b from the rotor block with the same inputs, so it must reproduce the
    // same outputs.
    rotorBlendBlock(a.data(), b.data(), L.data(), R.data(), p.data(), g.data(), blendLeft.data(),
                    blendRight.data(), n);
    expectSameBits(blendLeft, expectLeft);
    expectSameBits(blendRight, expectRight);
  }
}

}  // namespace
