// The binary boundary between a patch library and the runner: the patcher interface class
// tree (slot order fixed), the engine and preset-state interfaces the runner implements, and
// the records that cross the boundary.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/data_ref.hpp"
#include "runtime/list.hpp"
#include "runtime/types.hpp"

namespace VORN {

class EngineInterface;
class EngineLink;
class EventTarget;
class PatcherEventTarget;
class PatcherStateInterface;

// Filled by getParameterInfo into storage the runner provides (88 bytes on LP64).
struct ParameterInfo {
  std::int32_t kind;  // 0 for every parameter
  std::int32_t mode;  // 2 for every parameter
  double min;
  double max;
  double initialValue;
  double exponent;          // curve of normalization, 1 = linear
  std::int32_t steps;       // 0 continuous, else the number of discrete values
  std::uint8_t flags[5];    // written 0, 1, 1, 1, 1
  const char** enumValues;  // written only for enumerated parameters
  const char* displayName;
  const char* unit;
  std::int64_t signalIndex;  // -1 for every parameter
};

static_assert(sizeof(void*) != 8 ||
                  (sizeof(ParameterInfo) == 88 && offsetof(ParameterInfo, steps) == 40 &&
                   offsetof(ParameterInfo, flags) == 44 &&
                   offsetof(ParameterInfo, enumValues) == 56 &&
                   offsetof(ParameterInfo, signalIndex) == 80),
              "ParameterInfo must keep the runner's layout");

enum MessageKind : std::int64_t { Inport = 0, Outport = 1, NoMessage = 2 };

struct MessageInfo {
  const char* tag;
  std::int64_t kind;
};

// What an index past the last port and the runtime default return.
inline constexpr MessageInfo NullMessageInfo = {"", NoMessage};

// The runner's engine. The patches call only the named slots; the others exist in the table.
class EngineInterface {
 public:
  virtual void scheduleClockEvent(EventTarget* target, ClockId index, MillisecondTime time) = 0;
  virtual void scheduleClockEventWithValue(EventTarget* target, ClockId index, MillisecondTime time,
                                           ParameterValue value) = 0;
  virtual void unusedSlot2() {}
  virtual void unusedSlot3() {}
  virtual void unusedSlot4() {}
  virtual void unusedSlot5() {}
  virtual void unusedSlot6() {}
  virtual void sendDataRefUpdated(DataRefIndex index) = 0;
  virtual void sendTempoEvent(number tempo) = 0;
  virtual void sendTransportEvent(TransportState state) = 0;
  virtual void sendBeatTimeEvent(number beatTime) = 0;
  virtual void sendTimeSignatureEvent(Int numerator, Int denominator) = 0;
  virtual void sendNumMessage(MessageTag tag, MessageTag objectId, number payload,
                              MillisecondTime time) = 0;
  virtual void sendListMessage(MessageTag tag, MessageTag objectId, const list& payload,
                               MillisecondTime time) = 0;
  virtual void sendBangMessage(MessageTag tag, MessageTag objectId, MillisecondTime time) = 0;
  virtual void notifyParameterValueChanged(ParameterIndex index, bool ignoreValue,
                                           ParameterValue value) = 0;
  virtual void unusedSlot16() {}
  virtual void scheduleParameterBang(ParameterIndex index, MillisecondTime time) = 0;
  virtual ~EngineInterface() = default;  // slots 18 and 19
  virtual MillisecondTime getCurrentTime() = 0;
  virtual void notifyStateChanged() = 0;
};

// The runner's nested key/value state used for presets.
class PatcherStateInterface {
 public:
  virtual ~PatcherStateInterface() = default;  // slots 0 and 1
  virtual PatcherStateInterface& getSubState(const char* key) = 0;
  virtual void unusedSlot3() {}
  virtual void unusedSlot4() {}
  virtual void unusedSlot5() {}
  virtual bool isEmpty() const = 0;
  virtual void unusedSlot7() {}
  virtual void setFloat(const char* key, double value) = 0;
  virtual void unusedSlot9() {}
  virtual void unusedSlot10() {}
  virtual void unusedSlot11() {}
  virtual void unusedSlot12() {}
  virtual void unusedSlot13() {}
  virtual void unusedSlot14() {}
  virtual void unusedSlot15() {}
  virtual void unusedSlot16() {}
  virtual void unusedSlot17() {}
  virtual void unusedSlot18() {}
  virtual void setString(const char* key, const char* value) = 0;
  virtual void unusedSlot20() {}
  virtual void unusedSlot21() {}
  virtual double getFloat(const char* key) = 0;
};

// Primary slots 0-10.
class ParameterInterface {
 public:
  virtual Index getNumParameters() const = 0;
  virtual ConstCharPointer getParameterName(ParameterIndex index) const = 0;
  virtual ConstCharPointer getParameterId(ParameterIndex index) const = 0;
  virtual void getParameterInfo(ParameterIndex index, ParameterInfo* info) const = 0;
  virtual ParameterValue getParameterValue(ParameterIndex index) = 0;
  virtual void setParameterValue(ParameterIndex index, ParameterValue value,
                                 MillisecondTime time) = 0;
  virtual ParameterValue getParameterNormalized(ParameterIndex index) {
    return convertToNormalizedParameterValue(index, getParameterValue(index));
  }
  virtual void setParameterValueNormalized(ParameterIndex index, ParameterValue value,
                                           MillisecondTime time) {
    setParameterValue(index, convertFromNormalizedParameterValue(index, value), time);
  }
  virtual ParameterValue convertToNormalizedParameterValue(ParameterIndex index,
                                                           ParameterValue value) const = 0;
  virtual ParameterValue convertFromNormalizedParameterValue(ParameterIndex index,
                                                             ParameterValue value) const = 0;
  virtual ParameterValue constrainParameterValue(ParameterIndex index,
                                                 ParameterValue value) const = 0;

