// Peak stage: reports the largest magnitude of each period of a signal.
#pragma once

#include <cmath>
#include <cstdint>

#include "operators/saturate.hpp"

namespace ops {

struct PeakStage {
  double period_ms = 0;
  double sample_rate = 44100;
  int64_t counter = 0;
  int64_t interval = 0;  // samples per period
  double peak = 0;
  double seen_period_ms = 0;

  void prepare(double rate) {
    sample_rate = rate;
    counter = 0;
    peak = 0;
    seen_period_ms = 0;
  }

  // Watches one block; `fire` receives the peak of every completed period.
  template <class Fire>
  void process(const double* x, long frames, Fire&& fire) {
    for (long i = 0; i < frames; ++i) {
      if (period_ms != seen_period_ms) {
        interval = saturate_to_int64(period_ms * sample_rate * 0.001);
        seen_period_ms = period_ms;
      }
      const double m = std::fabs(x[i]);
      if (m > peak) peak = m;
      ++counter;
      if (interval > 0 && counter >= interval) {
        fire(peak);
        peak = 0;
        counter = 0;
      } else if (interval <= 0) {
        counter = 0;
      }
    }
  }
};

}  // namespace ops
