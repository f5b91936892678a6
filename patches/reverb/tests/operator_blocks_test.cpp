// The block loops give the operators' own sample-by-sample results, bit for bit: delays near the
// write position (short runs), beyond the limits, NaN and -1 targets, non-finite input, blocks
// of any length, a line not yet written.
#include "operator_blocks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "same_bits.hpp"

namespace {

constexpr double RATE = 48000;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// A line on its own ring of `frames` frames, cleared.
struct Ring {
  std::vector<double> storage;
  Ring(ops::DelayLine& line, int64_t frames, int64_t maxDelay) : storage(std::size_t(frames)) {
    line.max_delay = maxDelay;
    line.bind(storage.data(), frames);
    line.clear();
  }
};

void expect_same_line(const ops::DelayLine& a, const ops::DelayLine& b) {
  EXPECT_EQ(a.write, b.write);
  EXPECT_EQ(a.previous_write, b.previous_write);
  EXPECT_TRUE(same_bits(a.target, b.target));
  EXPECT_TRUE(same_bits(a.current, b.current));
  EXPECT_TRUE(same_bits(a.previous, b.previous));
  EXPECT_TRUE(same_bits(a.remaining, b.remaining));
  ASSERT_EQ(a.frames, b.frames);
  EXPECT_EQ(std::memcmp(a.ring, b.ring, std::size_t(a.frames) * sizeof(double)), 0);
}

// Blocks of these lengths, with per-sample times (or delays) from `time(block, i)`, and input
// noise holding a NaN, an infinity and two huge samples.
template <class Time, class Run>
void for_blocks(Time&& time, Run&& run) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> noise(-1, 1);
  int block = 0;
  for (std::size_t n : {1u, 7u, 128u, 300u, 64u, 129u, 128u, 33u, 128u, 128u}) {
    std::vector<double> x(n), t(n);
    for (std::size_t i = 0; i < n; ++i) {
      x[i] = noise(random);
      t[i] = time(block, i, noise(random));
    }
    // Non-finite input, and two huge samples whose difference overflows: a delay of 1 weights
    // the newer one (its own slot's old value) by 0, which an overflow would turn into NaN.
    if (block == 3) x[5] = NaN, x[6] = INF, x[10] = -1e308, x[11] = 1e308;
    SCOPED_TRACE(testing::Message() << "block " << block << " of " << n);
    run(x, t);
    ++block;
  }
}

// Times in ms: far, then ramps down to the write position and back, NaN, negative, huge.
double timeMs(int block, std::size_t i, double r) {
  switch (block % 5) {
    case 0:
      return 40 + r;
    case 1:
      return 3 - 0.01 * double(i);  // to 0 and below within the block
    case 2:
      return i % 50 == 7 ? NaN : 0.03 * double(i);
    case 3:
      return i % 2 ? -5 : 5e6;
    default:
      return 0.02 + 0.001 * r;  // one sample or so
  }
}

TEST(RingLoops, AllpassMatchesItsOperator) {
  for (double gain : {0.0, 0.625}) {
    SCOPED_TRACE(gain);
    ops::Allpass block, plain;
    block.gain = plain.gain = gain;
    Ring r1(block.feed_forward, 65536, ops::Allpass::MAX_DELAY);
    Ring r2(block.feed_back, 65536, ops::Allpass::MAX_DELAY);
    Ring r3(plain.feed_forward, 65536, ops::Allpass::MAX_DELAY);
    Ring r4(plain.feed_back, 65536, ops::Allpass::MAX_DELAY);
    for_blocks(timeMs, [&](const std::vector<double>& x, const std::vector<double>& t) {
      std::vector<double> got(x.size()), fixed(x.size());
      VORN::reverb::allpass_block(block, x.data(), t.data(), got.data(), x.size(), RATE);
      for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_TRUE(same_bits(got[i], plain.process(x[i], t[i], RATE))) << i;
      expect_same_line(block.feed_forward, plain.feed_forward);
      expect_same_line(block.feed_back, plain.feed_back);
      // One fixed time for the whole block.
      VORN::reverb::allpass_block(block, x.data(), t[0], fixed.data(), x.size(), RATE);
      for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_TRUE(same_bits(fixed[i], plain.process(x[i], t[0], RATE))) << i;
    });
  }
}

