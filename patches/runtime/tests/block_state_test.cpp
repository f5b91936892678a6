// Event sample offsets, signal buffers, missing channels and oversized blocks.
#include "runtime/block_state.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SampleOffsetOf, ClampsIntoTheBlock) {
  struct Case {
    double time, engine;
    VORN::Index block, expected;
  };
  // The offset is (time - engine) ms x 48 samples per ms, rounded, then held within 0..block-1.
  // For example, 100.5 gives 0.5 x 48 = 24.
  constexpr Case CASES[] = {
      {110, 100, 64, 63},  // 10 ms ahead at 48 kHz is past the block: its last sample
      {90, 100, 64, 0},    // in the past: sample 0
      {100.5, 100, 64, 24},   {100.01, 100, 64, 0},  // 0.48 samples rounds to 0
      {100.0105, 100, 64, 1},                        // 0.504 samples rounds up
      {105, 100, 0, 0},                              // before the first block
  };
  for (auto c : CASES) {
    SCOPED_TRACE(c.time);
    EXPECT_EQ(VORN::sampleOffsetOf(c.time, c.engine, 48000, c.block), c.expected);
  }
}

TEST(SignalBuffer, GrowsKeepingContentsAndZeroingTheRest) {
  VORN::SignalBuffer b;
  b.resize(4);
  b[3] = 2;
  b.resize(8);
  EXPECT_EQ(b[3], 2);
  EXPECT_EQ(b[7], 0);
  b.resize(2);  // the memory never shrinks
  // size() keeps the largest size asked for, 8, after a smaller resize.
  EXPECT_EQ(b.size(), 8u);
}

TEST(SignalBuffer, APartThatGrowsBackStartsFromZeros) {
  VORN::SignalBuffer b;
  b.resize(8);
  for (VORN::Index i = 0; i < 8; ++i) b[i] = double(i + 1);
  b.resize(4);
  // Regrowing to 8 zeros elements 4..7, although the memory still held 5..8 from before.
  b.resize(8);
  for (VORN::Index i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(b[i], i < 4 ? double(i + 1) : 0.0);
  }
}

TEST(Channels, MissingOnesUseTheZeroAndDummyBuffers) {
  VORN::SignalBuffer zero, dummy;
  zero.resize(4);
  dummy.resize(4);
  double in0[4] = {1, 2, 3, 4};
  const double* ins[] = {in0, nullptr};
  double out0[4];
  double* outs[] = {out0};
  EXPECT_EQ(VORN::inputOrZero(ins, 2, 0, zero), in0);
  // A null channel pointer gets the zero buffer.
  EXPECT_EQ(VORN::inputOrZero(ins, 2, 1, zero), zero.data());
  // So does an index past the channel count.
  EXPECT_EQ(VORN::inputOrZero(ins, 2, 5, zero), zero.data());
  EXPECT_EQ(VORN::outputOrDummy(outs, 1, 0, dummy), out0);
  // A missing output gets the dummy buffer, so writes to it go nowhere.
  EXPECT_EQ(VORN::outputOrDummy(outs, 1, 1, dummy), dummy.data());

  // stereoChannels applies the same fallbacks to channels 0 and 1 of both sides.
  const auto [inL, inR, outL, outR] = VORN::stereoChannels(ins, 2, outs, 1, zero, dummy);
  EXPECT_EQ(inL, in0);
  EXPECT_EQ(inR, zero.data());
  EXPECT_EQ(outL, out0);
  EXPECT_EQ(outR, dummy.data());
}

TEST(SplitOversizedBlock, RunsPiecesOfTheMaximum) {
  std::vector<double> in(10), out(10);
  for (int i = 0; i < 10; ++i) in[std::size_t(i)] = i;
  const double* ins[] = {in.data()};
  double* outs[] = {out.data()};
  std::vector<VORN::Index> pieces;
  auto copy = [&](const double* const* i, VORN::Index, double* const* o, VORN::Index,
                  VORN::Index n) {
    pieces.push_back(n);
    for (VORN::Index k = 0; k < n; ++k) o[0][k] = i[0][k] * 2;
  };
  // A block no larger than the maximum is not split: false, and nothing runs.
  EXPECT_FALSE(VORN::splitOversizedBlock<2>(ins, 1, outs, 1, 4, 4, copy));
  // Ten frames with a maximum of 4 run as 4, 4 and 2. Each piece's pointers are moved forward, so
  // every output sample lines up with its input.
  EXPECT_TRUE(VORN::splitOversizedBlock<2>(ins, 1, outs, 1, 10, 4, copy));
  EXPECT_EQ(pieces, (std::vector<VORN::Index>{4, 4, 2}));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[std::size_t(i)], 2 * i);

  out.assign(10, 1);
  // With a maximum of 0, nothing is processed, and the outputs are filled with zeros, overwriting
  // the ones.
  EXPECT_TRUE(VORN::splitOversizedBlock<2>(ins, 1, outs, 1, 10, 0, copy));  // never prepared
  EXPECT_EQ(out, std::vector<double>(10, 0));
}

}  // namespace
