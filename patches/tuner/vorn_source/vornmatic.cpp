// Top patcher of the tuner: passes stereo audio through, feeds the low-passed, gained mono sum
// to the pitch detector, and hands each analysis to the Convert section, which reports the
// note ("pitch"), the deviation ("cents") and a level ("velocity") on the outports.
#include <array>
#include <cmath>
#include <cstring>

#include "convert_section.hpp"
#include "operators/decibels.hpp"
#include "operators/line.hpp"
#include "operators/number_box.hpp"
#include "operators/onepole_lowpass.hpp"
#include "operators/pitch_detector.hpp"
#include "operators/scale_map.hpp"
#include "runtime/vorn.hpp"
#include "tuner_tags.hpp"

namespace VORN {

namespace {

constexpr double CUTOFF_HZ = 1000;  // both input low-passes

}  // namespace

using namespace tuner;

template <>
class vornmatic<EXTERNALENGINE> final : public TopPatcher<vornmatic<EXTERNALENGINE>, 3> {
  using Base = TopPatcher<vornmatic, 3>;
  friend Base;

 public:
  using Convert = VORNSubpatcher_1185;

  static constexpr PatcherShape SHAPE = {.midiInputs = 1, .inputChannels = 2, .outputChannels = 2};
  static constexpr MessageInfo MESSAGES[] = {
      {"pitch", Outport}, {"cents", Outport}, {"velocity", Outport}};
  // Control Change 1, 3 and 2 on any channel drive gain, smooth and thresh.
  static constexpr ControlChange CONTROL_CHANGES[] = {{1, -1, 0}, {3, -1, 2}, {2, -1, 1}};
  static constexpr ParameterIndex PRESET_WRITE_ORDER[] = {0, 2, 1};  // gain, smooth, thresh

  void prepareToProcess(number rate, Index maxBlock, bool force) override {
    if (prepareBlockState(rate, maxBlock, zeroBuffer, dummyBuffer, signal_01, signal_02) || force) {
      onepole_01.reset();
      onepole_02.reset();
      fzero_01.write_position = 0;
    } else {
      if (!onepole_01.set_up) onepole_01.reset();
      if (!onepole_02.set_up) onepole_02.reset();
    }
    prepareSections(rate, maxBlock, force);
  }

  void processBlock(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
                    Index n) {
    convert.process(nullptr, 0, nullptr, 0, n);
    const auto [in1, in2, out1, out2] =
        stereoChannels(inputs, numInputs, outputs, numOutputs, zeroBuffer, dummyBuffer);

    if (out1 != in1) std::memmove(out1, in1, n * sizeof(SampleValue));
    if (n > 0) {
      filtered_sum(in1, in2, n);
      if (out2 != in2) std::memmove(out2, in2, n * sizeof(SampleValue));
      apply_gain(n);
      fzero_01.write(signal_01.data(), static_cast<int64_t>(n));
    }
    if (fzero_01.gather(static_cast<int64_t>(n))) fzero_01_doAnalysis(n);
  }

  void processClockEvent(MillisecondTime time, ClockId index, bool, ParameterValue value) override {
    updateTime(time);
    switch (index) {
      case CLOCK_FREQUENCY:
        numberobj_15_value_set(value);
        break;
      case CLOCK_AMPLITUDE:
        report_low_estimate();
        numberobj_17_value_set(value);
        break;
      default:
        break;  // the onset and the end of a gain ramp change nothing
    }
  }

  // Output boxes, fed by the Convert section at its time.

