// "CombL~" and "CombR~": the signed tap sum.
#include "comb_taps.hpp"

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

// CombL~ against its seven combs run sample by sample, over blocks of several lengths with a
// resting spread (one time a tap), a moving one, and a NaN input.
TEST(CombTaps, MatchesItsCombsSampleBySample) {
  constexpr double RATE = 48000;
  constexpr int INPUT[7] = {6, 0, 1, 2, 3, 4, 5};
  constexpr double MS[7] = {75, 110, 160, 50, 25, 69, 80};
  Rig<VORN::VORNSubpatcher_1115> rig{RATE, 256};
  ops::Comb plain[7];
  std::vector<std::vector<double>> rings;
  for (ops::Comb& comb : plain) {
    comb.b = 0.99;
    for (ops::DelayLine* line : {&comb.feed_forward, &comb.feed_back}) {
      rings.emplace_back(ops::Comb::FRAMES);
      line->max_delay = ops::Comb::MAX_DELAY;
      line->bind(rings.back().data(), ops::Comb::FRAMES);
    }
  }
  std::mt19937 random(4);
  std::uniform_real_distribution<double> noise(-1, 1);
  int block = 0;
  for (VORN::Index n : {128, 128, 7, 256, 64, 128, 1, 128, 200}) {
    SCOPED_TRACE(testing::Message() << "block " << block << " of " << n);
    std::vector<std::vector<double>> in(7, std::vector<double>(n));
    for (auto& x : in)
      for (double& v : x) v = noise(random);
    std::vector<double> size(n, 0.02), spread(n, 0.5), out(n);
    if (block == 4)
      for (VORN::Index i = 0; i < n; ++i) spread[i] = 0.5 + 0.001 * double(i);
    if (block == 5) in[2][7] = std::numeric_limits<double>::quiet_NaN();
    std::vector<const double*> ins;
    for (auto& x : in) ins.push_back(x.data());
    ins.push_back(size.data());
    ins.push_back(spread.data());
    rig.run(ins, {out.data()}, n);
    for (VORN::Index i = 0; i < n; ++i) {
      double y[7];
      for (int t = 0; t < 7; ++t)
        y[t] = plain[t].process(in[INPUT[t]][i], spread[i] * size[i] * MS[t], RATE);
      double sum = -(((y[3] + y[0]) + y[6]) + y[5]);
      sum = ((sum + y[4]) + y[2]) + y[1];
      const double want = sum * VORN::reverb::CombTaps::OUTPUT_GAIN;
      ASSERT_TRUE(std::memcmp(&out[i], &want, sizeof want) == 0 ||
                  (std::isnan(out[i]) && std::isnan(want)))
          << i;
    }
    ++block;
  }
}

TEST(CombTaps, AnnouncesFourteenRings) {
  Rig<VORN::VORNSubpatcher_1118> rig;
  EXPECT_EQ(rig.engine.dataRefs.size(), 14u);
  EXPECT_STREQ(rig.section.getDataRef(4)->name, "comb_tilde_10_feedForward_bufferobj");
  EXPECT_STREQ(rig.section.getDataRef(17)->name, "comb_tilde_16_feedBack_bufferobj");
}

}  // namespace
}  // namespace reverb_test
