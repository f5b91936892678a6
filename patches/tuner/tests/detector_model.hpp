// A second, plain model of the tuner's analysis path (mono sum, two 1 kHz one-pole low-passes,
// unity gain, 4096-sample ring, an analysis after every block that brings more than 15 new
// samples), written from the algorithm's description to derive what the library must report.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace tuner_test {

// Result of one analysis; amplitude starts at -1 but every path through analyse() overwrites it,
// with 0 on silence and the window's peak otherwise.
struct ModelAnalysis {
  double amplitude = -1;
  std::optional<double> frequency;  // absent when the analysis reports none
  bool onset = false;
  bool below_twenty_hz = false;
};

// Blocks must be fed in order: the filter outputs, ring position, frame count and the previous
// frequency, onset level and hold all carry from one analysis to the next.
class DetectorModel {
 public:
  // a_ is 1 - exp(-2π·1000/sr) for the 1 kHz low-passes; at 48 kHz a_ ≈ 0.1227 and b_ ≈ 0.8773.
  explicit DetectorModel(double sample_rate) : sr_(sample_rate), ring_(4096, 0.0) {
    a_ = 1 - std::exp(-6283.185307179586 / sr_);
    // a_ is kept within [1e-5, 0.99999]; at either bound b_ takes a fixed value instead of 1 - a_.
    if (a_ > 0.99999) {
      a_ = 0.99999;
      b_ = 9.99999999995449e-06;
    } else if (a_ < 1e-05) {
      a_ = 1e-05;
      b_ = 0.99999;
    } else {
      b_ = 1 - a_;
    }
  }

  // The silence threshold (absolute amplitude); the tuner's start-up value is -60 dB.
  double threshold = std::pow(10.0, -60 * 0.05);

  // Feeds one block; gives the analysis that ran at its end, if any.
  std::optional<ModelAnalysis> block(const double* left, const double* right, int n) {
    // The channels are summed without halving, and each sample passes through both stages before
    // it is written, so y1_ must be updated before y2_ reads it.
    for (int i = 0; i < n; ++i) {
      const double x = right[i] + left[i];
      y1_ = std::fma(x, a_, b_ * y1_);  // the one-pole family fuses its update
      y2_ = std::fma(y1_, a_, b_ * y2_);
      ring_[pos_] = 1.0 * y2_;
      pos_ = (pos_ + 1) % 4096;
    }
    // An analysis runs once more than 15 frames have gathered, and the count then restarts at 0
    // with no carry: blocks of 8 give one analysis per two blocks, blocks of 1 one per 16, and
    // blocks of 16 or more one per block.
    gathered_ += n;
    if (gathered_ <= 15) return std::nullopt;
    gathered_ = 0;
    return analyse();
  }

