// The look-ahead limiter's pieces of a chunk of samples: both DC blockers over a chunk, the
// rings' writes, and the delayed reads under the chunk's gains; each keeps the bits of the
// steps of one sample.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "limiter_steps.hpp"
#include "operators/apart.hpp"
#include "operators/delay_line.hpp"

namespace VORN::reverb::limiter_chunk {

using limiter_steps::block_dc;
using limiter_steps::DC_POLE;
using limiter_steps::limit;

constexpr std::size_t CHUNK = 128;  // frames of the scratch arrays

// Both blockers over m <= CHUNK samples into b1, b2. Their recurrences b = d + DC_POLE * b run
// bare, side by side, the differences d = x - the input before found first in vector loops:
// while every b is finite, so is every input (one that is not makes its own b so), and the
// guards of block_dc() never act: its bits with only a multiply and an add on each chain. A
// chunk with a b that is not finite runs block_dc()'s own steps from the same state.
[[gnu::always_inline]] inline void block_dc_pair(const double* x1, const double* x2, double* b1,
                                                 double* b2, std::size_t m, double& in1,
                                                 double& out1, double& in2, double& out2) {
  double d1[CHUNK], d2[CHUNK];
  d1[0] = x1[0] - in1;
  d2[0] = x2[0] - in2;
  for (std::size_t i = 1; i < m; ++i) d1[i] = x1[i] - x1[i - 1];
  for (std::size_t i = 1; i < m; ++i) d2[i] = x2[i] - x2[i - 1];
  double y1 = out1, y2 = out2;
  for (std::size_t i = 0; i < m; ++i) {
    y1 = d1[i] + DC_POLE * y1;
    y2 = d2[i] + DC_POLE * y2;
    b1[i] = y1;
    b2[i] = y2;
  }
  int notFinite = 0;
  for (std::size_t i = 0; i < m; ++i)
    notFinite |= !(std::fabs(b1[i]) <= std::numeric_limits<double>::max()) |
                 !(std::fabs(b2[i]) <= std::numeric_limits<double>::max());
  if (notFinite == 0) {
    in1 = x1[m - 1];
    in2 = x2[m - 1];
    out1 = y1;
    out2 = y2;
    return;
  }
  for (std::size_t i = 0; i < m; ++i) {
    b1[i] = block_dc(x1[i], in1, out1);
    b2[i] = block_dc(x2[i], in2, out2);
  }
}

// b[0..m) into a ring from slot w on, wrapping at its end (m at most its frames).
[[gnu::always_inline]] inline void write_chunk(double* ring, int64_t mask, int64_t w,
                                               const double* b, std::size_t m) {
  const std::size_t first = std::min(m, std::size_t(mask + 1 - w));
  for (std::size_t i = 0; i < first; ++i) ring[w + int64_t(i)] = b[i];
  for (std::size_t i = first; i < m; ++i) ring[i - first] = b[i];
}

// True when y[0..m) shares no address with the ring of l.
inline bool outside(const double* y, std::size_t m, const ops::DelayLine& l) {
  return ops::apart(y, m, l.ring, std::size_t(l.frames));
}

// The first slot of a chunk whose reads are steady, or -1. The positions w + i + frames - look
// of a chunk that passes no ring end lie in [frames + 1, 2 frames) when the first does: one
// binade of a power of two, where the doubles are the multiples of frames / 2^52. The whole
// numbers w + i + frames are multiples of twice that, so each position rounds to w + i + frames
// plus the same rounded -look: the same fraction for every i, and floors i apart, from the
// slot floor(w - look) >= 1 up to its last neighbour below w + m <= frames.
inline int64_t steady_slot(const ops::DelayLine& l, int64_t w, std::size_t m, double look) {
  if (w + int64_t(m) > l.frames) return -1;
  const double p = double(w + l.frames) - look;
  if (!(p >= double(l.frames) + 1)) return -1;
  return int64_t(int32_t(p)) - l.frames;
}

// The fraction of every steady read of a chunk from write position w (steady_slot()).
inline double read_fraction(const ops::DelayLine& l, int64_t w, double look) {
  const double p = double(w + l.frames) - look;
  return p - double(int32_t(p));
}

// y[i] = limit(gain[i] * read(l, look)) at each sample's write position w + i: a position
// in (0, 2^31) (the limiter's chunks_fit()), whose floor is the plain conversion to 32 bits.
[[gnu::always_inline]] inline void delayed(const ops::DelayLine& l, int64_t w, const double* gain,
                                           double* y, std::size_t m, double look) {
  const double* const ring = l.ring;
  const int64_t mask = l.mask, frames = l.frames;
  const int64_t slot = steady_slot(l, w, m, look);
  if (slot >= 0) {
    // One fraction, consecutive slots: a vector loop.
    const double fraction = read_fraction(l, w, look);
    const double* const at = ring + slot;
    for (std::size_t i = 0; i < m; ++i) y[i] = at[i] + fraction * (at[i + 1] - at[i]);
  } else {
    for (std::size_t i = 0; i < m; ++i) {
      const double p = double(((w + int64_t(i)) & mask) + frames) - look;
      const int32_t at = int32_t(p);
      const double a = ring[at & mask];
      y[i] = a + (p - double(at)) * (ring[(at + 1) & mask] - a);
    }
  }
  for (std::size_t i = 0; i < m; ++i) y[i] = limit(gain[i] * y[i]);
}

}  // namespace VORN::reverb::limiter_chunk