// Lines written in step but on rings of different sizes read different slots.
TEST(RingLoops, AllpassOnRingsOfDifferentSizesMatchesItsOperator) {
  ops::Allpass block, plain;
  block.gain = plain.gain = 0.75;
  Ring r1(block.feed_forward, 65536, ops::Allpass::MAX_DELAY);
  Ring r2(block.feed_back, 131072, ops::Allpass::MAX_DELAY);
  Ring r3(plain.feed_forward, 65536, ops::Allpass::MAX_DELAY);
  Ring r4(plain.feed_back, 131072, ops::Allpass::MAX_DELAY);
  for_blocks(timeMs, [&](const std::vector<double>& x, const std::vector<double>& t) {
    std::vector<double> got(x.size());
    VORN::reverb::allpass_block(block, x.data(), t.data(), got.data(), x.size(), RATE);
    for (std::size_t i = 0; i < x.size(); ++i)
      ASSERT_TRUE(same_bits(got[i], plain.process(x[i], t[i], RATE))) << i;
    expect_same_line(block.feed_forward, plain.feed_forward);
    expect_same_line(block.feed_back, plain.feed_back);
  });
}

// A line keeping fewer slots than its ring (every delay at least 2 and at most its max delay)
// gives the samples of the whole ring: the read positions, and so their rounding, are the whole
// ring's. Steady and sweeping delays, past the whole ring's end.
TEST(RingLoops, AllpassKeepingFewerSlotsMatchesTheWholeRing) {
  const int64_t most = 700;
  ops::Allpass kept, plainKept, whole;
  kept.gain = plainKept.gain = whole.gain = 0.625;
  std::vector<std::vector<double>> rings(6, std::vector<double>(65536));
  int r = 0;
  for (ops::Allpass* op : {&kept, &plainKept, &whole}) {
    for (ops::DelayLine* line : {&op->feed_forward, &op->feed_back}) {
      line->max_delay = most;
      line->bind(rings[r++].data(), 65536, op == &whole ? 65536 : 1024);
      line->clear();
    }
  }
  ASSERT_EQ(kept.feed_forward.kept_frames(), 1024);
  std::mt19937 random(5);
  std::uniform_real_distribution<double> noise(-1, 1);
  const std::size_t n = 128;
  std::vector<double> x(n), t(n), got(n);
  for (int block = 0; block < 600; ++block) {
    for (std::size_t i = 0; i < n; ++i) {
      x[i] = noise(random);
      // ms at 48 kHz: steady (12.73 ms) or sweeping between 2 and 700 samples.
      t[i] = block % 3 == 0 ? 12.73 : 7.3 + 7.2 * std::sin(0.001 * double(block * n + i));
    }
    SCOPED_TRACE(block);
    VORN::reverb::allpass_block(kept, x.data(), t.data(), got.data(), n, RATE);
    for (std::size_t i = 0; i < n; ++i) {
      const double want = whole.process(x[i], t[i], RATE);
      ASSERT_TRUE(same_bits(got[i], want)) << i;
      ASSERT_TRUE(same_bits(plainKept.process(x[i], t[i], RATE), want)) << i;
    }
    ASSERT_EQ(kept.feed_back.write, whole.feed_back.write);
  }
}

TEST(RingLoops, CombMatchesItsOperator) {
  for (double c : {0.0, -0.5}) {
    SCOPED_TRACE(c);
    ops::Comb block, plain;
    block.a = plain.a = 0.3;
    block.b = plain.b = 0.99;
    block.c = plain.c = c;
    Ring r1(block.feed_forward, 65536, ops::Comb::MAX_DELAY);
    Ring r2(block.feed_back, 65536, ops::Comb::MAX_DELAY);
    Ring r3(plain.feed_forward, 65536, ops::Comb::MAX_DELAY);
    Ring r4(plain.feed_back, 65536, ops::Comb::MAX_DELAY);
    for_blocks(timeMs, [&](const std::vector<double>& x, const std::vector<double>& t) {
      std::vector<double> got(x.size()), fixed(x.size());
      VORN::reverb::comb_block(block, x.data(), t.data(), got.data(), x.size(), RATE);
      for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_TRUE(same_bits(got[i], plain.process(x[i], t[i], RATE))) << i;
      expect_same_line(block.feed_forward, plain.feed_forward);
      expect_same_line(block.feed_back, plain.feed_back);
      // One fixed time for the whole block.
      VORN::reverb::comb_block(block, x.data(), t[0], fixed.data(), x.size(), RATE);
      for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_TRUE(same_bits(fixed[i], plain.process(x[i], t[0], RATE))) << i;
      expect_same_line(block.feed_forward, plain.feed_forward);
    });
  }
}

