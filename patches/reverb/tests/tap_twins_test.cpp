// The plate's taps on the input histories of the tank's lines and of their twins, against the
// comb sections on their own rings.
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

// The tank halves and CombL~ and CombR~ as the plate runs them, the taps sharing or not.
struct Taps {
  Rig<VORN::VORNSubpatcher_1112> roomA;
  Rig<VORN::VORNSubpatcher_1116> roomB;
  Rig<VORN::VORNSubpatcher_1115> left;
  Rig<VORN::VORNSubpatcher_1118> right;
  VORN::reverb::TapTwins twins{roomA.section, roomB.section, left.section, right.section};

  Taps(bool share, VORN::Index maxBlock)
      : roomA(RATE, maxBlock), roomB(RATE, maxBlock), left(RATE, maxBlock), right(RATE, maxBlock) {
    roomA.section.seed_noise(3);
    roomB.section.seed_noise(4);
    twins.enabled = share;
    twins.compare();
  }

  // One block: the halves' inputs (audio, cutoff, decay, jitter, size) and outputs r0..r7, the
  // taps' inputs as pointers into them (or elsewhere).
  // `controlsRest`: the taps' size and spread are one value each all block, neither a NaN.
  void run(const std::vector<const double*>& roomIn, double* const* r,
           const std::vector<const double*>& inL, const std::vector<const double*>& inR,
           double* outL, double* outR, VORN::Index n, bool controlsRest = false) {
    std::vector<const double*> inB = roomIn;
    inB[0] = roomIn[5];
    twins.settle(r, inL.data(), inR.data(), n, controlsRest);
    roomA.run(roomIn, {r, r + 4}, n);
    roomB.run(inB, {r + 4, r + 8}, n);
    left.run(inL, {outL}, n);
    right.run(inR, {outR}, n);
  }

  bool borrowing(VORN::reverb::CombTaps& later, int tap, const ops::DelayLine& first) {
    return later.input_line(tap).ring == first.ring;
  }
};

struct Block {
  VORN::Index n;
  double spread;  // NaN: moving
  bool parted;    // CombR~'s tap 1 reads another buffer than r4 (then stays apart from the tank)
};

