// Cosine oscillator over a table of one cosine period (16384 entries), read by phase.
#pragma once

#include <cmath>
#include <cstdint>

#include "operators/saturate.hpp"

namespace ops {

struct CosineTable {
  static constexpr int64_t SIZE = 16384;  // entries read, whatever the table holds beyond

  const double* table = nullptr;  // null when the table is missing or empty
  int64_t frames = 0;             // entries available

  // Takes the table storage of `frames` entries (one channel); call again whenever the
  // storage is replaced. A table shorter than SIZE is read over its own length.
  void bind(const double* storage, int64_t available) {
    table = storage != nullptr && available > 0 ? storage : nullptr;
    frames = table ? available : 0;
  }

  // The table at phase p (only its fractional part counts, a negative phase wraps), linearly
  // interpolated; 0 without a table.
  double read(double p) const {
    const auto u = static_cast<uint32_t>(saturate_to_int64(p * 4294967296.0));
    if (frames >= SIZE) {
      const uint32_t k = u >> 18;
      const double f = static_cast<double>(u & 0x3FFFF) * 3.81471181759574e-06;
      const double a = table[k];
      return a + f * (table[(k + 1) & (SIZE - 1)] - a);
    }
    if (table == nullptr) return 0;
    const double position = static_cast<double>(u) * (1.0 / 4294967296.0) * double(frames);
    const auto k = static_cast<int64_t>(position);
    const double f = position - static_cast<double>(k);
    const double a = table[k < frames ? k : frames - 1];
    return a + f * (table[k + 1 < frames ? k + 1 : 0] - a);
  }
};

}  // namespace ops
