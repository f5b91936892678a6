// Pitch detector over the latest 2048 samples of a ring: a quick normalized-difference test on
// a half-rate copy of the window, else the most frequent distances between prominent extrema
// on four decimation levels, accepted when two neighbouring levels agree within an octave.
// It also marks note onsets. All storage is inline: an analysis allocates nothing.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "operators/saturate.hpp"

namespace ops {

// One analysis result; a field above -1 is valid.
struct PitchEstimate {
  double frequency = -1;        // Hz; 0 for silence
  double amplitude = -1;        // peak magnitude of the window; 0 for silence
  double onset_frequency = -1;  // Hz, at an onset
  double onset_amplitude = -1;  // at an onset
  double reserved = 0;
  bool below_min_frequency = false;  // an estimate in (0, 20) Hz was dropped (the owner logs it)
};

struct PitchDetector {
  static constexpr int64_t RING = 4096;  // samples in the input ring
  static constexpr int64_t WINDOW = 2048;
  static constexpr int LEVELS = 4;
  static constexpr double MIN_HZ = 20;
  static constexpr double MAX_HZ = 2500;
  static constexpr int64_t ANALYSIS_INTERVAL = 16;  // an analysis needs more than 15 new samples

  // Array 0 is the input ring; array l holds decimation level l in its first 2048 >> l entries.
  std::array<std::array<double, RING>, LEVELS + 1> store{};
  int64_t write_position = 0;  // next ring index to write, 0..4095
  int64_t sample_counter = 0;  // samples gathered since the last analysis
  double threshold = 0;        // silence threshold, absolute amplitude
  double estimate = 0;         // Hz, being worked out by the current analysis
  double last_estimate = 0;    // Hz, of the previous analysis (0 when none)
  double onset_amplitude = 0;
  double hold = 0;  // an onset may start only below 0; lowered by 16 per analysis
  double onset_cents_limit = 80;
  double last_onset_frequency = 0;

  // Field values of a new detector; the ring keeps what it holds.
  void initialize() {
    write_position = 0;
    sample_counter = 0;
    threshold = 0;
    estimate = 0;
    last_estimate = 0;
    onset_amplitude = 0;
    hold = 0;
    onset_cents_limit = 80;
    last_onset_frequency = 0;
  }

  // A NaN threshold is ignored: it would make every window silent for good.
  void set_threshold(double t) {
    if (!std::isnan(t)) threshold = t;
  }

  void write(const double* x, int64_t frames) {
    std::array<double, RING>& ring = store[0];
    for (int64_t i = 0; i < frames; ++i) {
      ring[write_position] = x[i];
      write_position = (write_position + 1) & (RING - 1);
    }
  }

  // Counts `frames` new samples; true (and the count restarts) when an analysis is due.
  bool gather(int64_t frames) {
    sample_counter += frames;
    if (sample_counter < ANALYSIS_INTERVAL) return false;
    sample_counter = 0;
    return true;
  }

  // Analyses the 2048 samples before ring position `position` at `sample_rate` Hz.
  PitchEstimate analyse(double position, double sample_rate) {
    PitchEstimate result;
    const int64_t previous_period =
        last_estimate != 0 ? saturate_to_int64(sample_rate / last_estimate) : 0;
    hold -= 16;
    estimate = 0;

    const int64_t start = saturate_to_int64(position - WINDOW) & (RING - 1);
    const Window w = measure(start);
    double amplitude = std::fabs(w.minimum) > w.maximum ? std::fabs(w.minimum) : w.maximum;
    if (amplitude > 9999) amplitude = 0;
    if (!(threshold < amplitude)) {
      onset_amplitude = 0;
      result.frequency = 0;
      result.amplitude = 0;
      last_estimate = 0;
      return result;
    }

    const double mean = w.sum / WINDOW;
    const Limits limits{mean, mean + 0.75 * (w.maximum - mean), mean + 0.75 * (w.minimum - mean)};
    estimate_by_levels(start, limits, sample_rate, previous_period);

    if (hold < 0 && estimate >= MIN_HZ && estimate <= MAX_HZ) {
      const int64_t cents =
          last_onset_frequency > 0
              ? saturate_to_int64(std::fabs(std::log2(estimate / last_onset_frequency)) * 1200 +
                                  0.5)
              : 99999;
      if (amplitude - onset_amplitude > 0.1 || cents > onset_cents_limit) {
        result.onset_frequency = estimate;
        result.onset_amplitude = amplitude;
        onset_amplitude = amplitude;
        hold = 1024;
        last_onset_frequency = estimate;
      }
    }

    result.amplitude = amplitude;
    if (estimate >= MIN_HZ)
      result.frequency = estimate;
    else if (estimate > 0)
      result.below_min_frequency = true;
    last_estimate = estimate;
    return result;
  }

