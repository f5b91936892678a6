// The ring-heavy block loops. Each operator runs a block in chunks whose reads all reach samples
// written before the chunk: the chunk's delays are read first, its results computed, then its
// samples written, in plain loops the compiler vectorises. That is the sample-by-sample
// arithmetic in another order of independent steps, so every result keeps its bits. A block
// whose delays come within a few samples of the write position runs in short chunks, a line
// without storage or not yet written sample by sample.
//
// Built twice on x86-64 (AVX2 with FMA instructions, and plain) and picked by the loader:
// std::fma then costs one instruction instead of a library call, and both give the same bits,
// since a fused multiply-add is exact either way; aarch64 always has FMA.
#include "ring_loops.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// Helpers of the loops, compiled into each of their builds.
#define RING_STEP [[gnu::always_inline]] inline

namespace VORN::reverb {

namespace {

constexpr Index CHUNK = 128;  // frames of the scratch arrays

// True when every read of `line` in a block can be done as the block form does it: storage
// present, written before (least delay 1), every limited delay inside the ring, and a ring of
// at most 2^30 frames.
RING_STEP bool blockReady(const ops::DelayLine& line) {
  return line.ring != nullptr && line.write != line.previous_write &&
         line.max_delay + 2 < line.frames && line.frames <= (int64_t{1} << 30);
}

// The delays d[j] limited as DelayLine::read limits them once the line has been written: to
// [1, max_delay], a NaN to 1.
RING_STEP void limitForLine(const ops::DelayLine& line, const double* d, double* out, Index n) {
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
// The first frame always may.
RING_STEP Index safeRun(const double* d, Index n) {
  Index j = 1;
  while (j < n && d[j] >= double(j + 3)) ++j;
  return j;
}

// out[j] = the line read d[j] samples back at write position write + j, as DelayLine::read
// (d already limited, so the position is positive and, in a ring of at most 2^30 frames, fits
// an int: the same whole part as the read's int64_t, in a form that vectorises).
RING_STEP void readChunk(const ops::DelayLine& line, const double* d, double* out, Index n) {
  const double* ring = line.ring;
  const int mask = int(line.mask);
  const int frames = int(line.frames);
  const int write = int(line.write);
  for (int j = 0; j < int(n); ++j) {
    const double position = static_cast<double>(((write + j) & mask) + frames) - d[j];
    const int base = static_cast<int>(position);
    const double fraction = position - static_cast<double>(base);
    const double a = ring[base & mask];
    out[j] = std::fma(fraction, ring[(base + 1) & mask] - a, a);
  }
}

// The next n frames a line writes were last touched a whole ring ago: asked for now, they are
// in the cache by the next block.
RING_STEP void prefetchNext(const ops::DelayLine& line, Index n) {
  if (line.ring == nullptr) return;
  for (int64_t k = 0; k < int64_t(n); k += 8)
    __builtin_prefetch(&line.ring[(line.write + k) & line.mask], 1);
}

// Writes x[0..n) as DelayLine::write_sample does, one after the other (n at most the ring).
RING_STEP void writeChunk(ops::DelayLine& line, const double* x, Index n) {
  double* ring = line.ring;
  const int64_t write = line.write;
  const int64_t first = std::min(int64_t(n), line.frames - write);
  for (int64_t j = 0; j < first; ++j) ring[write + j] = std::isfinite(x[j]) ? x[j] : 0.0;
  for (int64_t j = first; j < int64_t(n); ++j) ring[j - first] = std::isfinite(x[j]) ? x[j] : 0.0;
  if (n > 0) {
    line.previous_write = (write + int64_t(n) - 1) & line.mask;
    line.write = (write + int64_t(n)) & line.mask;
  }
  prefetchNext(line, n);
}

// The allpass over a block whose operator delays (in samples, before the lines' limits) are d.
RING_STEP void allpassRun(ops::Allpass& op, const double* in, const double* d, double* out, Index n) {
  ops::DelayLine& ff = op.feed_forward;
  ops::DelayLine& fb = op.feed_back;
  const bool feedback = op.gain != 0;
  if (!blockReady(ff) || (feedback && !blockReady(fb))) {
    for (Index i = 0; i < n; ++i) {
      const double dd = d[i];
      const double x = in[i];
      const double a = ff.read(dd);
      const double b = feedback ? fb.read(dd) : 0.0;
      ff.write_sample(x);
      const double y = std::fma(x - b, -op.gain, a);
      fb.write_sample(y);
      out[i] = y;
    }
    return;
  }
  const double g = -op.gain;
  double dff[CHUNK], dfb[CHUNK], a[CHUNK], y[CHUNK];
  double b[CHUNK] = {};  // the delayed outputs: zeros without feedback
  limitForLine(ff, d, dff, n);
  if (feedback) limitForLine(fb, d, dfb, n);
  for (Index done = 0; done < n;) {
    Index len = safeRun(dff + done, n - done);
    if (feedback) len = std::min(len, safeRun(dfb + done, n - done));
    const double* x = in + done;
    readChunk(ff, dff + done, a, len);
    if (feedback) readChunk(fb, dfb + done, b, len);
    for (Index j = 0; j < len; ++j) y[j] = std::fma(x[j] - b[j], g, a[j]);
    writeChunk(ff, x, len);
    writeChunk(fb, y, len);
    std::copy(y, y + len, out + done);
    done += len;
  }
}

// The allpass's delay in samples for a time in ms, limited to [0, MAX_DELAY] (a NaN stays).
RING_STEP double allpassDelay(double time_ms, double sampleRate) {
  double d = time_ms * sampleRate * 0.001;
  if (d > static_cast<double>(ops::Allpass::MAX_DELAY))
    d = static_cast<double>(ops::Allpass::MAX_DELAY);
  else if (d < 0)
    d = 0;
  return d;
}

}  // namespace

RING_LOOP void allpassBlock(ops::Allpass& op, const double* in, const double* time_ms, double* out,
                            Index n, double sampleRate) {
  double d[CHUNK];
  for (Index done = 0; done < n; done += CHUNK) {
    const Index len = std::min(n - done, CHUNK);
    for (Index j = 0; j < len; ++j) d[j] = allpassDelay(time_ms[done + j], sampleRate);
    allpassRun(op, in + done, d, out + done, len);
  }
}

RING_LOOP void allpassBlock(ops::Allpass& op, const double* in, double time_ms, double* out,
                            Index n, double sampleRate) {
  double d[CHUNK];
  std::fill(d, d + std::min(n, CHUNK), allpassDelay(time_ms, sampleRate));
  for (Index done = 0; done < n; done += CHUNK)
    allpassRun(op, in + done, d, out + done, std::min(n - done, CHUNK));
}

RING_LOOP void combBlock(ops::Comb& op, const double* in, const double* time_ms, double* out,
                         Index n, double sampleRate) {
  ops::DelayLine& ff = op.feed_forward;
  ops::DelayLine& fb = op.feed_back;
  const bool feedback = op.c != 0;
  double d[CHUNK], dff[CHUNK], dfb[CHUNK], a[CHUNK], y[CHUNK];
  double b[CHUNK] = {};  // the delayed outputs: zeros without feedback
  for (Index done = 0; done < n; done += CHUNK) {
    const Index len = std::min(n - done, CHUNK);
    // The comb's own limit: one second of samples.
    for (Index j = 0; j < len; ++j) {
      double v = time_ms[done + j] * sampleRate * 0.001;
      if (v > sampleRate)
        v = sampleRate;
      else if (v < 0)
        v = 0;
      d[j] = v;
    }
    const double* x = in + done;
    if (!blockReady(ff) || (feedback && !blockReady(fb))) {
      for (Index j = 0; j < len; ++j) {
        const double fa = ff.read(d[j]);
        const double fbv = feedback ? fb.read(d[j]) : 0.0;
        const double v = op.a * x[j] + op.b * fa + op.c * fbv;
        ff.write_sample(x[j]);
        fb.write_sample(v);
        out[done + j] = v;
      }
      continue;
    }
    limitForLine(ff, d, dff, len);
    if (feedback) limitForLine(fb, d, dfb, len);
    const double ga = op.a, gb = op.b, gc = op.c;
    for (Index start = 0; start < len;) {
      Index run = safeRun(dff + start, len - start);
      if (feedback) run = std::min(run, safeRun(dfb + start, len - start));
      readChunk(ff, dff + start, a, run);
      if (feedback) readChunk(fb, dfb + start, b, run);
      for (Index j = 0; j < run; ++j) y[j] = ga * x[start + j] + gb * a[j] + gc * b[j];
      writeChunk(ff, x + start, run);
      writeChunk(fb, y, run);
      std::copy(y, y + run, out + done + start);
      start += run;
    }
  }
}

RING_LOOP void delayBlock(ops::DelayLine& line, const double* in, const double* delay, double* out,
                          Index n) {
  // Without a crossfade the delay in use is the target of the sample before (the first sample
  // takes its own): worked out ahead, the reads go block-wise.
  if (line.crossfade_length != 0 || line.remaining > 0 || !blockReady(line)) {
    for (Index i = 0; i < n; ++i) {
      line.target = delay[i];
      out[i] = line.process(in[i]);
    }
    return;
  }
  double used[CHUNK], d[CHUNK], y[CHUNK];
  for (Index done = 0; done < n; done += CHUNK) {
    const Index len = std::min(n - done, CHUNK);
    const double* target = delay + done;
    // The delay in use at each sample: the target of the sample before, or its own target
    // after a target of -1 (and at a first sample with no delay in use yet).
    used[0] = line.current == -1 ? target[0] : line.current;
    for (Index j = 1; j < len; ++j) used[j] = target[j - 1] == -1 ? target[j] : target[j - 1];
    // Where the last sample's target differed from the delay in use, the line took it up then.
    for (Index j = len; j-- > 0;) {
      if (target[j] != used[j]) {
        line.previous = used[j];
        line.remaining = static_cast<double>(line.crossfade_length - 1);
        break;
      }
    }
    line.target = target[len - 1];
    line.current = target[len - 1];
    limitForLine(line, used, d, len);
    for (Index start = 0; start < len;) {
      const Index run = safeRun(d + start, len - start);
      readChunk(line, d + start, y, run);
      writeChunk(line, in + done + start, run);
      std::copy(y, y + run, out + done + start);
      start += run;
    }
  }
}

RING_LOOP void delayBlock(ops::DelayLine& line, const double* in, double* out, Index n) {
  for (Index i = 0; i < n; ++i) out[i] = line.process(in[i]);
  prefetchNext(line, n);
}

RING_LOOP void limiterBlock(Limiter& limiter, const double* x1, const double* x2, double* y1,
                            double* y2, Index n, double sampleRate) {
  limiter.process(x1, x2, y1, y2, n, sampleRate);
}

namespace {

// True when the n values at `a` and those at `b` share no address.
RING_STEP bool apart(const double* a, const double* b, Index n) {
  const auto x = reinterpret_cast<std::uintptr_t>(a), y = reinterpret_cast<std::uintptr_t>(b);
  const std::uintptr_t bytes = n * sizeof(double);
  return x + bytes <= y || y + bytes <= x;
}

// True when a one-pole keeps its coefficients through the block: taken up already, and the
// same cutoff on every sample.
RING_STEP bool steady(const ops::OnePoleLowpass& op, const double* cutoff, Index n) {
  bool same = !op.recompute;
  for (Index i = 0; i < n; ++i) same &= cutoff[i] == op.last_cutoff;
  return same;
}

RING_STEP bool finite(double y) { return std::fabs(y) <= std::numeric_limits<double>::max(); }

}  // namespace

// A steady one-pole's results are its bare recurrence, y = x * a + b * y fused, as long as they
// are finite: no sample then meets the guard that zeroes a non-finite state, which keeps the
// guard off the recurrence's path. A block with a result that is not finite, a cutoff that
// moves or outputs over the inputs runs the operator's own steps.
RING_LOOP void onePoleBlock(ops::OnePoleLowpass& op, const double* in, const double* cutoff,
                            double* out, Index n, double sampleRate) {
  if (steady(op, cutoff, n) && apart(out, in, n) && apart(out, cutoff, n)) {
    const double a = op.a, b = op.b;
    double y = op.y;
    bool allFinite = true;
    for (Index i = 0; i < n; ++i) {
      y = std::fma(in[i], a, b * y);
      out[i] = y;
      allFinite &= finite(y);
    }
    if (allFinite) {
      op.y = y;
      return;
    }
  }
  for (Index i = 0; i < n; ++i) out[i] = op.process(in[i], cutoff[i], sampleRate);
}

RING_LOOP void onePolePair(ops::OnePoleLowpass& left, ops::OnePoleLowpass& right,
                           const double* inL, const double* inR, const double* cutoff,
                           double* outL, double* outR, Index n, double sampleRate) {
  if (outR == inL || outL == inR) {
    for (Index i = 0; i < n; ++i) outR[i] = right.process(inR[i], cutoff[i], sampleRate);
    for (Index i = 0; i < n; ++i) outL[i] = left.process(inL[i], cutoff[i], sampleRate);
    return;
  }
  if (steady(left, cutoff, n) && steady(right, cutoff, n) && apart(outL, outR, n)) {
    bool outsApart = true;
    for (const double* other : {inL, inR, cutoff})
      outsApart = outsApart && apart(outL, other, n) && apart(outR, other, n);
    if (outsApart) {
      const double aL = left.a, bL = left.b, aR = right.a, bR = right.b;
      double yL = left.y, yR = right.y;
      bool allFinite = true;
      for (Index i = 0; i < n; ++i) {
        yR = std::fma(inR[i], aR, bR * yR);
        yL = std::fma(inL[i], aL, bL * yL);
        outR[i] = yR;
        outL[i] = yL;
        allFinite &= finite(yL) & finite(yR);
      }
      if (allFinite) {
        left.y = yL;
        right.y = yR;
        return;
      }
    }
  }
  ops::OnePoleLowpass l = left, r = right;
  for (Index i = 0; i < n; ++i) {
    outR[i] = r.process(inR[i], cutoff[i], sampleRate);
    outL[i] = l.process(inL[i], cutoff[i], sampleRate);
  }
  left = l;
  right = r;
}

RING_LOOP void onePoleBlock(ops::OnePoleLowpass& op, const double* in, const double* cutoff,
                            const double* gain, double* out, Index n, double sampleRate) {
  if (steady(op, cutoff, n) && apart(out, in, n) && apart(out, cutoff, n) &&
      apart(out, gain, n)) {
    const double a = op.a, b = op.b;
    double y = op.y;
    bool allFinite = true;
    for (Index i = 0; i < n; ++i) {
      y = std::fma(in[i], a, b * y);
      out[i] = y * gain[i];
      allFinite &= finite(y);
    }
    if (allFinite) {
      op.y = y;
      return;
    }
  }
  for (Index i = 0; i < n; ++i) out[i] = op.process(in[i], cutoff[i], sampleRate) * gain[i];
}

}  // namespace VORN::reverb
