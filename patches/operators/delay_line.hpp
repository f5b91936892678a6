// Delay line with fractional read and a crossfade on every change of the delay time.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "operators/lanes.hpp"
#include "operators/saturate.hpp"

namespace ops {

// The storage is a power-of-two ring of doubles owned by the caller (a data reference);
// bind() hands it over and must be called again whenever that storage is replaced.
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

  // n samples of process() with target[i] the wanted delay of sample i, into y. Without a
  // crossfade (length 0 or 1, none running) a sample reads the delay in use and then takes up
  // the new target, so the loop keeps the positions in locals; otherwise it steps process().
  void process_block(const double* x, const double* targets, double* y, long n) {
    if (crossfade_length > 1 || remaining > 0 || ring == nullptr) {
      for (long i = 0; i < n; ++i) {
        target = targets[i];
        y[i] = process(x[i]);
      }
      return;
    }
    if (reads_precede_writes(targets, n)) {
      block_reads_after_writes(x, targets, y, n);
      return;
    }
    if (reads_one_back(targets, n)) {
      block_one_back(x, targets, y, n);
      return;
    }
    // The line's fields in locals: the writes to the ring could otherwise be taken to change
    // them.
    double* const memory = ring;
    const int64_t size = frames, slots = kept_mask;
    const double longest = static_cast<double>(max_delay);
    double d = current, before = previous;
    bool moved = false;
    int64_t w = write, last_write = previous_write;
    for (long i = 0; i < n; ++i) {
      const double t = targets[i];
      if (d == -1) d = t;
      // read(d), with the positions of this loop
      double e = d;
      if (e > longest) {
        e = longest;
      } else {
        const double least = w != last_write ? 1.0 : 0.0;
        if (!(e >= least)) e = least;
      }
      const double position = static_cast<double>(w + size) - e;
      const double base = position >= 0 ? static_cast<double>(static_cast<int64_t>(position))
                                        : std::floor(position);
      const double fraction = position - base;
      const int64_t k = static_cast<int64_t>(base);
      const double a = memory[k & slots];
      y[i] = std::fma(fraction, memory[(k + 1) & slots] - a, a);
      if (t != d) {
        before = d;
        d = t;
        moved = true;
      }
      // write_sample(x[i])
      last_write = w;
      memory[w & slots] = std::isfinite(x[i]) ? x[i] : 0.0;
      if (++w == size) w = 0;
    }
    if (n > 0) target = targets[n - 1];
    if (moved) remaining = static_cast<double>(crossfade_length - 1);
    previous = before;
    current = d;
    write = w;
    previous_write = last_write;
  }

  // process_block() of two lines in step (every member but the ring alike, as for two channels
  // of one delay from their start) with the same targets, for inputs xa, xb into ya, yb: the
  // block's form is found once for both, and the places of their reads are worked out once for
  // both while the block's writes may come first.
  static void process_block_pair(DelayLine& a, DelayLine& b, const double* xa, const double* xb,
                                 const double* targets, double* ya, double* yb, long n) {
    if (a.in_step_with(b) && a.crossfade_length <= 1 && a.remaining <= 0 && a.ring != nullptr &&
        b.ring != nullptr) {
      if (a.reads_precede_writes(targets, n)) {
        reads_after_writes<2>({&a, &b}, {xa, xb}, {ya, yb}, targets, n);
        return;
      }
      if (a.reads_one_back(targets, n)) {
        a.block_one_back(xa, targets, ya, n);
        b.block_one_back(xb, targets, yb, n);
        return;
      }
    }
    a.process_block(xa, targets, ya, n);
    b.process_block(xb, targets, yb, n);
  }

  // True when every member but the ring is the other line's, bit for bit.
  bool in_step_with(const DelayLine& other) const {
    return std::memcmp(this, &other, offsetof(DelayLine, ring)) == 0;
  }

 private:
  // True when every sample of process_block() reads at least 2 samples back (so never the slot
  // written at its own or a later time) and at most `frames - n` (so never a slot the block
  // writes later): the block's writes may then all come first. The delay read at sample i is
  // the target of sample i - 1 (`current` at the first).
  bool reads_precede_writes(const double* targets, long n) const {
    if (n <= 0 || write == previous_write || max_delay > kept_frames() - n) return false;
    const double longest = static_cast<double>(max_delay);
    // read()'s limit of a delay d before its least delay; a NaN stays NaN (a short read).
    auto limited = [longest](double d) { return d > longest ? longest : d; };
    long short_reads = limited(current) >= 2 ? 0 : 1;
    for (long i = 0; i + 1 < n; ++i) short_reads += limited(targets[i]) >= 2 ? 0 : 1;
    return short_reads == 0;
  }

  // The index of the last of targets[0..end) that the sample-by-sample loop takes up as a new
  // delay, -1 for none: one that differs from the value in use before it (`current` before the
  // first). The value in use before i is targets[j] of the last such j < i, so a run of equal
  // values changes nothing and a NaN is always taken up.
  long change_before(const double* targets, long end) const {
    // Ends of runs of equal values, from the back: the change is the run's first index. A
    // block that ends in a run is checked a vector at a time for being one run (a resting
    // delay).
    long i = end - 1;
    if (i > 0 && targets[i] == targets[i - 1] && all_equal(targets, end, targets[i])) i = 0;
    while (i > 0 && targets[i] == targets[i - 1]) --i;
    if (i < 0) return -1;
    return i > 0 || !(targets[0] == current) ? i : -1;
  }

  // y[i] = x[i], a non-finite sample as 0 (it would poison every read interpolating across it).
  static void store(const double* x, double* y, long n) {
    for (long i = 0; i < n; ++i) y[i] = std::isfinite(x[i]) ? x[i] : 0.0;
  }