 private:
  static constexpr int MAX_EXTREMA = 16;
  static constexpr int PAIR_OFFSETS = 3;
  static constexpr int PRECHECK_LAGS = 128;  // lags 1..127 over 128-sample differences
  static constexpr double PRECHECK_LIMIT = 0.1;

  struct Window {
    double sum = 0;
    double maximum = -999999;
    double minimum = 999999;
  };
  struct Limits {
    double mean, maximum, minimum;
  };
  struct Extrema {
    std::array<int64_t, MAX_EXTREMA> maxima{}, minima{};
    int max_count = 0, min_count = 0;
    bool enough() const { return max_count >= 2 && min_count >= 2; }
  };

  Window measure(int64_t start) const {
    Window w;
    const std::array<double, RING>& ring = store[0];
    for (int64_t k = 0; k < WINDOW; ++k) {
      const double v = ring[(start + k) & (RING - 1)];
      w.sum += v;
      if (v > w.maximum)
        w.maximum = v;
      else if (v < w.minimum)
        w.minimum = v;
    }
    return w;
  }

  void estimate_by_levels(int64_t start, const Limits& limits, double sample_rate,
                          int64_t previous_period) {
    float previous_mode = 0;
    bool previous_enough = false;
    for (int level = 1; level <= LEVELS; ++level) {
      const int64_t n = WINDOW >> level;
      decimate(level, start);
      if (level == 1) {
        const double f = pre_check(sample_rate);
        if (f >= MIN_HZ && f <= MAX_HZ) {
          estimate = f;
          return;
        }
      }
      int64_t tolerance = saturate_to_int64(sample_rate / MAX_HZ) >> level;
      if (tolerance > 0) tolerance = 1;

      Extrema found;
      scan(store[level].data(), n, limits, found);
      float mode = 0;
      if (found.enough()) {
        std::array<int64_t, 2 * PAIR_OFFSETS * MAX_EXTREMA> distances;
        int count = 0;
        for (int k = 1; k <= PAIR_OFFSETS; ++k) {
          for (int j = 0; j + k < found.max_count; ++j)
            distances[count++] = found.maxima[j] - found.maxima[j + k];
          for (int j = 0; j + k < found.min_count; ++j)
            distances[count++] = found.minima[j] - found.minima[j + k];
        }
        mode = most_frequent(distances.data(), count, n, tolerance, previous_period, level);
        if (previous_mode != 0 && previous_enough) {
          estimate = std::fabs(previous_mode - 2 * mode) <= static_cast<float>(tolerance)
                         ? sample_rate / (previous_mode * static_cast<float>(1 << (level - 1)))
                         : 0;
        }
      }
      previous_mode = mode;
      previous_enough = found.enough();
    }
  }

  // Level l entry i is the mean of two neighbours of the level above (the ring for level 1).
  void decimate(int level, int64_t start) {
    const int64_t n = WINDOW >> level;
    const double* source = store[level - 1].data();
    const int64_t offset = level == 1 ? start : 0;
    double* target = store[level].data();
    for (int64_t i = 0; i < n; ++i) {
      target[i] =
          (source[(2 * i + offset) & (RING - 1)] + source[(2 * i + 1 + offset) & (RING - 1)]) * 0.5;
    }
  }

