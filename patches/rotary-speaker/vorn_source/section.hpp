// What every section of the rotary speaker shares beyond the runtime's section base: boxes that
// drop what they cannot hold, 10 ms value ramps queued at the event's sample and played per
// block, and the pass-through of a stage.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>

#include "operators/flush_tiny.hpp"
#include "operators/line.hpp"
#include "operators/number_box.hpp"
#include "operators/scale_map.hpp"
#include "operators/scope_monitor.hpp"
#include "operators/signal_monitor.hpp"
#include "runtime/section_patcher.hpp"
#include "runtime/vorn.hpp"

namespace VORN::rotary {

// Clock index of a value ramp's end (0xfc4d4c4f widened as a signed 32-bit value).
inline constexpr ClockId CLOCK_RAMP_END = -62043057;
// Clock indices of the signal monitors' reports (widened alike).
inline constexpr ClockId CLOCK_MONITOR_A6EA6C67 = -1494586265;
inline constexpr ClockId CLOCK_MONITOR_7D155AE8 = 2098551528;
inline constexpr ClockId CLOCK_MONITOR_53404969 = 1396722025;

inline constexpr MessageTag TAG_MONITOR = sdbm("monitor");
inline constexpr MessageTag TAG_MODE = sdbm("mode");
inline constexpr MessageTag TAG_SIG = sdbm("sig");
// Points of a scope's report.
inline constexpr std::size_t SCOPE_POINTS = ops::ScopeMonitor::LENGTH;

// Each state far below anything audible made 0 (ops::flush_tiny), where a filter or loop keeps
// it after a block: left in silence after a sound, it then never runs on subnormal numbers (no
// filter here falls from 1e-30 to the subnormal range, below 2.2e-308, within one block).
template <class... State>
void flush_tiny_states(State&... state) {
  ((state = ops::flush_tiny(state)), ...);
}
// The same for the four histories of a second-order section.
template <class Stage>
void flush_tiny_histories(Stage& stage) {
  flush_tiny_states(stage.x1, stage.x2, stage.y1, stage.y2);
}

// A ramp of 10 ms that keeps its time, starting at value.
inline ops::Line ten_millisecond_ramp(double value) {
  ops::Line line;
  line.value = value;
  line.default_time_ms = 10;
  line.keep_time = true;
  return line;
}

// A box takes v and reports what it holds as "valout" at time; false when it drops v and keeps
// its old value (a NaN, or an infinity at a box without a range).
inline bool showNumber(EngineInterface* engine, ops::NumberBox& box, MessageTag objectId, number& v,
                       MillisecondTime time) {
  if (std::isnan(v) || (std::isinf(v) && !box.ranged)) return false;
  v = box.set(v);
  engine->sendNumMessage(TAG_VALOUT, objectId, v, time);
  return true;
}

// What a resting ramp's buffer and its map's hold (Section::play_mapped_ramp); forgotten ({})
// when they are allocated anew.
struct HeldRamp {
  uint64_t value = 0;  // the bits of the ramp's value
  Index frames = 0;    // over so many samples
};

template <class Self>
class Section : public SectionPatcher<Self> {
 public:
  // "mode" and "sig" numbers, and "sig" lists (their first value), reach the signal monitor
  // that Self::monitor_of names for the box id; the boxes and child sections come first.
  void processNumMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                         number payload) override {
    SectionPatcher<Self>::processNumMessage(tag, objectId, time, payload);
    if (ops::SignalMonitor* m = static_cast<Self&>(*this).monitor_of(objectId))
      monitor_message(*m, tag, payload);
  }
  void processListMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                          const list& payload) override {
    SectionPatcher<Self>::processListMessage(tag, objectId, time, payload);
    if (tag != TAG_SIG) return;
    if (ops::SignalMonitor* m = static_cast<Self&>(*this).monitor_of(objectId))
      m->generator = payload[0];
  }

  // A section with signal monitors hides this with its own.
  ops::SignalMonitor* monitor_of(MessageTag) { return nullptr; }

  // The top's peaks of the rotor phases, shared by the scopes watching them (cleared at each
  // block's start); none outside a top.
  ops::SharedPeaks* shared_peaks = nullptr;

 protected:
  bool show(ops::NumberBox& box, MessageTag objectId, number& v) {
    return showNumber(this->getEngine(), box, objectId, v, this->currentTime);
  }

  // A new target for a ramp, from the current event's sample on.
  void queue_ramp(ops::Line& line, number target) {
    const double list[] = {target};
    const auto counter = static_cast<double>(this->sampleCount);
    line.set_segments(list, counter, counter + static_cast<double>(this->sampleOffset),
                      this->sampleRate);
  }

  // n samples of a ramp; the end of its last segment is reported as a clock event at the end
  // of the block.
  void render_ramp(ops::Line& line, double* out, Index n) {
    play_ramp(line, out, n);
    report_ramp_end(n);
  }
  // The same in two steps, for a section that renders its block before it sends its
  // messages: the samples now, the clock event of the segment's end later.
  void play_ramp(ops::Line& line, double* out, Index n) {
    ramp_ended = line.perform(out, static_cast<long>(n), static_cast<double>(this->sampleCount));
  }
  // A ramp into its buffer and what is made of it, all written by nothing else: while the
  // ramp rests at one value from block to block they still hold their samples. True when they
  // do over n samples: the block is left (a resting ramp's block changes nothing of it and ends
  // nothing). Otherwise the caller plays the ramp and makes the rest, which then hold the
  // value if it rests.
  bool keep_held_ramp(const ops::Line& line, Index n, HeldRamp& held) {
    const bool resting = line.segments.empty();
    const uint64_t value = std::bit_cast<uint64_t>(line.value);
    if (resting && n <= held.frames && value == held.value) {
      ramp_ended = false;
      return true;
    }
    held = {value, resting ? n : 0};
    return false;
  }
  // The same for a ramp mapped into a second buffer.
  void play_mapped_ramp(ops::Line& line, double* out, ops::ScaleMap& map, double* mapped, Index n,
                        HeldRamp& held) {
    if (keep_held_ramp(line, n, held)) return;
    play_ramp(line, out, n);
    map.map_block(out, mapped, long(n));
  }
  void report_ramp_end(Index n) {
    if (ramp_ended)
      this->getEngine()->scheduleClockEventWithValue(
          this, CLOCK_RAMP_END, this->currentTime + double(n) * this->invSampleRate * 1000, 0);
    ramp_ended = false;
  }

  // Block start: block size, time, and the channels (zero and dummy buffers for missing ones).
  template <std::size_t NumIn, std::size_t NumOut>
  void begin_block(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
                   Index n, const SampleValue* (&in)[NumIn], SampleValue* (&out)[NumOut]) {
    begin_block_time(n);
    for (std::size_t k = 0; k < NumIn; ++k) in[k] = inputOrZero(inputs, numInputs, k, zero_buffer);
    for (std::size_t k = 0; k < NumOut; ++k)
      out[k] = outputOrDummy(outputs, numOutputs, k, dummy_buffer);
  }

  // The block's size and time.
  void begin_block_time(Index n) {
    this->vectorSize = n;
    this->updateTime(this->getEngine()->getCurrentTime());
  }

  // Room for the monitors' reports, so that sending them never allocates in process.
  void reserve_reports() {
    report.length = SCOPE_POINTS + 8;
    report.length = 0;
  }

  // A signal monitor watching a block whose first value is v: a changed value is reported
  // as a clock event at the block's end and a "monitor" list.
  void watch_signal(ops::SignalMonitor& monitor, MessageTag objectId, ClockId clock, double v,
                    Index n) {
    if (!monitor.watch(v, static_cast<int64_t>(n))) return;
    this->getEngine()->scheduleClockEventWithValue(
        this, clock, this->currentTime + double(n) * this->invSampleRate * 1000, v);
    report.length = 0;
    report.push(v);
    this->getEngine()->sendListMessage(TAG_MONITOR, objectId, report, this->currentTime);
  }

  // A scope (mode 1, a peak per 256 samples) announcing itself with its "setup" list.
  void prepare_scope(ops::ScopeMonitor& scope, MessageTag objectId) {
    scope.interval = 256;
    scope.prepare();
    const list setup(1, 1, this->sampleRate, 0, 1, 0, 0, 128, scope.mode);
    this->getEngine()->sendListMessage(TAG_SETUP, objectId, setup, this->currentTime);
  }

  // A scope watching n samples of x (its second channel silent); a full list of points
  // leaves as "monitor".
  void watch_scope(ops::ScopeMonitor& scope, MessageTag objectId, const double* x, Index n) {
    watch_scope(scope, objectId, x, n, ops::ScopeMonitor::peak_of);
  }
  // The same for samples that other scopes may watch in this block too: the runs' peaks come
  // from shared_peaks when the top hands one out.
  void watch_shared_scope(ops::ScopeMonitor& scope, MessageTag objectId, const double* x, Index n) {
    if (shared_peaks == nullptr) return watch_scope(scope, objectId, x, n);
    watch_scope(scope, objectId, x, n, *shared_peaks);
  }
  template <class Peaks>
  void watch_scope(ops::ScopeMonitor& scope, MessageTag objectId, const double* x, Index n,
                   Peaks&& peaks) {
    const auto send = [&](std::span<const double> points) {
      report.length = 0;
      for (double p : points) report.push(p);
      this->getEngine()->sendListMessage(TAG_MONITOR, objectId, report, this->currentTime);
    };
    scope.process(x, nullptr, static_cast<long>(n), send, peaks);
  }

  // "mode" and "sig" to a signal monitor.
  static void monitor_message(ops::SignalMonitor& monitor, MessageTag tag, number payload) {
    if (tag == TAG_MODE) monitor.set_mode(payload);
    if (tag == TAG_SIG) monitor.generator = payload;
  }

  static void copy(const SampleValue* from, SampleValue* to, Index n) {
    if (from != to) std::memmove(to, from, n * sizeof(SampleValue));
  }

  SignalBuffer zero_buffer;
  SignalBuffer dummy_buffer;
  list report;              // the values of a monitor or scope report
  bool ramp_ended = false;  // the ramp played last ended in its block, not yet reported
};

}  // namespace VORN::rotary
