// Two delay lines alike but for their rings (two channels of one delay) over a block: the delays
// in use and the places of the reads found once for both.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "operators/apart.hpp"
#include "operators/delay_line.hpp"
#include "operators/delay_line_block.hpp"
#include "operators/ring_block.hpp"

namespace ops {

namespace ring {

#if defined(__x86_64__)
// Four doubles, four 64-bit, four and eight 32-bit integers in vector registers (GCC's vector
// extension), for the x86-64 builds' permuted reads.
using Quad = double __attribute__((vector_size(32)));
using QuadIndex = long long __attribute__((vector_size(32)));
using QuadSlot = int __attribute__((vector_size(16)));
using OctetIndex = int __attribute__((vector_size(32)));
#endif

// out_first[j] and out_second[j] = the interpolated samples of two rings (`mask` their slots kept)
// at r's frame j, for j in [0, n). On x86-64, four frames whose slots lie within the first's and
// the three after it, none of them the last slot kept, take their earlier samples from one load
// of those four slots of each ring and their later ones from the load one slot on, each
// permuted into place: the samples the frame-by-frame reads take, and two loads a ring instead
// of eight. Slots within eight of the first (reads moving up to two slots a frame) take two
// loads each, blended.
OPS_INLINE void sweeping_pair_reads(const double* ring_first, const double* ring_second, int mask,
                                    const Reads& r, double* out_first, double* out_second,
                                    Index n) {
  auto frame = [&](Index j) __attribute__((always_inline)) {
    const int slot = r.slot[j], next = (slot + 1) & mask;
    const double f = r.fraction[j];
    const double a = ring_first[slot], b = ring_second[slot];
    out_first[j] = std::fma(f, ring_first[next] - a, a);
    out_second[j] = std::fma(f, ring_second[next] - b, b);
  };
  Index j = 0;
#if defined(__x86_64__)
  for (; j + 4 <= n; j += 4) {
    const int* slot = r.slot + j;
    const int base = slot[0];
    const int spread = (slot[1] - base) | (slot[2] - base) | (slot[3] - base);
    // Within the four slots from the first, or (two more loads a ring) within eight.
    const bool near = (spread & ~3) == 0 && base + 4 <= mask;
    const bool wide = !near && (spread & ~7) == 0 && base + 8 <= mask;
    if (!near && !wide) {
      for (Index k = j; k < j + 4; ++k) frame(k);
      continue;
    }
    QuadSlot s;
    std::memcpy(&s, slot, sizeof s);
    // The halves of each double: 32-bit lanes 2k and 2k + 1 of the lane pair at offset o are
    // 2 o and 2 o + 1 (taken modulo 8: offsets 4 to 7 pick from the second four slots).
    const QuadIndex offset = __builtin_convertvector(s - base, QuadIndex);
    const OctetIndex halves =
        OctetIndex((offset << 33) + (offset << 1) + (QuadIndex{} + (1LL << 32)));
    const QuadIndex further = offset >= 4;
    Quad f;
    std::memcpy(&f, r.fraction + j, sizeof f);
    // Slots from `at` on, each frame's from the first four or (where further) the next four.
    auto gather = [&](const double* at, Quad& into) __attribute__((always_inline)) {
      OctetIndex first;
      std::memcpy(&first, at, sizeof first);
      QuadIndex picked = QuadIndex(__builtin_shuffle(first, halves));
      if (wide) {
        OctetIndex second;
        std::memcpy(&second, at + 4, sizeof second);
        const QuadIndex later = QuadIndex(__builtin_shuffle(second, halves));
        picked = (later & further) | (picked & ~further);
      }
      into = Quad(picked);
    };
    auto four = [&](const double* ring, double* out) __attribute__((always_inline)) {
      Quad a, on;
      gather(ring + base, a);
      gather(ring + base + 1, on);
      const Quad difference = on - a;
      Quad y;
      for (int k = 0; k < 4; ++k) y[k] = std::fma(f[k], difference[k], a[k]);
      std::memcpy(out + j, &y, sizeof y);
    };
    four(ring_first, out_first);
    four(ring_second, out_second);
  }
#endif
  for (; j < n; ++j) frame(j);
}

// True when two lines differ only in their rings and what these hold: the same delays then read
// the same slots at the same fractions in both and leave both in the same state. Out of line:
// inlined, its comparisons keep GCC 12 from vectorising any loop of delay_line_pair_block.
[[gnu::noinline]] inline bool twins(const ops::DelayLine& a, const ops::DelayLine& b) {
  return a.in_step_with(b);
}

// True when two lines run as one in the block forms: no crossfade, both written before, and
// alike but for their rings.
OPS_INLINE bool pair_ready(const ops::DelayLine& first, const ops::DelayLine& second) {
  return first.crossfade_length == 0 && first.remaining <= 0 && block_ready(first) &&
         twins(first, second);
}

// delay_run of two twin lines at the same delays in use d (d[0] alone for every frame when
// `one_delay`): the reads found once for both.
OPS_INLINE void delay_pair_run(ops::DelayLine& first, ops::DelayLine& second, const double* x_first,
                               const double* x_second, const double* d, bool one_delay,
                               double* out_first, double* out_second, Index n) {
  if (reads_one_back(first, d, one_delay, n)) {
    one_back_run(first, x_first, out_first, n);
    one_back_run(second, x_second, out_second, n);
    return;
  }
  SteadyReads s;
  if (find_steady_reads(first, d, n, 2.0, one_delay, s) == n) {
    steady_run(first, s, x_first, out_first, n);
    steady_run(second, s, x_second, out_second, n);
    return;
  }
  double limited[CHUNK];
  Reads r;
  locate_limited(first, d, one_delay, limited, r, n);
  int near = 0;
  for (Index j = 0; j < n; ++j) near |= limited[j] < 2;
  if (near != 0 || r.consecutive) {
    read_then_write(first, r, limited, x_first, out_first, n);
    read_then_write(second, r, limited, x_second, out_second, n);
    return;
  }
  // No read reaches a slot of the block: both written, then both read at each place in turn.
  write_chunk(first, x_first, n);
  write_chunk(second, x_second, n);
  sweeping_pair_reads(first.ring, second.ring, int(first.kept_mask), r, out_first, out_second, n);
}

}  // namespace ring

// delay_line_block of `first` and then of `second` on the same delays: the delays in use and the
// read positions found once while the two lines are alike but for their rings.
OPS_INLINE void delay_line_pair_block(DelayLine& first, DelayLine& second, const double* in_first,
                                      const double* in_second, const double* delay,
                                      double* out_first, double* out_second, std::size_t n) {
  const bool outputs_apart = pair_outputs_apart(in_first, in_second, out_first, out_second, n) &&
                             apart(out_first, delay, n) && apart(out_second, delay, n);
  if (!outputs_apart || !ring::pair_ready(first, second)) {
    delay_line_block(first, in_first, delay, out_first, n);
    delay_line_block(second, in_second, delay, out_second, n);
    return;
  }
  double used[ring::CHUNK];
  const std::size_t span = ring::write_first_span(first);
  for (std::size_t done = 0; done < n; done += span) {
    const std::size_t len = std::min(n - done, span);
    ring::delays_in_use(first, delay + done, used, len);
    second.target = first.target;
    second.current = first.current;
    second.previous = first.previous;
    second.remaining = first.remaining;
    ring::delay_pair_run(first, second, in_first + done, in_second + done, used, false,
                         out_first + done, out_second + done, len);
  }
}

// delay_line_pair_block on `delay` at every frame, for two lines that read it already (their target
// and the delay in use): false, with nothing done, when they do not, or when an output overlaps
// an input or the other output.
OPS_INLINE bool steady_delay_line_pair_block(DelayLine& first, DelayLine& second,
                                             const double* in_first, const double* in_second,
                                             double delay, double* out_first, double* out_second,
                                             std::size_t n) {
  // With every target the delay in use, delays_in_use finds no change: each frame reads `delay`.
  if (n <= 0 || !pair_outputs_apart(in_first, in_second, out_first, out_second, n) ||
      !ring::pair_ready(first, second) || first.current != delay || first.target != delay)
    return false;
  const std::size_t span = ring::write_first_span(first);
  for (std::size_t done = 0; done < n; done += span)
    ring::delay_pair_run(first, second, in_first + done, in_second + done, &delay, true,
                         out_first + done, out_second + done, std::min(n - done, span));
  for (DelayLine* line : {&first, &second}) line->target = line->current = delay;
  return true;
}

}  // namespace ops