// The output line of an operator without feedback and with a longest delay of 0 is never read:
// the block forms give the operator's samples and input line without writing it. (With any
// other longest delay the tests above check that line's every slot and position.)
TEST(RingLoops, OperatorsWithoutFeedbackLeaveAnUnreadOutputLine) {
  ops::Comb comb, plainComb;
  comb.a = plainComb.a = 0.3;
  comb.b = plainComb.b = 0.99;
  ops::Allpass allpass, plainAllpass;
  Ring r1(comb.feed_forward, 65536, ops::Comb::MAX_DELAY);
  Ring r2(comb.feed_back, 65536, 0);
  Ring r3(plainComb.feed_forward, 65536, ops::Comb::MAX_DELAY);
  Ring r4(plainComb.feed_back, 65536, ops::Comb::MAX_DELAY);
  Ring r5(allpass.feed_forward, 65536, ops::Allpass::MAX_DELAY);
  Ring r6(allpass.feed_back, 65536, 0);
  Ring r7(plainAllpass.feed_forward, 65536, ops::Allpass::MAX_DELAY);
  Ring r8(plainAllpass.feed_back, 65536, ops::Allpass::MAX_DELAY);
  // Steady times too, which take the steady block form.
  auto time = [](int block, std::size_t i, double r) {
    return block % 2 ? 40.0 : timeMs(block, i, r);
  };
  for_blocks(time, [&](const std::vector<double>& x, const std::vector<double>& t) {
    std::vector<double> got(x.size());
    VORN::reverb::comb_block(comb, x.data(), t.data(), got.data(), x.size(), RATE);
    for (std::size_t i = 0; i < x.size(); ++i)
      ASSERT_TRUE(same_bits(got[i], plainComb.process(x[i], t[i], RATE))) << i;
    expect_same_line(comb.feed_forward, plainComb.feed_forward);
    VORN::reverb::allpass_block(allpass, x.data(), t.data(), got.data(), x.size(), RATE);
    for (std::size_t i = 0; i < x.size(); ++i)
      ASSERT_TRUE(same_bits(got[i], plainAllpass.process(x[i], t[i], RATE))) << i;
    expect_same_line(allpass.feed_forward, plainAllpass.feed_forward);
  });
  // Past the first block (not yet written, sample by sample) the output lines stay as they were.
  for (const std::vector<double>* ring : {&r2.storage, &r6.storage}) {
    int written = 0;
    for (double v : *ring) written += v != 0;
    EXPECT_LE(written, 1);
  }
}

// Delays in samples: as the times above, plus targets of -1, on rings whose limit the delays
// pass.
// Also without outputs (delay_write_block: the same line and ring).
TEST(RingLoops, DelayLineMatchesItsOperator) {
  // Crossfade length, ring frames, longest delay: a ring with less than a block beside the
  // longest delay (writes and reads in shorter pieces).
  const int64_t cases[][3] = {{0, 4096, 3000}, {50, 4096, 3000}, {0, 128, 100}};
  for (const auto& [crossfade, frames, longest] : cases) {
    for (const bool heard : {true, false}) {
      SCOPED_TRACE(testing::Message() << crossfade << ", " << frames << (heard ? "" : " unheard"));
      ops::DelayLine block, plain;
      block.crossfade_length = plain.crossfade_length = crossfade;
      Ring r1(block, frames, longest);
      Ring r2(plain, frames, longest);
      // Blocks 8 and 9 come to rest at 12.5 samples: from frame 10, then all block.
      auto delay = [](int block, std::size_t i, double r) {
        if (block >= 8 && i >= std::size_t(10 * (9 - block))) return 12.5;
        return block == 6 && i % 3 == 1 ? -1.0 : timeMs(block, i, r) * RATE * 0.001;
      };
      for_blocks(delay, [&](const std::vector<double>& x, const std::vector<double>& d) {
        std::vector<double> got(x.size());
        if (heard)
          VORN::reverb::delay_block(block, x.data(), d.data(), got.data(), x.size());
        else
          VORN::reverb::delay_write_block(block, x.data(), d.data(), x.size());
        for (std::size_t i = 0; i < x.size(); ++i) {
          plain.target = d[i];
          const double y = plain.process(x[i]);
          if (heard) {
            ASSERT_TRUE(same_bits(got[i], y)) << i;
          }
        }
        expect_same_line(block, plain);
      });
    }
  }
}