  // process_block() when reads_precede_writes(): the block's samples written, then read.
  void block_reads_after_writes(const double* x, const double* targets, double* y, long n) {
    reads_after_writes<1>({this}, {x}, {y}, targets, n);
  }
  // The same for Lines lines in step (see process_block_pair), the places of the reads worked
  // out once for all.
  template <int Lines>
  static void reads_after_writes(DelayLine* const (&line)[Lines], const double* const (&x)[Lines],
                                 double* const (&y)[Lines], const double* targets, long n) {
    const DelayLine& first = *line[0];
    const int64_t size = first.frames, wrap = first.mask, slots = first.kept_mask;
    const int64_t start = first.write;
    const double longest = static_cast<double>(first.max_delay);
    // The writes in at most two runs, up to the stored ring's end and on from its start (n is at
    // most the slots kept).
    const long before_wrap = std::min<long>(n, long(slots + 1 - (start & slots)));
    for (int l = 0; l < Lines; ++l) {
      store(x[l], line[l]->ring + (start & slots), before_wrap);
      store(x[l] + before_wrap, line[l]->ring, n - before_wrap);
    }
    // The places of a chunk's reads several lanes wide, then the reads one at a time: built
    // from lane extracts and inserts, a vector of ring reads costs more than plain loads (the
    // empty asm keeps that loop from being vectorised).
    constexpr long CHUNK = 64;
    int64_t slot[CHUNK];
    double delay[CHUNK], fraction[CHUNK];
    const double* memory[Lines];
    for (int l = 0; l < Lines; ++l) memory[l] = line[l]->ring;
    for (long begin = 0; begin < n; begin += CHUNK) {
      const long length = std::min(CHUNK, n - begin);
      // The delay read at a sample is the target of the sample before (`current` at the first).
      delay[0] = begin == 0 ? first.current : targets[begin - 1];
      std::copy(targets + begin, targets + begin + length - 1, delay + 1);
      for (long j = 0; j < length; ++j) {
        const double e = delay[j] > longest ? longest : delay[j];  // at least 2 here
        const double position = static_cast<double>(((start + begin + j) & wrap) + size) - e;
        const int64_t k = static_cast<int64_t>(position);  // position > 0: the floor
        fraction[j] = position - static_cast<double>(k);
        slot[j] = k;
      }
      for (long j = 0; j < length; ++j) {
        int64_t k = slot[j];
        asm("" : "+r"(k));
#pragma GCC unroll 2
        for (int l = 0; l < Lines; ++l) {
          const double a = memory[l][k & slots];
          y[l][begin + j] = std::fma(fraction[j], memory[l][(k + 1) & slots] - a, a);
        }
      }
    }
    for (int l = 0; l < Lines; ++l) line[l]->end_block(targets, n);
  }

  // True when every sample of process_block() reads exactly one sample back: each delay read
  // (the target of the sample before, `current` at the first) is at most 1 or NaN, so it is
  // limited to the least delay, 1 once the line has been written; none is the -1 that makes
  // the next sample read its own target; the block does not wrap onto its own writes.
  bool reads_one_back(const double* targets, long n) const {
    if (n <= 0 || n > kept_frames() || write == previous_write || max_delay < 1) return false;
    auto other = [](double d) { return d > 1 || d == -1 ? 1 : 0; };
    long other_reads = other(current);
    for (long i = 0; i + 1 < n; ++i) other_reads += other(targets[i]);
    return other_reads == 0;
  }

  // process_block() when reads_one_back(): read() at the position one sample back is the
  // previous sample a with a fraction of 0 towards the slot about to be written, b. The block
  // never reads a slot it writes, so all its reads come first, then all its writes, each a
  // vector at a time, in at most two runs of slots (up to the ring's end, then from its start).
  // y must not overlap x or the ring.
  void block_one_back(const double* x, const double* targets, double* y, long n) {
    double* const memory = ring;
    const int64_t slots = kept_mask;
    const int64_t w = write & slots;
    const long to_end = n < slots + 1 - w ? n : long(slots + 1 - w);
    const double a = memory[(w + slots) & slots];
    y[0] = std::fma(0.0, memory[w] - a, a);
    reads_one_back_run(memory + w, x, y, 1, to_end, 0);
    reads_one_back_run(memory, x, y, to_end, n, to_end);
    for (long i = 0; i < to_end; ++i) memory[w + i] = finite_or_zero(x[i]);
    for (long i = to_end; i < n; ++i) memory[i - to_end] = finite_or_zero(x[i]);
    end_block(targets, n);
  }
  // y[i] for i in [from, to) of block_one_back(), slot i - offset of run holding b.
  static void reads_one_back_run(const double* __restrict run, const double* __restrict x,
                                 double* __restrict y, long from, long to, long offset) {
    for (long i = from; i < to; ++i) {
      const double a = finite_or_zero(x[i - 1]);
      y[i] = std::fma(0.0, run[i - offset] - a, a);
    }
  }
  // What the line stores of an input: a non-finite one as silence.
  static double finite_or_zero(double v) {
    return std::fabs(v) <= DBL_MAX ? v : 0.0;
  }

  // The state the sample-by-sample loop leaves after a block of n > 0 samples from `write` on:
  // it takes up targets[i] whenever that differs from the delay in use (the value it took up
  // last), so only the last two changes count.
  void end_block(const double* targets, long n) {
    const long last_change = change_before(targets, n);
    if (last_change >= 0) {
      const long change_before_that = change_before(targets, last_change);
      previous = change_before_that >= 0 ? targets[change_before_that] : current;
      current = targets[last_change];
      remaining = static_cast<double>(crossfade_length - 1);
    }
    target = targets[n - 1];
    previous_write = (write + n - 1) & mask;
    write = (write + n) & mask;
  }
};

}  // namespace ops
