// The pieces of a delay line's block forms: where a block's reads fall in the ring, steady
// reads as plain loads, writes of a whole block ahead of its reads. Each keeps the bits of
// DelayLine's per-sample read and write.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "operators/block_step.hpp"
#include "operators/delay_line.hpp"

namespace ops::ring {

using Index = std::size_t;

constexpr Index CHUNK = 128;  // frames of the scratch arrays

// True when every read of `line` in a block can be done as the block forms do it: storage
// present, written before (least delay 1), every limited delay inside the slots kept, and a ring
// of at most 2^30 frames.
OPS_INLINE bool block_ready(const ops::DelayLine& line) {
  return line.ring != nullptr && line.write != line.previous_write &&
         line.max_delay + 2 < line.kept_frames() && line.frames <= (int64_t{1} << 30);
}

// The most frames of a ready line that may be written before they are read: no read of the
// block reaches a slot the block writes later.
OPS_INLINE Index write_first_span(const ops::DelayLine& line) {
  return Index(std::min(int64_t(CHUNK), line.kept_frames() - line.max_delay));
}

// The delays d[j] limited as DelayLine::read limits them once the line has been written: to
// [1, max_delay], a NaN to 1.
OPS_INLINE void limit_for_line(const ops::DelayLine& line, const double* d, double* out, Index n) {
  const double most = static_cast<double>(line.max_delay);
  for (Index j = 0; j < n; ++j) {
    double v = d[j];
    if (v > most) {
      v = most;
    } else if (!(v >= 1.0)) {
      v = 1.0;
    }
    out[j] = v;
  }
}

// Frames from the start of d that may all be read before any of them is written: the read at
// offset j touches the samples ceil(d) and ceil(d) - 1 back, so it reads only samples written
// before the run while d >= j + 3 (one frame of margin for the rounding of the read position).
// The first frame always may. Eight frames are tested at a time while all pass.
OPS_INLINE Index safe_run(const double* d, Index n) {
  Index j = 1;
  for (; j + 8 <= n; j += 8) {
    int near = 0;
    for (Index k = j; k < j + 8; ++k) near |= d[k] < double(k + 3);
    if (near != 0) break;
  }
  while (j < n && d[j] >= double(j + 3)) ++j;
  return j;
}

// Where the reads of a block fall in a ring: per frame the slot kept of the earlier of the two
// samples interpolated and the fraction towards the later one, as DelayLine::read finds them (d
// already limited, so the position is positive and, in a ring of at most 2^30 frames, fits an
// int: the same whole part as the read's int64_t, in a form that vectorises). `consecutive`
// when the slots follow one another without passing the end of the slots kept, as they do for a
// steady delay: the reads are then plain loads instead of gathers.
struct Reads {
  int slot[CHUNK];
  double fraction[CHUNK];
  bool consecutive;
};

// The reads of frames 0..n, from the line's write position now.
OPS_INLINE void locate(const ops::DelayLine& line, const double* d, Reads& r, Index n) {
  const int mask = int(line.mask);
  const int frames = int(line.frames);
  const int slots = int(line.kept_mask);
  const int write = int(line.write);
  for (int j = 0; j < int(n); ++j) {
    const double position = static_cast<double>(((write + j) & mask) + frames) - d[j];
    const int base = static_cast<int>(position);
    r.fraction[j] = position - static_cast<double>(base);
    r.slot[j] = base & slots;
  }
  int apart = 0;
  for (int j = 0; j < int(n); ++j) apart |= r.slot[j] ^ (r.slot[0] + j);
  r.consecutive = apart == 0 && r.slot[0] + int(n) <= slots;
}

// out[j] = the line's interpolated sample at r's frame from + j, for j in [0, n).
OPS_INLINE void read_at(const ops::DelayLine& line, const Reads& r, Index from, double* out,
                        Index n) {
  const double* fraction = r.fraction + from;
  if (r.consecutive) {
    const double* s = line.ring + r.slot[0] + from;
    for (Index j = 0; j < n; ++j) out[j] = std::fma(fraction[j], s[j + 1] - s[j], s[j]);
    return;
  }
  const double* ring = line.ring;
  const int* slot = r.slot + from;
  const int mask = int(line.kept_mask);
  for (Index j = 0; j < n; ++j) {
    const double a = ring[slot[j]];
    out[j] = std::fma(fraction[j], ring[(slot[j] + 1) & mask] - a, a);
  }
}

// The reads of frames 0..n at the delays d (d[0] for every frame when `one_delay`), and the
// delays as the line limits them.
OPS_INLINE void locate_limited(const ops::DelayLine& line, const double* d, bool one_delay,
                               double* limited, Reads& r, Index n) {
  double copies[CHUNK];
  if (one_delay) {
    std::fill(copies, copies + n, d[0]);
    d = copies;
  }
  limit_for_line(line, d, limited, n);
  locate(line, limited, r, n);
}

// True when two lines, both written, read the same slots for the same delays.
OPS_INLINE bool in_step(const ops::DelayLine& a, const ops::DelayLine& b) {
  return a.write == b.write && a.frames == b.frames && a.kept_mask == b.kept_mask &&
         a.max_delay == b.max_delay;
}

// True when the block form may write a block to a line that is not read.
OPS_INLINE bool writable(const ops::DelayLine& line) {
  return line.ring != nullptr && line.kept_frames() >= int64_t(CHUNK);
}

// True when nothing ever reads a line's samples: its longest delay is 0. The sections give that
// to the output line of an operator without feedback (their data references stay inside the
// section), so the block forms leave its slots and write position as they are.
OPS_INLINE bool never_read(const ops::DelayLine& line) {
  return line.max_delay == 0;
}

// The write position after n samples written (DelayLine::write_sample's steps).
OPS_INLINE void pass_over(ops::DelayLine& line, Index n) {
  if (n <= 0) return;
  line.previous_write = (line.write + int64_t(n) - 1) & line.mask;
  line.write = (line.write + int64_t(n)) & line.mask;
}

// Writes x[0..n) as DelayLine::write_sample does, one after the other (n at most the slots kept).
OPS_INLINE void write_chunk(ops::DelayLine& line, const double* x, Index n) {
  double* ring = line.ring;
  const int64_t write = line.write, slot = write & line.kept_mask;
  const int64_t first = std::min(int64_t(n), line.kept_frames() - slot);
  for (int64_t j = 0; j < first; ++j) ring[slot + j] = std::isfinite(x[j]) ? x[j] : 0.0;
  for (int64_t j = first; j < int64_t(n); ++j) ring[j - first] = std::isfinite(x[j]) ? x[j] : 0.0;
  pass_over(line, n);
}

// For a line that does not feed itself: out[j] = the read at r's frame j (d[j] its limited
// delay), and x[j] written after it, for a block of n frames (block_ready, n at most
// write_first_span). The block is written
// first, then read; a delay below 2 reads its own frame's slot (with weight 0), which keeps the
// value it had before the block.
OPS_INLINE void read_then_write(ops::DelayLine& line, const Reads& r, const double* d,
                                const double* x, double* out, Index n) {
  int near = 0;
  for (Index j = 0; j < n; ++j) near |= d[j] < 2;
  if (near == 0) {
    write_chunk(line, x, n);
    read_at(line, r, 0, out, n);
    return;
  }
  const double* ring = line.ring;
  const int mask = int(line.kept_mask);
  const int write = int(line.write & line.kept_mask);
  double before[CHUNK];
  const Index until_end = std::min(n, Index(line.kept_frames() - write));
  for (Index j = 0; j < until_end; ++j) before[j] = ring[write + int(j)];
  for (Index j = until_end; j < n; ++j) before[j] = ring[j - until_end];
  write_chunk(line, x, n);
  if (r.consecutive) {
    // A steady delay of 1 weights its own slot in every frame.
    const int first = r.slot[0];
    const double* s = ring + first;
    for (Index j = 0; j < n; ++j) {
      const double later = s[j + 1];
      const double b = first + int(j) + 1 == ((write + int(j)) & mask) ? before[j] : later;
      out[j] = std::fma(r.fraction[j], b - s[j], s[j]);
    }
    return;
  }
  for (Index j = 0; j < n; ++j) {
    const int slot = r.slot[j];
    const int next = (slot + 1) & mask;
    const double a = ring[slot];
    const double b = next == ((write + int(j)) & mask) ? before[j] : ring[next];
    out[j] = std::fma(r.fraction[j], b - a, a);
  }
}

// One delay for a whole block, read as plain loads at one fraction. With the block's delays all
// d (limited) and no wrap of the write position, the exact read position of frame j is the
// first frame's plus j. While all of them lie in one binade (one spacing of doubles, finer than
// 1 here), each rounds as the first does: the whole parts are consecutive and the fraction is
// the same. (In a power-of-two ring, steady reads that pass no ring end never cross a binade
// where the rounding differs; the check keeps the loops from relying on that.) `slot` is the
// first frame's earlier slot.
struct SteadyReads {
  int64_t slot;
  double fraction;
};

// When every delay of d[0..n) is one value (given as d[0] alone when `one_delay`) whose limit
// `limited` comes at least `least` samples back and the reads are steady as above, the reads and
// how many frames from the first read without passing the end of the slots kept: n, or fewer
// (the next frame's two slots straddle that end). 0 when not steady.
OPS_INLINE Index find_steady_reads(const ops::DelayLine& line, const double* d, Index n,
                                   double least, bool one_delay, SteadyReads& s) {
  const double d0 = d[0];
  // A sweeping delay shows at its second frame.
  int moved = !one_delay && n > 1 && d[1] != d0;
  if (!one_delay && moved == 0)
    for (Index j = 2; j < n; ++j) moved |= d[j] != d0;
  if (moved != 0 || line.write + int64_t(n) > line.frames) return 0;
  double limited;
  limit_for_line(line, &d0, &limited, 1);
  if (!(limited >= least)) return 0;
  const double first = static_cast<double>(line.write + line.frames) - limited;
  const double last = static_cast<double>(line.write + int64_t(n) - 1 + line.frames) - limited;
  const int64_t whole = static_cast<int64_t>(first);
  // Every exact position lies in (whole - 1, last's whole part + 1).
  const int64_t low = whole - 1;
  const int64_t high = static_cast<int64_t>(last) + 1;
  if (low < 1 || high > (int64_t{2} << (63 - __builtin_clzll(uint64_t(low))))) return 0;
  s.slot = whole & line.kept_mask;
  s.fraction = first - static_cast<double>(whole);
  return Index(std::min(int64_t(n), line.kept_mask - s.slot));
}

// The interpolated sample j of steady reads from `at` (the ring at the first slot).
OPS_INLINE double steady_read(const double* at, double fraction, Index j) {
  return std::fma(fraction, at[j + 1] - at[j], at[j]);
}

}  // namespace ops::ring