// The line's own target, moved every other block (a crossfade then runs, and the next block
// reads one delay: 0, below 2, within the block), in place (output on the input), not, and
// without outputs (delay_write_block: the same line and ring), also on a ring whose writes pass
// its end.
TEST(RingLoops, SteadyDelayLineMatchesItsOperator) {
  enum Output { SEPARATE, IN_PLACE, NONE };
  const struct {
    Output output;
    int64_t frames, longest;
  } cases[] = {
      {SEPARATE, 4096, 3000}, {IN_PLACE, 4096, 3000}, {NONE, 4096, 3000}, {NONE, 256, 100}};
  for (const auto& [output, frames, longest] : cases) {
    SCOPED_TRACE(testing::Message() << output << ", " << frames);
    ops::DelayLine block, plain;
    block.crossfade_length = plain.crossfade_length = 50;
    Ring r1(block, frames, longest);
    Ring r2(plain, frames, longest);
    auto delay = [](int block, std::size_t, double) { return 0.9 * (block / 2) * (block / 2); };
    for_blocks(delay, [&](const std::vector<double>& x, const std::vector<double>& d) {
      block.target = plain.target = d[0];
      std::vector<double> got = x, separate(x.size());
      double* out = output == IN_PLACE ? got.data() : separate.data();
      if (output == NONE) {
        VORN::reverb::delay_write_block(block, got.data(), x.size());
        for (std::size_t i = 0; i < x.size(); ++i) plain.process(x[i]);
      } else {
        VORN::reverb::delay_block(block, got.data(), out, x.size());
        for (std::size_t i = 0; i < x.size(); ++i)
          ASSERT_TRUE(same_bits(out[i], plain.process(x[i]))) << i;
      }
      expect_same_line(block, plain);
    });
  }
}

