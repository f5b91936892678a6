// The volume swell patcher: parameters, MIDI bindings, presets, message routing, set-up and the
// wiring of one audio block.
#include "vornmatic.hpp"

#include <cmath>

#include "tags.hpp"

namespace VORN {

using namespace swell;

namespace {

constexpr double PARAM_MIN = 0;
constexpr double PARAM_MAX = 100;
constexpr double SINUS_FRAMES = 16384;

// Rows in parameter index order.
const ParameterSpec PARAMETERS[] = {
    {"lookahead", PARAM_MIN, PARAM_MAX, 0, 1, 0, nullptr, "Lookahead", "%"},
    {"sense", PARAM_MIN, PARAM_MAX, 0, 1, 0, nullptr, "Sense", "%"},
    {"time", PARAM_MIN, PARAM_MAX, 0, 1, 0, nullptr, "Time", "%"},
    {"slope", PARAM_MIN, PARAM_MAX, 0, 1, 0, nullptr, "Slope", "%"},
};
constexpr ParameterIndex LOOKAHEAD = 0;
constexpr ParameterIndex SENSE = 1;
constexpr ParameterIndex TIME = 2;
constexpr ParameterIndex SLOPE = 3;

const MessageInfo MESSAGES[] = {{"attack", Outport}};

constexpr double clampPercent(double v) { return v > PARAM_MAX ? PARAM_MAX : (v < PARAM_MIN ? PARAM_MIN : v); }

}  // namespace

template <class E>
ConstCharPointer vornmatic<E>::getParameterName(ParameterIndex index) const {
  return parameterIdOf(PARAMETERS, NUM_PARAMETERS, index);
}

template <class E>
ConstCharPointer vornmatic<E>::getParameterId(ParameterIndex index) const {
  return parameterIdOf(PARAMETERS, NUM_PARAMETERS, index);
}

template <class E>
void vornmatic<E>::getParameterInfo(ParameterIndex index, ParameterInfo* info) const {
  if (index < NUM_PARAMETERS && info != nullptr) fillParameterInfo(PARAMETERS[index], info);
}

template <class E>
ParameterValue vornmatic<E>::getParameterValue(ParameterIndex index) {
  return index < NUM_PARAMETERS ? parameters[index].value : 0;
}

template <class E>
void vornmatic<E>::setParameterValue(ParameterIndex index, ParameterValue value,
                                     MillisecondTime time) {
  updateTime(time);
  switch (index) {
    case LOOKAHEAD: param_01_value_set(value); break;
    case SENSE: param_03_value_set(value); break;
    case TIME: param_02_value_set(value); break;
    case SLOPE: param_04_value_set(value); break;
    default: break;
  }
}

template <class E>
ParameterValue vornmatic<E>::convertToNormalizedParameterValue(ParameterIndex index,
                                                               ParameterValue value) const {
  if (index >= NUM_PARAMETERS) return value;
  if (value < PARAM_MIN) return 0;
  if (value > PARAM_MAX) return 1;
  return value / PARAM_MAX;
}

template <class E>
ParameterValue vornmatic<E>::convertFromNormalizedParameterValue(ParameterIndex index,
                                                                 ParameterValue value) const {
  const double n = value < 0 ? 0 : (value > 1 ? 1 : value);
  return index < NUM_PARAMETERS ? n * PARAM_MAX : n;
}

template <class E>
ParameterValue vornmatic<E>::constrainParameterValue(ParameterIndex index,
                                                     ParameterValue value) const {
  return index < NUM_PARAMETERS ? clampPercent(value) : value;
}

template <class E>
void vornmatic<E>::sendParameter(ParameterIndex index, bool ignoreValue) {
  getEngine()->notifyParameterValueChanged(index, ignoreValue,
                                           ignoreValue ? 0 : getParameterValue(index));
}

// The setter family: limit, store, report, notify a changed state once, pass on. Non-finite
// values are ignored: they would reach the delay lines and the envelope.
template <class E>
bool vornmatic<E>::setParameter(ParameterIndex index, number v) {
  if (!std::isfinite(v)) return false;
  parameters[index].set(v);
  sendParameter(index, false);
  if (parameters[index].take_state_change()) getEngine()->notifyStateChanged();
  return true;
}

template <class E>
void vornmatic<E>::param_01_value_set(number v) {
  if (setParameter(LOOKAHEAD, v)) numberobj_12_value_set(parameters[LOOKAHEAD].value);
}

template <class E>
void vornmatic<E>::param_02_value_set(number v) {
  if (setParameter(TIME, v)) numberobj_13_value_set(parameters[TIME].value);
}

template <class E>
void vornmatic<E>::param_03_value_set(number v) {
  if (setParameter(SENSE, v)) numberobj_14_value_set(parameters[SENSE].value);
}

template <class E>
void vornmatic<E>::param_04_value_set(number v) {
  if (setParameter(SLOPE, v)) numberobj_15_value_set(parameters[SLOPE].value);
}

template <class E>
void vornmatic<E>::numberobj_12_value_set(number v) {
  getEngine()->sendNumMessage(VALOUT, NUMBER_LOOKAHEAD, numberobj_12.set(v), _currentTime);
  lookahead.updateTime(_currentTime);
  lookahead.numberobj_02_value_set(numberobj_12.value);
}

template <class E>
void vornmatic<E>::numberobj_13_value_set(number v) {
  getEngine()->sendNumMessage(VALOUT, NUMBER_TIME, numberobj_13.set(v), _currentTime);
  volumeRamp.updateTime(_currentTime);
  volumeRamp.numberobj_05_value_set(numberobj_13.value);
}

template <class E>
void vornmatic<E>::numberobj_14_value_set(number v) {
  getEngine()->sendNumMessage(VALOUT, NUMBER_SENSE, numberobj_14.set(v), _currentTime);
  attackDetection.updateTime(_currentTime);
  attackDetection.numberobj_10_value_set(numberobj_14.value);
}

template <class E>
void vornmatic<E>::numberobj_15_value_set(number v) {
  getEngine()->sendNumMessage(VALOUT, NUMBER_SLOPE, numberobj_15.set(v), _currentTime);
  volumeRamp.updateTime(_currentTime);
  volumeRamp.numberobj_06_value_set(numberobj_15.value);
}

template <class E>
void vornmatic<E>::button_01_bangval_bang() {
  getEngine()->sendBangMessage(BANGOUT, BUTTON_SWELL, _currentTime);
  volumeRamp.updateTime(_currentTime);
  volumeRamp.button_01_bangval_bang();
}

template <class E>
void vornmatic<E>::updateTime(MillisecondTime time) {
  _currentTime = time;
  sampleOffsetIntoNextAudioBuffer = sampleOffsetOf(time, getEngine()->getCurrentTime(), sr, vs);
}

template <class E>
void vornmatic<E>::initialize() {
  VORNDefaultSinus.setup("VORNDefaultSinus", 0);
  for (ops::Parameter& p : parameters) p = {PARAM_MIN, PARAM_MAX};
  const number controllers[] = {1, 3, 2, 4};
  const ParameterIndex targets[] = {LOOKAHEAD, TIME, SENSE, SLOPE};
  for (int i = 0; i < 4; ++i) {
    ctlin[i] = {};
    ctlin[i].controller = controllers[i];
    ctlin[i].parameter = targets[i];
  }
  for (ops::NumberBox* box : {&numberobj_12, &numberobj_13, &numberobj_14, &numberobj_15})
    *box = ops::NumberBox::with_range(PARAM_MIN, PARAM_MAX);
  sr = 44100;
  invsr = 1 / sr;
  vs = maxvs = 0;
  scopetilde_01 = {};

  Section* sections[] = {&lookahead, &volumeRamp, &attackDetection};
  for (Section* section : sections) {
    section->engine = engine;
    section->patcher = static_cast<PatcherEventTarget*>(this);
    section->initialize();
    section->parameterOffset = NUM_PARAMETERS;
  }

  initializeObjects();
  allocateDataRefs();
  updateTime(getEngine()->getCurrentTime());

  paramInitIndices.length = 0;
  paramInitOrder.length = 0;
  for (Index i = 0; i < NUM_PARAMETERS; ++i) {
    paramInitIndices.push(i);
    paramInitOrder.push(i + 1);
  }
  listquicksort(paramInitOrder, paramInitIndices, 0, Int(NUM_PARAMETERS) - 1);
  for (Index i = 0; i < NUM_PARAMETERS; ++i)
    getEngine()->scheduleParameterBang(paramInitIndices[i], 0);
  isInitialized = true;
}

template <class E>
void vornmatic<E>::initializeObjects() {
  EngineInterface* e = getEngine();
  e->sendNumMessage(SETUP, NUMBER_LOOKAHEAD, 1, _currentTime);
  e->sendNumMessage(SETUP, NUMBER_TIME, 1, _currentTime);
  scopetilde_01_values.allocate(0, ops::ScopeMonitor::LENGTH, false);
  e->sendNumMessage(SETUP, NUMBER_SENSE, 1, _currentTime);
  e->sendNumMessage(SETUP, NUMBER_SLOPE, 1, _currentTime);
  lookahead.initializeObjects();
  volumeRamp.initializeObjects();
  attackDetection.initializeObjects();
}

template <class E>
void vornmatic<E>::allocateDataRefs() {
  lookahead.allocateDataRefs();
  volumeRamp.allocateDataRefs();
  attackDetection.allocateDataRefs();

  DataRef& table = VORNDefaultSinus;
  if (table.requestedSize == 0) return;
  if (table.fresh) {
    if (table.type.type == DataType::Untyped) {
      table.type.type = DataType::Sample;
      table.type.channels = 0;
      table.type.samplerate = 44100;
    } else if (table.type.channels > 0) {
      auto* values = reinterpret_cast<double*>(table.data);
      const std::size_t frames = table.size / sizeof(double) / table.type.channels;
      for (std::size_t i = 0; i < frames; ++i)
        values[i] = std::cos(2 * M_PI * double(i) / double(frames));
    }
  }
  getEngine()->sendDataRefUpdated(0);
}

template <class E>
void vornmatic<E>::prepareToProcess(number sampleRate, Index maxBlockSize, bool force) {
  if (maxBlockSize > maxvs || !didAllocateSignals) {
    for (SignalBuffer* b : {&zeroBuffer, &dummyBuffer, &dL, &dR, &env}) b->resize(maxBlockSize);
    didAllocateSignals = true;
  }
  bool changed = false;
  if (sampleRate != sr || maxBlockSize != maxvs) {
    vs = maxvs = maxBlockSize;
    sr = sampleRate;
    invsr = 1 / sampleRate;
    changed = true;
  }
  if (changed || force || !scopetilde_01.set_up) {
    scopetilde_01.prepare();
    getEngine()->sendListMessage(SETUP, SCOPE_ENVELOPE, list(1, 1, sr, 0, 1, 0, 0, 128, 1),
                                 _currentTime);
  }
  lookahead.prepareToProcess(sampleRate, maxBlockSize, force);
  volumeRamp.prepareToProcess(sampleRate, maxBlockSize, force);
  attackDetection.prepareToProcess(sampleRate, maxBlockSize, force);
}

template <class E>
void vornmatic<E>::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                           Index numOutputs, Index n) {
  // A block above the prepared maximum would overrun the signal buffers: run it in pieces.
  if (splitOversizedBlock<3>(inputs, numInputs, outputs, numOutputs, n, maxvs,
                             [this](auto ins, Index ni, auto outs, Index no, Index len) {
                               process(ins, ni, outs, no, len);
                             }))
    return;
  vs = n;
  updateTime(getEngine()->getCurrentTime());
  const SampleValue* in1 = inputOrZero(inputs, numInputs, 0, zeroBuffer);
  const SampleValue* in2 = inputOrZero(inputs, numInputs, 1, zeroBuffer);
  SampleValue* out1 = outputOrDummy(outputs, numOutputs, 0, dummyBuffer);
  SampleValue* out2 = outputOrDummy(outputs, numOutputs, 1, dummyBuffer);
  SampleValue* out3 = outputOrDummy(outputs, numOutputs, 2, dummyBuffer);

  const SampleValue* dry[] = {in1, in2};
  SampleValue* const delayed[] = {dL.data(), dR.data()};
  lookahead.process(dry, 2, delayed, 2, n);
  attackDetection.process(dry, 2, nullptr, 0, n);
  SampleValue* const envelope[] = {env.data()};
  volumeRamp.process(nullptr, 0, envelope, 1, n);

  for (Index i = 0; i < n; ++i) out2[i] = dR[i] * env[i];
  for (Index i = 0; i < n; ++i) out1[i] = dL[i] * env[i];
  scopetilde_01.process(env.data(), zeroBuffer.data(), long(n), [&](std::span<const double> r) {
    scopetilde_01_values.length = r.size();
    for (std::size_t i = 0; i < r.size(); ++i) scopetilde_01_values[i] = r[i];
    getEngine()->sendListMessage(MONITOR, SCOPE_ENVELOPE, scopetilde_01_values, _currentTime);
    scopetilde_01_values.length = 0;
  });
  for (Index i = 0; i < n; ++i) out3[i] = env[i];
  audioProcessSampleCount += n;
}

