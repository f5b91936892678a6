// The tank halves run side by side give what each half gives alone, bit for bit.
#include "tank_half.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "section_fixture.hpp"

namespace reverb_test {
namespace {

constexpr double RATE = 48000;
constexpr VORN::Index MAX_BLOCK = 256;

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One block's five inputs of a half: audio, cutoff (Hz), decay gain, jitter (ms), size factor.
struct Inputs {
  std::vector<double> audio, cutoff, decay, jitter, size;
  std::vector<const double*> pointers() const {
    return {audio.data(), cutoff.data(), decay.data(), jitter.data(), size.data()};
  }
};

// Noise into both halves over blocks of several lengths, at a size that makes every delay of the
// loop a few blocks at most; some blocks move the cutoff or the size, one holds a NaN.
std::vector<Inputs> blocks(std::mt19937& random) {
  std::uniform_real_distribution<double> noise(-1, 1);
  std::vector<Inputs> all;
  int count = 0;
  for (VORN::Index n : {128, 128, 7, 256, 128, 64, 128, 1, 128, 128, 200, 128, 128}) {
    Inputs in{std::vector<double>(n), std::vector<double>(n, 4000.0), std::vector<double>(n, 0.8),
              std::vector<double>(n, 0.6), std::vector<double>(n, 0.02)};
    for (double& x : in.audio) x = noise(random);
    if (count == 4) in.cutoff[30] = 2500;
    if (count == 6) in.audio[5] = std::numeric_limits<double>::quiet_NaN();
    if (count == 8)
      for (VORN::Index i = 0; i < n; ++i) in.size[i] = 0.02 + 0.0001 * double(i);
    all.push_back(in);
    ++count;
  }
  return all;
}

TEST(TankHalf, PairMatchesEachHalfAlone) {
  for (bool sharedControls : {true, false}) {
    SCOPED_TRACE(sharedControls);
    Rig<VORN::VORNSubpatcher_1112> aloneA{RATE, MAX_BLOCK}, pairA{RATE, MAX_BLOCK};
    Rig<VORN::VORNSubpatcher_1116> aloneB{RATE, MAX_BLOCK}, pairB{RATE, MAX_BLOCK};
    aloneA.section.seedNoise(3);
    pairA.section.seedNoise(3);
    aloneB.section.seedNoise(4);
    pairB.section.seedNoise(4);
    std::mt19937 random(9);
    const std::vector<Inputs> first = blocks(random), second = blocks(random);
    for (std::size_t k = 0; k < first.size(); ++k) {
      const VORN::Index n = first[k].audio.size();
      Inputs inB = second[k];
      if (sharedControls) inB.cutoff = first[k].cutoff, inB.decay = first[k].decay;
      std::vector<const double*> insA = first[k].pointers(), insB = inB.pointers();
      if (sharedControls) insB[1] = insA[1], insB[2] = insA[2];
      std::vector<std::vector<double>> out(16, std::vector<double>(n));
      std::vector<double*> outs[4];
      for (int j = 0; j < 16; ++j) outs[j / 4].push_back(out[j].data());
      aloneA.run(insA, outs[0], n);
      aloneB.run(insB, outs[1], n);
      VORN::reverb::TankHalf::processPair(pairA.section, insA.data(), outs[2].data(), pairB.section,
                                          insB.data(), outs[3].data(), n);
      for (int j = 0; j < 8; ++j)
        for (VORN::Index i = 0; i < n; ++i)
          ASSERT_TRUE(sameBits(out[8 + j][i], out[j][i]))
              << "block " << k << ", half " << j / 4 << ", output " << j % 4 << ", at " << i;
    }
  }
}

}  // namespace
}  // namespace reverb_test
