// The volume swell patcher: attack detection on the dry input restarts a volume envelope that
// fades the look-ahead-delayed audio in.
#pragma once

#include "attack_detection.hpp"
#include "lookahead.hpp"
#include "operators/number_box.hpp"
#include "operators/parameter.hpp"
#include "operators/scope_monitor.hpp"
#include "runtime/vorn.hpp"
#include "volume_ramp.hpp"

namespace VORN {

template <class ENGINE>
class vornmatic;

// The top patcher, for the runner's engine.
template <>
class vornmatic<EXTERNALENGINE> final : public PatcherInterfaceImpl {
 public:
  static constexpr Index NUM_PARAMETERS = 4;
  // Parameter indices.
  static constexpr ParameterIndex LOOKAHEAD = 0;
  static constexpr ParameterIndex SENSE = 1;
  static constexpr ParameterIndex TIME = 2;
  static constexpr ParameterIndex SLOPE = 3;
  // Every parameter is a percentage.
  static constexpr double PARAM_MIN = 0;
  static constexpr double PARAM_MAX = 100;

  // ParameterInterface
  Index getNumParameters() const override { return NUM_PARAMETERS; }
  ConstCharPointer getParameterName(ParameterIndex index) const override;
  ConstCharPointer getParameterId(ParameterIndex index) const override;
  void getParameterInfo(ParameterIndex index, ParameterInfo* info) const override;
  ParameterValue getParameterValue(ParameterIndex index) override;
  void setParameterValue(ParameterIndex index, ParameterValue value, MillisecondTime time) override;
  ParameterValue convertToNormalizedParameterValue(ParameterIndex index,
                                                   ParameterValue value) const override;
  ParameterValue convertFromNormalizedParameterValue(ParameterIndex index,
                                                     ParameterValue value) const override;
  ParameterValue constrainParameterValue(ParameterIndex index, ParameterValue value) const override;

  // BaseInterface and ProcessInterface
  void initialize() override;
  Index getNumMidiInputPorts() const override { return 1; }
  Index getNumMidiOutputPorts() const override { return 0; }
  Index getNumInputChannels() const override { return 2; }
  Index getNumOutputChannels() const override { return 3; }
  void prepareToProcess(number sampleRate, Index maxBlockSize, bool force) override;
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override;

  // PatcherInterface
  void extractState(PatcherStateInterface&) override {}
  void getPreset(PatcherStateInterface& state) override;
  void setPreset(MillisecondTime time, PatcherStateInterface& state) override;
  Index getNumDataRefs() const override { return 1; }
  DataRef* getDataRef(DataRefIndex index) override;
  Index getNumSignalInParameters() const override { return 0; }
  Index getNumSignalOutParameters() const override { return 0; }
  ConstCharPointer resolveTag(MessageTag tag) const override;
  Index getNumMessages() const override { return 1; }
  const MessageInfo& getMessageInfo(Index index) const override;
  Index getMaxBlockSize() const override { return maxvs; }
  number getSampleRate() const override { return sr; }
  bool hasFixedVectorSize() const override { return false; }
  MillisecondTime getPatcherTime() const override { return _currentTime; }
  void sendParameter(ParameterIndex index, bool ignoreValue) override;

  // Events
  void processMidiEvent(MillisecondTime time, int port, ConstByteArray data, Index length) override;
  void processDataViewUpdate(DataRefIndex index, MillisecondTime time) override;
  void processNormalizedParameterEvent(ParameterIndex index, ParameterValue value,
                                       MillisecondTime time) override;
  void processNumMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                         number payload) override;
  void processListMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                          const list& payload) override;
  void processBangMessage(MessageTag tag, MessageTag objectId, MillisecondTime time) override;
  void processClockEvent(MillisecondTime, ClockId, bool, ParameterValue) override {}
  void processOutletAtCurrentTime(EngineLink*, OutletIndex, ParameterValue) override {}
  void processOutletEvent(EngineLink* sender, OutletIndex index, ParameterValue value,
                          MillisecondTime time) override;

  void updateTime(MillisecondTime time);
  // "button_obj-102": "bangout", then a new swell from the current event sample.
  void button_01_bangval_bang();

 private:
  // One MIDI Control Change binding onto a parameter.
  struct ControlBinding {
    number controller = 0;
    number channel = -1;  // -1: any channel
    number lastValue = 0;
    number factor = 0.007874015748;  // about 1/127
    number normalized = 0;
    ParameterIndex parameter = 0;
  };

  void param_01_value_set(number v);  // lookahead
  void param_02_value_set(number v);  // time
  void param_03_value_set(number v);  // sense
  void param_04_value_set(number v);  // slope
  bool setParameter(ParameterIndex index, number v);
  void numberobj_12_value_set(number v);  // "number_obj-29", lookahead
  void numberobj_13_value_set(number v);  // "number_obj-119", time
  void numberobj_14_value_set(number v);  // "number_obj-110", sense
  void numberobj_15_value_set(number v);  // "number_obj-24", slope
  void initializeObjects();
  void allocateDataRefs();

  DataRef VORNDefaultSinus;
  indexlist paramInitIndices;
  indexlist paramInitOrder;
  VORNSubpatcher_875 lookahead;               // "Lookahead~"
  VORNSubpatcher_876 volumeRamp;              // "VolumeRamp~"
  VORNSubpatcher_877 attackDetection;         // "AttackDetection~"
  ops::Parameter parameters[NUM_PARAMETERS];  // in parameter index order
  ops::NumberBox numberobj_12;
  ops::NumberBox numberobj_13;
  ops::NumberBox numberobj_14;
  ops::NumberBox numberobj_15;
  ControlBinding ctlin[4];
  ops::ScopeMonitor scopetilde_01;  // "scope~_obj-10"
  list scopetilde_01_values;

  MillisecondTime _currentTime = 0;
  Index sampleOffsetIntoNextAudioBuffer = 0;
  std::uint64_t audioProcessSampleCount = 0;
  Index vs = 0;
  Index maxvs = 0;
  number sr = 44100;
  number invsr = 1 / 44100.0;
  bool didAllocateSignals = false;
  bool isInitialized = false;
  SignalBuffer zeroBuffer;
  SignalBuffer dummyBuffer;
  SignalBuffer dL;
  SignalBuffer dR;
  SignalBuffer env;
};

}  // namespace VORN
