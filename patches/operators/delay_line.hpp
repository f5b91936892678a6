// Delay line with fractional read and a crossfade on every change of the delay time.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "operators/saturate.hpp"

namespace ops {

// The storage is a power-of-two ring of doubles owned by the caller (a data reference);
// bind() hands it over and must be called again whenever that storage is replaced. The block
// forms of process() are in delay_line_block.hpp.
struct DelayLine {
  double target = 0;     // wanted delay in samples
  double current = -1;   // delay in use; -1 until the first sample takes the target
  double previous = 0;   // delay faded out during a crossfade
  double remaining = 0;  // crossfade samples still to go
  int64_t crossfade_length = 0;
  int64_t max_delay = 0;
  int64_t frames = 0;  // ring size in use, a power of two (0 without storage)
  int64_t mask = 0;
  // The ring may be stored in fewer frames (a power of two dividing frames) when no read reaches
  // that far back: frame f of the ring is kept in slot f & kept_mask. Read positions are still
  // counted in the full ring, so their rounding stays the same.
  int64_t kept_mask = 0;
  int64_t write = 0;
  int64_t previous_write = 0;
  double* ring = nullptr;

  // Longest delay in samples for `max_ms` at `sample_rate`, at least 2.
  static int64_t max_delay_for(double sample_rate, double max_ms) {
    const int64_t n = saturate_to_int64(sample_rate * max_ms * 0.001);
    return n < 2 ? 2 : n;
  }

  // Smallest power of two not below `n` (2 for n below 2).
  static int64_t ring_size_for(int64_t n) {
    int64_t size = 2;
    while (size < n && size < (int64_t{1} << 62)) size <<= 1;
    return size;
  }

  // Takes the storage of `available` frames. Only a power-of-two prefix is used, so a
  // replaced buffer of any size is never read or written past its end; of that ring, at most
  // the first `kept` frames (rounded down to a power of two, at least 2) are stored.
  void bind(double* storage, int64_t available, int64_t kept = int64_t{1} << 62) {
    int64_t size = 0;
    if (storage != nullptr && available >= 2) {
      size = 2;
      while (size * 2 <= available && size < (int64_t{1} << 62)) size <<= 1;
    }
    ring = size > 0 ? storage : nullptr;
    frames = size;
    mask = size > 0 ? size - 1 : 0;
    kept_mask = mask;
    while (kept_mask >= kept && kept_mask > 1) kept_mask >>= 1;
    write &= mask;
    previous_write &= mask;
  }

  // Starts over at a prepare: the next sample takes the target at once, and a crossfade in
  // progress ends (its samples still to go, counted at the old rate, would carry the blend factor
  // past 1 at a shorter length). Later crossfades last `crossfade_samples`.
  void restart(int64_t crossfade_samples) {
    current = -1;
    remaining = 0;
    crossfade_length = crossfade_samples;
  }

  // Zeroes the ring; positions at or beyond the longest delay restart at 0.
  void clear() {
    for (int64_t k = 0; k < kept_frames(); ++k) ring[k] = 0;
    if (write >= max_delay || previous_write >= max_delay) write = previous_write = 0;
  }

  // Slots of the ring stored (frames without storage).
  int64_t kept_frames() const { return ring != nullptr ? kept_mask + 1 : frames; }

  // Interpolated read `d` samples back, d limited to [1, max_delay] (to [0, max_delay] before
  // the first write; a NaN reads at that least delay). Reading precedes the write of the
  // current sample.
  double read(double d) const {
    if (ring == nullptr) return 0;
    if (d > static_cast<double>(max_delay)) {
      d = static_cast<double>(max_delay);
    } else {
      const double least = write != previous_write ? 1.0 : 0.0;
      if (!(d >= least)) d = least;
    }
    const double position = static_cast<double>(write + frames) - d;
    // d is finite and limited, so base is a whole number well inside the range of int64_t;
    // for a position of 0 or more a plain conversion is the floor (and no library call).
    const double base =
        position >= 0 ? static_cast<double>(static_cast<int64_t>(position)) : std::floor(position);
    const double fraction = position - base;
    const int64_t i = static_cast<int64_t>(base);
    const double a = ring[i & kept_mask];
    return std::fma(fraction, ring[(i + 1) & kept_mask] - a, a);
  }

  void write_sample(double x) {
    previous_write = write;
    if (ring == nullptr) return;
    // A non-finite sample would poison every read that interpolates across it.
    ring[write & kept_mask] = std::isfinite(x) ? x : 0.0;
    if (++write == frames) write = 0;
  }

  // One sample: the delayed output for input `x`. A new target is taken up after the
  // running crossfade; the old delay is read for one more sample, then faded out.
  double process(double x) {
    if (current == -1) current = target;
    double y;
    if (remaining > 0) {
      const double f = remaining / static_cast<double>(crossfade_length);
      y = f * read(previous) + (1 - f) * read(current);
      remaining -= 1;
    } else {
      y = read(current);
      if (target != current) {
        previous = current;
        current = target;
        remaining = static_cast<double>(crossfade_length - 1);
      }
    }
    write_sample(x);
    return y;
  }

  // True when every member but the ring is the other line's, bit for bit.
  bool in_step_with(const DelayLine& other) const {
    return std::memcmp(this, &other, offsetof(DelayLine, ring)) == 0;
  }
};

}  // namespace ops
