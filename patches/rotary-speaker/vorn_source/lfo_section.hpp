// LFO~: the rotor phases of both bands (output 1 low, output 2 high). One source phase, the
// section's own oscillator (0.125..16 Hz from "rate") or the external phase on its input as
// "lfo-mode" chooses, turns at 1/divisor of its speed in each band ("ratelow", "ratehigh").
#pragma once

#include <array>
#include <cmath>
#include <optional>

#include "operators/phase_ramp.hpp"
#include "operators/rate_divider.hpp"
#include "operators/round.hpp"
#include "operators/scale_map.hpp"
#include "operators/toggle.hpp"
#include "section.hpp"

namespace VORN::rotary {

class VORNSubpatcher_1067 : public Section<VORNSubpatcher_1067> {
 public:
  static constexpr MessageTag OBJ_MODE = sdbm("LFO~/number_obj-35");
  static constexpr MessageTag OBJ_RATE = sdbm("LFO~/number_obj-47");
  static constexpr MessageTag OBJ_RATE_PERCENT = sdbm("LFO~/number_obj-141");
  static constexpr MessageTag OBJ_LOW_INDEX = sdbm("LFO~/number_obj-182");
  static constexpr MessageTag OBJ_LOW_DIVISOR = sdbm("LFO~/number_obj-124");
  static constexpr MessageTag OBJ_HIGH_DIVISOR = sdbm("LFO~/number_obj-21");
  static constexpr MessageTag OBJ_HIGH_INDEX = sdbm("LFO~/number_obj-177");
  static constexpr MessageTag OBJ_TOGGLE = sdbm("LFO~/toggle_obj-38");
  static constexpr MessageTag OBJ_STARTUP = sdbm("LFO~/loadmess_obj-42");
  static constexpr MessageTag OBJ_SOURCE_SCOPE = sdbm("LFO~/scope~_obj-2");
  static constexpr MessageTag OBJ_LOW_SCOPE = sdbm("LFO~/scope~_obj-12");
  static constexpr MessageTag OBJ_HIGH_SCOPE = sdbm("LFO~/scope~_obj-41");
  static constexpr MessageTag TAG_LFO_MODE = sdbm("lfo-mode");
  static constexpr MessageTag TAG_STARTUPBANG = sdbm("startupbang");
  // The start-up message's clock event (0x35360389).
  static constexpr ClockId CLOCK_STARTUP = 892732297;
  static constexpr PatcherShape SHAPE = {0, 0, 1, 0};
  // The two rotor phases it writes are signal parameters.
  Index getNumSignalOutParameters() const override { return 2; }
  static constexpr TagEntry TAGS[] = {
      {TAG_MONITOR, "monitor"},
      {TAG_LFO_MODE, "lfo-mode"},
      {TAG_STARTUPBANG, "startupbang"},
      {OBJ_SOURCE_SCOPE, "LFO~/scope~_obj-2"},
      {OBJ_LOW_SCOPE, "LFO~/scope~_obj-12"},
      {OBJ_HIGH_SCOPE, "LFO~/scope~_obj-41"},
      {OBJ_HIGH_DIVISOR, "LFO~/number_obj-21"},
      {OBJ_MODE, "LFO~/number_obj-35"},
      {OBJ_RATE, "LFO~/number_obj-47"},
      {OBJ_LOW_DIVISOR, "LFO~/number_obj-124"},
      {OBJ_RATE_PERCENT, "LFO~/number_obj-141"},
      {OBJ_HIGH_INDEX, "LFO~/number_obj-177"},
      {OBJ_LOW_INDEX, "LFO~/number_obj-182"},
      {OBJ_TOGGLE, "LFO~/toggle_obj-38"},
      {OBJ_STARTUP, "LFO~/loadmess_obj-42"},
      {TAG_VALOUT, "valout"},
      {TAG_VALIN, "valin"},
      {TAG_FORMAT, "format"},
      {TAG_SETUP, "setup"},
  };
  // Divisor by ratio index, the same for both bands ("/4" .. "x4").
  static constexpr std::array<double, 9> DIVISORS = {4, 3, 2, 1.5, 1, 0.75, 0.5, 0.33, 0.25};

  void assignDefaults() {
    for (ops::NumberBox* box : {&numberobj_07, &numberobj_08, &numberobj_09, &numberobj_10,
                                &numberobj_11, &numberobj_12, &numberobj_13})
      *box = {};
    toggle_01 = {};
    source_mode = 1;
    startup_value = 0;
    scale_01 = {.in_low = 0, .in_high = 100, .out_low = 0.125, .out_high = 16, .exponent = 2};
    linetilde_01 = ten_millisecond_ramp(0);
    low_divisor = high_divisor = 1;
    phasor_01 = {};
    for (ops::RateDivider* d : {&divider_low, &divider_high}) *d = {};
    for (ops::ScopeMonitor* s : {&scope_source, &scope_low, &scope_high}) *s = {};
    reserve_reports();
  }