template <class E>
void vornmatic<E>::processMidiEvent(MillisecondTime time, int, ConstByteArray data,
                                    Index length) {
  updateTime(time);
  // A Control Change needs its three bytes; anything shorter is ignored.
  if (data == nullptr || length < 3) return;
  if ((data[0] & 0xF0) != 0xB0) return;
  const number channel = (data[0] & 0x0F) + 1;
  const number controller = data[1];
  const number value = data[2];
  for (ControlBinding& b : ctlin) {
    if ((b.channel == -1 || b.channel == channel) &&
        (b.controller == controller || b.controller == -1)) {
      b.lastValue = value;
      b.normalized = value * b.factor;
      const number v = convertFromNormalizedParameterValue(b.parameter, b.normalized);
      switch (b.parameter) {
        case LOOKAHEAD: param_01_value_set(v); break;
        case SENSE: param_03_value_set(v); break;
        case TIME: param_02_value_set(v); break;
        case SLOPE: param_04_value_set(v); break;
        default: break;
      }
    }
  }
}

template <class E>
void vornmatic<E>::getPreset(PatcherStateInterface& state) {
  updateTime(getEngine()->getCurrentTime());
  writePresetId(state);
  writeParameter(state, "lookahead", parameters[LOOKAHEAD].value);
  writeParameter(state, "time", parameters[TIME].value);
  writeParameter(state, "sense", parameters[SENSE].value);
  writeParameter(state, "slope", parameters[SLOPE].value);
  lookahead.getPreset(sectionState(state, "Lookahead~"));
  volumeRamp.getPreset(sectionState(state, "VolumeRamp~"));
  attackDetection.getPreset(sectionState(state, "AttackDetection~"));
}

