// Line: a piecewise-linear ramp generator driven by lists of (target, time in ms) pairs.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "lanes.hpp"

namespace ops {

struct LineSegment {
  double target;
  double increment;  // per sample
  double end;        // absolute sample position (owner's sample counter), may be fractional
};

struct Line {
  double value = 0;            // the current output value
  double default_time_ms = 0;  // time of a lone trailing target
  bool keep_time = false;      // a given time becomes the default time, and survives the end
  std::vector<LineSegment> segments;

  Line() { segments.reserve(16); }

  // Room for every segment the events between two blocks of max_block samples can leave
  // pending (at most two per sample position, plus the ones running over the block's start),
  // so that applying segment lists never allocates once the owner is prepared.
  void reserve_for_block(long max_block) {
    segments.reserve(static_cast<std::size_t>(2 * max_block + 8));
  }

  // Applies a segment list at sample position `now` (owner's sample counter plus its event
  // offset), `counter` being the owner's sample counter at the start of the coming block.
  // The running ramp is cut at `now`; each pair then appends a segment from the previous end.
  void set_segments(std::span<const double> list, double counter, double now, double sample_rate) {
    if (list.empty()) return;
    if (list.size() == 1 && default_time_ms == 0) {
      segments.clear();
      value = list[0];
      return;
    }
    double last = value;
    if (segments.empty()) {
      if (now > counter) segments.push_back({last, 0, now});
    } else {
      std::size_t kept = segments.size();
      for (std::size_t k = 0; k < segments.size(); ++k) {
        LineSegment& s = segments[k];
        if (s.end > now) {
          s.target -= (s.end - now) * s.increment;
          s.end = now;
          last = s.target;
          kept = k + 1;
          // A segment cut to nothing (it began at now) only hands its value on: fold it into
          // the previous one, which ends there too, so repeated events at one sample never
          // pile up segments. The output is unchanged.
          if (k > 0 && segments[k - 1].end == now) {
            segments[k - 1].target = s.target;
            kept = k;
          }
          break;
        }
        last = s.target;
      }
      segments.resize(kept);
      if (segments.back().end < now) segments.push_back({last, 0, now});
    }
    double previous_end = now;
    for (std::size_t k = 0; k < list.size(); k += 2) {
      const double target = list[k];
      double time_ms = default_time_ms;
      if (k + 1 < list.size()) {
        time_ms = list[k + 1];
        if (keep_time) default_time_ms = time_ms;
      }
      const double span = time_ms * sample_rate * 0.001;
      if (span > 0) {
        segments.push_back({target, (target - last) / span, previous_end + span});
        previous_end += span;
      } else {
        segments.push_back({target, target - last, previous_end + 1});
        previous_end += 1;
      }
      last = target;
    }
  }

  // Writes `frames` samples starting at the owner's sample counter `counter`. Returns true
  // when the last pending segment ended in this block (the owner then reports the end).
  bool perform(double* out, long frames, double counter) {
    bool ended = false;
    long i = 0;
    while (!segments.empty() && i < frames) {
      const LineSegment s = segments.front();
      double r = s.end - counter - static_cast<double>(i);
      double v = value;
      while (r > 0 && i < frames) {
        out[i] = v;
        v += s.increment;
        ++i;
        r -= 1;
      }
      if (r <= 0) {
        v = s.target;
        segments.erase(segments.begin());
        if (segments.empty()) {
          ended = true;
          if (!keep_time) default_time_ms = 0;
        }
      }
      value = v;
    }
    ops::fill(out + i, frames - i, value);
    return ended;
  }
};

}  // namespace ops