 private:
  ModelAnalysis analyse() {
    ModelAnalysis out;
    std::int64_t g = 0;
    // The previous frequency as a truncated period in samples, 0 after silence: 440 Hz at 48 kHz
    // gives 109.
    if (last_ != 0) g = static_cast<std::int64_t>(sr_ / last_);
    // The hold falls by 16 per analysis whatever the block size; an onset sets it to 1024, so it
    // stays non-negative for the next 64 analyses and only the 65th can report another onset.
    hold_ -= 16;
    double f0 = 0;

    // The window: the 2048 samples before the write position.
    std::vector<double> win(2048);
    // The mask wraps a negative start correctly because the ring length is a power of two; until
    // 2048 samples are written, the window includes the ring's initial zeros.
    const int s = (pos_ - 2048) & 4095;
    for (int k = 0; k < 2048; ++k) win[k] = ring_[(s + k) & 4095];
    // Because of the else-if, a sample that raises hi is not compared with lo.
    double sum = 0, hi = -999999, lo = 999999;
    for (double v : win) {
      sum += v;
      if (v > hi)
        hi = v;
      else if (v < lo)
        lo = v;
    }
    double amp = std::max(std::fabs(lo), hi);
    if (amp > 9999) amp = 0;
    // Because the test is negated, a NaN threshold also takes this path; silence reports frequency
    // 0 as a present value and clears last_, but keeps hold_ and last_onset_f_.
    if (!(threshold < amp)) {
      onset_amp_ = 0;
      last_ = 0;
      out.amplitude = 0;
      out.frequency = 0;
      return out;
    }
    const double mean = sum / 2048;
    // Limits lie 75% of the way from the mean to each extreme: mean 0 and hi 0.4 give max_limit
    // 0.3.
    const double max_limit = mean + 0.75 * (hi - mean);
    const double min_limit = mean + 0.75 * (lo - mean);

    std::vector<double> prev_level = win;
    float prev_mode = 0;
    bool prev_enough = false;
    bool done = false;
    for (int l = 1; l <= 4 && !done; ++l) {
      // Each level averages pairs of the one before, so levels 1 to 4 have 1024, 512, 256 and 128
      // samples.
      const int n = 2048 >> l;
      std::vector<double> level(n);
      for (int i = 0; i < n; ++i) level[i] = (prev_level[2 * i] + prev_level[2 * i + 1]) * 0.5;
      prev_level = level;

      // Only level 1 gets the difference test, and a hit there ends the analysis with its
      // frequency.
      if (l == 1) {
        if (auto f = difference_test(level)) {
          f0 = *f;
          done = true;
          break;
        }
      }

      // tol ends as 0 or 1: at 48 kHz 19>>l stays positive through level 4, but at 8 kHz 3>>l is 0
      // from level 2 on.
      int tol = static_cast<int>(sr_ / 2500) >> l;
      if (tol > 0) tol = 1;

      std::vector<std::int64_t> maxima, minima;
      int dir = level[n - 1] > level[n - 2] ? 1 : -1;
      bool armed = true;
      // The scan runs from the newest sample to the oldest, so stored indices decrease and every
      // distance below is positive; after an extremum is taken, arming returns only once the level
      // is on the mean's far side for the new direction.
      for (int i = n - 1; i >= 1; --i) {
        const bool peak = dir == 1 && level[i - 1] < level[i];
        const bool trough = !peak && dir == -1 && level[i - 1] > level[i];
        if (peak) dir = -1;
        if (trough) dir = 1;
        bool took = false;
        if (armed && peak && level[i] >= max_limit) {
          maxima.push_back(i);
          took = true;
        }
        if (armed && trough && level[i] <= min_limit) {
          minima.push_back(i);
          took = true;
        }
        if (took || !armed) armed = dir == 1 ? level[i] >= mean : level[i] <= mean;
        if (maxima.size() == 16 || minima.size() == 16) break;
      }
      const bool enough = maxima.size() >= 2 && minima.size() >= 2;
      float mode = 0;
      if (enough) {
        std::vector<std::int64_t> dist;
        // Distances between extrema one, two and three places apart, for maxima and for minima.
        for (std::size_t k = 1; k <= 3; ++k) {
          for (std::size_t j = 0; j + k < maxima.size(); ++j)
            dist.push_back(maxima[j] - maxima[j + k]);
          for (std::size_t j = 0; j + k < minima.size(); ++j)
            dist.push_back(minima[j] - minima[j + k]);
        }
        int best = 1;
        const std::int64_t p = static_cast<std::int32_t>(g) >> l;
        for (std::int64_t c : dist) {
          int count = 0;
          for (std::int64_t d : dist) count += std::llabs(d - c) <= tol ? 1 : 0;
          // A candidate needs more matches than a quarter of the periods that fit in the level: n
          // 1024 and c 100 give 10, so at least 3 matches; ties go to a value near twice the mode,
          // or near the previous period p once there is one.
          if (count >= best && count > 0.25 * static_cast<double>(n / c)) {
            if (count > best) {
              mode = static_cast<float>(c);
              best = count;
            } else if (g == 0 ? (1.95 * mode < c && c < 2.05 * mode) : std::llabs(c - p) < tol) {
              mode = static_cast<float>(c);
            }
          } else if (g != 0 && count == best - 1 && c - p < tol) {
            mode = static_cast<float>(c);
          }
        }
        // The mean of the distances within tol of the mode; members is at least 1 because the
        // chosen candidate matches itself.
        if (mode != 0) {
          float total = 0;
          int members = 0;
          for (std::int64_t d : dist) {
            if (std::fabs(static_cast<float>(d) - mode) <= static_cast<float>(tol)) {
              total += static_cast<float>(d);
              ++members;
            }
          }
          mode = total / static_cast<float>(members);
        }
        // The level is halved, so its mode should be about half the previous one, and the
        // frequency comes from the previous mode in full-rate samples: a level-1 mode of 54.5 at
        // 48 kHz gives 48000/109 ≈ 440.4; a mismatch clears f0, and a level lacking extrema leaves
        // it as it was.
        if (prev_mode != 0 && prev_enough) {
          if (std::fabs(prev_mode - 2 * mode) <= static_cast<float>(tol))
            f0 = sr_ / (prev_mode * static_cast<float>(1 << (l - 1)));
          else
            f0 = 0;
        }
      }
      prev_mode = mode;
      prev_enough = enough;
    }

    // With no earlier onset, cents is 99999 and any estimate counts; otherwise an onset needs an
    // amplitude rise above 0.1 over the last onset or a move of over 80 cents, as 440 to 466.16 Hz
    // (100 cents).
    if (hold_ < 0 && f0 >= 20 && f0 <= 2500) {
      std::int64_t cents = 99999;
      if (last_onset_f_ > 0)
        cents = static_cast<std::int64_t>(std::fabs(std::log2(f0 / last_onset_f_)) * 1200 + 0.5);
      if (amp - onset_amp_ > 0.1 || cents > 80) {
        out.onset = true;
        onset_amp_ = amp;
        hold_ = 1024;
        last_onset_f_ = f0;
      }
    }
    out.amplitude = amp;
    // Estimates under 20 Hz, 0 included, leave the frequency absent, but last_ keeps them and they
    // set next time's expected period.
    if (f0 >= 20) out.frequency = f0;
    out.below_twenty_hz = f0 > 0 && f0 < 20;
    last_ = f0;
    return out;
  }

