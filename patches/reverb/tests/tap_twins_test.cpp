// The plate's tap pairs on one input history against the two comb sections on their own rings.
#include "tap_twins.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "section_fixture.hpp"

namespace reverb_test {
namespace {

constexpr double RATE = 48000;

// CombL~ and CombR~ as the plate runs them, the pairs sharing or not.
struct Taps {
  Rig<VORN::VORNSubpatcher_1115> left{RATE, 256};
  Rig<VORN::VORNSubpatcher_1118> right{RATE, 256};
  VORN::reverb::TapTwins twins{left.section, right.section};

  explicit Taps(bool share) {
    twins.enabled = share;
    twins.compare();
  }

  void run(const std::vector<const double*>& inL, const std::vector<const double*>& inR,
           double* outL, double* outR, VORN::Index n) {
    twins.settle(inL.data(), inR.data(), n);
    left.run(inL, {outL}, n);
    right.run(inR, {outR}, n);
  }

  bool borrowing(VORN::reverb::CombTaps& later, int tap, VORN::reverb::CombTaps& first, int of) {
    return later.inputLine(tap).ring == first.inputLine(of).ring;
  }
};

// Blocks of several lengths: a resting spread, a spread of 0 (every read one sample back, the
// pairs part with their histories copied), a moving spread, NaN and -0 samples, and a stretch
// where one pair's inputs differ (that pair stays apart from then on).
TEST(TapTwins, MatchTheTapsOnTheirOwnRings) {
  Taps shared(true), plain(false);
  std::mt19937 random(6);
  std::uniform_real_distribution<double> noise(-1, 1);
  // The tank signals r0..r7 as Shuffle~ routes them to the fourteen tap inputs.
  constexpr int LEFT[7] = {0, 0, 2, 3, 5, 6, 7}, RIGHT[7] = {4, 4, 6, 7, 1, 2, 3};
  struct Block {
    VORN::Index n;
    double spread;  // NaN: moving
    bool parted;    // right input 0 (r4 of tap 1) differs from input 1 (tap 2)
  };
  const double moving = std::numeric_limits<double>::quiet_NaN();
  const Block blocks[] = {{128, 0.5, false}, {256, 0.5, false}, {7, 0.5, false},
                          {128, 0.0, false}, {64, 0.0, false},  {128, 0.5, false},
                          {100, moving, false}, {128, 0.3, false}, {128, 0.3, true},
                          {1, 0.3, false},   {200, 0.3, false}, {128, 0.0, false},
                          {256, 0.7, false}};
  bool sharedAtRest = false, apartAtZero = true;
  int at = 0;
  for (const Block& b : blocks) {
    SCOPED_TRACE(testing::Message() << "block " << at++ << " of " << b.n);
    std::vector<std::vector<double>> r(8, std::vector<double>(b.n));
    for (auto& x : r)
      for (double& v : x) v = noise(random);
    r[3][b.n / 2] = std::numeric_limits<double>::quiet_NaN();
    r[0][0] = -0.0;
    std::vector<double> other(b.n), size(b.n, 1.0), spread(b.n, b.spread);
    for (VORN::Index i = 0; i < b.n; ++i) {
      other[i] = noise(random);
      if (std::isnan(b.spread)) spread[i] = 0.2 + 0.5 * double(i) / double(b.n);
    }
    std::vector<const double*> inL, inR;
    for (int k = 0; k < 7; ++k) {
      inL.push_back(r[LEFT[k]].data());
      inR.push_back(k == 0 && b.parted ? other.data() : r[RIGHT[k]].data());
    }
    for (auto* in : {&inL, &inR}) {
      in->push_back(size.data());
      in->push_back(spread.data());
    }
    std::vector<double> wantL(b.n), wantR(b.n), gotL(b.n), gotR(b.n);
    plain.run(inL, inR, wantL.data(), wantR.data(), b.n);
    shared.run(inL, inR, gotL.data(), gotR.data(), b.n);
    EXPECT_EQ(std::memcmp(gotL.data(), wantL.data(), b.n * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(gotR.data(), wantR.data(), b.n * sizeof(double)), 0);
    auto& L = shared.left.section;
    auto& R = shared.right.section;
    if (b.spread == 0.5) sharedAtRest = sharedAtRest || (shared.borrowing(L, 2, L, 1) &&
                                                         shared.borrowing(R, 4, L, 0));
    if (b.spread == 0.0) apartAtZero = apartAtZero && !shared.borrowing(L, 2, L, 1);
  }
  EXPECT_TRUE(sharedAtRest);
  EXPECT_TRUE(apartAtZero);
  EXPECT_FALSE(shared.borrowing(shared.right.section, 2, shared.right.section, 1));
}

}  // namespace
}  // namespace reverb_test
