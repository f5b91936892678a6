// "CombL~" and "CombR~": the signed tap sum.
#include "comb_taps.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "section_fixture.hpp"

namespace reverb_test {
namespace {

TEST(CombTaps, ZeroSpreadReadsEveryTapOneSampleBack) {
  Rig<VORN::VORNSubpatcher_1115> rig;
  const VORN::Index n = 64;
  std::vector<std::vector<double>> in(7, std::vector<double>(n));
  for (int k = 0; k < 7; ++k)
    for (VORN::Index i = 0; i < n; ++i) in[k][i] = double((k + 1) * (i + 1));
  std::vector<double> size(n, 1.0), spread(n, 0.0), out(n);
  std::vector<const double*> ins;
  for (auto& v : in) ins.push_back(v.data());
  ins.push_back(size.data());
  ins.push_back(spread.data());
  rig.run(ins, {out.data()}, n);
  for (VORN::Index i = 1; i < n; ++i) {
    SCOPED_TRACE(i);
    // Plus: inputs 0, 1, 3; minus: inputs 2, 4, 5, 6 (taps 2, 3, 5 and 4, 6, 7, 1).
    auto x = [&](int k) { return 0.99 * in[k][i - 1]; };
    const double want = 0.355 * (((-(((x(2) + x(6)) + x(5)) + x(4))) + x(3)) + x(1) + x(0));
    EXPECT_NEAR(out[i], want, 1e-9);
  }
  EXPECT_EQ(out[0], 0);
}

// CombL~'s seven combs run sample by sample on rings of their own, summed as CombL~ sums them.
class PlainTaps {
 public:
  static constexpr double RATE = 48000;

  PlainTaps() {
    for (ops::Comb& comb : combs) {
      comb.b = 0.99;
      for (ops::DelayLine* line : {&comb.feed_forward, &comb.feed_back}) {
        rings.emplace_back(ops::Comb::FRAMES);
        line->max_delay = ops::Comb::MAX_DELAY;
        line->bind(rings.back().data(), ops::Comb::FRAMES);
      }
    }
  }

  // The section's output for frame i of these inputs (seven signals, size, spread).
  double step(const std::vector<const double*>& in, VORN::Index i) {
    static constexpr int INPUT[7] = {6, 0, 1, 2, 3, 4, 5};
    static constexpr double MS[7] = {75, 110, 160, 50, 25, 69, 80};
    double y[7];
    for (int t = 0; t < 7; ++t)
      y[t] = combs[t].process(in[INPUT[t]][i], in[8][i] * in[7][i] * MS[t], RATE);
    double sum = -(((y[3] + y[0]) + y[6]) + y[5]);
    sum = ((sum + y[4]) + y[2]) + y[1];
    return sum * VORN::reverb::CombTaps::OUTPUT_GAIN;
  }