  // "number_obj-13": the note, on the outport "pitch".
  void numberobj_14_value_set(number note) {
    note = showNumber(numberobj_14, OBJ_NUMBER_13, note);
    sendBangout(OBJ_BUTTON_100);
    getEngine()->sendNumMessage(TAG_PITCH, 0, note, currentTime);
  }
  // "number_obj-116": the cents, on the outport "cents".
  void numberobj_16_value_set(number cents) {
    cents = showNumber(numberobj_16, OBJ_NUMBER_116, cents);
    sendBangout(OBJ_BUTTON_98);
    getEngine()->sendNumMessage(TAG_CENTS, 0, cents, currentTime);
  }
  // "number_obj-141": the velocity, on the outport "velocity".
  void number_obj_141_value_set(number velocity) {
    velocity = showNumber(number_obj_141, OBJ_NUMBER_141, velocity);
    sendBangout(OBJ_BUTTON_142);
    getEngine()->sendNumMessage(TAG_VELOCITY, 0, velocity, currentTime);
  }

 private:
  // Steps of initialize().
  void assignDefaults() {
    for (ops::NumberBox* box : all_boxes()) *box = {};
    numberobj_21 = ops::NumberBox::with_range(-100, 100);
    numberobj_25 = ops::NumberBox::with_range(0, 100);
    numberobj_22 = ops::NumberBox::with_range(0, 100);
    scale_01 = {.in_low = -100, .in_high = 100, .out_low = -18, .out_high = 18, .exponent = 1};
    scale_02 = {.in_low = 0, .in_high = 100, .out_low = -60, .out_high = 0, .exponent = 1};
    linetilde_01 = {};
    linetilde_01.value = 1;
    linetilde_01.default_time_ms = 10;
    linetilde_01.keep_time = true;
    onepole_01 = {};
    onepole_02 = {};
    fzero_01.initialize();
    low_estimates_to_log = 0;
  }

  void initializeObjects() {
    announceNumberBoxes({OBJ_NUMBER_13, OBJ_NUMBER_18, OBJ_NUMBER_116, OBJ_NUMBER_128,
                         OBJ_NUMBER_141, OBJ_NUMBER_59, OBJ_NUMBER_111, OBJ_NUMBER_96,
                         OBJ_NUMBER_97, OBJ_NUMBER_114, OBJ_NUMBER_117, OBJ_NUMBER_41});
    convert.initializeObjects();
  }

  // Mono sum through two 1 kHz low-passes, into signal_01.
  void filtered_sum(const SampleValue* in1, const SampleValue* in2, Index n) {
    double* sum = signal_01.data();
    double* stage = signal_02.data();
    for (Index i = 0; i < n; ++i) {
      const double s = in2[i] + in1[i];
      sum[i] = std::isfinite(s) ? s : 0;  // a NaN or inf would stay in the low-passes for good
    }
    for (Index i = 0; i < n; ++i) stage[i] = onepole_01.process(sum[i], CUTOFF_HZ, sampleRate);
    for (Index i = 0; i < n; ++i) sum[i] = onepole_02.process(stage[i], CUTOFF_HZ, sampleRate);
  }

  // The gain ramp (into signal_02) applied to signal_01.
  void apply_gain(Index n) {
    double* gained = signal_01.data();
    double* gain = signal_02.data();
    if (linetilde_01.perform(gain, static_cast<long>(n), static_cast<double>(sampleCount)))
      getEngine()->scheduleClockEventWithValue(this, CLOCK_GAIN_RAMP_END,
                                               currentTime + n * (1000 / sampleRate), 0);
    for (Index i = 0; i < n; ++i) gained[i] = gain[i] * gained[i];
  }

  // Analyses the ring and schedules the results back to this patcher at the block's end.
  void fzero_01_doAnalysis(Index n) {
    const ops::PitchEstimate r =
        fzero_01.analyse(static_cast<double>(fzero_01.write_position), sampleRate);
    if (r.below_min_frequency) ++low_estimates_to_log;  // logged with the amplitude event
    const MillisecondTime at = currentTime + n * (1000 / sampleRate);
    if (r.onset_frequency > -1) getEngine()->scheduleClockEventWithValue(this, CLOCK_ONSET, at, 0);
    if (r.amplitude > -1)
      getEngine()->scheduleClockEventWithValue(this, CLOCK_AMPLITUDE, at, r.amplitude);
    if (r.frequency > -1)
      getEngine()->scheduleClockEventWithValue(this, CLOCK_FREQUENCY, at, r.frequency);
  }

