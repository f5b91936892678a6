// Two delay lines alike but for their rings (two channels of one delay) over a block: the delays
// in use and the places of the reads found once for both.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "operators/apart.hpp"
#include "operators/delay_line.hpp"
#include "operators/delay_line_block.hpp"
#include "operators/ring_block.hpp"

namespace ops {

namespace ring {

// out_first[j] and out_second[j] = the interpolated samples of two rings (`mask` their slots kept)
// at r's frame j, for j in [0, n), each place read in both rings in turn.
OPS_INLINE void sweeping_pair_reads(const double* ring_first, const double* ring_second, int mask,
                                    const Reads& r, double* out_first, double* out_second,
                                    Index n) {
  for (Index j = 0; j < n; ++j) {
    const int slot = r.slot[j], next = (slot + 1) & mask;
    const double f = r.fraction[j];
    const double a = ring_first[slot], b = ring_second[slot];
    out_first[j] = std::fma(f, ring_first[next] - a, a);
    out_second[j] = std::fma(f, ring_second[next] - b, b);
  }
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
  return without_crossfade(first) && block_ready(first) && twins(first, second);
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
  for (DelayLine* line : {&first, &second}) line->target = delay;  // the delay in use stays
  return true;
}

}  // namespace ops
