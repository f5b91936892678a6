// Global transport of a patcher: tempo and transport state with their values for each sample of
// the coming block, beat-time anchors, time signatures and the bar offset. Times are ms on the
// engine's clock; `now` is the engine's current time (the start of the coming block). The
// owner reports nothing from here: these patches never tell the engine of a transport change.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace ops {

class GlobalTransport {
 public:
  static constexpr int CAPACITY = 64;  // anchors (and signatures) kept between two blocks

  struct Anchor {
    double beats, time;
  };
  struct Signature {
    double numerator, denominator, time;
  };
  // How the bar offset sums its whole beats: the fraction, then the beat, then the bar's beats
  // (BeatThenBar), or the fraction plus the bar's beats and the beat summed first (BarBeatsFirst).
  enum class BarSum { BeatThenBar, BarBeatsFirst };

  explicit GlobalTransport(BarSum sum = BarSum::BeatThenBar) : bar_sum(sum) { reset(); }

  // Start values: 120 bpm, stopped, beat 0 at time 0, 4/4 from time 0.
  void reset() {
    tempo = 120;
    state = 0;
    tempo_changed = state_changed = false;
    bar_offset = 0;
    anchors[0] = {0, 0};
    anchor_count = 1;
    signatures[0] = {4, 4, 0};
    signature_count = 1;
  }

  // Buffers for blocks of up to max_block samples (the owner's prepare; never in a block).
  void reserve(std::int64_t max_block) {
    if (max_block > std::int64_t(tempo_buffer.size())) {
      tempo_buffer.resize(std::size_t(max_block), tempo);
      state_buffer.resize(std::size_t(max_block), state);
    }
  }
  // The set-up of a prepare: both buffers hold the current values, nothing is changed.
  void fill() {
    for (double& v : tempo_buffer) v = tempo;
    for (double& v : state_buffer) v = state;
    tempo_changed = state_changed = false;
  }
  // Length and rate of the coming block.
  void set_block(std::int64_t frames, double sample_rate) {
    block = frames;
    rate = sample_rate;
  }

  double tempo_at(double t, double now) const { return in_force(tempo_buffer, tempo, t, now); }
  double state_at(double t, double now) const { return in_force(state_buffer, state, t, now); }

  // Beats at time t from the anchor in force, running on while the transport runs.
  double beat_time(double t, double now) const {
    const Anchor& a = anchors[pick(anchors, anchor_count, t)];
    double beats = a.beats;
    if (state_at(t, now) != 0) beats = beats + (t - a.time) * tempo_at(t, now) * 0.008 / 480;
    return beats;
  }
  Signature time_signature(double t) const {
    return signatures[pick(signatures, signature_count, t)];
  }

  // A new tempo (or state) from time t on; false when it equals the value in force.
  bool tempo_event(double t, double now, double bpm) {
    return change(tempo_buffer, tempo, tempo_changed, t, now, bpm);
  }
  bool state_event(double t, double now, double running) {
    return change(state_buffer, state, state_changed, t, now, running);
  }
  // A beat-time anchor, always kept.
  void beat_time_event(double t, double beats) { push(anchors, anchor_count, {beats, t}); }
  // A time signature from time t on; false when it equals the one in force.
  bool time_signature_event(double t, double now, double numerator, double denominator);
  void bbu_event(double t, double now, double bars, double beats, double units);

  // End of a block: changed buffers take the value throughout, the lists keep their last entry.
  void advance() {
    if (tempo_changed) {
      for (std::int64_t i = 0; i < block && i < std::int64_t(tempo_buffer.size()); ++i)
        tempo_buffer[std::size_t(i)] = tempo;
      tempo_changed = false;
    }
    if (state_changed) {
      for (std::int64_t i = 0; i < block && i < std::int64_t(state_buffer.size()); ++i)
        state_buffer[std::size_t(i)] = state;
      state_changed = false;
    }
    if (anchor_count > 1) {
      anchors[0] = anchors[anchor_count - 1];
      anchor_count = 1;
    }
    if (signature_count > 1) {
      signatures[0] = signatures[signature_count - 1];
      signature_count = 1;
    }
  }

  int anchors_held() const { return anchor_count; }
  int signatures_held() const { return signature_count; }
  double bar() const { return bar_offset; }

