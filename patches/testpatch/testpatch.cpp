// A tiny patcher built on the runtime, used only by tests and benchmarks: stereo gain with a
// delayed right channel, three parameters (linear, curved, enumerated), MIDI CC 1 for the gain,
// inports that log, draw from the random generator and read a list past its end, one section with a
// number box, a start-up list and a peak outport.
#include <cmath>

#include "runtime/vorn.hpp"
#include "testpatch/meter_section.hpp"

namespace VORN {

namespace {

const char* MODE_TEXTS[] = {"off", "half", "full"};

const ParameterSpec PARAMS[] = {
    {"gain", 0, 1, 0.5, 1, 0, nullptr, "Gain", ""},
    {"drive", 0, 100, 0, 2, 0, nullptr, "Drive", "%"},
    {"mode", 0, 2, 0, 1, 3, MODE_TEXTS, "Mode", ""},
};
constexpr Index NUM_PARAMS = 3;

const MessageInfo MESSAGES[] = {{"hello", Inport},  {"seed", Inport},      {"draw", Inport},
                                {"probe", Inport},  {"peak", Outport},     {"random", Outport},
                                {"tempo", Outport}, {"transport", Outport}};
constexpr Index NUM_MESSAGES = sizeof(MESSAGES) / sizeof(MESSAGES[0]);

// Smallest power of two >= n (at least 2).
Index nextPowerOfTwo(Index n) {
  Index p = 2;
  while (p < n) p <<= 1;
  return p;
}

}  // namespace

template <class ENGINE>
class vornmatic : public PatcherInterfaceImpl {
 public:
  static constexpr MessageTag TAG_VALIN = sdbm("valin");
  static constexpr MessageTag TAG_VALOUT = sdbm("valout");
  static constexpr MessageTag TAG_SETUP = sdbm("setup");
  static constexpr MessageTag TAG_HELLO = sdbm("hello");
  static constexpr MessageTag TAG_PEAK = sdbm("peak");
  static constexpr MessageTag TAG_SEED = sdbm("seed");
  static constexpr MessageTag TAG_DRAW = sdbm("draw");
  static constexpr MessageTag TAG_PROBE = sdbm("probe");
  static constexpr MessageTag TAG_RANDOM = sdbm("random");
  static constexpr MessageTag TAG_TEMPO = sdbm("tempo");
  static constexpr MessageTag TAG_TRANSPORT = sdbm("transport");
  static constexpr MessageTag OBJ_NUMBER_1 = sdbm("number_obj-1");

  ~vornmatic() override = default;

  Index getNumParameters() const override { return NUM_PARAMS + meter.getNumParameters(); }
  ConstCharPointer getParameterName(ParameterIndex index) const override {
    return getParameterId(index);
  }
  ConstCharPointer getParameterId(ParameterIndex index) const override {
    if (index < NUM_PARAMS) return PARAMS[index].id;
    return meter.getParameterId(index - NUM_PARAMS);
  }
  void getParameterInfo(ParameterIndex index, ParameterInfo* info) const override {
    if (index < NUM_PARAMS && info) fillParameterInfo(PARAMS[index], info);
  }
  ParameterValue getParameterValue(ParameterIndex index) override {
    switch (index) {
      case 0:
        return param_01_value;
      case 1:
        return param_02_value;
      case 2:
        return param_03_value;
      default:
        return meter.getParameterValue(index - NUM_PARAMS);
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
        param_02_value_set(value);
        break;
      case 2:
        param_03_value_set(value);
        break;
      default:
        meter.setParameterValue(index - NUM_PARAMS, value, time);
    }
  }
  ParameterValue convertToNormalizedParameterValue(ParameterIndex index,
                                                   ParameterValue value) const override {
    if (index < NUM_PARAMS) return normalizedFromValue(PARAMS[index], value);
    return meter.convertToNormalizedParameterValue(index - NUM_PARAMS, value);
  }
  ParameterValue convertFromNormalizedParameterValue(ParameterIndex index,
                                                     ParameterValue value) const override {
    if (index < NUM_PARAMS) return valueFromNormalized(PARAMS[index], value);
    return meter.convertFromNormalizedParameterValue(index - NUM_PARAMS, value);
  }
  ParameterValue constrainParameterValue(ParameterIndex index,
                                         ParameterValue value) const override {
    if (index < NUM_PARAMS) return constrainToRange(PARAMS[index], value);
    return meter.constrainParameterValue(index - NUM_PARAMS, value);
  }

