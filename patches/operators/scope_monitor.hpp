// Two-channel signal monitor that reports the signed peak of its first channel in lists.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>

namespace ops {

struct ScopeMonitor {
  static constexpr int INTERVAL = 128;        // default samples per reported value
  static constexpr std::size_t LENGTH = 128;  // values per report

  int interval = INTERVAL;  // samples per reported value once prepared
  int countdown = 256;
  int mode = 0;  // 1: signed peaks; 0: the current first-channel sample
  bool set_up = false;
  std::array<double, 2> peak{};  // magnitudes
  std::array<double, 2> sign{1, 1};
  std::array<double, LENGTH> values{};
  std::size_t count = 0;

  // Mode 1 with a fresh countdown; the owner sends the "setup" list alongside.
  void prepare() {
    mode = 1;
    countdown = interval;
    set_up = true;
  }

  // Watches one block; `report` receives each full list of LENGTH values. A null second
  // channel is silence (its peak is never reported, so it is not tracked). The samples up to
  // the next reported value are watched as one run.
  template <class Report>
  void process(const double* first, const double* second, long frames, Report&& report) {
    for (long i = 0; i < frames;) {
      const long run = countdown > 1 ? std::min<long>(countdown, frames - i) : 1;
      watch(0, first + i, run);
      if (second != nullptr) watch(1, second + i, run);
      i += run;
      countdown -= int(run);
      if (countdown <= 0) {
        countdown = interval;
        values[count++] = mode == 1 ? sign[0] * peak[0] : first[i - 1];
        peak[0] = 0;
        peak[1] = 0;
        if (count >= LENGTH) {
          report(std::span<const double>(values.data(), count));
          count = 0;
        }
      }
    }
  }

 private:
  // The largest magnitude of n samples beside the channel's peak so far; its sign is that of
  // the first sample reaching it (NaN never counts). Four running maxima keep four comparisons
  // in flight; any order of them finds the same largest value.
  void watch(int channel, const double* x, long n) {
    double most[4] = {peak[channel], peak[channel], peak[channel], peak[channel]};
    long k = 0;
    for (; k + 4 <= n; k += 4)
      for (int j = 0; j < 4; ++j) most[j] = larger(std::fabs(x[k + j]), most[j]);
    for (; k < n; ++k) most[0] = larger(std::fabs(x[k]), most[0]);
    const double largest = larger(larger(most[0], most[1]), larger(most[2], most[3]));
    if (!(largest > peak[channel])) return;
    k = 0;
    while (!(std::fabs(x[k]) == largest)) ++k;
    peak[channel] = largest;
    sign[channel] = x[k] < 0 ? -1.0 : 1.0;
  }
  // m when it is larger than so_far (so a NaN m leaves so_far).
  static double larger(double m, double so_far) { return m > so_far ? m : so_far; }
};

}  // namespace ops