template <class E>
void vornmatic<E>::setPreset(MillisecondTime time, PatcherStateInterface& state) {
  updateTime(time);
  lookahead.setPreset(time, sectionState(state, "Lookahead~"));
  volumeRamp.setPreset(time, sectionState(state, "VolumeRamp~"));
  attackDetection.setPreset(time, sectionState(state, "AttackDetection~"));
  if (auto v = readParameter(state, "lookahead")) param_01_value_set(*v);
  if (auto v = readParameter(state, "sense")) param_03_value_set(*v);
  if (auto v = readParameter(state, "time")) param_02_value_set(*v);
  if (auto v = readParameter(state, "slope")) param_04_value_set(*v);
}

template <class E>
DataRef* vornmatic<E>::getDataRef(DataRefIndex index) {
  return index == 0 ? &VORNDefaultSinus : nullptr;
}

template <class E>
ConstCharPointer vornmatic<E>::resolveTag(MessageTag tag) const {
  static constexpr TagEntry TABLE[] = {
      {VALOUT, "valout"},
      {VALIN, "valin"},
      {FORMAT, "format"},
      {SETUP, "setup"},
      {BANGIN, "bangin"},
      {BANGOUT, "bangout"},
      {MONITOR, "monitor"},
      {NUMBER_LOOKAHEAD, "number_obj-29"},
      {NUMBER_SENSE, "number_obj-110"},
      {NUMBER_TIME, "number_obj-119"},
      {NUMBER_SLOPE, "number_obj-24"},
      {BUTTON_SWELL, "button_obj-102"},
      {SCOPE_ENVELOPE, "scope~_obj-10"},
  };
  if (const char* text = findTag(TABLE, tag)) return text;
  if (const char* text = lookahead.resolveTag(tag)) return text;
  if (const char* text = volumeRamp.resolveTag(tag)) return text;
  if (const char* text = attackDetection.resolveTag(tag)) return text;
  return "";
}

