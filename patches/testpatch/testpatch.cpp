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

// Smallest power of two >= n (at least 2).
Index next_power_of_two(Index n) {
  Index p = 2;
  while (p < n) p <<= 1;
  return p;
}

}  // namespace

template <>
class vornmatic<EXTERNALENGINE> final : public TopPatcher<vornmatic<EXTERNALENGINE>, 3> {
  using Base = TopPatcher<vornmatic, 3>;
  friend Base;

 public:
  static constexpr MessageTag TAG_HELLO = sdbm("hello");
  static constexpr MessageTag TAG_PEAK = sdbm("peak");
  static constexpr MessageTag TAG_SEED = sdbm("seed");
  static constexpr MessageTag TAG_DRAW = sdbm("draw");
  static constexpr MessageTag TAG_PROBE = sdbm("probe");
  static constexpr MessageTag TAG_RANDOM = sdbm("random");
  static constexpr MessageTag TAG_TEMPO = sdbm("tempo");
  static constexpr MessageTag TAG_TRANSPORT = sdbm("transport");
  static constexpr MessageTag OBJ_NUMBER_1 = sdbm("number_obj-1");

  static constexpr PatcherShape SHAPE = {.midiInputs = 1, .inputChannels = 2, .outputChannels = 2};
  static constexpr MessageInfo MESSAGES[] = {
      {"hello", Inport}, {"seed", Inport},    {"draw", Inport},   {"probe", Inport},
      {"peak", Outport}, {"random", Outport}, {"tempo", Outport}, {"transport", Outport}};
  static constexpr ControlChange CONTROL_CHANGES[] = {{1, -1, 0, 1 / 127.0}};  // CC 1: gain

  void prepareToProcess(number rate, Index maxBlock, bool force) override {
    if (prepareBlockState(rate, maxBlock, zeroBuffer, dummyBuffer, signal_01) || force) {
      delay_view->setSize(next_power_of_two(Index(sampleRate / 10)));
      getEngine()->sendDataRefUpdated(delay_bufferobj.index);
      measure_delay();
    }
    prepareSections(rate, maxBlock, force);
  }

  void processBlock(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
                    Index n) {
    const auto [in_l, in_r, out_l, out_r] =
        stereoChannels(inputs, numInputs, outputs, numOutputs, zeroBuffer, dummyBuffer);

    const double gain = parameterValue(0);
    const double drive = 1 + parameterValue(1) / 100;
    const Index delay = Index(parameterValue(2)) * 32;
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
  }

  Index getNumDataRefs() const override { return 1; }
  DataRef* getDataRef(DataRefIndex index) override {
    return index == 0 ? &delay_bufferobj : nullptr;
  }

  // Events beyond the tables: the inports, the delay buffer's view and the transport.
  void processNumMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                         number payload) override {
    updateTime(time);
    if (tag == TAG_SEED && objectId == 0) xoshiro_reset(payload, s_globalRandom);
    Base::processNumMessage(tag, objectId, time, payload);
  }
  void processBangMessage(MessageTag tag, MessageTag objectId, MillisecondTime time) override {
    updateTime(time);
    if (objectId == 0) {
      if (tag == TAG_HELLO) console->log(Info, "hello from the test patch");
      if (tag == TAG_DRAW) getEngine()->sendNumMessage(TAG_RANDOM, 0, globalrandom(), currentTime);
      if (tag == TAG_PROBE) static_cast<void>(probe_list[probe_list.length]);
    }
    Base::processBangMessage(tag, objectId, time);
  }
  void processDataViewUpdate(DataRefIndex index, MillisecondTime time) override {
    Base::processDataViewUpdate(index, time);
    if (index == 0 && delay_view) {
      delay_view->reInit();
      measure_delay();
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

 private:
  // Steps of initialize().
  void assignDefaults() {
    delay_bufferobj.setup("testpatch_delay_bufferobj", 0);
    numberobj_01_value = 0;
    delay_write = 0;
  }
  void bindDataViews() { delay_view = new Float64Buffer(delay_bufferobj); }
  void initializeObjects() {
    announceNumberBoxes({OBJ_NUMBER_1});
    meter.initializeObjects();
    delay_view->requestSize(next_power_of_two(Index(sampleRate / 10)), 1);
  }
  void allocateDataRefs() {
    delay_view->allocateIfNeeded();
    if (delay_bufferobj.requestedSize) {
      if (delay_bufferobj.fresh) delay_bufferobj.clear();
      getEngine()->sendDataRefUpdated(delay_bufferobj.index);
    }
    measure_delay();
  }
  void scheduleStartupEvents() {
    meter.updateTime(getEngine()->getCurrentTime());
    getEngine()->scheduleClockEvent(&meter, VORNSubpatcher_12::CLOCK_STARTUP,
                                    meter.getPatcherTime());
  }

  // The ring's mask from the view's current frame count (a power of two, or 0 without memory:
  // a buffer the runner replaced with another size is re-measured before use).
  void measure_delay() {
    const Index frames = delay_view->frames;
    delay_mask = frames && (frames & (frames - 1)) == 0 ? frames - 1 : 0;
  }

  // The gain's number box.
  void numberobj_01_value_set(number v) {
    if (!std::isfinite(v)) return;
    numberobj_01_value = v;
    sendValout(OBJ_NUMBER_1, v);
  }

  VORNSubpatcher_12 meter;
  SignalBuffer zeroBuffer;
  SignalBuffer dummyBuffer;
  SignalBuffer signal_01;
  number numberobj_01_value = 0;
  DataRef delay_bufferobj;
  Float64BufferRef delay_view;
  Index delay_mask = 0;
  Index delay_write = 0;
  list probe_list;  // read past its end by the "probe" inport

 public:
  static constexpr ParameterRow<vornmatic> PARAMETERS[] = {
      {{"gain", 0, 1, 0.5, 1, 0, nullptr, "Gain", ""}, &vornmatic::numberobj_01_value_set},
      {{"drive", 0, 100, 0, 2, 0, nullptr, "Drive", "%"}},
      {{"mode", 0, 2, 0, 1, 3, MODE_TEXTS, "Mode", ""}},
  };
  static constexpr NumberBoxRow<vornmatic> NUMBER_BOXES[] = {
      {OBJ_NUMBER_1, nullptr, &vornmatic::numberobj_01_value_set}};
  static constexpr TagEntry TAGS[] = {
      {TAG_HELLO, "hello"}, {TAG_PEAK, "peak"},           {TAG_SEED, "seed"},
      {TAG_DRAW, "draw"},   {TAG_PROBE, "probe"},         {TAG_RANDOM, "random"},
      {TAG_TEMPO, "tempo"}, {TAG_TRANSPORT, "transport"}, {OBJ_NUMBER_1, "number_obj-1"},
  };
  auto sections() { return std::tuple{SectionEntry{meter, "Meter~"}}; }
};

PatcherInterface* createvornmatic() {
  return new vornmatic<EXTERNALENGINE>();
}

}  // namespace VORN
