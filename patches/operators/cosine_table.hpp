// Cosine oscillator over a 16384-entry table of one cosine period, read by phase.
#pragma once

#include <cmath>
#include <cstdint>

#include "operators/saturate.hpp"

namespace ops {

struct CosineTable {
  static constexpr int64_t SIZE = 16384;  // entries read, whatever the table holds beyond

  const double* table = nullptr;  // null when the table is missing or too short

  // Takes the table storage of `frames` entries (one channel). A table shorter than SIZE is
  // not read; the oscillator then computes the cosine directly.
  void bind(const double* storage, int64_t frames) {
    table = storage != nullptr && frames >= SIZE ? storage : nullptr;
  }

  // cos(2 pi p) for a phase p; only the fractional part of p counts.
  double read(double p) const {
    if (table == nullptr) return std::cos(6.283185307179586 * p);
    const auto u = static_cast<uint32_t>(saturate_to_int64(p * 4294967296.0));
    const uint32_t k = u >> 18;
    const double f = static_cast<double>(u & 0x3FFFF) * 3.81471181759574e-06;
    const double a = table[k];
    return a + f * (table[(k + 1) & (SIZE - 1)] - a);
  }

  // read(p) of a bound table, the same value for every p, in floating-point steps that a block
  // loop can run several lanes wide (no 64-bit integer conversion, no branch).
  double read_wide(double p) const { return interpolate(place_wide(p)); }

  // Where read() reads for a phase p: the entry k and the fraction f towards the next one.
  struct Place {
    int k;
    double f;
  };
  // The 32 bits u of the saturated p 2^32 are those of its fraction's part: p - trunc(p) and
  // every scaling and floor below are exact. |p| >= 2^31 saturates (to 2^32 - 1 above, 0
  // below), NaN gives 0.
  static Place place_wide(double p) {
    constexpr double TWO_32 = 4294967296.0;
    const double fraction = p - std::trunc(p);  // the sign of p, |fraction| < 1
    const double m = std::trunc(fraction * TWO_32);
    double u = m < 0 ? m + TWO_32 : m;
    const double saturated = p >= 2147483648.0 ? TWO_32 - 1 : 0.0;
    u = std::fabs(p) < 2147483648.0 ? u : saturated;
    const double upper = std::floor(u * (1.0 / 262144.0));  // u >> 18
    return {static_cast<int>(upper), (u - upper * 262144.0) * 3.81471181759574e-06};
  }
  // The bound table's value at a place.
  double interpolate(Place place) const {
    const double a = table[place.k];
    return a + place.f * (table[(place.k + 1) & (SIZE - 1)] - a);
  }
};

}  // namespace ops