template <class E>
const MessageInfo& vornmatic<E>::getMessageInfo(Index index) const {
  return index == 0 ? MESSAGES[0] : NullMessageInfo;
}

template <class E>
void vornmatic<E>::processDataViewUpdate(DataRefIndex index, MillisecondTime time) {
  lookahead.processDataViewUpdate(index, time);
  volumeRamp.processDataViewUpdate(index, time);
  attackDetection.processDataViewUpdate(index, time);
  updateTime(time);
}

template <class E>
void vornmatic<E>::processParameterEvent(ParameterIndex index, ParameterValue value,
                                         MillisecondTime time) {
  setParameterValue(index, value, time);
}

template <class E>
void vornmatic<E>::processParameterBangEvent(ParameterIndex index, MillisecondTime time) {
  setParameterValue(index, getParameterValue(index), time);
}

template <class E>
void vornmatic<E>::processNormalizedParameterEvent(ParameterIndex index, ParameterValue value,
                                                   MillisecondTime time) {
  if (!std::isfinite(value)) return updateTime(time);  // would clamp to an end of the range
  setParameterValue(index, convertFromNormalizedParameterValue(index, value), time);
}

template <class E>
void vornmatic<E>::processNumMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                                     number payload) {
  updateTime(time);
  ops::NumberBox* box = nullptr;
  void (vornmatic::*enter)(number) = nullptr;
  switch (objectId) {
    case NUMBER_LOOKAHEAD: box = &numberobj_12; enter = &vornmatic::numberobj_12_value_set; break;
    case NUMBER_TIME: box = &numberobj_13; enter = &vornmatic::numberobj_13_value_set; break;
    case NUMBER_SENSE: box = &numberobj_14; enter = &vornmatic::numberobj_14_value_set; break;
    case NUMBER_SLOPE: box = &numberobj_15; enter = &vornmatic::numberobj_15_value_set; break;
    default: break;
  }
  if (box != nullptr && tag == FORMAT) box->set_format(payload);
  if (box != nullptr && tag == VALIN && std::isfinite(payload)) (this->*enter)(payload);
  lookahead.processNumMessage(tag, objectId, time, payload);
  volumeRamp.processNumMessage(tag, objectId, time, payload);
  attackDetection.processNumMessage(tag, objectId, time, payload);
}

template <class E>
void vornmatic<E>::processListMessage(MessageTag, MessageTag, MillisecondTime time, const list&) {
  updateTime(time);
}

template <class E>
void vornmatic<E>::processBangMessage(MessageTag tag, MessageTag objectId, MillisecondTime time) {
  updateTime(time);
  if (tag == BANGIN && objectId == BUTTON_SWELL) button_01_bangval_bang();
  volumeRamp.processBangMessage(tag, objectId, time);
  attackDetection.processBangMessage(tag, objectId, time);
}

template <class E>
void vornmatic<E>::processOutletEvent(EngineLink* sender, OutletIndex index, ParameterValue value,
                                      MillisecondTime time) {
  updateTime(time);
  processOutletAtCurrentTime(sender, index, value);
}

template class vornmatic<EXTERNALENGINE>;

// The library's factory: a new top patcher, constructed but not initialized.
PatcherInterface* createvornmatic() { return new vornmatic<EXTERNALENGINE>(); }

}  // namespace VORN