  void initializeObjects() {
    announceNumberBoxes({OBJ_MODE, OBJ_RATE, OBJ_RATE_PERCENT, OBJ_LOW_INDEX, OBJ_LOW_DIVISOR,
                         OBJ_HIGH_DIVISOR, OBJ_HIGH_INDEX});
  }

  void prepareToProcess(number rate, Index maxBlock, bool force) override {
    const bool changed = prepareBlockState(rate, maxBlock, zero_buffer, dummy_buffer, work[0],
                                           work[1], work[2], work[3], phase_reset);
    if (!(changed || force || !divider_high.set_up)) return;
    phasor_01.prepare(sampleRate);
    divider_high.reset();
    prepare_scope(scope_high, OBJ_HIGH_SCOPE);
    divider_low.reset();
    prepare_scope(scope_low, OBJ_LOW_SCOPE);
    prepare_scope(scope_source, OBJ_SOURCE_SCOPE);
  }

  // Input: the external phase; outputs: the low and the high band's rotor phase.
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override {
    const SampleValue* in[1];
    SampleValue* out[2];
    begin_block(inputs, numInputs, outputs, numOutputs, n, in, out);
    double* rate_hz = work[0].data();
    double* source = work[1].data();
    double* high = work[2].data();
    double* low = work[3].data();
    double* reset = phase_reset.data();
    render_ramp(linetilde_01, rate_hz, n);
    divider_high.set_divisor(high_divisor);
    divider_low.set_divisor(low_divisor);
    // One pass: the oscillator, the source it feeds or not, and both dividers, whose recursions
    // overlap. The operators run on local copies, so that their state stays in registers while
    // the signals (which the compiler cannot tell apart from it) are written.
    ops::PhaseRamp phasor = phasor_01;
    ops::RateDivider high_divider = divider_high, low_divider = divider_low;
    const Source kind = source_kind();
    const SampleValue* external = in[0];
    for (Index i = 0; i < n; ++i) {
      const double internal = phasor.next(reset[i], rate_hz[i]);
      reset[i] = -1;
      double x = 0;
      if (kind == Source::Oscillator) x = internal;
      // A non-finite external phase counts as 0.
      if (kind == Source::External) x = std::isfinite(external[i]) ? external[i] : 0.0;
      source[i] = x;
      high[i] = high_divider.step(x);
      low[i] = low_divider.step(x);
    }
    phasor_01 = phasor;
    divider_high = high_divider;
    divider_low = low_divider;
    watch_shared_scope(scope_high, OBJ_HIGH_SCOPE, high, n);
    copy(high, out[1], n);
    copy(low, out[0], n);
    watch_shared_scope(scope_low, OBJ_LOW_SCOPE, low, n);
    watch_scope(scope_source, OBJ_SOURCE_SCOPE, source, n);
    sampleCount += n;
  }

  // The tap tempo's phase reset: the oscillator restarts at phase at the current event's sample
  // (a negative phase writes nothing, nor does any phase before the first prepare, while the
  // reset signal has no samples yet).
  void reset_phase(number phase) {
    if (phase >= 0 && sampleOffset < phase_reset.size()) phase_reset[sampleOffset] = phase;
  }

  void processClockEvent(MillisecondTime time, ClockId index, bool, ParameterValue) override {
    updateTime(time);
    if (index == CLOCK_STARTUP) loadmess_01_message_bang();
  }
  void processBeatTimeEvent(MillisecondTime time, number) override { updateTime(time); }

  // "lfo-mode" sets the mode toggle; "valin" to the toggle too; the boxes as the table says.
  void processNumMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                         number payload) override {
    Section::processNumMessage(tag, objectId, time, payload);
    if (tag == TAG_LFO_MODE || (tag == TAG_VALIN && objectId == OBJ_TOGGLE))
      toggle_01_value_number_set(payload);
  }
  void processListMessage(MessageTag tag, MessageTag, MillisecondTime time,
                          const list& payload) override {
    updateTime(time);
    if (tag == TAG_LFO_MODE) toggle_01_value_number_set(payload.length > 0 ? payload[0] : 0);
  }
  // "lfo-mode" flips the source; "startupbang" to the start-up message sends it again.
  void processBangMessage(MessageTag tag, MessageTag objectId, MillisecondTime time) override {
    updateTime(time);
    if (tag == TAG_LFO_MODE) toggle_01_value_number_set(toggle_01.value == 1 ? 0 : 1);
    if (tag == TAG_STARTUPBANG && objectId == OBJ_STARTUP) loadmess_01_message_bang();
  }