 protected:
  ~ParameterInterface() = default;
};

// Primary slots 11-15.
class BaseInterface : public ParameterInterface {
 public:
  virtual void initialize() = 0;
  virtual Index getNumMidiInputPorts() const = 0;
  virtual Index getNumMidiOutputPorts() const = 0;
  virtual Index getNumInputChannels() const = 0;
  virtual Index getNumOutputChannels() const = 0;

 protected:
  ~BaseInterface() = default;
};

// Primary slots 16-17.
class ProcessInterface : public BaseInterface {
 public:
  virtual void prepareToProcess(number sampleRate, Index maxBlockSize, bool force = false) = 0;
  virtual void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                       Index numOutputs, Index n) = 0;

 protected:
  ~ProcessInterface() = default;
};

// Event slots 0-9.
class EventTarget {
 public:
  virtual void processMidiEvent(MillisecondTime time, int port, ConstByteArray data,
                                Index length) = 0;
  virtual void processClockEvent(MillisecondTime time, ClockId index, bool hasValue,
                                 ParameterValue value) = 0;
  virtual void processNormalizedParameterEvent(ParameterIndex index, ParameterValue value,
                                               MillisecondTime time) = 0;
  virtual void processParameterEvent(ParameterIndex index, ParameterValue value,
                                     MillisecondTime time) = 0;
  virtual void processOutletEvent(EngineLink* sender, OutletIndex index, ParameterValue value,
                                  MillisecondTime time) = 0;
  virtual void processOutletAtCurrentTime(EngineLink* sender, OutletIndex index,
                                          ParameterValue value) = 0;
  virtual void processDataViewUpdate(DataRefIndex index, MillisecondTime time) = 0;
  virtual void processNumMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                                 number payload) = 0;
  virtual void processListMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                                  const list& payload) = 0;
  virtual void processBangMessage(MessageTag tag, MessageTag objectId, MillisecondTime time) = 0;

 protected:
  ~EventTarget() = default;
};

