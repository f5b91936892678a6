// "VolumeRamp~": the swell envelope, a raised cosine driven by a phase line and bent by Slope.
#pragma once

#include "operators/cosine_table.hpp"
#include "operators/line.hpp"
#include "operators/number_box.hpp"
#include "operators/scale_map.hpp"
#include "operators/scope_monitor.hpp"
#include "runtime/vorn.hpp"
#include "tags.hpp"

namespace VORN {

class VORNSubpatcher_876 final : public SectionPatcher<VORNSubpatcher_876> {
  friend SectionPatcher;

 public:
  static constexpr PatcherShape SHAPE = {.outputChannels = 1};
  static constexpr ValinGuard VALIN_GUARD = ValinGuard::DropNonFinite;
  static constexpr ClockId PHASE_LINE_END = -1621164530;
  static constexpr ClockId SLOPE_LINE_END = -62043057;

  void prepareToProcess(number rate, Index maxBlock, bool force) override;
  void processBlock(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
                    Index n);
  void processDataViewUpdate(DataRefIndex index, MillisecondTime time) override;

  // Set-up the top patcher runs: scope lists and "setup" messages; then the cosine table's
  // size, channel and rate requests and its allocation (the top fills and announces it).
  void initializeObjects();
  void allocateDataRefs();
  SampleBufferRef& cosine_table() { return cycle_tilde_01_buffer; }

  // A new swell from the current event sample: "bangout" for the button, then the segments.
  void button_01_bangval_bang();
  void linetilde_01_segments_set(const list& segments);

  void numberobj_05_value_set(number v);  // Time in %
  void numberobj_04_value_set(number v);  // swell time in ms
  void numberobj_06_value_set(number v);  // Slope in %
  void numberobj_07_value_set(number v);  // warp amount

 private:
  void assignDefaults();
  void bind_table();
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

 public:
  static constexpr NumberBoxRow<VORNSubpatcher_876> NUMBER_BOXES[] = {
      {swell::VR_NUMBER_MS, &VORNSubpatcher_876::numberobj_04,
       &VORNSubpatcher_876::numberobj_04_value_set},
      {swell::VR_NUMBER_TIME, &VORNSubpatcher_876::numberobj_05,
       &VORNSubpatcher_876::numberobj_05_value_set},
      {swell::VR_NUMBER_WARP, &VORNSubpatcher_876::numberobj_07,
       &VORNSubpatcher_876::numberobj_07_value_set},
      {swell::VR_NUMBER_SLOPE, &VORNSubpatcher_876::numberobj_06,
       &VORNSubpatcher_876::numberobj_06_value_set},
  };
  static constexpr ButtonRow<VORNSubpatcher_876> BUTTONS[] = {
      {swell::VR_BUTTON, &VORNSubpatcher_876::button_01_bangval_bang}};
  static constexpr TagEntry TAGS[] = {
      {swell::MONITOR, "monitor"},
      {swell::VR_BUTTON, "VolumeRamp~/button_obj-3"},
      {swell::VR_SCOPE_COSINE, "VolumeRamp~/scope~_obj-1"},
      {swell::VR_SCOPE_ENVELOPE, "VolumeRamp~/scope~_obj-11"},
      {swell::VR_NUMBER_TIME, "VolumeRamp~/number_obj-8"},
      {swell::VR_NUMBER_MS, "VolumeRamp~/number_obj-121"},
      {swell::VR_NUMBER_SLOPE, "VolumeRamp~/number_obj-84"},
      {swell::VR_NUMBER_WARP, "VolumeRamp~/number_obj-22"},
  };
};

}  // namespace VORN