// A delay of at most 1 reads the sample before and weights, by 0, the slot a whole ring back: an
// overflow between the two gives NaN. Huge samples of both signs, past the ring's end.
TEST(RingLoops, DelayOfOneWeightsTheOldSlotByZero) {
  ops::DelayLine block, plain;
  Ring r1(block, 256, 100);
  Ring r2(plain, 256, 100);
  std::vector<double> x(128), got(128);
  for (int b = 0; b < 12; ++b) {
    SCOPED_TRACE(b);
    for (std::size_t i = 0; i < x.size(); ++i)
      x[i] = (i + std::size_t(b)) % 3 == 0 ? 1e308 : -1e308 * double(i % 2);
    block.target = plain.target = b % 4 == 3 ? 1.0 : 0.5;
    VORN::reverb::delay_block(block, x.data(), got.data(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
      ASSERT_TRUE(same_bits(got[i], plain.process(x[i]))) << i;
    expect_same_line(block, plain);
  }
}

// One delay for many blocks (read as one fraction and consecutive slots), while the reads and
// the writes pass the ring's end.
TEST(RingLoops, SteadyDelaysMatchTheOperators) {
  // Samples; a read position of it rounds apart in the binades below and above 2048, so a
  // steady read across a wrap of the writes would show.
  const double delay = 700.987654321;
  const double ms = delay / RATE * 1000;
  ops::Allpass allpass_block, allpass;
  allpass_block.gain = allpass.gain = 0.5;
  ops::Comb comb_block, comb;
  comb_block.b = comb.b = 0.99;
  comb_block.c = comb.c = -0.5;
  ops::DelayLine lineBlock, line;
  std::vector<Ring> rings;
  rings.reserve(10);
  for (ops::DelayLine* l : {&allpass_block.feed_forward, &allpass_block.feed_back,
                            &allpass.feed_forward, &allpass.feed_back, &comb_block.feed_forward,
                            &comb_block.feed_back, &comb.feed_forward, &comb.feed_back})
    rings.emplace_back(*l, 2048, 1500);
  rings.emplace_back(lineBlock, 2048, 1500);
  rings.emplace_back(line, 2048, 1500);
  std::mt19937 random(11);
  std::uniform_real_distribution<double> noise(-1, 1);
  constexpr std::size_t N = 100;  // blocks that wrap the ring now and then
  for (int block = 0; block < 50; ++block) {
    SCOPED_TRACE(block);
    std::vector<double> x(N), times(N, ms), delays(N, delay), got(N);
    for (double& v : x) v = noise(random);
    VORN::reverb::allpass_block(allpass_block, x.data(), ms, got.data(), N, RATE);
    for (std::size_t i = 0; i < N; ++i)
      ASSERT_TRUE(same_bits(got[i], allpass.process(x[i], ms, RATE))) << i;
    if (block % 2 == 0)
      VORN::reverb::comb_block(comb_block, x.data(), times.data(), got.data(), N, RATE);
    else
      VORN::reverb::comb_block(comb_block, x.data(), ms, got.data(), N, RATE);
    for (std::size_t i = 0; i < N; ++i)
      ASSERT_TRUE(same_bits(got[i], comb.process(x[i], ms, RATE))) << i;
    VORN::reverb::delay_block(lineBlock, x.data(), delays.data(), got.data(), N);
    for (std::size_t i = 0; i < N; ++i) {
      line.target = delay;
      ASSERT_TRUE(same_bits(got[i], line.process(x[i]))) << i;
    }
  }
  expect_same_line(allpass_block.feed_back, allpass.feed_back);
  expect_same_line(comb_block.feed_back, comb.feed_back);
  expect_same_line(lineBlock, line);
}

// Two one-poles side by side give what each gives alone, also when the right output is the left
// input (then the left filters the right's output, as one after the other do).
TEST(RingLoops, OnePolePairMatchesTwoOnePoles) {
  std::vector<double> left(300), right(300), cutoff(300);
  for (std::size_t i = 0; i < left.size(); ++i) {
    left[i] = std::sin(0.1 * double(i));
    right[i] = std::cos(0.37 * double(i));
    cutoff[i] = i < 100 ? 300 + 10 * double(i) : 2000;
  }
  for (bool aliased : {false, true}) {
    SCOPED_TRACE(aliased);
    ops::OnePoleLowpass pairL, pairR, aloneL, aloneR;
    for (ops::OnePoleLowpass* op : {&pairL, &pairR, &aloneL, &aloneR}) op->reset();
    std::vector<double> inL = left, inR = right, outL(300), outR(300), wantL(300), wantR(300);
    double* pairOutR = aliased ? inL.data() : outR.data();
    for (std::size_t i = 0; i < 300; ++i) wantR[i] = aloneR.process(inR[i], cutoff[i], RATE);
    const std::vector<double>& leftIn = aliased ? wantR : inL;
    for (std::size_t i = 0; i < 300; ++i) wantL[i] = aloneL.process(leftIn[i], cutoff[i], RATE);
    VORN::reverb::one_pole_pair(pairL, pairR, inL.data(), inR.data(), cutoff.data(), outL.data(),
                                pairOutR, 300, RATE);
    for (std::size_t i = 0; i < 300; ++i) {
      ASSERT_TRUE(same_bits(outL[i], wantL[i])) << i;
      ASSERT_TRUE(same_bits(pairOutR[i], wantR[i])) << i;
    }
  }
}

// Two chains of four allpasses in turns: a right chain whose lines run behind the left one's
// steps on its own, one alike the left takes the left's reads; either way each chain's samples
// are its allpasses' sample by sample, through blocks of uneven lengths and non-finite input.
TEST(RingLoops, AllpassChainPairMatchesEachChainsAllpasses) {
  const double ms[4] = {4.76, 3.58, 12.73, 9.3};
  for (int lag : {0, 37}) {
    SCOPED_TRACE(testing::Message() << "right chain " << lag << " frames behind");
    ops::Allpass left[4], right[4], aloneL[4], aloneR[4];
    std::vector<Ring> rings;
    for (ops::Allpass* chain : {left, right, aloneL, aloneR})
      for (int k = 0; k < 4; ++k) {
        chain[k].gain = k < 2 ? 0.75 : 0.625;
        rings.emplace_back(chain[k].feed_forward, 65536, ops::Allpass::MAX_DELAY);
        rings.emplace_back(chain[k].feed_back, 65536, ops::Allpass::MAX_DELAY);
      }
    for (int i = 0; i < lag; ++i)
      for (ops::Allpass* chain : {right, aloneR}) {
        double y = 0.5;
        for (int k = 0; k < 4; ++k) y = chain[k].process(y, ms[k], RATE);
      }
    ops::Allpass* const l[4] = {&left[0], &left[1], &left[2], &left[3]};
    ops::Allpass* const r[4] = {&right[0], &right[1], &right[2], &right[3]};
    for (int round = 0; round < 4; ++round)
      for_blocks([](int, std::size_t, double) { return 0.0; },
                 [&](const std::vector<double>& x, const std::vector<double>&) {
                   const std::size_t n = x.size();
                   std::vector<double> xR(x.rbegin(), x.rend()), outL(n), outR(n);
                   ASSERT_TRUE(VORN::reverb::allpass_chain_pair(l, r, ms, x.data(), xR.data(),
                                                                outL.data(), outR.data(), n, RATE));
                   for (std::size_t i = 0; i < n; ++i) {
                     double yL = x[i], yR = xR[i];
                     for (int k = 0; k < 4; ++k) {
                       yL = aloneL[k].process(yL, ms[k], RATE);
                       yR = aloneR[k].process(yR, ms[k], RATE);
                     }
                     ASSERT_TRUE(same_bits(outL[i], yL)) << "left, frame " << i;
                     ASSERT_TRUE(same_bits(outR[i], yR)) << "right, frame " << i;
                   }
                 });
  }
}

}  // namespace