  // The log line of an estimate below 20 Hz, written between blocks rather than in process.
  void report_low_estimate() {
    if (low_estimates_to_log == 0) return;
    --low_estimates_to_log;
    console->log(Info, "fzero: Estimated f0 is lower than freqMin.");
  }

  // Gain: percent -> dB (-18..18) -> linear -> 10 ms ramp.
  void numberobj_21_value_set(number percent) {
    percent = showNumber(numberobj_21, OBJ_NUMBER_96, percent);
    number_obj_59_value_set(scale_01.map(percent));
  }
  void number_obj_59_value_set(number db) {
    db = showNumber(number_obj_59, OBJ_NUMBER_59, db);
    numberobj_20_value_set(ops::db_to_amplitude(db));
  }
  void numberobj_20_value_set(number linear) {
    linear = showNumber(numberobj_20, OBJ_NUMBER_111, linear);
    if (!std::isfinite(linear)) return;  // the ramp would hold it for good
    const double target[] = {linear};
    linetilde_01.set_segments(target, static_cast<double>(sampleCount),
                              static_cast<double>(sampleCount + sampleOffset), sampleRate);
  }

  // Threshold: percent -> dB (-60..0) -> linear amplitude for the detector.
  void numberobj_25_value_set(number percent) {
    percent = showNumber(numberobj_25, OBJ_NUMBER_41, percent);
    number_obj_114_value_set(scale_02.map(percent));
  }
  void number_obj_114_value_set(number db) {
    db = showNumber(number_obj_114, OBJ_NUMBER_114, db);
    number_obj_117_value_set(ops::db_to_amplitude(db));
  }
  void number_obj_117_value_set(number linear) {
    linear = showNumber(number_obj_117, OBJ_NUMBER_117, linear);
    fzero_01.set_threshold(linear);
  }

  // Smoothing percent -> the Convert section's median window.
  void numberobj_22_value_set(number percent) {
    percent = showNumber(numberobj_22, OBJ_NUMBER_97, percent);
    convert.window_input(percent);
  }

  // Detected frequency and amplitude -> the Convert section.
  void numberobj_15_value_set(number hz) {
    hz = showNumber(numberobj_15, OBJ_NUMBER_18, hz);
    convert.pitch_input(hz);
  }
  void numberobj_17_value_set(number amplitude) {
    amplitude = showNumber(numberobj_17, OBJ_NUMBER_128, amplitude);
    convert.amplitude_input(amplitude);
  }

  std::array<ops::NumberBox*, 12> all_boxes() {
    return {&numberobj_21,   &number_obj_59,  &numberobj_20, &numberobj_25,
            &number_obj_114, &number_obj_117, &numberobj_22, &numberobj_15,
            &numberobj_17,   &numberobj_14,   &numberobj_16, &number_obj_141};
  }

  Convert convert;
  SignalBuffer zeroBuffer;
  SignalBuffer dummyBuffer;
  SignalBuffer signal_01;  // mono sum, filtered, then gained
  SignalBuffer signal_02;  // first low-pass stage, then the gain ramp

  ops::NumberBox numberobj_21;    // "number_obj-96": gain in %
  ops::NumberBox number_obj_59;   // "number_obj-59": gain in dB
  ops::NumberBox numberobj_20;    // "number_obj-111": linear gain
  ops::NumberBox numberobj_25;    // "number_obj-41": threshold in %
  ops::NumberBox number_obj_114;  // "number_obj-114": threshold in dB
  ops::NumberBox number_obj_117;  // "number_obj-117": linear threshold
  ops::NumberBox numberobj_22;    // "number_obj-97": smoothing in %
  ops::NumberBox numberobj_15;    // "number_obj-18": detected frequency
  ops::NumberBox numberobj_17;    // "number_obj-128": detected amplitude
  ops::NumberBox numberobj_14;    // "number_obj-13": note out
  ops::NumberBox numberobj_16;    // "number_obj-116": cents out
  ops::NumberBox number_obj_141;  // "number_obj-141": velocity out