  // The quick test on the half-rate level: the frequency of the first clear dip of the
  // cumulative mean normalized difference, when it lies in 20..2500 Hz.
  std::optional<double> difference_test(const std::vector<double>& x) const {
    // Only the first 255 samples of the 1024-sample level are read: lags 1 to 127 over 128 terms
    // each.
    std::vector<double> c(128, 0.0);
    double running = 0;
    for (int t = 1; t <= 127; ++t) {
      double d = 0;
      for (int i = 0; i <= 127; ++i) d += (x[i] - x[i + t]) * (x[i] - x[i + t]);
      running += d;
      // If every difference so far is zero, this is 0/0, a NaN that never satisfies the dip test.
      c[t] = d * t / running;
      // The dip is taken three lags back, so t > 4 leaves the neighbour at t-4 for the parabolic
      // fit.
      if (t > 4 && c[t - 3] < 0.1 && c[t - 3] < c[t - 2]) {
        if (t == 127) return std::nullopt;
        const double a = c[t - 3] - c[t - 2];
        const double b = c[t - 3] - c[t - 4];
        const double lag = (t - 3) - 0.5 * (a - b) / (a + b);
        // The half sample rate is truncated to an integer (44100 gives 22050); lags reach at most
        // 124, so at 48 kHz this test finds nothing below about 194 Hz, and later levels must.
        const double f = (static_cast<int>(sr_) >> 1) / lag;
        if (f >= 20 && f <= 2500) return f;
        return std::nullopt;
      }
    }
    return std::nullopt;
  }

  double sr_;
  double a_ = 0, b_ = 0, y1_ = 0, y2_ = 0;
  std::vector<double> ring_;
  int pos_ = 0;
  int gathered_ = 0;
  double last_ = 0, onset_amp_ = 0, hold_ = 0, last_onset_f_ = 0;
};

}  // namespace tuner_test