  void initialize() override {
    delay_bufferobj.setup("testpatch_delay_bufferobj", 0);
    assign_defaults();
    applyState();
    delay_view = new Float64Buffer(delay_bufferobj);
    initializeObjects();
    allocateDataRefs();
    updateTime(getEngine()->getCurrentTime());
    meter.updateTime(getEngine()->getCurrentTime());
    getEngine()->scheduleClockEvent(&meter, VORNSubpatcher_12::CLOCK_STARTUP,
                                    meter.getPatcherTime());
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
      didAllocateSignals = true;
    }
    const bool changed = maxBlock != maxBlockSize || rate != sampleRate;
    if (changed) {
      maxBlockSize = vectorSize = maxBlock;
      sampleRate = rate;
      invSampleRate = 1 / rate;
    }
    if (changed || force || !wasPrepared) {
      delay_view->setSize(nextPowerOfTwo(Index(sampleRate / 10)));
      getEngine()->sendDataRefUpdated(delay_bufferobj.index);
      measureDelay();
      wasPrepared = true;
    }
    meter.prepareToProcess(rate, maxBlock, force);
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
    const SampleValue* in_l = inputOrZero(inputs, numInputs, 0, zeroBuffer);
    const SampleValue* in_r = inputOrZero(inputs, numInputs, 1, zeroBuffer);
    SampleValue* out_l = outputOrDummy(outputs, numOutputs, 0, dummyBuffer);
    SampleValue* out_r = outputOrDummy(outputs, numOutputs, 1, dummyBuffer);

    const double gain = param_01_value;
    const double drive = 1 + param_02_value / 100;
    const Index delay = Index(param_03_value) * 32;
    double* ring = delay_view->data;
    for (Index i = 0; i < n; ++i) {
      const double x_r = in_r[i];
      out_l[i] = in_l[i] * gain * drive;
      signal_01[i] = out_l[i];
      if (ring && delay_mask) {
        ring[delay_write & delay_mask] = x_r;
        out_r[i] = ring[(delay_write - delay) & delay_mask] * gain;
        ++delay_write;
      } else {
        out_r[i] = 0;
      }
    }
    const SampleValue* meter_in[] = {signal_01.data()};
    meter.process(meter_in, 1, nullptr, 0, n);
    sampleCount += n;
  }

  void extractState(PatcherStateInterface&) override {}

  void getPreset(PatcherStateInterface& state) override {
    updateTime(getEngine()->getCurrentTime());
    writePresetId(state);
    writeParameter(state, "gain", param_01_value);
    writeParameter(state, "drive", param_02_value);
    writeParameter(state, "mode", param_03_value);
    meter.getPreset(sectionState(state, "Meter~"));
  }

  void setPreset(MillisecondTime time, PatcherStateInterface& state) override {
    updateTime(time);
    meter.setPreset(time, sectionState(state, "Meter~"));
    if (auto v = readParameter(state, "gain")) param_01_value_set(*v);
    if (auto v = readParameter(state, "drive")) param_02_value_set(*v);
    if (auto v = readParameter(state, "mode")) param_03_value_set(*v);
  }

  Index getNumDataRefs() const override { return 1; }
  DataRef* getDataRef(DataRefIndex index) override {
    return index == 0 ? &delay_bufferobj : nullptr;
  }
  Index getNumSignalInParameters() const override { return 0; }
  Index getNumSignalOutParameters() const override { return 0; }

