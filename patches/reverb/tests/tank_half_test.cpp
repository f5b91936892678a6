// The tank halves run side by side give what each half gives alone, bit for bit.
#include "tank_half.hpp"

#include <algorithm>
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

bool same_bits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// One block's five inputs of a half: audio, cutoff (Hz), decay gain, jitter (ms), size factor.
struct Inputs {
  std::vector<double> audio, cutoff, decay, jitter, size;
  std::vector<const double*> pointers() const {
    return {audio.data(), cutoff.data(), decay.data(), jitter.data(), size.data()};
  }
};

// Noise into both halves over blocks of several lengths, at a size that makes every delay of the
// loop a few blocks at most; some blocks move the cutoff or the size, one holds a NaN, one an
// infinity.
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
    if (count == 9) in.audio[0] = std::numeric_limits<double>::infinity();
    if (count == 8)
      for (VORN::Index i = 0; i < n; ++i) in.size[i] = 0.02 + 0.0001 * double(i);
    all.push_back(in);
    ++count;
  }
  return all;
}

// RoomA~ from its operators, sample by sample: the loop's return lags one block.
struct PlainRoomA {
  static constexpr double FIRST_MS = 22.58, MODULATED_MS = 149.6, SECOND_MS = 60.48;
  static constexpr double FINAL_MS = 125;
  ops::Allpass allpass1, allpass2;
  ops::Comb comb;
  ops::OnePoleLowpass damping;
  ops::DelayLine delay;
  ops::SmoothedNoise noise;
  std::vector<std::vector<double>> rings;
  std::vector<double> feedback;

  explicit PlainRoomA(double seed, VORN::Index maxBlock = MAX_BLOCK) : feedback(maxBlock, 0.0) {
    allpass2.gain = 0.5;
    comb.b = 0.99;
    for (ops::DelayLine* line :
         {&allpass1.feed_forward, &allpass1.feed_back, &comb.feed_forward, &comb.feed_back,
          &allpass2.feed_forward, &allpass2.feed_back, &delay}) {
      rings.emplace_back(65536);
      line->max_delay = line == &delay ? VORN::reverb::TankHalf::DELAY_MAX : 44100;
      line->bind(rings.back().data(), 65536);
    }
    damping.reset();
    noise.reset();
    noise.seed(seed);
  }

  void run(const Inputs& in, std::vector<std::vector<double>>& out) {
    const std::size_t n = in.audio.size();
    std::vector<double> jitter(n);
    noise.next_block(jitter.data(), long(n), RATE);
    for (std::size_t i = 0; i < n; ++i) {
      const double z = in.size[i];
      out[0][i] = allpass1.process(feedback[i] + in.audio[i], z * FIRST_MS, RATE);
      out[1][i] = comb.process(out[0][i], in.jitter[i] * jitter[i] + z * MODULATED_MS, RATE);
      const double damped = damping.process(out[1][i], in.cutoff[i], RATE) * in.decay[i];
      out[2][i] = allpass2.process(damped, z * SECOND_MS, RATE);
      delay.target = z * FINAL_MS * RATE * 0.001;
      out[3][i] = delay.process(out[2][i]);
    }
    for (std::size_t i = 0; i < n; ++i) feedback[i] = std::isfinite(out[3][i]) ? out[3][i] : 0.0;
  }
};

TEST(TankHalf, MatchesItsOperatorsSampleBySample) {
  Rig<VORN::VORNSubpatcher_1112> room{RATE, MAX_BLOCK};
  room.section.seed_noise(5);
  PlainRoomA plain(5);
  std::mt19937 random(2);
  for (const Inputs& in : blocks(random)) {
    const VORN::Index n = in.audio.size();
    std::vector<std::vector<double>> got(4, std::vector<double>(n)), want = got;
    room.run(in.pointers(), {got[0].data(), got[1].data(), got[2].data(), got[3].data()}, n);
    plain.run(in, want);
    for (int j = 0; j < 4; ++j)
      for (VORN::Index i = 0; i < n; ++i)
        ASSERT_TRUE(same_bits(got[j][i], want[j][i]) ||
                    (std::isnan(got[j][i]) && std::isnan(want[j][i])))
            << n << " samples, output " << j << ", at " << i;
  }
}

// Blocks longer than a ring less the final delay's longest read, at a size that makes it read
// that far back: allpass 2's writes of the block reach slots the delay reads.
TEST(TankHalf, LongBlocksReadingFarBackMatchItsOperators) {
  constexpr VORN::Index LONG = 30000;
  Rig<VORN::VORNSubpatcher_1112> room{RATE, LONG};
  room.section.seed_noise(5);
  PlainRoomA plain(5, LONG);
  std::mt19937 random(4);
  std::uniform_real_distribution<double> noise(-1, 1);
  for (VORN::Index n : {20000, 30000, 30000}) {
    Inputs in{std::vector<double>(n), std::vector<double>(n, 4000.0), std::vector<double>(n, 0.8),
              std::vector<double>(n, 0.6), std::vector<double>(n, 7.0)};
    for (double& x : in.audio) x = noise(random);
    std::vector<std::vector<double>> got(4, std::vector<double>(n)), want = got;
    room.run(in.pointers(), {got[0].data(), got[1].data(), got[2].data(), got[3].data()}, n);
    plain.run(in, want);
    for (int j = 0; j < 4; ++j)
      ASSERT_EQ(std::memcmp(got[j].data(), want[j].data(), n * sizeof(double)), 0)
          << n << " samples, output " << j;
  }
}

}  // namespace
}  // namespace reverb_test
