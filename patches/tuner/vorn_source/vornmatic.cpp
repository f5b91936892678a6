// Top patcher of the tuner: passes stereo audio through, feeds the low-passed, gained mono sum
// to the pitch detector, and hands each analysis to the Convert section, which reports the
// note ("pitch"), the deviation ("cents") and a level ("velocity") on the outports.
#include <array>
#include <cmath>
#include <cstring>

#include "convert_section.hpp"
#include "operators/line.hpp"
#include "operators/list_quick_sort.hpp"
#include "operators/number_box.hpp"
#include "operators/onepole_lowpass.hpp"
#include "operators/parameter.hpp"
#include "operators/pitch_detector.hpp"
#include "operators/scale_map.hpp"
#include "runtime/vorn.hpp"
#include "tuner_tags.hpp"

namespace VORN {

namespace {

using namespace tuner;

const ParameterSpec PARAMS[] = {
    {"gain", -100, 100, 0, 1, 0, nullptr, "Gain", "%"},
    {"thresh", 0, 100, 0, 1, 0, nullptr, "Threshold", "%"},
    {"smooth", 0, 100, 0, 1, 0, nullptr, "Smoothing", "%"},
};
constexpr Index NUM_PARAMS = 3;

const MessageInfo MESSAGES[] = {{"pitch", Outport}, {"cents", Outport}, {"velocity", Outport}};
constexpr Index NUM_MESSAGES = 3;

constexpr double CUTOFF_HZ = 1000;             // both input low-passes
constexpr double MIDI_SCALE = 0.007874015748;  // controller value to normalized (not 1/127)

// A Control Change binding: controller and channel (1..16), -1 for any.
struct CcBinding {
  double controller;
  double channel;
  ParameterIndex parameter;
};

}  // namespace

template <class ENGINE>
class vornmatic : public PatcherInterfaceImpl {
 public:
  using Convert = VORNSubpatcher_1185<vornmatic>;

  ~vornmatic() override = default;

  // Parameters: gain (index 0), thresh (1), smooth (2).
  Index getNumParameters() const override { return NUM_PARAMS; }
  ConstCharPointer getParameterName(ParameterIndex index) const override {
    return parameterIdOf(PARAMS, NUM_PARAMS, index);
  }
  ConstCharPointer getParameterId(ParameterIndex index) const override {
    return parameterIdOf(PARAMS, NUM_PARAMS, index);
  }
  void getParameterInfo(ParameterIndex index, ParameterInfo* info) const override {
    if (index < NUM_PARAMS && info) fillParameterInfo(PARAMS[index], info);
  }
  ParameterValue getParameterValue(ParameterIndex index) override {
    switch (index) {
      case 0:
        return param_01.value;
      case 1:
        return param_03.value;
      case 2:
        return param_02.value;
      default:
        return 0;
    }
  }
  void setParameterValue(ParameterIndex index, ParameterValue value,
                         MillisecondTime time) override {
    updateTime(time);
    switch (index) {
      case 0:
        param_01_value_set(value);
        break;
      case 1:
        param_03_value_set(value);
        break;
      case 2:
        param_02_value_set(value);
        break;
      default:
        break;
    }
  }
  ParameterValue convertToNormalizedParameterValue(ParameterIndex index,
                                                   ParameterValue value) const override {
    if (index >= NUM_PARAMS) return value;
    value = constrainToRange(PARAMS[index], value);
    return index == 0 ? (value + 100) / 200 : value / 100;
  }
  ParameterValue convertFromNormalizedParameterValue(ParameterIndex index,
                                                     ParameterValue value) const override {
    value = value < 0 ? 0 : (value > 1 ? 1 : value);
    if (index >= NUM_PARAMS) return value;
    return index == 0 ? 200 * value - 100 : 100 * value;
  }
  ParameterValue constrainParameterValue(ParameterIndex index,
                                         ParameterValue value) const override {
    return index < NUM_PARAMS ? constrainToRange(PARAMS[index], value) : value;
  }