  // Mode toggle: 0 the oscillator, 1 the external phase; the source mode is toggle + 1.
  void toggle_01_value_number_set(number v) {
    if (std::isnan(v)) return;
    const number t = toggle_01.set(v);
    getEngine()->sendNumMessage(TAG_VALOUT, OBJ_TOGGLE, t, currentTime);
    numberobj_07_value_set(t + 1);
  }
  void loadmess_01_message_bang() { toggle_01_value_number_set(startup_value); }

  // Mode box: the source mode, 1 oscillator, 2 external phase, anything else silence.
  void numberobj_07_value_set(number v) {
    if (show(numberobj_07, OBJ_MODE, v)) source_mode = v;
  }
  // Rate% box: 0..100 onto 0.125..16 Hz (square law).
  void numberobj_09_value_set(number v) {
    if (show(numberobj_09, OBJ_RATE_PERCENT, v)) numberobj_08_value_set(scale_01.map(v));
  }
  // Rate box: the oscillator's frequency in Hz, reached over 10 ms.
  void numberobj_08_value_set(number v) {
    if (show(numberobj_08, OBJ_RATE, v)) queue_ramp(linetilde_01, v);
  }
  // Index boxes: a ratio index 0..8 (rounded) picks the band's divisor.
  void numberobj_10_value_set(number v) {
    if (show(numberobj_10, OBJ_LOW_INDEX, v))
      if (auto d = divisor_of(v)) numberobj_11_value_set(*d);
  }
  void numberobj_13_value_set(number v) {
    if (show(numberobj_13, OBJ_HIGH_INDEX, v))
      if (auto d = divisor_of(v)) numberobj_12_value_set(*d);
  }
  // Divisor boxes.
  void numberobj_11_value_set(number v) {
    if (show(numberobj_11, OBJ_LOW_DIVISOR, v)) low_divisor = v;
  }
  void numberobj_12_value_set(number v) {
    if (show(numberobj_12, OBJ_HIGH_DIVISOR, v)) high_divisor = v;
  }

  ops::NumberBox numberobj_07;  // mode
  ops::NumberBox numberobj_08;  // rate, Hz
  ops::NumberBox numberobj_09;  // rate, %
  ops::NumberBox numberobj_10;  // low index
  ops::NumberBox numberobj_11;  // low divisor
  ops::NumberBox numberobj_12;  // high divisor
  ops::NumberBox numberobj_13;  // high index
  using Self = VORNSubpatcher_1067;
  static constexpr NumberBoxRow<Self> NUMBER_BOXES[] = {
      {OBJ_MODE, &Self::numberobj_07, &Self::numberobj_07_value_set},
      {OBJ_RATE, &Self::numberobj_08, &Self::numberobj_08_value_set},
      {OBJ_RATE_PERCENT, &Self::numberobj_09, &Self::numberobj_09_value_set},
      {OBJ_LOW_INDEX, &Self::numberobj_10, &Self::numberobj_10_value_set},
      {OBJ_LOW_DIVISOR, &Self::numberobj_11, &Self::numberobj_11_value_set},
      {OBJ_HIGH_DIVISOR, &Self::numberobj_12, &Self::numberobj_12_value_set},
      {OBJ_HIGH_INDEX, &Self::numberobj_13, &Self::numberobj_13_value_set},
  };

 private:
  enum class Source { Silence, Oscillator, External };
  // The source mode's signal: 1 the oscillator, 2 the external phase, anything else silence.
  Source source_kind() const {
    if (source_mode >= 1 && source_mode < 2) return Source::Oscillator;
    if (source_mode >= 2 && source_mode < 3) return Source::External;
    return Source::Silence;
  }

  // The divisor at index round(v) (halves away from zero), none outside 0..8.
  static std::optional<double> divisor_of(number v) {
    const double r = ops::round_half_away(v);
    if (!(r >= 0 && r < double(DIVISORS.size()))) return std::nullopt;
    return DIVISORS[std::size_t(r)];
  }

  ops::Toggle toggle_01;
  number source_mode = 1;
  number startup_value = 0;  // "LFO~/loadmess_obj-42": [0]
  ops::ScaleMap scale_01;
  ops::Line linetilde_01;
  number low_divisor = 1;
  number high_divisor = 1;
  ops::PhaseRamp phasor_01;
  ops::RateDivider divider_low;
  ops::RateDivider divider_high;
  ops::ScopeMonitor scope_source;
  ops::ScopeMonitor scope_low;
  ops::ScopeMonitor scope_high;
  SignalBuffer work[4];      // rate (Hz), source phase, high and low band phase
  SignalBuffer phase_reset;  // the oscillator's reset per sample, -1 for none
};

}  // namespace VORN::rotary
