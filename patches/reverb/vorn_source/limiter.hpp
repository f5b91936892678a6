// Stereo look-ahead limiter: DC-blocked input delayed by 1.5 ms under a gain that follows the
// undelayed peak, so a reduction reaches the output before the peak does. Output in [-1, 1].
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "limiter_chunk.hpp"
#include "limiter_steps.hpp"
#include "operators/delay_line.hpp"

namespace VORN::reverb {

struct Limiter {
  using Coefficients = limiter_steps::Coefficients;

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

  static Coefficients coefficients(double sample_rate) {
    return limiter_steps::coefficients(sample_rate);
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
    if (!made_any || !limiter_steps::same_bits(sample_rate, made_for)) {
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

  // The coefficients of the last block's rate: the same values, without two exponentials and
  // a power per block.
  Coefficients made{};
  double made_for = 0;
  bool made_any = false;

  // One sample, every step in its order (the reference the chunks keep to).
  [[gnu::always_inline]] void process_sample(double x1, double x2, double& y1, double& y2,
                                             const Coefficients& k) {
    using namespace limiter_steps;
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
  static constexpr std::size_t CHUNK = limiter_chunk::CHUNK;
  static constexpr std::size_t STRIP = 16;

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
    limiter_steps::next_gain(fast, slow, g, k);
    return g == 1 && limiter_steps::same_bits(fast, s1) && limiter_steps::same_bits(slow, s2) &&
           hold < 0x1p52;
  }

  // m <= CHUNK samples; the state in locals, since the ring writes could otherwise be taken to
  // change it.
  [[gnu::always_inline]] void process_chunk(const double* x1, const double* x2, double* y1,
                                            double* y2, std::size_t m, const Coefficients& k) {
    using namespace limiter_steps;
    using namespace limiter_chunk;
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
    using namespace limiter_steps;
    using namespace limiter_chunk;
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
};

}  // namespace VORN::reverb
