// Running mean of absolute values over a sliding window kept in a caller-owned ring.
#pragma once

#include <cmath>
#include <cstdint>

namespace ops {

struct AverageAbsolute {
  int64_t requested_window = 24000;  // samples
  int64_t window = 0;                // window in force (set by the owner at start-up)
  double sum = 0;
  int64_t count = 0;
  int64_t write = 0;
  bool reset = false;
  double sample_rate = 44100;
  double* ring = nullptr;
  int64_t frames = 0;

  // Takes the storage of `available` frames; called again whenever it is replaced.
  void bind(double* storage, int64_t available) {
    ring = available > 0 ? storage : nullptr;
    frames = ring != nullptr ? available : 0;
    if (write >= frames) write = 0;
    if (count > capacity()) clear();
  }

  void clear() {
    sum = 0;
    count = 0;
    write = 0;
  }

  // The mean of the last min(samples since reset, window) absolute inputs.
  double process(double x) {
    if (window != requested_window && sample_rate >= static_cast<double>(requested_window)) {
      window = requested_window;
      clear();
    }
    if (reset) {
      clear();
      reset = false;
    }
    if (ring == nullptr) return 0;
    const double a = std::fabs(x);
    sum += a;
    ring[write] = a;
    if (count < capacity()) {
      ++count;
    } else {
      int64_t oldest = write - count;
      if (oldest < 0) oldest += frames;
      sum -= ring[oldest];
    }
    if (++write == frames) write = 0;
    return sum / static_cast<double>(count);
  }

 private:
  // The window never exceeds the ring less one frame, so the value leaving the sum is never
  // the one just written.
  int64_t capacity() const { return window < frames ? window : frames - 1; }
};

}  // namespace ops
