// Stereo look-ahead limiter: DC-blocked input delayed by 1.5 ms under a gain that follows the
// undelayed peak, so a reduction reaches the output before the peak does. Output in [-1, 1].
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "operators/apart.hpp"
#include "operators/delay_line.hpp"
#include "pick.hpp"

namespace VORN::reverb {

struct Limiter {
  static constexpr double CEILING = 0.966;
  static constexpr double DC_POLE = 0.9997;
  static constexpr double MINUS_60_DB = -6.9077552789821;  // ln(0.001)

  ops::DelayLine line[2];  // per channel, on the limiter's data references
  double s1 = 0;           // fast gain smoother
  double s2 = 0;           // slow gain smoother
  double g = 0;            // target gain in [0, 1]; 0 at start, so the output fades in
  double previous_in[2] = {};
  double previous_out[2] = {};
  double hold = 0;  // samples since the last reduction
  bool set_up = false;

  // Longest look-ahead in samples: a tenth of a second, at least 2.
  static int64_t max_delay_for(double sample_rate) {
    const int64_t n = ops::saturate_to_int64(std::floor(sample_rate / 10));
    return n < 2 ? 2 : n;
  }

  void clear_dc() { previous_in[0] = previous_in[1] = previous_out[0] = previous_out[1] = 0; }

  // One block: x1, x2 in; y1, y2 out (may not alias x1, x2). Inlined into the block loops'
  // builds (operator_blocks.cpp), so that their FMA build also rounds and truncates in one step.
  // The gain and the DC blockers are serial recurrences, the reads are not: each chunk steps
  // the gains and the blockers (writing the lines) first, then reads the delayed samples under
  // the gains. The look-ahead reaches back more than one sample, so a read never sees its own
  // sample's write: the steps of process_sample() in another order of independent steps, and
  // the same bits. Lines that cannot take a chunk that way (no storage,
  // a ring too short, a look-ahead of one sample or less) run sample by sample.
  [[gnu::always_inline]] void process(const double* x1, const double* x2, double* y1, double* y2,
                                      std::size_t n, double sample_rate) {
    if (!made_any || !same_bits(sample_rate, made_for)) {
      made = coefficients(sample_rate);
      made_for = sample_rate;
      made_any = true;
    }
    const Coefficients k = made;
    if (!chunks_fit(k.look)) {
      for (std::size_t i = 0; i < n; ++i) process_sample(x1[i], x2[i], y1[i], y2[i], k);
      return;
    }
    for (std::size_t start = 0; start < n; start += CHUNK) {
      const std::size_t m = n - start < CHUNK ? n - start : CHUNK;
      process_chunk(x1 + start, x2 + start, y1 + start, y2 + start, m, k);
    }
  }

  // The gain's time constants at a sample rate.
  struct Coefficients {
    double look;  // look-ahead in samples (1.5 ms)
    double c;     // fast smoother: -60 dB over the look-ahead
    double c8;    // slow smoother: c^(1/8)
    double rel;   // release factor per sample: +60 dB over 300 ms
  };
  static Coefficients coefficients(double sample_rate) {
    const double look = sample_rate * 1.5 * 0.001;
    const double release_samples = sample_rate * 300 * 0.001;
    const double c = std::exp(MINUS_60_DB / look);
    return {look, c, std::pow(c, 0.125), 1 / std::exp(MINUS_60_DB / release_samples)};
  }

  // The coefficients of the last block's rate: the same values, without two exponentials and
  // a power per block.
  Coefficients made{};
  double made_for = 0;
  bool made_any = false;

  // One sample, every step in its order (the reference the chunks keep to).
  [[gnu::always_inline]] void process_sample(double x1, double x2, double& y1, double& y2,
                                             const Coefficients& k) {
    const double gs = next_gain(s1, s2, g, k);
    y1 = limit(gs * read(line[0], k.look));
    y2 = limit(gs * read(line[1], k.look));
    const double b1 = block_dc(x1, previous_in[0], previous_out[0]);
    const double b2 = block_dc(x2, previous_in[1], previous_out[1]);
    follow_peak(std::fmax(std::fabs(b1), std::fabs(b2)), g, hold, k);
    line[0].write_sample(b1);
    line[1].write_sample(b2);
  }