  void initialize() override {
    assign_defaults();
    applyState();
    initializeObjects();
    updateTime(getEngine()->getCurrentTime());
    scheduleParameterInitWalk();
    isInitialized = true;
  }

  Index getNumMidiInputPorts() const override { return 1; }
  Index getNumMidiOutputPorts() const override { return 0; }
  Index getNumInputChannels() const override { return 2; }
  Index getNumOutputChannels() const override { return 2; }

  void prepareToProcess(number rate, Index maxBlock, bool force) override {
    if (maxBlock > maxBlockSize || !didAllocateSignals) {
      zeroBuffer.resize(maxBlock);
      dummyBuffer.resize(maxBlock);
      signal_01.resize(maxBlock);
      signal_02.resize(maxBlock);
      didAllocateSignals = true;
    }
    const bool changed = maxBlock != maxBlockSize || rate != sampleRate;
    if (changed) {
      maxBlockSize = vectorSize = maxBlock;
      sampleRate = rate;
      invSampleRate = 1 / rate;
    }
    if (changed || force) {
      onepole_01.reset();
      onepole_02.reset();
      fzero_01.write_position = 0;
    } else {
      if (!onepole_01.set_up) onepole_01.reset();
      if (!onepole_02.set_up) onepole_02.reset();
    }
    convert.prepareToProcess(rate, maxBlock, force);
  }

  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override {
    if (splitOversizedBlock<2>(inputs, numInputs, outputs, numOutputs, n, maxBlockSize,
                               [this](auto ins, Index ni, auto outs, Index no, Index len) {
                                 process(ins, ni, outs, no, len);
                               }))
      return;
    vectorSize = n;
    updateTime(getEngine()->getCurrentTime());
    convert.process(nullptr, 0, nullptr, 0, n);
    const SampleValue* in1 = inputOrZero(inputs, numInputs, 0, zeroBuffer);
    const SampleValue* in2 = inputOrZero(inputs, numInputs, 1, zeroBuffer);
    SampleValue* out1 = outputOrDummy(outputs, numOutputs, 0, dummyBuffer);
    SampleValue* out2 = outputOrDummy(outputs, numOutputs, 1, dummyBuffer);

    if (out1 != in1) std::memmove(out1, in1, n * sizeof(SampleValue));
    if (n > 0) {
      filtered_sum(in1, in2, n);
      if (out2 != in2) std::memmove(out2, in2, n * sizeof(SampleValue));
      apply_gain(n);
      fzero_01.write(signal_01.data(), static_cast<int64_t>(n));
    }
    if (fzero_01.gather(static_cast<int64_t>(n))) fzero_01_doAnalysis(n);
    sampleCount += n;
  }

  void extractState(PatcherStateInterface&) override {}

  void getPreset(PatcherStateInterface& state) override {
    updateTime(getEngine()->getCurrentTime());
    writePresetId(state);
    writeParameter(state, "gain", param_01.value);
    writeParameter(state, "smooth", param_02.value);
    writeParameter(state, "thresh", param_03.value);
    convert.getPreset(sectionState(state, "Convert"));
  }

  void setPreset(MillisecondTime time, PatcherStateInterface& state) override {
    updateTime(time);
    convert.setPreset(time, sectionState(state, "Convert"));
    if (auto v = readParameter(state, "gain")) param_01_value_set(*v);
    if (auto v = readParameter(state, "thresh")) param_03_value_set(*v);
    if (auto v = readParameter(state, "smooth")) param_02_value_set(*v);
  }

  Index getNumDataRefs() const override { return 0; }
  DataRef* getDataRef(DataRefIndex) override { return nullptr; }
  Index getNumSignalInParameters() const override { return 0; }
  Index getNumSignalOutParameters() const override { return 0; }

  ConstCharPointer resolveTag(MessageTag tag) const override {
    if (const char* text = findTag(TOP_TAGS, tag)) return text;
    if (const char* text = convert.resolveTag(tag)) return text;
    return "";
  }

