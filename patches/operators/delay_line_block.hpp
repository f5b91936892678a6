// A delay line's block forms: out[i] is DelayLine::process of in[i] (with the target delay[i],
// or the line's own), the same bits, a block at a time while no crossfade blends two reads
// (sample by sample otherwise). A line that does not feed itself has its block written first
// and then read; a steady delay reads consecutive slots as plain loads; reads one sample back
// take the inputs before them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "operators/apart.hpp"
#include "operators/delay_line.hpp"
#include "operators/ring_block.hpp"

namespace ops {

namespace ring {

// The line's state as the sample-by-sample steps without crossfade leave it after the targets
// target[0..n), n > 0, bit for bit. Step j takes up its target when the delay in use before it
// is -1 (the target in its place) or differs from it (a change: the delay in use becomes the
// previous one and the countdown restarts). The delay in use before step j > 0 is -1 exactly
// when target[j - 1] is, and otherwise equals target[j - 1]; only a zero of the other sign can
// tell them apart, and the value taken up last keeps its own.
OPS_INLINE void take_up_delays(ops::DelayLine& line, const double* target, Index n) {
  auto before = [&](Index j) { return j == 0 ? line.current : target[j - 1]; };
  auto takes_up = [&](Index j) { return before(j) == -1 || target[j] != before(j); };
  auto changes = [&](Index j) {
    return before(j) == -1 ? target[j] != target[j] : target[j] != before(j);
  };
  // A steady block takes up nothing; a sweeping one at its last sample already.
  int any = takes_up(0);
  for (Index j = 1; j < n; ++j) any |= (target[j - 1] == -1) | (target[j] != target[j - 1]);
  line.target = target[n - 1];
  if (any == 0) return;
  Index last = n - 1;
  while (!takes_up(last)) --last;
  Index change = last + 1;
  while (change > 0 && !changes(change - 1)) --change;
  if (change > 0) {
    const Index c = change - 1;
    // The delay in use when step c compares: its own target after a -1, else the value taken
    // up last before it.
    double in_use = line.current;
    if (before(c) == -1) {
      in_use = target[c];
    } else {
      for (Index j = c; j-- > 0;) {
        if (takes_up(j)) {
          in_use = target[j];
          break;
        }
      }
    }
    line.previous = in_use;
    line.remaining = static_cast<double>(line.crossfade_length - 1);
  }
  line.current = target[last];
}

// The delay in use at each sample of a line without crossfade: the target of the sample before,
// or its own target after a target of -1 (and at a first sample with no delay in use yet), as
// read() takes it (a zero of either sign reads alike). Sets the line's state as the
// sample-by-sample steps leave it.
OPS_INLINE void delays_in_use(ops::DelayLine& line, const double* target, double* used, Index n) {
  used[0] = line.current == -1 ? target[0] : line.current;
  for (Index j = 1; j < n; ++j) used[j] = target[j - 1] == -1 ? target[j] : target[j - 1];
  take_up_delays(line, target, n);
}

// True when every read of a block at the delays d (before the line's limits) is one sample back:
// each delay at most 1 or NaN (limited to 1), the longest delay at least 1, and the block's
// slots kept not passing their end.
OPS_INLINE bool reads_one_back(const ops::DelayLine& line, const double* d, bool one_delay,
                               Index n) {
  // A longer delay mostly shows at the first frame.
  int further = d[0] > 1.0;
  if (further == 0)
    for (Index j = 1; j < (one_delay ? 1 : n); ++j) further |= d[j] > 1.0;
  return further == 0 && line.max_delay >= 1 &&
         (line.write & line.kept_mask) + int64_t(n) <= line.kept_frames();
}

// The reads one sample back of a block (reads_one_back), x written after them: the sample before,
// at fraction 0 towards the slot about to be written (its old value weighted by 0), so read
// before the writes, in place of the copy of the old values.
OPS_INLINE void one_back_run(ops::DelayLine& line, const double* x, double* out, Index n) {
  const double* at = line.ring + (line.write & line.kept_mask);
  const double first = line.ring[(line.write - 1) & line.kept_mask];
  out[0] = std::fma(0.0, at[0] - first, first);
  for (Index j = 1; j < n; ++j) {
    const double a = std::isfinite(x[j - 1]) ? x[j - 1] : 0.0;
    out[j] = std::fma(0.0, at[j] - a, a);
  }
  write_chunk(line, x, n);
}

// The n frames of a line that does not feed itself, at steady reads s: x written (or only passed
// over when the ring holds it already: `input_kept`), then read.
OPS_INLINE void steady_run(ops::DelayLine& line, const SteadyReads& s, const double* x, double* out,
                           Index n, bool input_kept = false) {
  if (input_kept)
    pass_over(line, n);
  else
    write_chunk(line, x, n);
  const double* a = line.ring + s.slot;
  for (Index j = 0; j < n; ++j) out[j] = steady_read(a, s.fraction, j);
}

// out[j] = the line's delayed sample at the delays d[j] (d[0] alone for every frame when
// `one_delay`; limited by the line), x[j] written after each. With `input_kept` the ring holds x
// already (another line on it wrote it): the steady path only moves past it; the others write
// the same samples again.
OPS_INLINE void delay_run(ops::DelayLine& line, const double* x, const double* d, bool one_delay,
                          double* out, Index n, bool input_kept = false) {
  if (ops::apart(out, x, n) && reads_one_back(line, d, one_delay, n)) {
    one_back_run(line, x, out, n);
    return;
  }
  SteadyReads s;
  if (find_steady_reads(line, d, n, 2.0, one_delay, s) == n) {
    steady_run(line, s, x, out, n, input_kept);
    return;
  }
  double limited[CHUNK];
  Reads r;
  locate_limited(line, d, one_delay, limited, r, n);
  read_then_write(line, r, limited, x, out, n);
}

}  // namespace ring

// True when a line's steps blend no two reads: its crossfade is at most one sample long (one
// sample already reads the new delay alone) and none is running.
OPS_INLINE bool without_crossfade(const DelayLine& line) {
  return line.crossfade_length <= 1 && line.remaining <= 0;
}

// out[i] = the line's step for in[i] with the target delay[i] in samples.
OPS_INLINE void delay_line_block(DelayLine& line, const double* in, const double* delay,
                                 double* out, std::size_t n) {
  if (!without_crossfade(line) || !ring::block_ready(line)) {
    for (std::size_t i = 0; i < n; ++i) {
      line.target = delay[i];
      out[i] = line.process(in[i]);
    }
    return;
  }
  double used[ring::CHUNK];
  const std::size_t span = ring::write_first_span(line);
  for (std::size_t done = 0; done < n; done += span) {
    const std::size_t len = std::min(n - done, span);
    ring::delays_in_use(line, delay + done, used, len);
    ring::delay_run(line, in + done, used, false, out + done, len);
  }
}

// out[i] = the line's step for in[i] with its own target; `input_kept` when the line's ring
// holds in[0..n) already, written by another line on it in this block.
OPS_INLINE void delay_line_block(DelayLine& line, const double* in, double* out, std::size_t n,
                                 bool input_kept = false) {
  // A steady line (no crossfade running, the target in use) reads one delay all block long.
  if (line.remaining > 0 || line.current == -1 || line.target != line.current ||
      !ring::block_ready(line)) {
    for (std::size_t i = 0; i < n; ++i) out[i] = line.process(in[i]);
    return;
  }
  const double d = line.current;
  const std::size_t span = ring::write_first_span(line);
  for (std::size_t done = 0; done < n; done += span)
    ring::delay_run(line, in + done, &d, true, out + done, std::min(n - done, span), input_kept);
}

// What delay_line_block leaves in the line and its ring, without the reads: for a line whose
// outputs are not needed (with the target delay[i], or the line's own target).
OPS_INLINE void delay_line_write_block(DelayLine& line, const double* in, const double* delay,
                                       std::size_t n) {
  if (!without_crossfade(line) || !ring::block_ready(line) || !ring::writable(line)) {
    for (std::size_t i = 0; i < n; ++i) {
      line.target = delay[i];
      line.process(in[i]);
    }
    return;
  }
  for (std::size_t done = 0; done < n; done += ring::CHUNK) {
    const std::size_t len = std::min(n - done, ring::CHUNK);
    ring::take_up_delays(line, delay + done, len);
    ring::write_chunk(line, in + done, len);
  }
}

OPS_INLINE void delay_line_write_block(DelayLine& line, const double* in, std::size_t n) {
  // A steady line's steps only write: its reads change nothing of its state.
  if (line.remaining > 0 || line.current == -1 || line.target != line.current ||
      !ring::writable(line)) {
    for (std::size_t i = 0; i < n; ++i) line.process(in[i]);
    return;
  }
  for (std::size_t done = 0; done < n; done += ring::CHUNK)
    ring::write_chunk(line, in + done, std::min(n - done, ring::CHUNK));
}

}  // namespace ops
