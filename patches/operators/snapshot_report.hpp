// Snapshot report: a signal sampled on a grid of interval_ms, each sample handed to the owner,
// which schedules it as a report at the end of the block.
#pragma once

#include <cmath>
#include <cstdint>

namespace ops {

struct SnapshotReport {
  double interval_ms = 16;  // reporting is off unless above 0
  double next_due = 0;      // position of the next report on the counted scale (samples)
  int64_t counted = 0;      // samples seen while reporting is on

  // Calls report(value) for every sample of the block at or past the due position; the
  // grid survives changes of block size and keeps its position across rate changes.
  template <class Report>
  void run(const double* values, int64_t frames, double sample_rate, Report&& report) {
    if (!(interval_ms > 0)) return;
    const double step = interval_ms * sample_rate * 0.001;
    for (int64_t i = 0; i < frames;) {
      if (static_cast<double>(counted + i) >= next_due) {
        report(values[i]);
        next_due = next_due + step;
        ++i;
      } else {
        // Nothing is due before the first whole sample at or after next_due.
        if (!(next_due < static_cast<double>(counted + frames))) break;
        i = static_cast<int64_t>(std::ceil(next_due)) - counted;
      }
    }
    counted += frames;
  }
};

}  // namespace ops
