// The volume swell patcher: attack detection on the dry input restarts a volume envelope that
// fades the look-ahead-delayed audio in.
#pragma once

#include "attack_detection.hpp"
#include "lookahead.hpp"
#include "operators/number_box.hpp"
#include "operators/scope_monitor.hpp"
#include "runtime/vorn.hpp"
#include "tags.hpp"
#include "volume_ramp.hpp"

namespace VORN {

// The top patcher, for the runner's engine.
template <>
class vornmatic<EXTERNALENGINE> final : public TopPatcher<vornmatic<EXTERNALENGINE>, 4> {
  using Base = TopPatcher<vornmatic, 4>;
  friend Base;

 public:
  // Parameter indices.
  static constexpr ParameterIndex LOOKAHEAD = 0;
  static constexpr ParameterIndex SENSE = 1;
  static constexpr ParameterIndex TIME = 2;
  static constexpr ParameterIndex SLOPE = 3;
  // Every parameter is a percentage.
  static constexpr double PARAM_MIN = 0;
  static constexpr double PARAM_MAX = 100;

  static constexpr PatcherShape SHAPE = {.midiInputs = 1, .inputChannels = 2, .outputChannels = 3};
  static constexpr MessageInfo MESSAGES[] = {{"attack", Outport}};
  // Control Change 1, 3, 2 and 4 on any channel.
  static constexpr ControlChange CONTROL_CHANGES[] = {
      {1, -1, LOOKAHEAD}, {3, -1, TIME}, {2, -1, SENSE}, {4, -1, SLOPE}};
  static constexpr ParameterIndex PRESET_WRITE_ORDER[] = {LOOKAHEAD, TIME, SENSE, SLOPE};

  void prepareToProcess(number rate, Index maxBlock, bool force) override;
  // One block of at most the prepared size (the base splits longer ones and keeps the time).
  void processBlock(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
                    Index n);
  Index getNumDataRefs() const override { return 1; }
  DataRef* getDataRef(DataRefIndex index) override;

  // "button_obj-102": "bangout", then a new swell from the current event sample.
  void button_01_bangval_bang();

 private:
  // Steps of initialize().
  void assignDefaults();
  void initializeObjects();
  void allocateDataRefs();

  void numberobj_12_value_set(number v);  // "number_obj-29", lookahead
  void numberobj_13_value_set(number v);  // "number_obj-119", time
  void numberobj_14_value_set(number v);  // "number_obj-110", sense
  void numberobj_15_value_set(number v);  // "number_obj-24", slope

  DataRef VORNDefaultSinus;
  VORNSubpatcher_875 lookahead;        // "Lookahead~"
  VORNSubpatcher_876 volumeRamp;       // "VolumeRamp~"
  VORNSubpatcher_877 attackDetection;  // "AttackDetection~"
  ops::NumberBox numberobj_12;
  ops::NumberBox numberobj_13;
  ops::NumberBox numberobj_14;
  ops::NumberBox numberobj_15;
  ops::ScopeMonitor scopetilde_01;  // "scope~_obj-10"
  list scopetilde_01_values;
  SignalBuffer zeroBuffer;
  SignalBuffer dummyBuffer;
  SignalBuffer dL;
  SignalBuffer dR;
  SignalBuffer env;

 public:
  // Rows in parameter index order; each drives its box and, through it, a section.
  static constexpr ParameterRow<vornmatic> PARAMETERS[] = {
      {{"lookahead", PARAM_MIN, PARAM_MAX, 0, 1, 0, nullptr, "Lookahead", "%"},
       &vornmatic::numberobj_12_value_set},
      {{"sense", PARAM_MIN, PARAM_MAX, 0, 1, 0, nullptr, "Sense", "%"},
       &vornmatic::numberobj_14_value_set},
      {{"time", PARAM_MIN, PARAM_MAX, 0, 1, 0, nullptr, "Time", "%"},
       &vornmatic::numberobj_13_value_set},
      {{"slope", PARAM_MIN, PARAM_MAX, 0, 1, 0, nullptr, "Slope", "%"},
       &vornmatic::numberobj_15_value_set},
  };
  static constexpr NumberBoxRow<vornmatic> NUMBER_BOXES[] = {
      {swell::NUMBER_LOOKAHEAD, &vornmatic::numberobj_12, &vornmatic::numberobj_12_value_set},
      {swell::NUMBER_TIME, &vornmatic::numberobj_13, &vornmatic::numberobj_13_value_set},
      {swell::NUMBER_SENSE, &vornmatic::numberobj_14, &vornmatic::numberobj_14_value_set},
      {swell::NUMBER_SLOPE, &vornmatic::numberobj_15, &vornmatic::numberobj_15_value_set},
  };
  static constexpr ButtonRow<vornmatic> BUTTONS[] = {
      {swell::BUTTON_SWELL, &vornmatic::button_01_bangval_bang}};
  static constexpr TagEntry TAGS[] = {
      {swell::MONITOR, "monitor"},
      {swell::NUMBER_LOOKAHEAD, "number_obj-29"},
      {swell::NUMBER_SENSE, "number_obj-110"},
      {swell::NUMBER_TIME, "number_obj-119"},
      {swell::NUMBER_SLOPE, "number_obj-24"},
      {swell::BUTTON_SWELL, "button_obj-102"},
      {swell::SCOPE_ENVELOPE, "scope~_obj-10"},
  };
  auto sections() {
    return std::tuple{SectionEntry{lookahead, "Lookahead~"},
                      SectionEntry{volumeRamp, "VolumeRamp~"},
                      SectionEntry{attackDetection, "AttackDetection~"}};
  }
};

}  // namespace VORN
