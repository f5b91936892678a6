// A sum of combs over a block: each comb at one fixed time on its own input, their outputs
// combined by the caller's sum. While all of them read steadily the sum is made in one loop,
// without storing their outputs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>

#include "operators/apart.hpp"
#include "operators/comb.hpp"
#include "operators/ring_block.hpp"

namespace ops {

namespace ring {

// The steady reads of each comb for its next n frames (as Comb::run's steady path finds them, all
// n frames in one run): false when one of them must take another path.
template <int TAPS>
OPS_INLINE bool taps_steady(Comb* const combs[TAPS], const double d[TAPS], Index n,
                            SteadyReads (&s)[TAPS]) {
  for (int t = 0; t < TAPS; ++t) {
    const DelayLine& ff = combs[t]->feed_forward;
    if (!block_ready(ff) || write_first_span(ff) < n || !writable(combs[t]->feed_back) ||
        find_steady_reads(ff, &d[t], n, 2.0, true, s[t]) != n)
      return false;
  }
  return true;
}

// True when what the combs' loop writes (out, the input rings not kept) shares no address with
// anything else it reads or writes over a block of n frames.
template <int TAPS>
OPS_INLINE bool taps_apart(Comb* const combs[TAPS], const double* const in[TAPS],
                           const bool kept[TAPS], const double* out, Index n) {
  for (int t = 0; t < TAPS; ++t) {
    const DelayLine& ff = combs[t]->feed_forward;
    const Index slots = Index(ff.kept_frames());
    const DelayLine& fb = combs[t]->feed_back;
    if (ff.ring == nullptr || !apart(out, in[t], n) || !apart(out, ff.ring, std::max(n, slots)) ||
        (fb.ring != nullptr && !apart(out, fb.ring, std::max(n, Index(fb.kept_frames())))))
      return false;
    if (kept[t]) continue;
    for (int u = 0; u < TAPS; ++u) {
      const DelayLine& other = combs[u]->feed_forward;
      const Index other_slots = Index(other.kept_frames());
      if (!apart(ff.ring, in[u], std::max(slots, n)) ||
          (u != t &&
           (other.ring == nullptr || !apart(ff.ring, other.ring, std::max(slots, other_slots)))))
        return false;
    }
  }
  return true;
}

// sum({comb(t, 0), ..., comb(TAPS - 1, 0)}): the combs' outputs of one frame, in one list.
template <int TAPS, class Sum, class Comb_, std::size_t... T>
OPS_INLINE double sum_of(Sum& sum, Comb_& comb, std::index_sequence<T...>) {
  const double y[TAPS] = {comb(int(T))...};
  return sum(y);
}

}  // namespace ring

// out[j] = sum(y) of the outputs y[t] of TAPS combs over a block, comb t at one fixed time
// time_ms[t] on its own input in[t] (kept[t]: comb t's input line's ring holds in[t] already,
// written by another line on it in this block). For combs without output feedback; false, with
// nothing done, otherwise and when buffers and rings the loop reads and writes overlap.
template <int TAPS, class Sum>
OPS_INLINE bool comb_sum_block(Comb* const combs[TAPS], const double* const in[TAPS],
                               const bool kept[TAPS], const double time_ms[TAPS], Sum sum,
                               double* out, std::size_t n, double sample_rate) {
  using ring::CHUNK;
  for (int t = 0; t < TAPS; ++t)
    if (combs[t]->c != 0) return false;
  if (!ring::taps_apart<TAPS>(combs, in, kept, out, n)) return false;
  double d[TAPS], ga[TAPS], gb[TAPS], gc[TAPS];
  for (int t = 0; t < TAPS; ++t) {
    d[t] = Comb::delay_for(time_ms[t], sample_rate);
    ga[t] = combs[t]->a;
    gb[t] = combs[t]->b;
    gc[t] = combs[t]->c;
  }
  double y[TAPS][CHUNK];
  for (std::size_t done = 0; done < n; done += CHUNK) {
    const std::size_t len = std::min(n - done, CHUNK);
    ring::SteadyReads s[TAPS];
    if (!ring::taps_steady<TAPS>(combs, d, len, s)) {
      // Each comb as Comb::process_block runs it, then the sum.
      for (int t = 0; t < TAPS; ++t) combs[t]->run(in[t] + done, &d[t], true, y[t], len, kept[t]);
      for (std::size_t j = 0; j < len; ++j) {
        auto comb = [&](int t) __attribute__((always_inline)) {
          return y[t][j];
        };
        out[done + j] = ring::sum_of<TAPS>(sum, comb, std::make_index_sequence<TAPS>());
      }
      continue;
    }
    // The rings written first (Comb::run's steady path), then every comb read in one loop.
    const double* x[TAPS];
    const double* a[TAPS];
    for (int t = 0; t < TAPS; ++t) {
      DelayLine& ff = combs[t]->feed_forward;
      x[t] = in[t] + done;
      a[t] = ff.ring + s[t].slot;
      if (kept[t])
        ring::pass_over(ff, len);
      else
        ring::write_chunk(ff, x[t], len);
    }
    double* o = out + done;
#pragma GCC ivdep
    for (std::size_t j = 0; j < len; ++j) {
      // Comb t's output at frame j, as Comb::run's steady path makes it.
      auto comb = [&](int t) __attribute__((always_inline)) {
        return Comb::output(x[t][j], ring::steady_read(a[t], s[t].fraction, j), 0.0, ga[t], gb[t],
                            gc[t]);
      };
      for (int t = 0; t < TAPS; ++t) y[t][j] = comb(t);
      auto kept_output = [&](int t) __attribute__((always_inline)) {
        return y[t][j];
      };
      o[j] = ring::sum_of<TAPS>(sum, kept_output, std::make_index_sequence<TAPS>());
    }
    // Each comb's outputs into its output line, as Comb::run writes them.
    for (int t = 0; t < TAPS; ++t)
      if (!ring::never_read(combs[t]->feed_back)) ring::write_chunk(combs[t]->feed_back, y[t], len);
  }
  return true;
}

}  // namespace ops
