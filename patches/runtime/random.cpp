// xoshiro256+ generator and seeding.
#include "runtime/random.hpp"

#include <cmath>
#include <ctime>

namespace VORN {

namespace {

constexpr std::uint64_t GOLDEN = 0x9E3779B97F4A7C15ull;

std::uint64_t mix(std::uint64_t z) {
  z ^= z >> 30;
  z *= 0xBF58476D1CE4E5B9ull;
  z ^= z >> 27;
  z *= 0x94D049BB133111EBull;
  z ^= z >> 31;
  return z;
}

std::uint64_t rotl(std::uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

// Runs when the library is loaded, before any export is used.
struct GlobalRandomSeeder {
  GlobalRandomSeeder() {
    for (auto& word : s_globalRandom) word = 0;
    xoshiro_reset_from(std::uint64_t(std::clock()) * 1000000u, s_globalRandom);
  }
};

}  // namespace

std::uint64_t s_globalRandom[4];
static GlobalRandomSeeder seeder;

std::uint64_t xoshiro_next(std::uint64_t s[4]) {
  const std::uint64_t result = s[0] + s[3];
  const std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = rotl(s[3], 45);
  return result;
}

double globalrandom() {
  const std::uint64_t r = xoshiro_next(s_globalRandom);
  return std::fabs(double(r >> 11) * 0x1.0p-52 - 1.0);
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
  if (scaled >= 18446744073709551616.0) {
    x = ~std::uint64_t(0);
  } else if (scaled > 0) {
    x = std::uint64_t(scaled);
  }
  xoshiro_reset_from(x, state);
}

}  // namespace VORN
