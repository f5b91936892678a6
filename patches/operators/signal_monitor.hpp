// Signal monitor (number~): watches a signal and reports its value at most once per interval
// (100 ms) and only when it changed since the last report.
#pragma once

#include <cstdint>

#include "operators/saturate.hpp"

namespace ops {

struct SignalMonitor {
  int64_t interval = 0;   // samples between reports
  int64_t countdown = 0;  // samples until the next report may leave
  double last = 0;        // the value last reported
  int mode = 0;           // output: 0 the generator value, 1 the watched input (unread here)
  double generator = 0;

  void prepare(double sample_rate) { interval = countdown = saturate_to_int64(sample_rate * 0.1); }

  // A block of n samples whose first value is v: true when v is to be reported now (it then
  // becomes the last reported value). A NaN always counts as changed.
  bool watch(double v, int64_t n) {
    if (countdown - n <= 0 && !(v == last)) {
      last = v;
      countdown = interval;
      return true;
    }
    countdown -= n;
    return false;
  }

  // "mode": 1 gives output mode 0, 2 gives output mode 1; other values change nothing.
  void set_mode(double payload) {
    if (payload == 1) mode = 0;
    if (payload == 2) mode = 1;
  }
};

}  // namespace ops
