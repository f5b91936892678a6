// "CombL~" and "CombR~": the signed tap sum.
#include "comb_taps.hpp"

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

TEST(CombTaps, AnnouncesFourteenRings) {
  Rig<VORN::VORNSubpatcher_1118> rig;
  EXPECT_EQ(rig.engine.dataRefs.size(), 14u);
  EXPECT_STREQ(rig.section.getDataRef(4)->name, "comb_tilde_10_feedForward_bufferobj");
  EXPECT_STREQ(rig.section.getDataRef(17)->name, "comb_tilde_16_feedBack_bufferobj");
}

}  // namespace
}  // namespace reverb_test
