// The ring-heavy block loops: the sample-by-sample arithmetic of the operators in another order
// of independent steps, in plain loops the compiler vectorises, so every result keeps its bits.
//
// A line that does not feed itself (a delay, an input history) has a whole block written first
// and then read: every read reaches only samples written before its own (the least delay is 1;
// the one slot a read of delay below 2 may touch at its own time keeps its old value aside) and
// none written later in the block (the longest delay leaves room for a block). A line of
// outputs fed back (allpass and comb feedback) runs in runs whose reads all reach samples
// written before the run: read, compute, write. Both lines of an operator, written in step,
// share their read positions; a steady delay reads consecutive slots, loaded as vectors. A line
// without storage or not yet written runs sample by sample.
//
// Built three times on x86-64 (AVX-512, AVX2 with FMA instructions, and plain) and picked by the
// loader (X86_CLONES): every build gives the same bits.
#include "ring_loops.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "operators/lanes.hpp"

// Helpers of the loops, compiled into each of their builds.
#define RING_STEP [[gnu::always_inline]] inline

namespace VORN::reverb {

namespace {

constexpr Index CHUNK = 128;  // frames of the scratch arrays

// True when every read of `line` in a block can be done as the block forms do it: storage
// present, written before (least delay 1), every limited delay inside the slots kept, and a ring
// of at most 2^30 frames.
RING_STEP bool blockReady(const ops::DelayLine& line) {
  return line.ring != nullptr && line.write != line.previous_write &&
         line.max_delay + 2 < line.kept_frames() && line.frames <= (int64_t{1} << 30);
}

// The most frames of a ready line that may be written before they are read: no read of the
// block reaches a slot the block writes later.
RING_STEP Index writeFirstSpan(const ops::DelayLine& line) {
  return Index(std::min(int64_t(CHUNK), line.kept_frames() - line.max_delay));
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
// The first frame always may. Eight frames are tested at a time while all pass.
RING_STEP Index safeRun(const double* d, Index n) {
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
RING_STEP void locate(const ops::DelayLine& line, const double* d, Reads& r, Index n) {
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
RING_STEP void readAt(const ops::DelayLine& line, const Reads& r, Index from, double* out,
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

// True when two lines, both written, read the same slots for the same delays.
RING_STEP bool inStep(const ops::DelayLine& a, const ops::DelayLine& b) {
  return a.write == b.write && a.frames == b.frames && a.kept_mask == b.kept_mask &&
         a.max_delay == b.max_delay;
}

// True when the block form may write a block to a line that is not read.
RING_STEP bool writable(const ops::DelayLine& line) {
  return line.ring != nullptr && line.kept_frames() >= int64_t(CHUNK);
}

// True when nothing ever reads a line's samples: its longest delay is 0. The sections give that
// to the output line of an operator without feedback (their data references stay inside the
// section), so the block forms leave its slots and write position as they are.
RING_STEP bool neverRead(const ops::DelayLine& line) { return line.max_delay == 0; }

// The write position after n samples written (DelayLine::write_sample's steps).
RING_STEP void passOver(ops::DelayLine& line, Index n) {
  if (n <= 0) return;
  line.previous_write = (line.write + int64_t(n) - 1) & line.mask;
  line.write = (line.write + int64_t(n)) & line.mask;
}

// Writes x[0..n) as DelayLine::write_sample does, one after the other (n at most the slots kept).
RING_STEP void writeChunk(ops::DelayLine& line, const double* x, Index n) {
  double* ring = line.ring;
  const int64_t write = line.write, slot = write & line.kept_mask;
  const int64_t first = std::min(int64_t(n), line.kept_frames() - slot);
  for (int64_t j = 0; j < first; ++j) ring[slot + j] = std::isfinite(x[j]) ? x[j] : 0.0;
  for (int64_t j = first; j < int64_t(n); ++j) ring[j - first] = std::isfinite(x[j]) ? x[j] : 0.0;
  passOver(line, n);
}

// For a line that does not feed itself: out[j] = the read at r's frame j (d[j] its limited
// delay), and x[j] written after it, for a block of n frames (blockReady, n at most
// writeFirstSpan). The block is written
// first, then read; a delay below 2 reads its own frame's slot (with weight 0), which keeps the
// value it had before the block.
RING_STEP void readThenWrite(ops::DelayLine& line, const Reads& r, const double* d,
                             const double* x, double* out, Index n) {
  int near = 0;
  for (Index j = 0; j < n; ++j) near |= d[j] < 2;
  if (near == 0) {
    writeChunk(line, x, n);
    readAt(line, r, 0, out, n);
    return;
  }
  const double* ring = line.ring;
  const int mask = int(line.kept_mask);
  const int write = int(line.write & line.kept_mask);
  double before[CHUNK];
  const Index untilEnd = std::min(n, Index(line.kept_frames() - write));
  for (Index j = 0; j < untilEnd; ++j) before[j] = ring[write + int(j)];
  for (Index j = untilEnd; j < n; ++j) before[j] = ring[j - untilEnd];
  writeChunk(line, x, n);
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

// When every delay of d[0..n) is one value (given as d[0] alone when `oneDelay`) whose limit
// `limited` comes at least `least` samples back and the reads are steady as above, the reads and
// how many frames from the first read without passing the end of the slots kept: n, or fewer
// (the next frame's two slots straddle that end). 0 when not steady.
RING_STEP Index findSteadyReads(const ops::DelayLine& line, const double* d, Index n,
                                double least, bool oneDelay, SteadyReads& s) {
  const double d0 = d[0];
  // A sweeping delay shows at its second frame.
  int moved = !oneDelay && n > 1 && d[1] != d0;
  if (!oneDelay && moved == 0)
    for (Index j = 2; j < n; ++j) moved |= d[j] != d0;
  if (moved != 0 || line.write + int64_t(n) > line.frames) return 0;
  double limited;
  limitForLine(line, &d0, &limited, 1);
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
RING_STEP double steadyRead(const double* at, double fraction, Index j) {
  return std::fma(fraction, at[j + 1] - at[j], at[j]);
}

// twoLineRun's frames with steady reads s: ff written first (unless its ring holds x already),
// one loop of outputs, fb written.
template <class Output>
RING_STEP void steadyTwoLineRun(ops::DelayLine& ff, ops::DelayLine& fb, bool feedback,
                                bool inputKept, const double* x, const SteadyReads& s,
                                double* out, Index n, Output output) {
  const double* a = ff.ring + s.slot;
  const double f = s.fraction;
  if (inputKept)
    passOver(ff, n);
  else
    writeChunk(ff, x, n);
  if (feedback) {
    const double* b = fb.ring + s.slot;
    for (Index j = 0; j < n; ++j) out[j] = output(x[j], steadyRead(a, f, j), steadyRead(b, f, j));
  } else {
    for (Index j = 0; j < n; ++j) out[j] = output(x[j], steadyRead(a, f, j), 0.0);
  }
  if (feedback || !neverRead(fb)) writeChunk(fb, out, n);
}

// twoLineRun's frames with reads anywhere: ff written first and read at the positions found
// (shared by fb when `together`), then fb's outputs in runs whose reads precede their writes.
template <class Output>
RING_STEP void movingTwoLineRun(ops::DelayLine& ff, ops::DelayLine& fb, bool feedback,
                                bool together, const double* x, const double* d, double* out,
                                Index n, Output output) {
  double dff[CHUNK], dfb[CHUNK], a[CHUNK], b[CHUNK];
  Reads rff, rfb;
  limitForLine(ff, d, dff, n);
  locate(ff, dff, rff, n);
  if (!together) {
    limitForLine(fb, d, dfb, n);
    locate(fb, dfb, rfb, n);
  }
  const double* dOut = together ? dff : dfb;
  const Reads& rOut = together ? rff : rfb;
  readThenWrite(ff, rff, dff, x, a, n);
  if (!feedback) {
    for (Index j = 0; j < n; ++j) out[j] = output(x[j], a[j], 0.0);
    if (!neverRead(fb)) writeChunk(fb, out, n);
    return;
  }
  for (Index done = 0; done < n;) {
    const Index len = safeRun(dOut + done, n - done);
    readAt(fb, rOut, done, b, len);
    for (Index j = 0; j < len; ++j) out[done + j] = output(x[done + j], a[done + j], b[j]);
    writeChunk(fb, out + done, len);
    done += len;
  }
}

// An operator of two lines over a block whose delays (in samples, before the lines' limits) are
// d (one value, d[0], when `oneDelay`): the feed-forward line ff takes the input x, the feedback
// line fb the output y = output(x, a, b), where a is ff's delayed input and b fb's delayed
// output (0 while the operator has no feedback, so only ff is read). With `inputKept`, ff's ring
// holds x already (another line on the same ring wrote it): the steady parts only move past it;
// the others write the same samples again.
template <class Output>
RING_STEP void twoLineRun(ops::DelayLine& ff, ops::DelayLine& fb, bool feedback, const double* x,
                          const double* d, bool oneDelay, double* out, Index n, Output output,
                          bool inputKept = false) {
  // One delay for the block comes as d[0] alone; the paths that take a delay per frame get it
  // copied out.
  double copies[CHUNK];
  auto perFrame = [&]() __attribute__((always_inline)) {
    if (!oneDelay) return d;
    std::fill(copies, copies + n, d[0]);
    return static_cast<const double*>(copies);
  };
  if (!blockReady(ff) || writeFirstSpan(ff) < n ||
      (feedback ? !blockReady(fb) : !writable(fb))) {
    d = perFrame();
    for (Index j = 0; j < n; ++j) {
      const double a = ff.read(d[j]);
      const double b = feedback ? fb.read(d[j]) : 0.0;
      const double y = output(x[j], a, b);
      ff.write_sample(x[j]);
      fb.write_sample(y);
      out[j] = y;
    }
    return;
  }
  // Both lines read the same slots unless their rings differ (a replaced data reference).
  const bool together = !feedback || inStep(ff, fb);
  // Steady parts of the block in one loop each; with feedback only when the outputs are not read
  // back in the block (at least its length + 2 samples back). Where steady reads reach the end of
  // the slots kept, the frame straddling it runs alone and the rest is steady again.
  for (Index done = 0; done < n;) {
    SteadyReads s;
    const Index left = n - done;
    const Index steady =
        together ? findSteadyReads(ff, oneDelay ? d : d + done, left,
                                   feedback ? double(left + 2) : 2.0, oneDelay, s)
                 : 0;
    if (steady > 0) {
      steadyTwoLineRun(ff, fb, feedback, inputKept, x + done, s, out + done, steady, output);
      done += steady;
    } else {
      const Index len = done > 0 ? 1 : n;
      movingTwoLineRun(ff, fb, feedback, together, x + done, perFrame() + done, out + done, len,
                       output);
      done += len;
    }
  }
}

// The allpass: y = a - g (x - b), with x - 0 = x exactly while it has no feedback.
RING_STEP void allpassRun(ops::Allpass& op, const double* in, const double* d, bool oneDelay,
                          double* out, Index n) {
  const double g = -op.gain;
  twoLineRun(op.feed_forward, op.feed_back, op.gain != 0, in, d, oneDelay, out, n,
             [g](double x, double a, double b)
                 __attribute__((always_inline)) { return std::fma(x - b, g, a); });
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

// The comb's delay in samples for a time in ms, limited to its own [0, one second of samples]
// (a NaN stays).
RING_STEP double combDelay(double time_ms, double sampleRate) {
  double d = time_ms * sampleRate * 0.001;
  if (d > sampleRate)
    d = sampleRate;
  else if (d < 0)
    d = 0;
  return d;
}

// The comb: y = c_a x + c_b a + c_c b.
RING_STEP void combRun(ops::Comb& op, const double* x, const double* d, bool oneDelay, double* out,
                       Index n, bool inputKept = false) {
  const double ga = op.a, gb = op.b, gc = op.c;
  twoLineRun(
      op.feed_forward, op.feed_back, gc != 0, x, d, oneDelay, out, n,
      [ga, gb, gc](double x, double a, double b)
          __attribute__((always_inline)) { return ga * x + gb * a + gc * b; },
      inputKept);
}

// The delay in use at each sample of a line without crossfade: the target of the sample before,
// or its own target after a target of -1 (and at a first sample with no delay in use yet). Sets
// the line's state as the sample-by-sample steps leave it.
RING_STEP void delaysInUse(ops::DelayLine& line, const double* target, double* used, Index n) {
  used[0] = line.current == -1 ? target[0] : line.current;
  for (Index j = 1; j < n; ++j) used[j] = target[j - 1] == -1 ? target[j] : target[j - 1];
  // Where the last sample's target differed from the delay in use, the line took it up then.
  // A sweeping delay changes at the last sample already.
  int changed = target[n - 1] != used[n - 1];
  if (changed == 0)
    for (Index j = 0; j + 1 < n; ++j) changed |= target[j] != used[j];
  for (Index j = n; changed != 0 && j-- > 0;) {
    if (target[j] != used[j]) {
      line.previous = used[j];
      line.remaining = static_cast<double>(line.crossfade_length - 1);
      break;
    }
  }
  line.target = target[n - 1];
  line.current = target[n - 1];
}

// The line's state as delaysInUse leaves it, without the delays in use: the last change found
// from the block's end (at its last sample already while the delay sweeps).
RING_STEP void takeUpDelays(ops::DelayLine& line, const double* target, Index n) {
  for (Index j = n; j-- > 0;) {
    const double used = j == 0 ? (line.current == -1 ? target[0] : line.current)
                               : (target[j - 1] == -1 ? target[j] : target[j - 1]);
    if (target[j] != used) {
      line.previous = used;
      line.remaining = static_cast<double>(line.crossfade_length - 1);
      break;
    }
  }
  line.target = target[n - 1];
  line.current = target[n - 1];
}

// True when every read of a block at the delays d (before the line's limits) is one sample back:
// each delay at most 1 or NaN (limited to 1), the longest delay at least 1, and the block's
// slots kept not passing their end.
RING_STEP bool readsOneBack(const ops::DelayLine& line, const double* d, bool oneDelay, Index n) {
  // A longer delay mostly shows at the first frame.
  int further = d[0] > 1.0;
  if (further == 0)
    for (Index j = 1; j < (oneDelay ? 1 : n); ++j) further |= d[j] > 1.0;
  return further == 0 && line.max_delay >= 1 &&
         (line.write & line.kept_mask) + int64_t(n) <= line.kept_frames();
}

// The reads one sample back of a block (readsOneBack), x written after them: the sample before,
// at fraction 0 towards the slot about to be written (its old value weighted by 0), so read
// before the writes, in place of the copy of the old values.
RING_STEP void oneBackRun(ops::DelayLine& line, const double* x, double* out, Index n) {
  const double* at = line.ring + (line.write & line.kept_mask);
  const double first = line.ring[(line.write - 1) & line.kept_mask];
  out[0] = std::fma(0.0, at[0] - first, first);
  for (Index j = 1; j < n; ++j) {
    const double a = std::isfinite(x[j - 1]) ? x[j - 1] : 0.0;
    out[j] = std::fma(0.0, at[j] - a, a);
  }
  writeChunk(line, x, n);
}

// The n frames of a line that does not feed itself, at steady reads s: x written (or only passed
// over when the ring holds it already: `inputKept`), then read.
RING_STEP void steadyRun(ops::DelayLine& line, const SteadyReads& s, const double* x, double* out,
                         Index n, bool inputKept = false) {
  if (inputKept)
    passOver(line, n);
  else
    writeChunk(line, x, n);
  const double* a = line.ring + s.slot;
  for (Index j = 0; j < n; ++j) out[j] = steadyRead(a, s.fraction, j);
}

// out[j] = the line's delayed sample at the delays d[j] (d[0] alone for every frame when
// `oneDelay`; limited by the line), x[j] written after each. With `inputKept` the ring holds x
// already (another line on it wrote it): the steady path only moves past it; the others write
// the same samples again.
RING_STEP void delayRun(ops::DelayLine& line, const double* x, const double* d, bool oneDelay,
                        double* out, Index n, bool inputKept = false) {
  if (apart(out, x, n) && readsOneBack(line, d, oneDelay, n)) {
    oneBackRun(line, x, out, n);
    return;
  }
  SteadyReads s;
  if (findSteadyReads(line, d, n, 2.0, oneDelay, s) == n) {
    steadyRun(line, s, x, out, n, inputKept);
    return;
  }
  double copies[CHUNK];
  if (oneDelay) {
    std::fill(copies, copies + n, d[0]);
    d = copies;
  }
  double limited[CHUNK];
  Reads r;
  limitForLine(line, d, limited, n);
  locate(line, limited, r, n);
  readThenWrite(line, r, limited, x, out, n);
}

#if defined(__x86_64__)
// Four doubles, four 64-bit, four and eight 32-bit integers in vector registers (GCC's vector
// extension), for the x86-64 builds' permuted reads.
using Quad = double __attribute__((vector_size(32)));
using QuadIndex = long long __attribute__((vector_size(32)));
using QuadSlot = int __attribute__((vector_size(16)));
using OctetIndex = int __attribute__((vector_size(32)));
#endif

// outFirst[j] and outSecond[j] = the interpolated samples of two rings (`mask` their slots kept)
// at r's frame j, for j in [0, n). On x86-64, four frames whose slots lie within the first's and
// the three after it, none of them the last slot kept, take their earlier samples from one load
// of those four slots of each ring and their later ones from the load one slot on, each
// permuted into place: the samples the frame-by-frame reads take, and two loads a ring instead
// of eight. Slots within eight of the first (reads moving up to two slots a frame) take two
// loads each, blended.
RING_STEP void sweepingPairReads(const double* ringFirst, const double* ringSecond, int mask,
                                 const Reads& r, double* outFirst, double* outSecond, Index n) {
  auto frame = [&](Index j) __attribute__((always_inline)) {
    const int slot = r.slot[j], next = (slot + 1) & mask;
    const double f = r.fraction[j];
    const double a = ringFirst[slot], b = ringSecond[slot];
    outFirst[j] = std::fma(f, ringFirst[next] - a, a);
    outSecond[j] = std::fma(f, ringSecond[next] - b, b);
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
    four(ringFirst, outFirst);
    four(ringSecond, outSecond);
  }
#endif
  for (; j < n; ++j) frame(j);
}

// True when two lines differ only in their rings and what these hold: the same delays then read
// the same slots at the same fractions in both and leave both in the same state. Out of line:
// inlined, its comparisons keep GCC 12 from vectorising any loop of delayPairBlock.
[[gnu::noinline]] bool twins(const ops::DelayLine& a, const ops::DelayLine& b) {
  return a.in_step_with(b);
}

// True when two lines run as one in the block forms: no crossfade, both written before, and
// alike but for their rings.
RING_STEP bool pairReady(const ops::DelayLine& first, const ops::DelayLine& second) {
  return first.crossfade_length == 0 && first.remaining <= 0 && blockReady(first) &&
         twins(first, second);
}

// delayRun of two twin lines at the same delays in use d (d[0] alone for every frame when
// `oneDelay`): the reads found once for both.
RING_STEP void delayPairRun(ops::DelayLine& first, ops::DelayLine& second, const double* xFirst,
                            const double* xSecond, const double* d, bool oneDelay,
                            double* outFirst, double* outSecond, Index n) {
  if (readsOneBack(first, d, oneDelay, n)) {
    oneBackRun(first, xFirst, outFirst, n);
    oneBackRun(second, xSecond, outSecond, n);
    return;
  }
  SteadyReads s;
  if (findSteadyReads(first, d, n, 2.0, oneDelay, s) == n) {
    steadyRun(first, s, xFirst, outFirst, n);
    steadyRun(second, s, xSecond, outSecond, n);
    return;
  }
  double copies[CHUNK];
  if (oneDelay) {
    std::fill(copies, copies + n, d[0]);
    d = copies;
  }
  double limited[CHUNK];
  Reads r;
  limitForLine(first, d, limited, n);
  locate(first, limited, r, n);
  int near = 0;
  for (Index j = 0; j < n; ++j) near |= limited[j] < 2;
  if (near != 0 || r.consecutive) {
    readThenWrite(first, r, limited, xFirst, outFirst, n);
    readThenWrite(second, r, limited, xSecond, outSecond, n);
    return;
  }
  // No read reaches a slot of the block: both written, then both read at each place in turn.
  writeChunk(first, xFirst, n);
  writeChunk(second, xSecond, n);
  sweepingPairReads(first.ring, second.ring, int(first.kept_mask), r, outFirst, outSecond, n);
}

}  // namespace

X86_CLONES void allpassBlock(ops::Allpass& op, const double* in, const double* time_ms, double* out,
                            Index n, double sampleRate) {
  double d[CHUNK];
  for (Index done = 0; done < n; done += CHUNK) {
    const Index len = std::min(n - done, CHUNK);
    for (Index j = 0; j < len; ++j) d[j] = allpassDelay(time_ms[done + j], sampleRate);
    allpassRun(op, in + done, d, false, out + done, len);
  }
}

X86_CLONES void allpassBlock(ops::Allpass& op, const double* in, double time_ms, double* out,
                            Index n, double sampleRate) {
  const double d = allpassDelay(time_ms, sampleRate);
  for (Index done = 0; done < n; done += CHUNK)
    allpassRun(op, in + done, &d, true, out + done, std::min(n - done, CHUNK));
}

X86_CLONES void combBlock(ops::Comb& op, const double* in, const double* time_ms, double* out,
                         Index n, double sampleRate) {
  double d[CHUNK];
  for (Index done = 0; done < n; done += CHUNK) {
    const Index len = std::min(n - done, CHUNK);
    for (Index j = 0; j < len; ++j) d[j] = combDelay(time_ms[done + j], sampleRate);
    combRun(op, in + done, d, false, out + done, len);
  }
}

X86_CLONES void combBlock(ops::Comb& op, const double* in, double time_ms, double* out, Index n,
                         double sampleRate, bool inputKept) {
  const double d = combDelay(time_ms, sampleRate);
  for (Index done = 0; done < n; done += CHUNK)
    combRun(op, in + done, &d, true, out + done, std::min(n - done, CHUNK), inputKept);
}

namespace {

constexpr int TAPS = 7;  // combs summed by combTapsBlock

// The steady reads of each tap for its next n frames (as combRun's steady path finds them, all
// n frames in one run): false when one of them must take another path.
RING_STEP bool tapsSteady(ops::Comb* const combs[TAPS], const double d[TAPS], Index n,
                          SteadyReads (&s)[TAPS]) {
  for (int t = 0; t < TAPS; ++t) {
    const ops::DelayLine& ff = combs[t]->feed_forward;
    if (!blockReady(ff) || writeFirstSpan(ff) < n || !writable(combs[t]->feed_back) ||
        findSteadyReads(ff, &d[t], n, 2.0, true, s[t]) != n)
      return false;
  }
  return true;
}

// True when what the taps' loop writes (out, the input rings not kept) shares no address with
// anything else it reads or writes over a block of n frames.
RING_STEP bool tapsApart(ops::Comb* const combs[TAPS], const double* const in[TAPS],
                         const bool kept[TAPS], const double* out, Index n) {
  for (int t = 0; t < TAPS; ++t) {
    const ops::DelayLine& ff = combs[t]->feed_forward;
    const Index slots = Index(ff.kept_frames());
    if (ff.ring == nullptr || !apart(out, in[t], n) || !apart(out, ff.ring, std::max(n, slots)))
      return false;
    if (kept[t]) continue;
    for (int u = 0; u < TAPS; ++u) {
      const ops::DelayLine& other = combs[u]->feed_forward;
      const Index otherSlots = Index(other.kept_frames());
      if (!apart(ff.ring, in[u], std::max(slots, n)) ||
          (u != t &&
           (other.ring == nullptr || !apart(ff.ring, other.ring, std::max(slots, otherSlots)))))
        return false;
    }
  }
  return true;
}

}  // namespace

X86_CLONES bool combTapsBlock(ops::Comb* const combs[TAPS], const double* const in[TAPS],
                             const bool kept[TAPS], const double time_ms[TAPS], double gain,
                             double* out, Index n, double sampleRate) {
  for (int t = 0; t < TAPS; ++t)
    if (combs[t]->c != 0 || !neverRead(combs[t]->feed_back)) return false;
  if (!tapsApart(combs, in, kept, out, n)) return false;
  double d[TAPS], ga[TAPS], gb[TAPS], gc[TAPS];
  for (int t = 0; t < TAPS; ++t) {
    d[t] = combDelay(time_ms[t], sampleRate);
    ga[t] = combs[t]->a;
    gb[t] = combs[t]->b;
    gc[t] = combs[t]->c;
  }
  double y[TAPS][CHUNK];
  for (Index done = 0; done < n; done += CHUNK) {
    const Index len = std::min(n - done, CHUNK);
    SteadyReads s[TAPS];
    if (!tapsSteady(combs, d, len, s)) {
      // Each tap as combBlock runs it, then the sum.
      for (int t = 0; t < TAPS; ++t)
        combRun(*combs[t], in[t] + done, &d[t], true, y[t], len, kept[t]);
      for (Index j = 0; j < len; ++j)
        out[done + j] =
            tapSum({y[0][j], y[1][j], y[2][j], y[3][j], y[4][j], y[5][j], y[6][j]}, gain);
      continue;
    }
    // The rings written first (combRun's steady path), then every tap read in one loop.
    const double* x[TAPS];
    const double* a[TAPS];
    for (int t = 0; t < TAPS; ++t) {
      ops::DelayLine& ff = combs[t]->feed_forward;
      x[t] = in[t] + done;
      a[t] = ff.ring + s[t].slot;
      if (kept[t])
        passOver(ff, len);
      else
        writeChunk(ff, x[t], len);
    }
    double* o = out + done;
    // Tap t's output at frame j, as combRun's steady path makes it.
    auto tap = [&](int t, Index j) __attribute__((always_inline)) {
      return ga[t] * x[t][j] + gb[t] * steadyRead(a[t], s[t].fraction, j) + gc[t] * 0.0;
    };
    static_assert(TAPS == 7);
#pragma GCC ivdep
    for (Index j = 0; j < len; ++j)
      o[j] = tapSum({tap(0, j), tap(1, j), tap(2, j), tap(3, j), tap(4, j), tap(5, j), tap(6, j)},
                    gain);
  }
  return true;
}

X86_CLONES void delayBlock(ops::DelayLine& line, const double* in, const double* delay, double* out,
                          Index n) {
  if (line.crossfade_length != 0 || line.remaining > 0 || !blockReady(line)) {
    for (Index i = 0; i < n; ++i) {
      line.target = delay[i];
      out[i] = line.process(in[i]);
    }
    return;
  }
  double used[CHUNK];
  const Index span = writeFirstSpan(line);
  for (Index done = 0; done < n; done += span) {
    const Index len = std::min(n - done, span);
    delaysInUse(line, delay + done, used, len);
    delayRun(line, in + done, used, false, out + done, len);
  }
}

X86_CLONES void delayBlock(ops::DelayLine& line, const double* in, double* out, Index n,
                          bool inputKept) {
  // A steady line (no crossfade running, the target in use) reads one delay all block long.
  if (line.remaining > 0 || line.current == -1 || line.target != line.current ||
      !blockReady(line)) {
    for (Index i = 0; i < n; ++i) out[i] = line.process(in[i]);
    return;
  }
  const double d = line.current;
  const Index span = writeFirstSpan(line);
  for (Index done = 0; done < n; done += span)
    delayRun(line, in + done, &d, true, out + done, std::min(n - done, span), inputKept);
}

X86_CLONES void delayWriteBlock(ops::DelayLine& line, const double* in, const double* delay,
                               Index n) {
  if (line.crossfade_length != 0 || line.remaining > 0 || !blockReady(line) || !writable(line)) {
    for (Index i = 0; i < n; ++i) {
      line.target = delay[i];
      line.process(in[i]);
    }
    return;
  }
  for (Index done = 0; done < n; done += CHUNK) {
    const Index len = std::min(n - done, CHUNK);
    takeUpDelays(line, delay + done, len);
    writeChunk(line, in + done, len);
  }
}

X86_CLONES void delayWriteBlock(ops::DelayLine& line, const double* in, Index n) {
  // A steady line's steps only write: its reads change nothing of its state.
  if (line.remaining > 0 || line.current == -1 || line.target != line.current || !writable(line)) {
    for (Index i = 0; i < n; ++i) line.process(in[i]);
    return;
  }
  for (Index done = 0; done < n; done += CHUNK)
    writeChunk(line, in + done, std::min(n - done, CHUNK));
}

X86_CLONES void delayPairBlock(ops::DelayLine& first, ops::DelayLine& second,
                              const double* inFirst, const double* inSecond, const double* delay,
                              double* outFirst, double* outSecond, Index n) {
  const bool outputsApart = pairOutputsApart(inFirst, inSecond, outFirst, outSecond, n) &&
                            apart(outFirst, delay, n) && apart(outSecond, delay, n);
  if (!outputsApart || !pairReady(first, second)) {
    delayBlock(first, inFirst, delay, outFirst, n);
    delayBlock(second, inSecond, delay, outSecond, n);
    return;
  }
  double used[CHUNK];
  const Index span = writeFirstSpan(first);
  for (Index done = 0; done < n; done += span) {
    const Index len = std::min(n - done, span);
    delaysInUse(first, delay + done, used, len);
    second.target = first.target;
    second.current = first.current;
    second.previous = first.previous;
    second.remaining = first.remaining;
    delayPairRun(first, second, inFirst + done, inSecond + done, used, false, outFirst + done,
                 outSecond + done, len);
  }
}

X86_CLONES bool steadyPairBlock(ops::DelayLine& first, ops::DelayLine& second,
                               const double* inFirst, const double* inSecond, double delay,
                               double* outFirst, double* outSecond, Index n) {
  // With every target the delay in use, delaysInUse finds no change: each frame reads `delay`.
  if (n <= 0 || !pairOutputsApart(inFirst, inSecond, outFirst, outSecond, n) ||
      !pairReady(first, second) || first.current != delay || first.target != delay)
    return false;
  const Index span = writeFirstSpan(first);
  for (Index done = 0; done < n; done += span)
    delayPairRun(first, second, inFirst + done, inSecond + done, &delay, true, outFirst + done,
                 outSecond + done, std::min(n - done, span));
  for (ops::DelayLine* line : {&first, &second}) line->target = line->current = delay;
  return true;
}

X86_CLONES void limiterBlock(Limiter& limiter, const double* x1, const double* x2, double* y1,
                            double* y2, Index n, double sampleRate) {
  limiter.process(x1, x2, y1, y2, n, sampleRate);
}

namespace {

// True when a one-pole keeps its coefficients through the block: taken up already, and the
// same cutoff on every sample.
RING_STEP bool steady(const ops::OnePoleLowpass& op, const double* cutoff, Index n) {
  return !op.recompute && ops::all_equal(cutoff, long(n), op.last_cutoff);
}

RING_STEP bool finite(double y) { return std::fabs(y) <= std::numeric_limits<double>::max(); }

// A steady one-pole's results are its bare recurrence, y = x * a + b * y fused, as long as they
// are finite: no sample then meets the guard that zeroes a non-finite state, which keeps the
// guard off the recurrence's path. A block with a result that is not finite, a cutoff that
// moves or outputs over the inputs runs the operator's own steps. Each result y goes out as
// output(i, y); `othersApart` says that the outputs share no address with what `output` reads.
template <class Output>
RING_STEP void onePoleRun(ops::OnePoleLowpass& op, const double* in, const double* cutoff,
                          double* out, Index n, double sampleRate, bool othersApart,
                          Output output) {
  if (steady(op, cutoff, n) && apart(out, in, n) && apart(out, cutoff, n) && othersApart) {
    const double a = op.a, b = op.b;
    double y = op.y;
    bool allFinite = true;
    for (Index i = 0; i < n; ++i) {
      y = std::fma(in[i], a, b * y);
      out[i] = output(i, y);
      allFinite &= finite(y);
    }
    if (allFinite) {
      op.y = y;
      return;
    }
  }
  for (Index i = 0; i < n; ++i) out[i] = output(i, op.process(in[i], cutoff[i], sampleRate));
}

// Work for no frame, beside steadyPairRun's one-poles.
constexpr auto NOTHING_BESIDE = [](Index) __attribute__((always_inline)) {};

// onePoleRun()'s bare recurrences for two one-poles side by side, their chains of dependent steps
// overlapping, and beside(i) at each frame i (independent work whose own chains overlap them
// too): true when the block is done so, false (the states untouched) when it must run the
// operators' own steps.
template <class Output, class Beside = decltype(NOTHING_BESIDE)>
RING_STEP bool steadyPairRun(ops::OnePoleLowpass& first, ops::OnePoleLowpass& second,
                             const double* inA, const double* inB, const double* cutoff,
                             double* outA, double* outB, Index n, bool othersApart,
                             Output output, Beside beside = NOTHING_BESIDE) {
  bool outsApart = othersApart && apart(outA, outB, n);
  for (const double* other : {inA, inB, cutoff})
    outsApart = outsApart && apart(outA, other, n) && apart(outB, other, n);
  if (!outsApart || !steady(first, cutoff, n) || !steady(second, cutoff, n)) return false;
  const double aA = first.a, bA = first.b, aB = second.a, bB = second.b;
  double yA = first.y, yB = second.y;
  bool allFinite = true;
  for (Index i = 0; i < n; ++i) {
    yA = std::fma(inA[i], aA, bA * yA);
    yB = std::fma(inB[i], aB, bB * yB);
    outA[i] = output(i, yA);
    outB[i] = output(i, yB);
    allFinite &= finite(yA) & finite(yB);
    beside(i);
  }
  if (!allFinite) return false;
  first.y = yA;
  second.y = yB;
  return true;
}

}  // namespace

X86_CLONES void onePoleBlock(ops::OnePoleLowpass& op, const double* in, const double* cutoff,
                            double* out, Index n, double sampleRate) {
  onePoleRun(op, in, cutoff, out, n, sampleRate, true,
             [](Index, double y) __attribute__((always_inline)) { return y; });
}

X86_CLONES void onePolePair(ops::OnePoleLowpass& left, ops::OnePoleLowpass& right,
                           const double* inL, const double* inR, const double* cutoff,
                           double* outL, double* outR, Index n, double sampleRate) {
  if (outR == inL || outL == inR) {
    for (Index i = 0; i < n; ++i) outR[i] = right.process(inR[i], cutoff[i], sampleRate);
    for (Index i = 0; i < n; ++i) outL[i] = left.process(inL[i], cutoff[i], sampleRate);
    return;
  }
  if (steadyPairRun(left, right, inL, inR, cutoff, outL, outR, n, true,
                    [](Index, double y) __attribute__((always_inline)) { return y; }))
    return;
  ops::OnePoleLowpass l = left, r = right;
  for (Index i = 0; i < n; ++i) {
    outR[i] = r.process(inR[i], cutoff[i], sampleRate);
    outL[i] = l.process(inL[i], cutoff[i], sampleRate);
  }
  left = l;
  right = r;
}

X86_CLONES void onePoleBlock(ops::OnePoleLowpass& op, const double* in, const double* cutoff,
                            const double* gain, double* out, Index n, double sampleRate) {
  onePoleRun(op, in, cutoff, out, n, sampleRate, apart(out, gain, n),
             [gain](Index i, double y) __attribute__((always_inline)) { return y * gain[i]; });
}

X86_CLONES void onePolePair(ops::OnePoleLowpass& first, ops::OnePoleLowpass& second,
                           const double* inA, const double* inB, const double* cutoff,
                           const double* gain, double* outA, double* outB, Index n,
                           double sampleRate) {
  const bool gainApart = apart(outA, gain, n) && apart(outB, gain, n);
  if (steadyPairRun(first, second, inA, inB, cutoff, outA, outB, n, gainApart,
                    [gain](Index i, double y)
                        __attribute__((always_inline)) { return y * gain[i]; }))
    return;
  onePoleBlock(first, inA, cutoff, gain, outA, n, sampleRate);
  onePoleBlock(second, inB, cutoff, gain, outB, n, sampleRate);
}

namespace {

constexpr int CHAIN = 4;  // allpasses in a chain

// Where one allpass of a chain reads and writes in a chunk whose reads are steady: the slots
// kept of its two lines (in step), the first frame's earlier read slot and its write slot (frame
// j at these plus j, wrapped by `mask`), the reads' one fraction, and the gain negated.
struct ChainStage {
  double* ff;
  double* fb;
  int64_t mask;
  int64_t read;
  int64_t write;
  double fraction;
  double g;
};

// The stage for a chunk of n frames at the delay d, when the chunk may run in the chain's loop:
// feedback, both lines ready and in step, n frames writable before they are read, and steady
// reads at least n + 2 samples back (twoLineRun's steady form, whose frames these are).
RING_STEP bool chainStage(ops::Allpass& op, double d, Index n, ChainStage& stage) {
  ops::DelayLine& ff = op.feed_forward;
  ops::DelayLine& fb = op.feed_back;
  SteadyReads s;
  if (op.gain == 0 || !blockReady(ff) || !blockReady(fb) || writeFirstSpan(ff) < n ||
      !inStep(ff, fb) || findSteadyReads(ff, &d, n, double(n + 2), true, s) == 0)
    return false;
  stage = {ff.ring, fb.ring, ff.kept_mask, s.slot, ff.write & ff.kept_mask, s.fraction, -op.gain};
  return true;
}

// The chain's frames [from, to) where no stage's reads or writes pass the end of its slots: plain
// loads and stores. No frame reads what the chunk writes (the reads reach further back than the
// chunk, and the rings are apart), so the frames are independent.
RING_STEP void chainRun(const ChainStage (&st)[CHAIN], const double* in, double* out, Index from,
                        Index to) {
  // Per stage: the reads of both lines and the writes of both lines at frame `from`.
  const double *a[CHAIN], *b[CHAIN];
  double *u[CHAIN], *v[CHAIN], f[CHAIN], g[CHAIN];
  for (int k = 0; k < CHAIN; ++k) {
    const int64_t r = (st[k].read + from) & st[k].mask, w = (st[k].write + from) & st[k].mask;
    a[k] = st[k].ff + r;
    b[k] = st[k].fb + r;
    u[k] = st[k].ff + w;
    v[k] = st[k].fb + w;
    f[k] = st[k].fraction;
    g[k] = st[k].g;
  }
  const double* x = in + from;
  double* y = out + from;
  const Index m = to - from;
  // Stage k's step at frame j: its output for the input z, both lines written.
  auto step = [&](int k, Index j, double z) __attribute__((always_inline)) {
    const double next = std::fma(z - steadyRead(b[k], f[k], j), g[k], steadyRead(a[k], f[k], j));
    u[k][j] = std::isfinite(z) ? z : 0.0;
    v[k][j] = std::isfinite(next) ? next : 0.0;
    return next;
  };
  static_assert(CHAIN == 4);
#pragma GCC ivdep
  for (Index j = 0; j < m; ++j) y[j] = step(3, j, step(2, j, step(1, j, step(0, j, x[j]))));
}

// Frame j of the chain where a stage's reads straddle the end of its slots or a write wraps: the
// same steps with every slot wrapped.
RING_STEP void chainFrame(const ChainStage (&st)[CHAIN], const double* in, double* out, Index j) {
  double x = in[j];
  for (const ChainStage& s : st) {
    const int64_t r = (s.read + int64_t(j)) & s.mask, next = (r + 1) & s.mask;
    const int64_t w = (s.write + int64_t(j)) & s.mask;
    const double a = std::fma(s.fraction, s.ff[next] - s.ff[r], s.ff[r]);
    const double b = std::fma(s.fraction, s.fb[next] - s.fb[r], s.fb[r]);
    const double y = std::fma(x - b, s.g, a);
    s.ff[w] = std::isfinite(x) ? x : 0.0;
    s.fb[w] = std::isfinite(y) ? y : 0.0;
    x = y;
  }
  out[j] = x;
}

// A chunk of C chains (of C channels) in one loop each, alike but for their rings: runs of
// frames between the frames where a stage's reads straddle the end of its slots or its writes
// wrap, those frames alone; then each stage's lines moved past the chunk.
template <int C>
RING_STEP void chainChunk(ops::Allpass* const* const (&stages)[C],
                          const ChainStage (&st)[C][CHAIN], const double* const (&in)[C],
                          double* const (&out)[C], Index n) {
  for (Index j = 0; j < n;) {
    Index end = n;
    bool alone = false;
    for (const ChainStage& s : st[0]) {
      const Index straddle = Index((s.mask - s.read - int64_t(j)) & s.mask);
      if (straddle == 0) alone = true;
      end = std::min(end, j + straddle);
      const Index wrap = Index(-(s.write + int64_t(j)) & s.mask);
      if (wrap > 0) end = std::min(end, j + wrap);
    }
    for (int c = 0; c < C; ++c) {
      if (alone)
        chainFrame(st[c], in[c], out[c], j);
      else
        chainRun(st[c], in[c], out[c], j, end);
    }
    j = alone ? j + 1 : end;
  }
  for (int c = 0; c < C; ++c)
    for (int k = 0; k < CHAIN; ++k) {
      passOver(stages[c][k]->feed_forward, n);
      passOver(stages[c][k]->feed_back, n);
    }
}

// A chunk of one chain at the delays d: in one loop while every stage may (chainStage), stage by
// stage otherwise, as allpassBlock runs each.
RING_STEP void chainAlone(ops::Allpass* const stages[CHAIN], const double d[CHAIN],
                          const double* in, double* out, Index n) {
  ChainStage st[1][CHAIN];
  bool steady = true;
  for (int k = 0; k < CHAIN && steady; ++k) steady = chainStage(*stages[k], d[k], n, st[0][k]);
  if (steady) {
    ops::Allpass* const* const chains[1] = {stages};
    const double* const ins[1] = {in};
    double* const outs[1] = {out};
    chainChunk<1>(chains, st, ins, outs, n);
    return;
  }
  double first[CHUNK], second[CHUNK];
  const double* x = in;
  double* targets[CHAIN] = {first, second, first, out};
  for (int k = 0; k < CHAIN; ++k) {
    allpassRun(*stages[k], x, &d[k], true, targets[k], n);
    x = targets[k];
  }
}

// True when two allpasses differ in their rings alone (both have them): their steps read and
// write the same slots.
RING_STEP bool alike(const ops::Allpass& a, const ops::Allpass& b) {
  return a.gain == b.gain && b.feed_forward.ring != nullptr && b.feed_back.ring != nullptr &&
         a.feed_forward.in_step_with(b.feed_forward) && a.feed_back.in_step_with(b.feed_back);
}

}  // namespace

bool chainRingsApart(const ops::Allpass* const allpasses[], int count) {
  for (int i = 0; i < 2 * count; ++i)
    for (int j = i + 1; j < 2 * count; ++j) {
      const ops::DelayLine& a = i % 2 == 0 ? allpasses[i / 2]->feed_forward
                                           : allpasses[i / 2]->feed_back;
      const ops::DelayLine& b = j % 2 == 0 ? allpasses[j / 2]->feed_forward
                                           : allpasses[j / 2]->feed_back;
      if (a.ring != nullptr && b.ring != nullptr &&
          !apart(a.ring, b.ring, Index(std::max(a.kept_frames(), b.kept_frames()))))
        return false;
    }
  return true;
}

X86_CLONES bool allpassChainBlock(ops::Allpass* const stages[4], const double time_ms[4],
                                 const double* in, double* out, Index n, double sampleRate) {
  if (!(in == out || apart(in, out, n))) return false;
  double d[CHAIN];
  for (int k = 0; k < CHAIN; ++k) d[k] = allpassDelay(time_ms[k], sampleRate);
  for (Index done = 0; done < n; done += CHUNK)
    chainAlone(stages, d, in + done, out + done, std::min(n - done, CHUNK));
  return true;
}

X86_CLONES bool allpassChainPair(ops::Allpass* const left[4], ops::Allpass* const right[4],
                                const double time_ms[4], const double* inL, const double* inR,
                                double* outL, double* outR, Index n, double sampleRate) {
  // The left chain's outputs must not be the right one's inputs nor, unless they are the same,
  // its outputs, nor the other way round: the two then take turns in the block.
  if (!(inL == outL || apart(inL, outL, n)) || !(inR == outR || apart(inR, outR, n)) ||
      !apart(outL, inR, n) || !apart(outR, inL, n) || !(outL == outR || apart(outL, outR, n)))
    return false;
  double d[CHAIN];
  for (int k = 0; k < CHAIN; ++k) d[k] = allpassDelay(time_ms[k], sampleRate);
  ops::Allpass* const* const chains[2] = {left, right};
  for (Index done = 0; done < n; done += CHUNK) {
    const Index len = std::min(n - done, CHUNK);
    ChainStage st[2][CHAIN];
    bool steady = true;
    for (int k = 0; k < CHAIN && steady; ++k) {
      steady = chainStage(*left[k], d[k], len, st[0][k]) && alike(*left[k], *right[k]);
      st[1][k] = st[0][k];
      st[1][k].ff = right[k]->feed_forward.ring;
      st[1][k].fb = right[k]->feed_back.ring;
    }
    if (steady) {
      const double* const ins[2] = {inL + done, inR + done};
      double* const outs[2] = {outL + done, outR + done};
      chainChunk<2>(chains, st, ins, outs, len);
      continue;
    }
    chainAlone(left, d, inL + done, outL + done, len);
    chainAlone(right, d, inR + done, outR + done, len);
  }
  return true;
}

}  // namespace VORN::reverb