  ops::ScaleMap scale_01;  // gain % -> dB
  ops::ScaleMap scale_02;  // threshold % -> dB
  ops::Line linetilde_01;  // gain ramp
  ops::OnePoleLowpass onepole_01;
  ops::OnePoleLowpass onepole_02;
  ops::PitchDetector fzero_01;
  int low_estimates_to_log = 0;

  // Tables.
 public:
  // Rows in parameter index order; each drives its percent box.
  static constexpr ParameterRow<vornmatic> PARAMETERS[] = {
      {{"gain", -100, 100, 0, 1, 0, nullptr, "Gain", "%"}, &vornmatic::numberobj_21_value_set},
      {{"thresh", 0, 100, 0, 1, 0, nullptr, "Threshold", "%"}, &vornmatic::numberobj_25_value_set},
      {{"smooth", 0, 100, 0, 1, 0, nullptr, "Smoothing", "%"}, &vornmatic::numberobj_22_value_set},
  };
  static constexpr NumberBoxRow<vornmatic> NUMBER_BOXES[] = {
      {OBJ_NUMBER_96, &vornmatic::numberobj_21, &vornmatic::numberobj_21_value_set},
      {OBJ_NUMBER_59, &vornmatic::number_obj_59, &vornmatic::number_obj_59_value_set},
      {OBJ_NUMBER_111, &vornmatic::numberobj_20, &vornmatic::numberobj_20_value_set},
      {OBJ_NUMBER_41, &vornmatic::numberobj_25, &vornmatic::numberobj_25_value_set},
      {OBJ_NUMBER_114, &vornmatic::number_obj_114, &vornmatic::number_obj_114_value_set},
      {OBJ_NUMBER_117, &vornmatic::number_obj_117, &vornmatic::number_obj_117_value_set},
      {OBJ_NUMBER_97, &vornmatic::numberobj_22, &vornmatic::numberobj_22_value_set},
      {OBJ_NUMBER_18, &vornmatic::numberobj_15, &vornmatic::numberobj_15_value_set},
      {OBJ_NUMBER_128, &vornmatic::numberobj_17, &vornmatic::numberobj_17_value_set},
      {OBJ_NUMBER_13, &vornmatic::numberobj_14, &vornmatic::numberobj_14_value_set},
      {OBJ_NUMBER_116, &vornmatic::numberobj_16, &vornmatic::numberobj_16_value_set},
      {OBJ_NUMBER_141, &vornmatic::number_obj_141, &vornmatic::number_obj_141_value_set},
  };
  static constexpr ButtonRow<vornmatic> BUTTONS[] = {
      {OBJ_BUTTON_100}, {OBJ_BUTTON_98}, {OBJ_BUTTON_142}};
  static constexpr const auto& TAGS = TOP_TAGS;
  auto sections() { return std::tuple{SectionEntry{convert, "Convert"}}; }
};

// The Convert section's outputs into the top's boxes, at the section's time.
void tuner::VORNSubpatcher_1185::to_top_note(number note) {
  top_at_current_time().numberobj_14_value_set(note);
}
void tuner::VORNSubpatcher_1185::to_top_cents(number cents) {
  top_at_current_time().numberobj_16_value_set(cents);
}
void tuner::VORNSubpatcher_1185::to_top_velocity(number velocity) {
  top_at_current_time().number_obj_141_value_set(velocity);
}
vornmatic<EXTERNALENGINE>& tuner::VORNSubpatcher_1185::top_at_current_time() {
  auto& top = *parentAs<vornmatic<EXTERNALENGINE>>();
  top.updateTime(currentTime);
  return top;
}

PatcherInterface* createvornmatic() {
  return new vornmatic<EXTERNALENGINE>();
}

}  // namespace VORN
