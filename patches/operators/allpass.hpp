// Allpass on two delay lines (input and output history) with a delay time in ms per sample.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "operators/delay_line.hpp"
#include "operators/ring_block.hpp"
#include "operators/two_line_block.hpp"

namespace ops {

struct Allpass {
  static constexpr int64_t MAX_DELAY = 44100;  // samples, whatever the rate
  static constexpr int64_t FRAMES = 65536;     // ring frames of each line

  DelayLine feed_forward;  // input history
  DelayLine feed_back;     // output history
  double gain = 0;

  // The delay in samples for a time in ms, d = time * rate / 1000, limited to [0, MAX_DELAY]
  // (a NaN stays).
  OPS_INLINE static double delay_for(double time_ms, double sample_rate) {
    double d = time_ms * sample_rate * 0.001;
    if (d > static_cast<double>(MAX_DELAY))
      d = static_cast<double>(MAX_DELAY);
    else if (d < 0)
      d = 0;
    return d;
  }

  // y = x[n-d] - g * (x - y[n-d]) for the input x, its delayed input and delayed output and
  // minus_gain = -g.
  OPS_INLINE static double output(double x, double delayed_in, double delayed_out,
                                  double minus_gain) {
    return std::fma(x - delayed_out, minus_gain, delayed_in);
  }

  // With g = 0 a plain delay of d samples.
  double process(double x, double time_ms, double sample_rate) {
    const double d = delay_for(time_ms, sample_rate);
    const double ff = feed_forward.read(d);
    // With gain 0 the delayed output adds 0: the lines hold finite samples only.
    const double fb = gain != 0 ? feed_back.read(d) : 0.0;
    feed_forward.write_sample(x);
    const double y = output(x, ff, fb, -gain);
    feed_back.write_sample(y);
    return y;
  }

  // out[i] = process(in[i], time_ms[i], sample_rate) for i in [0, n), the same bits.
  OPS_INLINE void process_block(const double* in, const double* time_ms, double* out, std::size_t n,
                                double sample_rate) {
    ring::run_at_times(*this, in, time_ms, out, n, sample_rate);
  }
  // The same at one time for the whole block.
  OPS_INLINE void process_block(const double* in, double time_ms, double* out, std::size_t n,
                                double sample_rate) {
    const double d = delay_for(time_ms, sample_rate);
    for (std::size_t done = 0; done < n; done += ring::CHUNK)
      run(in + done, &d, true, out + done, std::min(n - done, ring::CHUNK));
  }

  // n frames (at most ring::CHUNK) at the delays d in samples (d[0] for every frame when
  // one_delay). x - 0 = x exactly while the allpass has no feedback.
  OPS_INLINE void run(const double* in, const double* d, bool one_delay, double* out,
                      std::size_t n) {
    const double g = -gain;
    ring::two_line_run(
        feed_forward, feed_back, gain != 0, in, d, one_delay, out,
        n, [g](double x, double a, double b) __attribute__((always_inline)) {
          return output(x, a, b, g);
        });
  }
};

}  // namespace ops
