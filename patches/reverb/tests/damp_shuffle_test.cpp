// "Shuffle~": the routes of the tank signals to the tap inputs.
#include "damp_shuffle.hpp"

#include <vector>

#include "section_fixture.hpp"

namespace reverb_test {
namespace {

// route() hands out, for each output, the input whose samples process() copies there.
TEST(Shuffle, RouteHandsOutTheInputsProcessCopies) {
  Rig<VORN::VORNSubpatcher_1114> shuffle{48000, 16};
  std::vector<std::vector<double>> in(8, std::vector<double>(4)), out(14, std::vector<double>(4));
  std::vector<const double*> ins;
  std::vector<double*> outs;
  for (int k = 0; k < 8; ++k) {
    for (int i = 0; i < 4; ++i) in[k][i] = 10 * k + i;
    ins.push_back(in[k].data());
  }
  for (auto& o : out) outs.push_back(o.data());
  shuffle.run(ins, outs, 4);
  const double* routed[14] = {};
  shuffle.section.route(ins.data(), routed, 4);
  for (int k = 0; k < 14; ++k) {
    SCOPED_TRACE(k);
    ASSERT_NE(routed[k], nullptr);
    EXPECT_EQ(std::vector<double>(routed[k], routed[k] + 4), out[k]);
  }
}

}  // namespace
}  // namespace reverb_test
