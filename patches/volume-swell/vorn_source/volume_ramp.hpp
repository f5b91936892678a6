// "VolumeRamp~": the swell envelope, a raised cosine driven by a phase line and bent by Slope.
#pragma once

#include "operators/cosine_table.hpp"
#include "operators/line.hpp"
#include "operators/number_box.hpp"
#include "operators/scale_map.hpp"
#include "operators/scope_monitor.hpp"
#include "section.hpp"

namespace VORN {

class VORNSubpatcher_876 final : public swell::Section {
 public:
  static constexpr ClockId PHASE_LINE_END = -1621164530;
  static constexpr ClockId SLOPE_LINE_END = -62043057;

  void initialize() override;
  Index getNumInputChannels() const override { return 0; }
  Index getNumOutputChannels() const override { return 1; }
  void prepareToProcess(number sampleRate, Index maxBlockSize, bool force) override;
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override;
  Index getNumDataRefs() const override { return 0; }
  DataRef* getDataRef(DataRefIndex) override { return nullptr; }
  ConstCharPointer resolveTag(MessageTag tag) const override;
  void processNumMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                         number payload) override;
  void processBangMessage(MessageTag tag, MessageTag objectId, MillisecondTime time) override;
  void processDataViewUpdate(DataRefIndex index, MillisecondTime time) override;

  // Set-up the top patcher runs: scope lists and "setup" messages; then the cosine table's
  // size, channel and rate requests and its allocation (the top fills and announces it).
  void initializeObjects();
  void allocateDataRefs();
  SampleBufferRef& cosineTable() { return cycle_tilde_01_buffer; }

  // A new swell from the current event sample: "bangout" for the button, then the segments.
  void button_01_bangval_bang();
  void linetilde_01_segments_set(const list& segments);

  void numberobj_05_value_set(number v);  // Time in %
  void numberobj_04_value_set(number v);  // swell time in ms
  void numberobj_06_value_set(number v);  // Slope in %
  void numberobj_07_value_set(number v);  // warp amount

 private:
  void bindTable();
  void sendValue(MessageTag object, number value);
  template <class Scope>
  void watch(Scope& scope, list& values, MessageTag object, const SampleValue* signal, Index n);

  list swellSegments;      // [0.5, 5 ms, 1, swell time in ms]
  ops::Line linetilde_01;  // phase
  ops::Line linetilde_02;  // slope
  ops::CosineTable cycle_tilde_01;
  SampleBufferRef cycle_tilde_01_buffer;
  ops::ScopeMonitor scopetilde_01;  // "VolumeRamp~/scope~_obj-1", cosine
  ops::ScopeMonitor scopetilde_02;  // "VolumeRamp~/scope~_obj-11", raw envelope
  list scopetilde_01_values;
  list scopetilde_02_values;
  ops::NumberBox numberobj_04;                                      // "VolumeRamp~/number_obj-121"
  ops::NumberBox numberobj_05;                                      // "VolumeRamp~/number_obj-8"
  ops::NumberBox numberobj_06;                                      // "VolumeRamp~/number_obj-84"
  ops::NumberBox numberobj_07 = ops::NumberBox::with_range(-1, 1);  // "VolumeRamp~/number_obj-22"
  ops::ScaleMap scale_01{0, 100, 150, 1500, 1.9475};                // Time
  ops::ScaleMap scale_02{0, 100, 0, 0.5, 1};                        // Slope
  SignalBuffer zeroBuffer;
  SignalBuffer dummyBuffer;
  SignalBuffer phase;
  SignalBuffer cosine;
  SignalBuffer magnitude;
  SignalBuffer slope;
  SignalBuffer rawEnvelope;
};

}  // namespace VORN
