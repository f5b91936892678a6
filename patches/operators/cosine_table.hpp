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
};

}  // namespace ops
