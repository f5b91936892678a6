// Allpass on two delay lines (input and output history) with a delay time in ms per sample.
#pragma once

#include <cmath>
#include <cstdint>

#include "operators/delay_line.hpp"

namespace ops {

struct Allpass {
  static constexpr int64_t MAX_DELAY = 44100;  // samples, whatever the rate
  static constexpr int64_t FRAMES = 65536;     // ring frames of each line

  DelayLine feed_forward;  // input history
  DelayLine feed_back;     // output history
  double gain = 0;

  // y = x[n-d] - g * (x - y[n-d]): with g = 0 a plain delay of d = time * rate / 1000 samples.
  double process(double x, double time_ms, double sample_rate) {
    double d = time_ms * sample_rate * 0.001;
    if (d > static_cast<double>(MAX_DELAY))
      d = static_cast<double>(MAX_DELAY);
    else if (d < 0)
      d = 0;
    const double ff = feed_forward.read(d);
    // With gain 0 the delayed output adds 0: the lines hold finite samples only.
    const double fb = gain != 0 ? feed_back.read(d) : 0.0;
    feed_forward.write_sample(x);
    const double y = std::fma(x - fb, -gain, ff);
    feed_back.write_sample(y);
    return y;
  }
};

}  // namespace ops