  ConstCharPointer resolveTag(MessageTag tag) const override {
    if (const char* text = findTag(TAGS, tag)) return text;
    if (const char* text = meter.resolveTag(tag)) return text;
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
  void processMidiEvent(MillisecondTime time, int, ConstByteArray data, Index length) override {
    updateTime(time);
    if (!data || length < 3) return;  // a Control Change needs three bytes
    if ((data[0] & 0xF0) == 0xB0 && data[1] == 1) {
      setParameterValue(0, data[2] / 127.0, time);
    }
  }
  void processDataViewUpdate(DataRefIndex index, MillisecondTime time) override {
    meter.processDataViewUpdate(index, time);
    updateTime(time);
    if (index == 0 && delay_view) {
      delay_view->reInit();
      measureDelay();
    }
  }
  // Transport: echoed as outport numbers so tests can see what arrived and when.
  void processTempoEvent(MillisecondTime time, number tempo) override {
    updateTime(time);
    getEngine()->sendNumMessage(TAG_TEMPO, 0, tempo, currentTime);
  }
  void processTransportEvent(MillisecondTime time, TransportState state) override {
    updateTime(time);
    getEngine()->sendNumMessage(TAG_TRANSPORT, 0, number(state), currentTime);
  }
  void processNumMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                         number payload) override {
    updateTime(time);
    if (tag == TAG_VALIN && objectId == OBJ_NUMBER_1) numberobj_01_value_set(payload);
    if (tag == TAG_SEED && objectId == 0) xoshiro_reset(payload, s_globalRandom);
    meter.processNumMessage(tag, objectId, time, payload);
  }
  void processListMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                          const list& payload) override {
    updateTime(time);
    meter.processListMessage(tag, objectId, time, payload);
  }
  void processBangMessage(MessageTag tag, MessageTag objectId, MillisecondTime time) override {
    updateTime(time);
    if (objectId == 0) {
      if (tag == TAG_HELLO) console->log(Info, "hello from the test patch");
      if (tag == TAG_DRAW) getEngine()->sendNumMessage(TAG_RANDOM, 0, globalrandom(), currentTime);
      if (tag == TAG_PROBE) static_cast<void>(probe_list[probe_list.length]);
    }
    meter.processBangMessage(tag, objectId, time);
  }
  void processClockEvent(MillisecondTime time, ClockId, bool, ParameterValue) override {
    updateTime(time);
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

 private:
  static constexpr TagEntry TAGS[] = {
      {TAG_VALIN, "valin"}, {TAG_VALOUT, "valout"},       {TAG_SETUP, "setup"},
      {TAG_HELLO, "hello"}, {TAG_PEAK, "peak"},           {TAG_SEED, "seed"},
      {TAG_DRAW, "draw"},   {TAG_PROBE, "probe"},         {TAG_RANDOM, "random"},
      {TAG_TEMPO, "tempo"}, {TAG_TRANSPORT, "transport"}, {OBJ_NUMBER_1, "number_obj-1"},
  };

  void assign_defaults() {
    param_01_value = PARAMS[0].initialValue;
    param_02_value = PARAMS[1].initialValue;
    param_03_value = PARAMS[2].initialValue;
    param_01_lastValue = param_02_lastValue = param_03_lastValue = 0;
    numberobj_01_value = 0;
    delay_write = 0;
  }

  void applyState() {
    meter.engine = engine;
    meter.patcher = this;
    meter.initialize();
    meter.parameterOffset = getParameterOffset(meter);
  }
  Index getParameterOffset(const VORNSubpatcher_12&) const { return NUM_PARAMS; }

  void initializeObjects() {
    getEngine()->sendNumMessage(TAG_SETUP, OBJ_NUMBER_1, 1, currentTime);
    meter.initializeObjects();
    delay_view->requestSize(nextPowerOfTwo(Index(sampleRate / 10)), 1);
  }

  void allocateDataRefs() {
    delay_view->allocateIfNeeded();
    if (delay_bufferobj.requestedSize) {
      if (delay_bufferobj.fresh) delay_bufferobj.clear();
      getEngine()->sendDataRefUpdated(delay_bufferobj.index);
    }
    measureDelay();
  }

  // The ring's mask from the view's current frame count (a power of two, or 0 without memory:
  // a buffer the runner replaced with another size is re-measured before use).
  void measureDelay() {
    const Index frames = delay_view->frames;
    delay_mask = frames && (frames & (frames - 1)) == 0 ? frames - 1 : 0;
  }

  void scheduleParameterInitWalk() {
    indexlist indices;
    indexlist keys;
    for (Index i = 0; i < getNumParameters(); ++i) {
      indices.push(i);
      keys.push(i + 1);
    }
    listquicksort(keys, indices, 0, Int(keys.length) - 1);
    for (Index i = 0; i < indices.length; ++i) getEngine()->scheduleParameterBang(indices[i], 0);
  }

  // Parameter setters: constrain, store, notify, then the number box.
  void param_01_value_set(number v) {
    if (!std::isfinite(v)) return;
    param_01_value = constrainToRange(PARAMS[0], v);
    sendParameter(0, false);
    notifyIfChanged(param_01_value, param_01_lastValue);
    numberobj_01_value_set(param_01_value);
  }
  void param_02_value_set(number v) {
    if (!std::isfinite(v)) return;
    param_02_value = constrainToRange(PARAMS[1], v);
    sendParameter(1, false);
    notifyIfChanged(param_02_value, param_02_lastValue);
  }
  void param_03_value_set(number v) {
    if (!std::isfinite(v)) return;
    param_03_value = VORN_Math::vorn_fround(constrainToRange(PARAMS[2], v));
    sendParameter(2, false);
    notifyIfChanged(param_03_value, param_03_lastValue);
  }
  void notifyIfChanged(number value, number& last) {
    if (value != last) {
      getEngine()->notifyStateChanged();
      last = value;
    }
  }
  void numberobj_01_value_set(number v) {
    if (!std::isfinite(v)) return;
    numberobj_01_value = v;
    getEngine()->sendNumMessage(TAG_VALOUT, OBJ_NUMBER_1, v, currentTime);
  }

  VORNSubpatcher_12 meter;
  MillisecondTime currentTime = 0;
  Index sampleOffset = 0;
  std::uint64_t sampleCount = 0;
  Index vectorSize = 0;
  Index maxBlockSize = 0;
  number sampleRate = 44100;
  number invSampleRate = 1 / 44100.0;
  bool didAllocateSignals = false;
  bool wasPrepared = false;
  bool isInitialized = false;
  SignalBuffer zeroBuffer;
  SignalBuffer dummyBuffer;
  SignalBuffer signal_01;
  number param_01_value = 0, param_02_value = 0, param_03_value = 0;
  number param_01_lastValue = 0, param_02_lastValue = 0, param_03_lastValue = 0;
  number numberobj_01_value = 0;
  DataRef delay_bufferobj;
  Float64BufferRef delay_view;
  Index delay_mask = 0;
  Index delay_write = 0;
  list probe_list;  // read past its end by the "probe" inport
};

PatcherInterface* createvornmatic() {
  return new vornmatic<EXTERNALENGINE>();
}

}  // namespace VORN
