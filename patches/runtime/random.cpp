// xoshiro256+ generator and seeding.
#include "runtime/random.hpp"

#include <cmath>
#include <ctime>

namespace VORN {

namespace {

// A fixed offset added before each mix, so that a seed of 0 still starts the chain from a non-zero
// input.
constexpr std::uint64_t GOLDEN = 0x9E3779B97F4A7C15ull;

// Each xor-shift and each multiply by an odd constant can be undone, so distinct inputs give
// distinct outputs.
std::uint64_t mix(std::uint64_t z) {
  z ^= z >> 30;
  z *= 0xBF58476D1CE4E5B9ull;
  z ^= z >> 27;
  z *= 0x94D049BB133111EBull;
  z ^= z >> 31;
  return z;
}

// Runs when the library is loaded, before any export is used.
struct GlobalRandomSeeder {
  GlobalRandomSeeder() {
    for (auto& word : s_globalRandom) word = 0;
    // Multiplying in integers wraps modulo 2^64 instead of saturating as xoshiro_reset does for
    // large doubles.
    xoshiro_reset_from(std::uint64_t(std::clock()) * 1000000u, s_globalRandom);
  }
};

}  // namespace

std::uint64_t s_globalRandom[4];
static GlobalRandomSeeder seeder;

double globalrandom() {
  // fabs folds [-1, 1) onto [0, 1]. For example, -0.25 gives 0.25, and -1 gives 1, the only way to
  // reach 1.
  return std::fabs(xoshiro_uniform(s_globalRandom));
}

void xoshiro_reset_from(std::uint64_t x, std::uint64_t state[4]) {
  state[0] = mix(x + GOLDEN);
  state[1] = mix(state[0] + GOLDEN);
  state[2] = mix(state[1] + GOLDEN);
  state[3] = mix(state[2] + GOLDEN);
}

void xoshiro_reset(double seed, std::uint64_t state[4]) {
  const double scaled = seed * 1000000.0;
  std::uint64_t x = 0;
  // This constant is 2^64. A double at or above it does not fit a uint64, so the seed saturates.
  // For example, seed 2e13 scales to 2e19 and gives all ones.
  if (scaled >= 18446744073709551616.0) {
    x = ~std::uint64_t(0);
  } else if (scaled > 0) {
    x = std::uint64_t(scaled);
  }
  xoshiro_reset_from(x, state);
}

}  // namespace VORN