 private:
  ops::Comb combs[7];
  std::vector<std::vector<double>> rings;
};

// True when x[0..n) is one value, not a NaN: what process_steady() takes of size and spread.
bool steady(const std::vector<double>& x) {
  return !x.empty() && !std::isnan(x[0]) &&
         std::all_of(x.begin(), x.end(), [&](double v) { return v == x[0]; });
}

// Runs CombL~ and its plain combs over blocks of these lengths, with noise inputs changed by
// `change(block, inputs)` first, and compares every sample. With `useSteady`, blocks whose size
// and spread are steady run through process_steady().
template <class Change>
void expect_the_sums_of_plain_combs(const std::vector<VORN::Index>& lengths, Change change,
                                    bool useSteady = false) {
  Rig<VORN::VORNSubpatcher_1115> rig{PlainTaps::RATE, 256};
  PlainTaps plain;
  std::mt19937 random(4);
  std::uniform_real_distribution<double> noise(-1, 1);
  int block = 0;
  for (VORN::Index n : lengths) {
    SCOPED_TRACE(testing::Message() << "block " << block << " of " << n);
    std::vector<std::vector<double>> in(7, std::vector<double>(n));
    for (auto& x : in)
      for (double& v : x) v = noise(random);
    in.emplace_back(n, 0.02);  // size
    in.emplace_back(n, 0.5);   // spread
    change(block, in);
    std::vector<const double*> ins;
    for (auto& x : in) ins.push_back(x.data());
    std::vector<double> out(n);
    if (useSteady && steady(in[7]) && steady(in[8])) {
      double* outs[1] = {out.data()};
      rig.section.process_steady(ins.data(), 9, outs, 1, n);
      rig.engine.now += double(n) * 1000 / PlainTaps::RATE;
    } else {
      rig.run({ins.begin(), ins.begin() + 9}, {out.data()}, n);
    }
    for (VORN::Index i = 0; i < n; ++i) {
      const double want = plain.step(ins, i);
      ASSERT_TRUE(std::memcmp(&out[i], &want, sizeof want) == 0 ||
                  (std::isnan(out[i]) && std::isnan(want)))
          << i;
    }
    ++block;
  }
}

// Blocks of several lengths with a resting spread (one time a tap), a moving one, and a NaN input.
TEST(CombTaps, MatchesItsCombsSampleBySample) {
  expect_the_sums_of_plain_combs({128, 128, 7, 256, 64, 128, 1, 128, 200},
                                 [](int block, std::vector<std::vector<double>>& in) {
                                   if (block == 4)
                                     for (std::size_t i = 0; i < in[8].size(); ++i)
                                       in[8][i] = 0.5 + 0.001 * double(i);
                                   if (block == 5)
                                     in[2][7] = std::numeric_limits<double>::quiet_NaN();
                                 });
}

// A resting spread while the writes and the reads pass the end of the rings (each tap then
// reads a block in two runs), at a spread whose reads reach far back, between two samples.
TEST(CombTaps, MatchesItsCombsPastTheRingsEnd) {
  const std::vector<VORN::Index> lengths(ops::Comb::FRAMES / 128 + 40, 128);
  expect_the_sums_of_plain_combs(lengths, [](int, std::vector<std::vector<double>>& in) {
    std::fill(in[8].begin(), in[8].end(), 43.1);
  });
}

// Steady size and spread at several values, over blocks of several lengths: a plain spread, -0,
// a product that is a NaN (inf times 0: the frames' general path), a moving spread between them.
TEST(CombTaps, SteadyInputsMatchItsCombsSampleBySample) {
  expect_the_sums_of_plain_combs(
      {128, 128, 7, 256, 64, 128, 1, 128, 200, 128},
      [](int block, std::vector<std::vector<double>>& in) {
        if (block == 2) std::fill(in[8].begin(), in[8].end(), -0.0);
        if (block == 4)
          for (std::size_t i = 0; i < in[8].size(); ++i) in[8][i] = 0.5 + 0.001 * double(i);
        if (block == 5) in[2][7] = std::numeric_limits<double>::quiet_NaN();
        if (block == 6 || block == 7) {
          std::fill(in[7].begin(), in[7].end(), std::numeric_limits<double>::infinity());
          std::fill(in[8].begin(), in[8].end(), 0.0);
        }
        if (block == 9) std::fill(in[8].begin(), in[8].end(), 3.7);
      },
      true);
}

// Steady inputs while the writes and the reads pass the end of the rings.
TEST(CombTaps, SteadyInputsMatchItsCombsPastTheRingsEnd) {
  const std::vector<VORN::Index> lengths(ops::Comb::FRAMES / 128 + 40, 128);
  expect_the_sums_of_plain_combs(
      lengths,
      [](int, std::vector<std::vector<double>>& in) {
        std::fill(in[8].begin(), in[8].end(), 43.1);
      },
      true);
}

TEST(CombTaps, AnnouncesFourteenRings) {
  Rig<VORN::VORNSubpatcher_1118> rig;
  EXPECT_EQ(rig.engine.dataRefs.size(), 14u);
  EXPECT_STREQ(rig.section.getDataRef(4)->name, "comb_tilde_10_feedForward_bufferobj");
  EXPECT_STREQ(rig.section.getDataRef(17)->name, "comb_tilde_16_feedBack_bufferobj");
}

}  // namespace
}  // namespace reverb_test