 private:
  static constexpr std::size_t CHUNK = 128;  // frames of the scratch arrays

  // The smoothed gain of a sample: the fast smoother after the target, the slow one after the
  // fast one, the lower of the two.
  [[gnu::always_inline]] static double next_gain(double& fast, double& slow, double target,
                                                 const Coefficients& k) {
    fast = target + k.c * (fast - target);
    slow = fast + k.c8 * (slow - fast);
    return fast < slow ? fast : slow;
  }

  // The target gain after a sample whose larger blocked level is `peak`.
  [[gnu::always_inline]] static void follow_peak(double peak, double& target, double& since,
                                                 const Coefficients& k) {
    if (peak * target > CEILING) {
      target = CEILING / peak;
      since = 0;
    } else {
      since += 1;
      if (since > k.look) target = k.rel * (target > 0.001 ? target : 0.001);
    }
    if (target > 1) target = 1;
  }

  // std::fmax(|b1|, |b2|) of two blocked (finite) samples, without the library call that
  // fmax is: neither is NaN, and two equal magnitudes have the same bits.
  [[gnu::always_inline]] static double larger(double b1, double b2) {
    const double a1 = std::fabs(b1), a2 = std::fabs(b2);
    return pick(a1 > a2, a1, a2);
  }

  // A DC blocker's step; a non-finite sample must not stay in it.
  [[gnu::always_inline]] static double block_dc(double x, double& last_in, double& last_out) {
    double b = x - last_in + DC_POLE * last_out;
    if (!std::isfinite(b)) b = 0;
    last_in = std::isfinite(x) ? x : 0;
    last_out = b;
    return b;
  }