  // Cumulative mean normalized difference over level 1 (the oldest part of the window at half
  // rate); the frequency of the first clear dip, or 0 when there is none.
  double pre_check(double sample_rate) const {
    const double* x = store[1].data();
    std::array<double, PRECHECK_LAGS> c{};
    double total = 0;
    for (int t = 1; t < PRECHECK_LAGS; ++t) {
      double d = 0;
      for (int i = 0; i < PRECHECK_LAGS; ++i) {
        const double e = x[i] - x[i + t];
        d += e * e;
      }
      total += d;
      c[t] = d * t / total;
      if (t > 4 && c[t - 3] < PRECHECK_LIMIT && c[t - 3] < c[t - 2]) {
        if (t == PRECHECK_LAGS - 1) return 0;
        const double a = c[t - 3] - c[t - 2];
        const double b = c[t - 3] - c[t - 4];
        const double lag = (t - 3) - 0.5 * (a - b) / (a + b);
        return static_cast<double>(static_cast<int>(saturate_to_int64(sample_rate)) >> 1) / lag;
      }
    }
    return 0;
  }

  // Records prominent maxima and minima, scanning backwards from the end of the level.
  static void scan(const double* x, int64_t n, const Limits& limits, Extrema& found) {
    int direction = x[n - 1] > x[n - 2] ? 1 : -1;
    bool armed = true;
    for (int64_t i = n - 1; i >= 1; --i) {
      bool peak = false;
      bool trough = false;
      if (direction == 1 && x[i - 1] < x[i]) {
        peak = true;
        direction = -1;
      } else if (direction == -1 && x[i - 1] > x[i]) {
        trough = true;
        direction = 1;
      }
      bool recorded = false;
      if (peak && armed && x[i] >= limits.maximum) {
        found.maxima[found.max_count++] = i;
        recorded = true;
      } else if (trough && armed && x[i] <= limits.minimum) {
        found.minima[found.min_count++] = i;
        recorded = true;
      }
      if (recorded || !armed) armed = direction == 1 ? x[i] >= limits.mean : x[i] <= limits.mean;
      if (found.max_count == MAX_EXTREMA || found.min_count == MAX_EXTREMA) return;
    }
  }

  // The most frequent distance (within the tolerance), preferring on ties an octave of the
  // current mode (no previous estimate) or the previous period; then the mean of its cluster.
  static float most_frequent(const int64_t* distances, int count, int64_t n, int64_t tolerance,
                             int64_t previous_period, int level) {
    float mode = 0;
    int best = 1;
    const int64_t period = static_cast<int32_t>(previous_period) >> level;
    for (int a = 0; a < count; ++a) {
      const int64_t c = distances[a];
      int close = 0;
      for (int b = 0; b < count; ++b) {
        if (std::llabs(distances[b] - c) <= tolerance) ++close;
      }
      if (close >= best && close > 0.25 * static_cast<double>(n / c)) {
        if (close == best) {
          const double cd = static_cast<double>(c);
          if ((previous_period == 0 && 1.95 * mode < cd && cd < 2.05 * mode) ||
              (previous_period != 0 && std::llabs(c - period) < tolerance))
            mode = static_cast<float>(c);
        } else {
          mode = static_cast<float>(c);
          best = close;
        }
      } else if (previous_period != 0 && close == best - 1 && c - period < tolerance) {
        mode = static_cast<float>(c);
      }
    }
    if (mode != 0) {
      float sum = 0;
      int members = 0;
      for (int b = 0; b < count; ++b) {
        if (std::fabs(static_cast<float>(distances[b]) - mode) <= static_cast<float>(tolerance)) {
          sum += static_cast<float>(distances[b]);
          ++members;
        }
      }
      mode = sum / static_cast<float>(members);
    }
    return mode;
  }
};

}  // namespace ops