// Event slots 10-15; the timing events do nothing unless a class follows the transport.
class PatcherEventTarget : public EventTarget {
 public:
  virtual void processTempoEvent(MillisecondTime, number) {}
  virtual void processTransportEvent(MillisecondTime, TransportState) {}
  virtual void processBeatTimeEvent(MillisecondTime, number) {}
  virtual void processTimeSignatureEvent(MillisecondTime, Int, Int) {}
  virtual void processBBUEvent(MillisecondTime, number, number, number) {}
  virtual void processParameterBangEvent(ParameterIndex index, MillisecondTime time) = 0;

 protected:
  ~PatcherEventTarget() = default;
};

// Link to the runner's engine (written by the runner, or by the parent for a section) and to
// the parent's event part (null in the top patcher).
class EngineLink {
 public:
  virtual EngineInterface* getEngine() const { return engine; }

  EngineInterface* engine = nullptr;
  PatcherEventTarget* patcher = nullptr;

 protected:
  ~EngineLink() = default;
};

class ProbingInterface {
 public:
  virtual Index getProbingChannels(MessageTag) const { return 0; }

 protected:
  ~ProbingInterface() = default;
};

// The patcher as the runner sees it: primary slots 18-37 follow ProcessInterface's.
class PatcherInterface : public ProcessInterface,
                         public PatcherEventTarget,
                         public EngineLink,
                         public ProbingInterface {
 public:
  using BaseInterface::initialize;

  virtual ~PatcherInterface() = default;
  virtual void destroy() = 0;
  virtual void dump() {}
  virtual void extractState(PatcherStateInterface& state) = 0;
  virtual void initialize(PatcherStateInterface&) { initialize(); }
  virtual void getPreset(PatcherStateInterface& state) = 0;
  virtual void setPreset(MillisecondTime time, PatcherStateInterface& state) = 0;
  virtual Index getNumDataRefs() const = 0;
  virtual DataRef* getDataRef(DataRefIndex index) = 0;
  virtual Index getNumSignalInParameters() const = 0;
  virtual Index getNumSignalOutParameters() const = 0;
  virtual ConstCharPointer resolveTag(MessageTag tag) const = 0;
  virtual Index getNumMessages() const { return 0; }
  virtual const MessageInfo& getMessageInfo(Index) const { return NullMessageInfo; }
  virtual Index getMaxBlockSize() const = 0;
  virtual number getSampleRate() const = 0;
  virtual bool hasFixedVectorSize() const = 0;
  virtual MillisecondTime getPatcherTime() const = 0;
  virtual void sendParameter(ParameterIndex index, bool ignoreValue) = 0;
};

class PatcherInterfaceImpl : public PatcherInterface {
 public:
  void destroy() override { delete this; }

  // Parameter events go to the setters; a bang sets the current value again so that it is
  // reported and acted on anew.
  void processParameterEvent(ParameterIndex index, ParameterValue value,
                             MillisecondTime time) override {
    setParameterValue(index, value, time);
  }
  void processParameterBangEvent(ParameterIndex index, MillisecondTime time) override {
    setParameterValue(index, getParameterValue(index), time);
  }
  void processNormalizedParameterEvent(ParameterIndex index, ParameterValue value,
                                       MillisecondTime time) override {
    setParameterValueNormalized(index, value, time);
  }
};

// The template argument of every generated top class: the runner's engine. A library
// specialises vornmatic<EXTERNALENGINE> as its top class.
using EXTERNALENGINE = EngineInterface;
template <class ENGINE>
class vornmatic;

// The library's factory, defined by the generated patcher; GetPatcherFactoryFunction returns it.
using PatcherFactoryFunctionPtr = PatcherInterface* (*)();
PatcherInterface* createvornmatic();

}  // namespace VORN
