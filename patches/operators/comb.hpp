// Comb on two delay lines: y = a*x + b*x[n-d] + c*y[n-d], delay time in ms per sample.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "operators/delay_line.hpp"
#include "operators/ring_block.hpp"
#include "operators/two_line_block.hpp"

namespace ops {

struct Comb {
  static constexpr int64_t MAX_DELAY = 44100;  // samples, whatever the rate
  static constexpr int64_t FRAMES = 65536;     // ring frames of each line

  DelayLine feed_forward;  // input history
  DelayLine feed_back;     // output history
  double a = 0;            // direct gain
  double b = 0;            // delayed-input gain
  double c = 0;            // delayed-output gain

  // The delay in samples for a time in ms, limited to one second of samples, [0, rate] (a NaN
  // stays); the lines limit it further to MAX_DELAY.
  OPS_INLINE static double delay_for(double time_ms, double sample_rate) {
    double d = time_ms * sample_rate * 0.001;
    if (d > sample_rate)
      d = sample_rate;
    else if (d < 0)
      d = 0;
    return d;
  }

  // y for the input x, its delayed input and delayed output, at the gains a, b and c.
  OPS_INLINE static double output(double x, double delayed_in, double delayed_out, double a,
                                  double b, double c) {
    return a * x + b * delayed_in + c * delayed_out;
  }

  double process(double x, double time_ms, double sample_rate) {
    const double d = delay_for(time_ms, sample_rate);
    const double ff = feed_forward.read(d);
    // Without output feedback the delayed output adds 0: the lines hold finite samples only.
    const double fb = c != 0 ? feed_back.read(d) : 0.0;
    const double y = output(x, ff, fb, a, b, c);
    feed_forward.write_sample(x);
    feed_back.write_sample(y);
    return y;
  }

  // out[i] = process(in[i], time_ms[i], sample_rate) for i in [0, n), the same bits.
  OPS_INLINE void process_block(const double* in, const double* time_ms, double* out, std::size_t n,
                                double sample_rate) {
    ring::run_at_times(*this, in, time_ms, out, n, sample_rate);
  }
  // The same at one time for the whole block; `input_kept` when the input line's ring holds
  // in[0..n) already (written by another line on the same ring in this block).
  OPS_INLINE void process_block(const double* in, double time_ms, double* out, std::size_t n,
                                double sample_rate, bool input_kept = false) {
    const double d = delay_for(time_ms, sample_rate);
    for (std::size_t done = 0; done < n; done += ring::CHUNK)
      run(in + done, &d, true, out + done, std::min(n - done, ring::CHUNK), input_kept);
  }

  // n frames (at most ring::CHUNK) at the delays d in samples (d[0] for every frame when
  // one_delay).
  OPS_INLINE void run(const double* x, const double* d, bool one_delay, double* out, std::size_t n,
                      bool input_kept = false) {
    const double ga = a, gb = b, gc = c;
    ring::two_line_run(
        feed_forward, feed_back, gc != 0, x, d, one_delay, out, n,
        [ ga, gb, gc ](double x, double a, double b)
            __attribute__((always_inline)) { return output(x, a, b, ga, gb, gc); },
        input_kept);
  }
};

}  // namespace ops