  // Both blockers over m <= CHUNK samples into b1, b2. Their recurrences b = d + DC_POLE * b run
  // bare, side by side, the differences d = x - the input before found first in vector loops:
  // while every b is finite, so is every input (one that is not makes its own b so), and the
  // guards of block_dc() never act: its bits with only a multiply and an add on each chain. A
  // chunk with a b that is not finite runs block_dc()'s own steps from the same state.
  [[gnu::always_inline]] static void block_dc_pair(const double* x1, const double* x2, double* b1,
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
  [[gnu::always_inline]] static void write_chunk(double* ring, int64_t mask, int64_t w,
                                                 const double* b, std::size_t m) {
    const std::size_t first = std::min(m, std::size_t(mask + 1 - w));
    for (std::size_t i = 0; i < first; ++i) ring[w + int64_t(i)] = b[i];
    for (std::size_t i = first; i < m; ++i) ring[i - first] = b[i];
  }

  // A delayed sample under its gain, clipped to the ceiling, then raised to full scale.
  [[gnu::always_inline]] static double limit(double y) {
    y = pick(y > CEILING, CEILING, y);
    y = pick(y < -CEILING, -CEILING, y);
    return y / CEILING;
  }

  // True when every read of a chunk is `look` samples back into both rings, more than one
  // sample back, and a chunk's writes overwrite nothing a later read of it reaches; rings of
  // at most 2^30 frames.
  bool chunks_fit(double look) const {
    for (const ops::DelayLine& l : line)
      if (l.ring == nullptr || !(look > 1) || !(look <= double(l.max_delay)) ||
          !(double(CHUNK) + look + 2 <= double(l.frames)) || l.frames > (int64_t{1} << 30))
        return false;
    return true;
  }

  // True when the gain rests: a target of 1 and smoothers that one more step leaves where
  // they are. Every step is a function of these three, so they keep resting for as long as the
  // target stays 1, which it does while no peak passes the ceiling (a release multiplies 1 by
  // a factor of at least 1, and the cap brings it back to 1). The count since the last reduction
  // stays a whole number that adding 1 changes.
  bool gain_rests(const Coefficients& k) const {
    double fast = s1, slow = s2;
    next_gain(fast, slow, g, k);
    return g == 1 && same_bits(fast, s1) && same_bits(slow, s2) && hold < 0x1p52;
  }

  static bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

  // m <= CHUNK samples; the state in locals, since the ring writes could otherwise be taken to
  // change it.
  [[gnu::always_inline]] void process_chunk(const double* x1, const double* x2, double* y1,
                                            double* y2, std::size_t m, const Coefficients& k) {
    double gain[CHUNK];
    double* const ring1 = line[0].ring;
    double* const ring2 = line[1].ring;
    const int64_t mask1 = line[0].mask, mask2 = line[1].mask;
    const int64_t w1 = line[0].write, w2 = line[1].write;
    double in1 = previous_in[0], in2 = previous_in[1];
    double out1 = previous_out[0], out2 = previous_out[1];
    double fast = s1, slow = s2, target = g, since = hold;
    const bool rests = gain_rests(k);
    if (rests && resting_chunk(x1, x2, y1, y2, m, k)) {
      hold += double(m);  // whole numbers below 2^53: m steps of 1 at once
      move_on(m);
      return;
    }
    if (rests) {
      // The blockers alone; the gain's steps only if a peak passes the ceiling.
      double b1[CHUNK], b2[CHUNK], peak[CHUNK];
      block_dc_pair(x1, x2, b1, b2, m, in1, out1, in2, out2);
      write_chunk(ring1, mask1, w1, b1, m);
      write_chunk(ring2, mask2, w2, b2, m);
      int over = 0;
      for (std::size_t i = 0; i < m; ++i) {
        peak[i] = larger(b1[i], b2[i]);
        over |= peak[i] > CEILING;
      }
      if (over) {
        for (std::size_t i = 0; i < m; ++i) {
          gain[i] = next_gain(fast, slow, target, k);
          follow_peak(peak[i], target, since, k);
        }
      } else {
        const double rest = fast < slow ? fast : slow;
        for (std::size_t i = 0; i < m; ++i) gain[i] = rest;
        since += double(m);  // whole numbers below 2^53: m steps of 1 at once
      }
    } else {
      // The gain's recurrence and the blockers' side by side, so that they overlap in time.
      for (std::size_t i = 0; i < m; ++i) {
        gain[i] = next_gain(fast, slow, target, k);
        const double b1 = block_dc(x1[i], in1, out1);
        const double b2 = block_dc(x2[i], in2, out2);
        ring1[(w1 + int64_t(i)) & mask1] = b1;
        ring2[(w2 + int64_t(i)) & mask2] = b2;
        follow_peak(larger(b1, b2), target, since, k);
      }
    }
    previous_in[0] = in1;
    previous_in[1] = in2;
    previous_out[0] = out1;
    previous_out[1] = out2;
    s1 = fast;
    s2 = slow;
    g = target;
    hold = since;
    delayed(line[0], w1, gain, y1, m, k.look);
    delayed(line[1], w2, gain, y2, m, k.look);
    move_on(m);
  }

  // Both lines' write positions past a chunk of m frames.
  void move_on(std::size_t m) {
    for (ops::DelayLine& l : line) {
      l.previous_write = (l.write + int64_t(m) - 1) & l.mask;
      l.write = (l.write + int64_t(m)) & l.mask;
    }
  }

  // The resting gain's chunk with every step of a frame in one pass over strips of STRIP
  // frames: a strip's blocker chains (writing the rings), then its outputs under the resting
  // gain, its guards and its peaks. The outputs read only samples written before the strip
  // (the look-ahead is more than a sample), so the processor runs a strip's vector work while
  // the next strip's chains wait on their latency. False, with the limiter's state untouched,
  // when the chunk must take the general path: its writes or reads pass a ring's end, an output
  // lies in a ring, a blocked sample is not finite (block_dc()'s guards act) or a peak passes
  // the ceiling (the gain moves); that path then writes every slot and output again.
  [[gnu::always_inline]] bool resting_chunk(const double* x1, const double* x2, double* y1,
                                            double* y2, std::size_t m, const Coefficients& k) {
    const ops::DelayLine &l1 = line[0], &l2 = line[1];
    const int64_t w1 = l1.write, w2 = l2.write;
    const int64_t slot1 = steady_slot(l1, w1, m, k.look), slot2 = steady_slot(l2, w2, m, k.look);
    if (slot1 < 0 || slot2 < 0 || !outside(y1, m, l1) || !outside(y1, m, l2) ||
        !outside(y2, m, l1) || !outside(y2, m, l2))
      return false;
    double* const b1 = l1.ring + w1;
    double* const b2 = l2.ring + w2;
    const double* const at1 = l1.ring + slot1;
    const double* const at2 = l2.ring + slot2;
    const double f1 = read_fraction(l1, w1, k.look), f2 = read_fraction(l2, w2, k.look);
    const double rest = s1 < s2 ? s1 : s2;
    double c1 = previous_out[0], c2 = previous_out[1];
    double last1 = previous_in[0], last2 = previous_in[1];
    int64_t stop = 0;
    for (std::size_t start = 0; start < m; start += STRIP) {
      const std::size_t end = std::min(m, start + STRIP);
      // The differences from the input before are off the chains' path: they take no time of
      // their own.
      for (std::size_t i = start; i < end; ++i) {
        c1 = (x1[i] - last1) + DC_POLE * c1;
        c2 = (x2[i] - last2) + DC_POLE * c2;
        last1 = x1[i];
        last2 = x2[i];
        b1[i] = c1;
        b2[i] = c2;
      }
#pragma GCC ivdep
      for (std::size_t i = start; i < end; ++i) {
        // Not finite, or a peak over the ceiling: a magnitude not at most the ceiling.
        stop |= int64_t(!(std::fabs(b1[i]) <= CEILING)) | int64_t(!(std::fabs(b2[i]) <= CEILING));
        y1[i] = limit(rest * (at1[i] + f1 * (at1[i + 1] - at1[i])));
        y2[i] = limit(rest * (at2[i] + f2 * (at2[i + 1] - at2[i])));
      }
    }
    if (stop != 0) return false;
    previous_in[0] = last1;
    previous_in[1] = last2;
    previous_out[0] = c1;
    previous_out[1] = c2;
    return true;
  }

  static constexpr std::size_t STRIP = 16;

  // True when y[0..m) shares no address with the ring of l.
  static bool outside(const double* y, std::size_t m, const ops::DelayLine& l) {
    return ops::apart(y, m, l.ring, std::size_t(l.frames));
  }

  // The fraction of every steady read of a chunk from write position w (steady_slot()).
  static double read_fraction(const ops::DelayLine& l, int64_t w, double look) {
    const double p = double(w + l.frames) - look;
    return p - double(int32_t(p));
  }

  // y[i] = limit(gain[i] * read(l, look)) at each sample's write position w + i: a position
  // in (0, 2^31) (chunks_fit), whose floor is the plain conversion to 32 bits.
  [[gnu::always_inline]] static void delayed(const ops::DelayLine& l, int64_t w, const double* gain,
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

  // The first slot of a chunk whose reads are steady, or -1. The positions w + i + frames - look
  // of a chunk that passes no ring end lie in [frames + 1, 2 frames) when the first does: one
  // binade of a power of two, where the doubles are the multiples of frames / 2^52. The whole
  // numbers w + i + frames are multiples of twice that, so each position rounds to w + i + frames
  // plus the same rounded -look: the same fraction for every i, and floors i apart, from the
  // slot floor(w - look) >= 1 up to its last neighbour below w + m <= frames.
  static int64_t steady_slot(const ops::DelayLine& l, int64_t w, std::size_t m, double look) {
    if (w + int64_t(m) > l.frames) return -1;
    const double p = double(w + l.frames) - look;
    if (!(p >= double(l.frames) + 1)) return -1;
    return int64_t(int32_t(p)) - l.frames;
  }

  // Linear read d samples back (not fused: the limiter's own read), d limited like the lines'.
  static double read(const ops::DelayLine& l, double d) {
    if (l.ring == nullptr) return 0;
    if (d > double(l.max_delay)) {
      d = double(l.max_delay);
    } else if (d < 1 && l.write != l.previous_write) {
      d = 1;
    }
    const double p = double(l.write + l.frames) - d;
    const double j = std::floor(p);
    const int64_t k = ops::saturate_to_int64(j);
    const double a = l.ring[k & l.mask];
    return a + (p - j) * (l.ring[(k + 1) & l.mask] - a);
  }
};

}  // namespace VORN::reverb