// Noise into the tank over blocks: the tank's outputs feed the taps, and each tap's output must
// be what it gives on its own rings. `told`: the sharing taps are told when size and spread rest.
void expect_same_taps(const std::vector<Block>& blocks, VORN::Index maxBlock, double size,
                      bool& sharedAtRest, bool& apartAtZero, bool told = false) {
  Taps shared(true, maxBlock), plain(false, maxBlock);
  std::mt19937 random(6);
  std::uniform_real_distribution<double> noise(-1, 1);
  // The tank signals r0..r7 as Shuffle~ routes them to the fourteen tap inputs.
  constexpr int LEFT[7] = {0, 0, 2, 3, 5, 6, 7}, RIGHT[7] = {4, 4, 6, 7, 1, 2, 3};
  int at = 0;
  for (const Block& b : blocks) {
    SCOPED_TRACE(testing::Message() << "block " << at++ << " of " << b.n);
    std::vector<double> audioA(b.n), audioB(b.n), other(b.n), cutoff(b.n, 4000.0), decay(b.n, 0.8),
        jitter(b.n, 0.6), roomSize(b.n, 0.02);
    for (VORN::Index i = 0; i < b.n; ++i) {
      audioA[i] = noise(random);
      audioB[i] = noise(random);
      other[i] = noise(random);
    }
    audioA[b.n / 2] = std::numeric_limits<double>::quiet_NaN();
    audioB[0] = -0.0;
    const std::vector<const double*> roomIn = {audioA.data(), cutoff.data(),   decay.data(),
                                               jitter.data(), roomSize.data(), audioB.data()};
    std::vector<double> tapSize(b.n, size), spread(b.n, b.spread);
    if (std::isnan(b.spread))
      for (VORN::Index i = 0; i < b.n; ++i) spread[i] = 0.2 + 0.5 * double(i) / double(b.n);
    std::vector<double> wantL(b.n), wantR(b.n), gotL(b.n), gotR(b.n);
    std::vector<std::vector<double>> outs[2];
    for (Taps* taps : {&plain, &shared}) {
      std::vector<std::vector<double>>& r = outs[taps == &shared];
      r.assign(8, std::vector<double>(b.n));
      double* rs[8];
      for (int k = 0; k < 8; ++k) rs[k] = r[k].data();
      std::vector<const double*> inL, inR;
      for (int k = 0; k < 7; ++k) {
        inL.push_back(rs[LEFT[k]]);
        inR.push_back(k == 1 && b.parted ? other.data() : rs[RIGHT[k]]);
      }
      for (auto* in : {&inL, &inR}) {
        in->push_back(tapSize.data());
        in->push_back(spread.data());
      }
      if (taps == &plain)
        taps->run(roomIn, rs, inL, inR, wantL.data(), wantR.data(), b.n);
      else
        taps->run(roomIn, rs, inL, inR, gotL.data(), gotR.data(), b.n,
                  told && !std::isnan(b.spread) && !std::isnan(size));
    }
    for (int k = 0; k < 8; ++k)
      EXPECT_EQ(std::memcmp(outs[0][k].data(), outs[1][k].data(), b.n * sizeof(double)), 0) << k;
    EXPECT_EQ(std::memcmp(gotL.data(), wantL.data(), b.n * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(gotR.data(), wantR.data(), b.n * sizeof(double)), 0);
    auto& A = shared.roomA.section;
    auto& L = shared.left.section;
    auto& R = shared.right.section;
    if (b.spread == 0.5)
      sharedAtRest = sharedAtRest || (shared.borrowing(L, 2, A.output_history(0)) &&
                                      shared.borrowing(R, 6, A.output_history(2)) &&
                                      shared.borrowing(R, 4, L.input_line(0)));
    if (b.spread == 0.0) apartAtZero = apartAtZero && !shared.borrowing(L, 2, A.output_history(0));
  }
}

// Blocks of several lengths: a resting spread, a spread of 0 (every read one sample back, the
// taps part with their histories copied), a moving spread, NaN and -0 samples, and a stretch
// where one tap's input is another buffer (it stays apart from then on; a later block reads
// that stretch back).
TEST(TapTwins, MatchTheTapsOnTheirOwnRings) {
  const double moving = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Block> blocks = {{128, 0.5, false},    {256, 0.5, false}, {7, 0.5, false},
                                     {128, 0.0, false},    {64, 0.0, false},  {128, 0.5, false},
                                     {100, moving, false}, {128, 0.3, false}, {128, 0.3, true},
                                     {1, 0.3, false},      {200, 0.3, false}, {128, 0.05, false},
                                     {128, 0.0, false},    {256, 0.7, false}};
  for (bool told : {false, true}) {
    SCOPED_TRACE(told);
    bool sharedAtRest = false, apartAtZero = true;
    expect_same_taps(blocks, 256, 1.0, sharedAtRest, apartAtZero, told);
    EXPECT_TRUE(sharedAtRest);
    EXPECT_TRUE(apartAtZero);
  }
}

// Blocks reaching far back: one a little shorter than a ring less the longest read, where the
// taps share, then longer ones, where the first line's writes of the whole block reach the oldest
// slots a tap reads, so the tap goes back to its own ring.
TEST(TapTwins, LongBlocksReadingFarBackKeepTheirOwnRings) {
  bool sharedAtRest = false, apartAtZero = true;
  expect_same_taps({{20000, 0.5, false}, {30000, 0.5, false}, {30000, 0.5, false}}, 30000, 12.0,
                   sharedAtRest, apartAtZero);
  EXPECT_TRUE(sharedAtRest);
}

}  // namespace
}  // namespace reverb_test