  Index getNumMessages() const override { return NUM_MESSAGES; }
  const MessageInfo& getMessageInfo(Index index) const override {
    return index < NUM_MESSAGES ? MESSAGES[index] : NullMessageInfo;
  }
  Index getMaxBlockSize() const override { return maxBlockSize; }
  number getSampleRate() const override { return sampleRate; }
  bool hasFixedVectorSize() const override { return false; }
  MillisecondTime getPatcherTime() const override { return currentTime; }

  void sendParameter(ParameterIndex index, bool ignoreValue) override {
    getEngine()->notifyParameterValueChanged(index, ignoreValue,
                                             ignoreValue ? 0 : getParameterValue(index));
  }

  // Events, in the class's declaration order.

  // Control Change 1, 3 and 2 on any channel drive gain, smooth and thresh.
  void processMidiEvent(MillisecondTime time, int, ConstByteArray data, Index length) override {
    updateTime(time);
    if (!data || length < 3) return;  // a Control Change needs three bytes
    if ((data[0] & 0xF0) != 0xB0) return;
    const double channel = (data[0] & 0x0F) + 1;
    for (const CcBinding& b : cc_bindings) {
      if ((b.channel == -1 || b.channel == channel) &&
          (b.controller == -1 || b.controller == data[1]))
        parameter_set(b.parameter,
                      convertFromNormalizedParameterValue(b.parameter, data[2] * MIDI_SCALE));
    }
  }
  void processDataViewUpdate(DataRefIndex, MillisecondTime) override {}
  void processNumMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                         number payload) override {
    updateTime(time);
    if (tag == TAG_VALIN) {
      valin(objectId, payload);
    } else if (tag == TAG_FORMAT) {
      if (ops::NumberBox* box = box_of(objectId)) box->set_format(payload);
    }
    convert.processNumMessage(tag, objectId, time, payload);
  }
  void processListMessage(MessageTag, MessageTag, MillisecondTime time, const list&) override {
    updateTime(time);
  }
  void processBangMessage(MessageTag tag, MessageTag objectId, MillisecondTime time) override {
    updateTime(time);
    if (tag == TAG_BANGIN &&
        (objectId == OBJ_BUTTON_100 || objectId == OBJ_BUTTON_98 || objectId == OBJ_BUTTON_142))
      bang(objectId);
    convert.processBangMessage(tag, objectId, time);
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
  void processOutletAtCurrentTime(EngineLink*, OutletIndex, ParameterValue) override {}
  void processOutletEvent(EngineLink* sender, OutletIndex index, ParameterValue value,
                          MillisecondTime time) override {
    updateTime(time);
    processOutletAtCurrentTime(sender, index, value);
  }

  void updateTime(MillisecondTime time) {
    currentTime = time;
    sampleOffset = sampleOffsetOf(time, getEngine()->getCurrentTime(), sampleRate, vectorSize);
  }

  // Output boxes, fed by the Convert section at its time.

  // "number_obj-13": the note, on the outport "pitch".
  void numberobj_14_value_set(number note) {
    note = show(numberobj_14, OBJ_NUMBER_13, note);
    bang(OBJ_BUTTON_100);
    getEngine()->sendNumMessage(TAG_PITCH, 0, note, currentTime);
  }
  // "number_obj-116": the cents, on the outport "cents".
  void numberobj_16_value_set(number cents) {
    cents = show(numberobj_16, OBJ_NUMBER_116, cents);
    bang(OBJ_BUTTON_98);
    getEngine()->sendNumMessage(TAG_CENTS, 0, cents, currentTime);
  }
  // "number_obj-141": the velocity, on the outport "velocity".
  void number_obj_141_value_set(number velocity) {
    velocity = show(number_obj_141, OBJ_NUMBER_141, velocity);
    bang(OBJ_BUTTON_142);
    getEngine()->sendNumMessage(TAG_VELOCITY, 0, velocity, currentTime);
  }

 private:
  void assign_defaults() {
    param_01 = {.minimum = -100, .maximum = 100};
    param_02 = {.minimum = 0, .maximum = 100};
    param_03 = {.minimum = 0, .maximum = 100};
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

  void applyState() {
    convert.engine = engine;
    convert.patcher = this;
    convert.initialize();
    convert.parameterOffset = NUM_PARAMS;
  }

  void initializeObjects() {
    for (MessageTag id : {OBJ_NUMBER_13, OBJ_NUMBER_18, OBJ_NUMBER_116, OBJ_NUMBER_128,
                          OBJ_NUMBER_141, OBJ_NUMBER_59, OBJ_NUMBER_111, OBJ_NUMBER_96,
                          OBJ_NUMBER_97, OBJ_NUMBER_114, OBJ_NUMBER_117, OBJ_NUMBER_41})
      getEngine()->sendNumMessage(TAG_SETUP, id, 1, currentTime);
    convert.initializeObjects();
  }

  // One parameter bang per index, ordered by the keys 1, 2, 3.
  void scheduleParameterInitWalk() {
    std::array<uint64_t, NUM_PARAMS> keys{1, 2, 3};
    std::array<uint64_t, NUM_PARAMS> indices{0, 1, 2};
    ops::list_quick_sort(keys, indices, 0, NUM_PARAMS - 1);
    for (uint64_t index : indices) getEngine()->scheduleParameterBang(index, 0);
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

  void parameter_set(ParameterIndex index, number v) {
    switch (index) {
      case 0:
        param_01_value_set(v);
        break;
      case 1:
        param_03_value_set(v);
        break;
      case 2:
        param_02_value_set(v);
        break;
      default:
        break;
    }
  }

  // Parameter setters: limit, store, report, then the number box the parameter drives.
  bool parameter_store(ops::Parameter& p, ParameterIndex index, number v) {
    if (!p.set(v)) return false;
    sendParameter(index, false);
    if (p.take_state_change()) getEngine()->notifyStateChanged();
    return true;
  }
  void param_01_value_set(number v) {
    if (parameter_store(param_01, 0, v)) numberobj_21_value_set(param_01.value);
  }
  void param_02_value_set(number v) {
    if (parameter_store(param_02, 2, v)) numberobj_22_value_set(param_02.value);
  }
  void param_03_value_set(number v) {
    if (parameter_store(param_03, 1, v)) numberobj_25_value_set(param_03.value);
  }

  // A box takes the value, reports it as "valout" and gives what it holds.
  number show(ops::NumberBox& box, MessageTag id, number v) {
    v = box.set(v);
    getEngine()->sendNumMessage(TAG_VALOUT, id, v, currentTime);
    return v;
  }
  void bang(MessageTag id) { getEngine()->sendBangMessage(TAG_BANGOUT, id, currentTime); }

  // Gain: percent -> dB (-18..18) -> linear -> 10 ms ramp.
  void numberobj_21_value_set(number percent) {
    percent = show(numberobj_21, OBJ_NUMBER_96, percent);
    number_obj_59_value_set(scale_01.map(percent));
  }
  void number_obj_59_value_set(number db) {
    db = show(number_obj_59, OBJ_NUMBER_59, db);
    numberobj_20_value_set(std::pow(10.0, db * 0.05));
  }
  void numberobj_20_value_set(number linear) {
    linear = show(numberobj_20, OBJ_NUMBER_111, linear);
    if (!std::isfinite(linear)) return;  // the ramp would hold it for good
    const double target[] = {linear};
    linetilde_01.set_segments(target, static_cast<double>(sampleCount),
                              static_cast<double>(sampleCount + sampleOffset), sampleRate);
  }

  // Threshold: percent -> dB (-60..0) -> linear amplitude for the detector.
  void numberobj_25_value_set(number percent) {
    percent = show(numberobj_25, OBJ_NUMBER_41, percent);
    number_obj_114_value_set(scale_02.map(percent));
  }
  void number_obj_114_value_set(number db) {
    db = show(number_obj_114, OBJ_NUMBER_114, db);
    number_obj_117_value_set(std::pow(10.0, db * 0.05));
  }
  void number_obj_117_value_set(number linear) {
    linear = show(number_obj_117, OBJ_NUMBER_117, linear);
    fzero_01.set_threshold(linear);
  }

  // Smoothing percent -> the Convert section's median window.
  void numberobj_22_value_set(number percent) {
    percent = show(numberobj_22, OBJ_NUMBER_97, percent);
    convert.window_input(percent);
  }

  // Detected frequency and amplitude -> the Convert section.
  void numberobj_15_value_set(number hz) {
    hz = show(numberobj_15, OBJ_NUMBER_18, hz);
    convert.pitch_input(hz);
  }
  void numberobj_17_value_set(number amplitude) {
    amplitude = show(numberobj_17, OBJ_NUMBER_128, amplitude);
    convert.amplitude_input(amplitude);
  }

  // "valin": the box with that id takes the value and runs what follows it.
  void valin(MessageTag id, number v) {
    switch (id) {
      case OBJ_NUMBER_96:
        numberobj_21_value_set(v);
        break;
      case OBJ_NUMBER_59:
        number_obj_59_value_set(v);
        break;
      case OBJ_NUMBER_111:
        numberobj_20_value_set(v);
        break;
      case OBJ_NUMBER_41:
        numberobj_25_value_set(v);
        break;
      case OBJ_NUMBER_114:
        number_obj_114_value_set(v);
        break;
      case OBJ_NUMBER_117:
        number_obj_117_value_set(v);
        break;
      case OBJ_NUMBER_97:
        numberobj_22_value_set(v);
        break;
      case OBJ_NUMBER_18:
        numberobj_15_value_set(v);
        break;
      case OBJ_NUMBER_128:
        numberobj_17_value_set(v);
        break;
      case OBJ_NUMBER_13:
        numberobj_14_value_set(v);
        break;
      case OBJ_NUMBER_116:
        numberobj_16_value_set(v);
        break;
      case OBJ_NUMBER_141:
        number_obj_141_value_set(v);
        break;
      default:
        break;
    }
  }

  ops::NumberBox* box_of(MessageTag id) {
    switch (id) {
      case OBJ_NUMBER_96:
        return &numberobj_21;
      case OBJ_NUMBER_59:
        return &number_obj_59;
      case OBJ_NUMBER_111:
        return &numberobj_20;
      case OBJ_NUMBER_41:
        return &numberobj_25;
      case OBJ_NUMBER_114:
        return &number_obj_114;
      case OBJ_NUMBER_117:
        return &number_obj_117;
      case OBJ_NUMBER_97:
        return &numberobj_22;
      case OBJ_NUMBER_18:
        return &numberobj_15;
      case OBJ_NUMBER_128:
        return &numberobj_17;
      case OBJ_NUMBER_13:
        return &numberobj_14;
      case OBJ_NUMBER_116:
        return &numberobj_16;
      case OBJ_NUMBER_141:
        return &number_obj_141;
      default:
        return nullptr;
    }
  }

  std::array<ops::NumberBox*, 12> all_boxes() {
    return {&numberobj_21,   &number_obj_59,  &numberobj_20, &numberobj_25,
            &number_obj_114, &number_obj_117, &numberobj_22, &numberobj_15,
            &numberobj_17,   &numberobj_14,   &numberobj_16, &number_obj_141};
  }

  Convert convert;
  MillisecondTime currentTime = 0;
  Index sampleOffset = 0;
  std::uint64_t sampleCount = 0;
  Index vectorSize = 0;
  Index maxBlockSize = 0;
  number sampleRate = 44100;
  number invSampleRate = 1 / 44100.0;
  bool didAllocateSignals = false;
  bool isInitialized = false;
  SignalBuffer zeroBuffer;
  SignalBuffer dummyBuffer;
  SignalBuffer signal_01;  // mono sum, filtered, then gained
  SignalBuffer signal_02;  // first low-pass stage, then the gain ramp

  ops::Parameter param_01;  // gain, index 0
  ops::Parameter param_02;  // smooth, index 2
  ops::Parameter param_03;  // thresh, index 1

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

  static constexpr CcBinding cc_bindings[] = {{1, -1, 0}, {3, -1, 2}, {2, -1, 1}};
};

PatcherInterface* createvornmatic() {
  return new vornmatic<EXTERNALENGINE>();
}

}  // namespace VORN
