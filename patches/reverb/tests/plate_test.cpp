// "Reverb~": the whole plate on its children, driven through MapParams' boxes.
#include "plate.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "section_fixture.hpp"

namespace reverb_test {
namespace {

constexpr VORN::Index BLOCK = 256;
constexpr double RATE = 48000;

struct Settings {
  double decay = 100, size = 50, damp = 0, jitter = 0, diff = 50;
};

// The plate with its parameters set and settled, fed stereo blocks.
struct Plate {
  Rig<VORN::VORNSubpatcher_1125> rig{RATE, BLOCK};

  explicit Plate(Settings s, double seed = 1) {
    rig.section.initializeObjects(seed, seed + 1);
    rig.number("valin", "Reverb~/MapParams/number_obj-2", s.decay, 0);
    rig.number("valin", "Reverb~/MapParams/number_obj-23", s.size, 0);
    rig.number("valin", "Reverb~/MapParams/number_obj-9", s.damp, 0);
    rig.number("valin", "Reverb~/MapParams/number_obj-54", s.jitter, 0);
    rig.number("valin", "Reverb~/MapParams/number_obj-18", s.diff, 0);
    render(std::vector<double>(BLOCK * 20, 0.0));  // the 50 ms ramps settle
  }

  // Runs mono input on both channels; returns the left output.
  std::vector<double> render(const std::vector<double>& in) {
    std::vector<double> out(in.size()), right(BLOCK);
    for (std::size_t at = 0; at + BLOCK <= in.size(); at += BLOCK)
      rig.run({in.data() + at, in.data() + at}, {out.data() + at, right.data()}, BLOCK);
    return out;
  }
};

std::vector<double> noise_burst(std::size_t total, std::size_t burst) {
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> u(-0.5, 0.5);
  std::vector<double> x(total, 0.0);
  for (std::size_t i = 0; i < burst; ++i) x[i] = u(gen);
  return x;
}

// Energy in dB of x[from, from + len) after a band-pass around 1 kHz (Q 4).
double band_db(const std::vector<double>& x, std::size_t from, std::size_t len) {
  const double w = 2 * M_PI * 1000 / RATE, alpha = std::sin(w) / 8, a0 = 1 + alpha;
  const double b0 = alpha / a0, a1 = -2 * std::cos(w) / a0, a2 = (1 - alpha) / a0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0, e = 0;
  for (std::size_t i = 0; i < from + len; ++i) {
    const double y = b0 * x[i] - b0 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x[i];
    y2 = y1;
    y1 = y;
    if (i >= from) e += y * y;
  }
  return 10 * std::log10(e / double(len));
}

// Decay rate near 1 kHz in dB/s from 0.5 s to 2 s after a short burst. The allpass inside the
// loop spreads the modes' loop times, so the late tail decays more slowly than the early one.
double decay_rate(Settings s) {
  Plate plate(s);
  const auto out = plate.render(noise_burst(std::size_t(RATE * 2.5), 4800));
  const std::size_t window = std::size_t(RATE / 2);
  return (band_db(out, window, window) - band_db(out, 4 * window, window)) / 1.5;
}

TEST(Plate, TailFallsAtTheRateOfTheLoopGain) {
  const double full = decay_rate({.decay = 100});
  EXPECT_GT(full, 8);
  EXPECT_LT(full, 10);
  const double half = decay_rate({.decay = 50});
  EXPECT_GT(half, 22);
  EXPECT_LT(half, 27);
}

TEST(Plate, SilenceGivesExactSilence) {
  Plate plate({.jitter = 50});
  for (double y : plate.render(std::vector<double>(BLOCK * 40, 0.0))) ASSERT_EQ(y, 0);
}

TEST(Plate, WithoutJitterTwoRunsAgreeBitForBit) {
  const auto in = noise_burst(BLOCK * 200, 1000);
  EXPECT_EQ(Plate({.jitter = 0}, 1).render(in), Plate({.jitter = 0}, 99).render(in));
  EXPECT_NE(Plate({.jitter = 50}, 1).render(in), Plate({.jitter = 50}, 99).render(in));
}

TEST(Plate, FullDampingRemovesTheHighsFromTheTail) {
  auto brightness = [](double damp) {
    Plate plate({.damp = damp});
    const auto out = plate.render(noise_burst(std::size_t(RATE), 4800));
    double diff = 0, total = 0;
    for (std::size_t i = std::size_t(RATE / 2); i < out.size(); ++i) {
      diff += (out[i] - out[i - 1]) * (out[i] - out[i - 1]);
      total += out[i] * out[i];
    }
    return diff / total;
  };
  EXPECT_LT(brightness(100), brightness(0) / 20);
}

TEST(Plate, AForcedPrepareEmptiesTheLinesAndAnUnforcedOneKeepsThem) {
  Plate plate({});
  plate.render(noise_burst(BLOCK * 20, 4800));
  plate.rig.section.prepareToProcess(RATE, BLOCK, false);
  const auto kept = plate.render(std::vector<double>(BLOCK * 4, 0.0));
  EXPECT_NE(kept.back(), 0);
  plate.rig.section.prepareToProcess(RATE, BLOCK, true);
  plate.render(std::vector<double>(BLOCK, 0.0));  // the last block's return
  for (double y : plate.render(std::vector<double>(BLOCK * 4, 0.0))) ASSERT_EQ(y, 0);
}

TEST(Plate, AnnouncesFiftyEightRingsOfFullSizeAtAnyRate) {
  for (double rate : {22050.0, 96000.0}) {
    SCOPED_TRACE(rate);
    Rig<VORN::VORNSubpatcher_1125> rig(rate, 64);
    EXPECT_EQ(rig.engine.dataRefs.size(), 58u);
    EXPECT_EQ(rig.section.roomA.getDataRef(10)->size, 65536u * 8);
  }
}

// Every line keeps its own history on its own ring: a tap's input line holds what the tank line
// that takes the same signal holds, the final delay's ring what allpass 2's output line holds,
// slot for slot over the whole ring, and the output lines of the operators without feedback
// hold their outputs too (not a few slots of them).
TEST(Plate, EveryRingHoldsItsOwnLinesHistory) {
  Plate plate(Settings{});
  plate.render(noise_burst(std::size_t(RATE * 2), std::size_t(RATE)));
  VORN::VORNSubpatcher_1125& p = plate.rig.section;
  auto ring = [](VORN::DataRef* ref) { return reinterpret_cast<const double*>(ref->data); };
  struct Same {
    const char* what;
    VORN::DataRef *a, *b;
  };
  const Same cases[] = {
      {"CombL~ tap 2 input, RoomA~ comb input", p.combL.getDataRef(6), p.roomA.getDataRef(6)},
      {"CombL~ tap 3 input, RoomA~ comb input", p.combL.getDataRef(8), p.roomA.getDataRef(6)},
      {"CombR~ tap 2 input, RoomB~ comb input", p.combR.getDataRef(6), p.roomB.getDataRef(6)},
      {"CombL~ tap 4 input, RoomA~ allpass 2 output", p.combL.getDataRef(10),
       p.roomA.getDataRef(9)},
      {"RoomA~ final delay, RoomA~ allpass 2 output", p.roomA.getDataRef(10),
       p.roomA.getDataRef(9)},
      {"RoomB~ final delay, RoomB~ allpass 2 output", p.roomB.getDataRef(10),
       p.roomB.getDataRef(9)},
      {"CombR~ tap 1 input, CombL~ tap 5 input", p.combR.getDataRef(4), p.combL.getDataRef(12)},
      {"RoomA~ comb output, CombL~ tap 2 input", p.roomA.getDataRef(7), p.combL.getDataRef(6)},
  };
  for (const Same& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.a->size, 65536u * 8);
    ASSERT_EQ(c.b->size, 65536u * 8);
    if (std::string(c.what).rfind("RoomA~ comb output", 0) == 0) {
      // The comb's output line holds the comb's outputs: not its input, and not silence.
      EXPECT_NE(std::memcmp(c.a->data, c.b->data, c.a->size), 0);
      double energy = 0;
      for (int k = 0; k < 65536; ++k) energy += ring(c.a)[k] * ring(c.a)[k];
      EXPECT_GT(energy, 1.0);
      continue;
    }
    EXPECT_EQ(std::memcmp(c.a->data, c.b->data, c.a->size), 0);
  }
}

TEST(Plate, NonFiniteInputNeverStaysInTheTank) {
  Plate plate({});
  auto in = noise_burst(BLOCK * 100, 4800);
  in[10] = std::numeric_limits<double>::quiet_NaN();
  in[20] = std::numeric_limits<double>::infinity();
  const auto out = plate.render(in);
  for (std::size_t i = BLOCK * 40; i < out.size(); ++i) ASSERT_TRUE(std::isfinite(out[i])) << i;
  EXPECT_NE(out.back(), 0);
}

}  // namespace
}  // namespace reverb_test
