// Two-channel signal monitor that reports the signed peak of its first channel in lists.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <span>

#include "lanes.hpp"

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

  // The peak of a run of samples: its largest magnitude and the sign it takes (see peak_of).
  struct Peak {
    double largest;
    double sign;
  };

  // Watches one block; `report` receives each full list of LENGTH values. A null second
  // channel is silence (its peak is never reported, so it is not tracked). The samples up to
  // the next reported value are watched as one run.
  template <class Report>
  void process(const double* first, const double* second, long frames, Report&& report) {
    process(first, second, frames, report, peak_of);
  }
  // The same, the first channel's runs measured by peaks(x, n), which gives peak_of(x, n).
  template <class Report, class Peaks>
  void process(const double* first, const double* second, long frames, Report&& report,
               Peaks&& peaks) {
    for (long i = 0; i < frames;) {
      const long run = countdown > 1 ? std::min<long>(countdown, frames - i) : 1;
      take(0, peaks(first + i, run));
      if (second != nullptr) take(1, peak_of(second + i, run));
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

  // The largest magnitude of n samples; its sign is that of the first sample reaching it (NaN
  // never counts). It is the larger of the largest sample and the negated smallest, whose sign
  // it takes; only when both reach it is the first one looked for. A largest of 0 or less
  // (or no samples) never raises a peak, so its sign is left at 1. Eight running extremes of
  // each kind, in four pairs of lanes, keep the comparisons in flight; any order of them finds
  // the same values.
  static Peak peak_of(const double* x, long n) {
    constexpr double INF = std::numeric_limits<double>::infinity();
    const Lanes lowest = {-INF, -INF}, highest = {INF, INF};
    Lanes high0 = lowest, high1 = lowest, high2 = lowest, high3 = lowest;
    Lanes low0 = highest, low1 = highest, low2 = highest, low3 = highest;
    // The extremes so far and the two samples at p; a NaN sample leaves them.
    auto track = [](const double* p, Lanes& high, Lanes& low) {
      Lanes v;
      std::memcpy(&v, p, sizeof v);
      high = v > high ? v : high;
      low = v < low ? v : low;
    };
    long k = 0;
    for (; k + 8 <= n; k += 8) {
      track(x + k, high0, low0);
      track(x + k + 2, high1, low1);
      track(x + k + 4, high2, low2);
      track(x + k + 6, high3, low3);
    }
    // The pairs folded into one in registers, then its two lanes.
    const Lanes high = larger(larger(high0, high1), larger(high2, high3));
    const Lanes low = smaller(smaller(low0, low1), smaller(low2, low3));
    double top = larger(high[0], high[1]), bottom = smaller(low[0], low[1]);
    for (; k < n; ++k) {
      top = larger(x[k], top);
      bottom = smaller(x[k], bottom);
    }
    bottom = -bottom;
    const double largest = larger(top, bottom);
    if (!(largest > 0)) return {largest, 1.0};
    double s = top == largest ? 1.0 : -1.0;
    if (top == bottom) {  // +largest and -largest both occur: the first one counts
      k = 0;
      while (!(std::fabs(x[k]) == largest)) ++k;
      s = x[k] < 0 ? -1.0 : 1.0;
    }
    return {largest, s};
  }

 private:
  // A run's peak beside the channel's peak so far.
  void take(int channel, Peak p) {
    if (!(p.largest > peak[channel])) return;
    peak[channel] = p.largest;
    sign[channel] = p.sign;
  }
  // v when it is larger (smaller) than so_far, so a NaN v leaves so_far; lane by lane for Lanes.
  template <class V>
  static V larger(V v, V so_far) {
    return v > so_far ? v : so_far;
  }
  template <class V>
  static V smaller(V v, V so_far) {
    return v < so_far ? v : so_far;
  }
};

// Peaks of runs of samples that several scopes watch in one block, each run measured once: a
// ScopeMonitor::process measure. An entry holds while the samples at its address stay as they
// are; the owner clears it before they may change (at each block's start).
class SharedPeaks {
 public:
  void clear() { count = 0; }
  ScopeMonitor::Peak operator()(const double* x, long n) {
    for (std::size_t k = 0; k < count; ++k)
      if (runs[k].x == x && runs[k].n == n) return runs[k].peak;
    const ScopeMonitor::Peak p = ScopeMonitor::peak_of(x, n);
    if (count < runs.size()) runs[count++] = {x, n, p};
    return p;
  }

 private:
  struct Run {
    const double* x;
    long n;
    ScopeMonitor::Peak peak;
  };
  std::array<Run, 8> runs{};
  std::size_t count = 0;
};

}  // namespace ops