 private:
  // Sample of time t in the coming block: (t - now) in samples, truncated; -1 outside it.
  std::int64_t sample_of(double t, double now) const {
    const double at = std::fmax(t - now, 0) * rate * 0.001;
    if (!(at < double(block))) return -1;
    return std::int64_t(at);
  }
  double in_force(const std::vector<double>& buffer, double stored, double t, double now) const {
    const std::int64_t k = sample_of(t, now);
    return k >= 0 && k < std::int64_t(buffer.size()) ? buffer[std::size_t(k)] : stored;
  }
  bool change(std::vector<double>& buffer, double& stored, bool& changed, double t, double now,
              double v) {
    if (v == in_force(buffer, stored, t, now)) return false;
    push(anchors, anchor_count, {beat_time(t, now), t});
    const std::int64_t from = sample_of(t, now);
    if (from >= 0)
      for (std::int64_t i = from; i < block && i < std::int64_t(buffer.size()); ++i)
        buffer[std::size_t(i)] = v;
    stored = v;
    changed = true;
    return true;
  }
  // The entry in force at t: scanning from the second entry, the one before the first whose
  // time is above t, else the last.
  template <class Entry>
  static int pick(const Entry* entries, int count, double t) {
    for (int i = 1; i < count; ++i)
      if (entries[i].time > t) return i - 1;
    return count - 1;
  }
  // Appends; when full, the oldest entry gives way (it only served times before the next).
  template <class Entry>
  static void push(Entry* entries, int& count, const Entry& e) {
    if (count == CAPACITY) {
      for (int i = 1; i < CAPACITY; ++i) entries[i - 1] = entries[i];
      --count;
    }
    entries[count++] = e;
  }
  // ticks above one unit carried into beats; a few steps as written, then in one step, so
  // that no denominator or unit count can keep it going.
  static void carry(double& ticks, double& beat, double unit) {
    if (!(unit > 0) || !std::isfinite(unit) || !std::isfinite(ticks)) return;
    for (int step = 0; ticks > unit; ++step) {
      if (step == 64) {
        const double whole = std::ceil(ticks / unit) - 1;
        ticks = ticks - whole * unit;
        beat = beat + whole;
        break;
      }
      ticks = ticks - unit;
      beat = beat + 1;
    }
  }

  double tempo = 120;
  double state = 0;
  bool tempo_changed = false;
  bool state_changed = false;
  std::vector<double> tempo_buffer;
  std::vector<double> state_buffer;
  Anchor anchors[CAPACITY];
  int anchor_count = 1;
  Signature signatures[CAPACITY];
  int signature_count = 1;
  // fraction + beat + bar beats - beats of the beat time, summed in the owner's order.
  double sum_bar_offset(double fraction, double beat, double bar_beats,
                        double beat_time_beats) const {
    if (bar_sum == BarSum::BarBeatsFirst) return fraction + (bar_beats + beat) - beat_time_beats;
    return fraction + beat + bar_beats - beat_time_beats;
  }

  BarSum bar_sum;
  double bar_offset = 0;
  std::int64_t block = 0;
  double rate = 44100;
};

inline bool GlobalTransport::time_signature_event(double t, double now, double numerator,
                                                  double denominator) {
  const Signature in = time_signature(t);
  if (numerator == in.numerator && denominator == in.denominator) return false;
  const double n0 = in.numerator;
  const double d0 = in.denominator;
  const double b = beat_time(t, now);
  const double x = bar_offset + d0 * 0.25 * b;
  const double unit0 = (4 / d0) * 480;
  double bars = std::trunc(x / n0);
  const double r = x - bars * n0;
  double beat;
  double ticks;
  if (x >= 0) {
    beat = std::trunc(r) + 1;
    ticks = (r - std::trunc(r)) * unit0;
  } else if (r == 0) {
    beat = 1;
    ticks = 0;
  } else {
    bars = bars - 1;
    beat = n0 + std::trunc(r);
    ticks = (r - std::trunc(r)) * unit0;
    if (ticks != 0) {
      beat = beat - 1;
      ticks = ticks + unit0;
    }
    beat = beat + 1;
  }
  beat = beat - 1;
  const double unit = (4 / denominator) * 480;
  carry(ticks, beat, unit);
  bar_offset = sum_bar_offset(ticks / unit, beat, bars * numerator, denominator * 0.25 * b);
  push(signatures, signature_count, {numerator, denominator, t});
  return true;
}

inline void GlobalTransport::bbu_event(double t, double now, double bars, double beats,
                                       double units) {
  const Signature in = time_signature(t);
  const double b = beat_time(t, now);
  double beat = beats - 1;
  const double unit = (4 / in.denominator) * 480;
  carry(units, beat, unit);
  bar_offset =
      sum_bar_offset(units / unit, beat, in.numerator * (bars - 1), in.denominator * 0.25 * b);
}

}  // namespace ops
