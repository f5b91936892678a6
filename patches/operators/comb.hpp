// Comb on two delay lines: y = a*x + b*x[n-d] + c*y[n-d], delay time in ms per sample.
#pragma once

#include <cstdint>

#include "operators/delay_line.hpp"

namespace ops {

struct Comb {
  static constexpr int64_t MAX_DELAY = 44100;  // samples, whatever the rate
  static constexpr int64_t FRAMES = 65536;     // ring frames of each line

  DelayLine feed_forward;  // input history
  DelayLine feed_back;     // output history
  double a = 0;            // direct gain
  double b = 0;            // delayed-input gain
  double c = 0;            // delayed-output gain

  // The delay is first limited to one second of samples, then by the lines to MAX_DELAY.
  double process(double x, double time_ms, double sample_rate) {
    double d = time_ms * sample_rate * 0.001;
    if (d > sample_rate)
      d = sample_rate;
    else if (d < 0)
      d = 0;
    const double ff = feed_forward.read(d);
    // Without output feedback the delayed output adds 0: the lines hold finite samples only.
    const double fb = c != 0 ? feed_back.read(d) : 0.0;
    const double y = a * x + b * ff + c * fb;
    feed_forward.write_sample(x);
    feed_back.write_sample(y);
    return y;
  }
};

}  // namespace ops
