// "AttackDetection~": finds note attacks in the undelayed input and restarts the swell.
#pragma once

#include "operators/average_absolute.hpp"
#include "operators/edge_detector.hpp"
#include "operators/hysteresis_comparator.hpp"
#include "operators/level_ramp.hpp"
#include "operators/number_box.hpp"
#include "operators/peak_stage.hpp"
#include "operators/scale_map.hpp"
#include "operators/toggle.hpp"
#include "runtime/vorn.hpp"
#include "tags.hpp"

namespace VORN {

class VORNSubpatcher_877 final : public SectionPatcher<VORNSubpatcher_877> {
  friend SectionPatcher;

 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 2};
  static constexpr ValinGuard VALIN_GUARD = ValinGuard::DropNonFinite;
  static constexpr ClockId LEVEL_PEAK = 252884992;
  static constexpr ClockId MEAN_PEAK = 1812006465;
  static constexpr ClockId FALL = -1584063977;
  static constexpr ClockId RISE = -611950441;

  void prepareToProcess(number rate, Index maxBlock, bool force) override;
  void processBlock(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
                    Index n);
  Index getNumDataRefs() const override { return 1; }
  DataRef* getDataRef(DataRefIndex index) override;
  void processClockEvent(MillisecondTime time, ClockId index, bool hasValue,
                         ParameterValue value) override;
  void processDataViewUpdate(DataRefIndex index, MillisecondTime time) override;

  // Set-up the top patcher runs: "setup" messages, window length and buffer request; then the
  // window buffer's allocation and announcement.
  void initializeObjects();
  void allocateDataRefs();

  void numberobj_10_value_set(number v);  // Sense in %: Q, S and the gate
  void numberobj_08_value_set(number v);  // gap since the last fall, ms: the gap test
  void button_02_bangval_bang();          // rise
  void button_03_bangval_bang();          // fall
  void button_04_bangval_bang();          // accepted attack

  number gate() const { return G; }
  number threshold_offset() const { return S; }
  number quiet_gap() const { return Q; }

 private:
  void assignDefaults();
  void numberobj_09_value_set(number v);      // Q
  void numberobj_11_value_set(number v);      // S
  void toggle_01_value_number_set(number v);  // gate
  void toggle_02_value_number_set(number v);  // gap test result
  void bind_window();

  number G = 0;      // gate, 0 or 1
  number S = 50;     // threshold offset
  number Q = 1000;   // quiet gap, ms
  number L = 0;      // last level peak
  number A = 0;      // last mean peak
  number t_off = 0;  // time of the last fall, ms
  ops::LevelRamp ramp_01;
  ops::AverageAbsolute average_absolute_tilde_01;
  ops::PeakStage peak_level;  // 10 ms over the gated input
  ops::PeakStage peak_mean;   // 5 ms over the running mean
  ops::HysteresisComparator comparator_01;
  ops::EdgeDetector edge_01;
  ops::NumberBox numberobj_10;  // "AttackDetection~/number_obj-61", Sense
  ops::NumberBox numberobj_09;  // "AttackDetection~/number_obj-58", Q
  ops::NumberBox numberobj_11;  // "AttackDetection~/number_obj-29", S
  ops::NumberBox numberobj_08;  // "AttackDetection~/number_obj-74", gap
  ops::Toggle toggle_01;        // "AttackDetection~/toggle_obj-64", gate
  ops::Toggle toggle_02;        // "AttackDetection~/toggle_obj-16", gap test
  ops::ScaleMap scale_gap{0, 100, 1000, 0, 0.5};
  ops::ScaleMap scale_offset{0, 100, 100, 0, 0.5};
  DataRef average_absolute_tilde_01_av_bufferobj;
  Float64BufferRef average_absolute_tilde_01_av_buffer;
  SignalBuffer zeroBuffer;
  SignalBuffer spareBuffer;
  SignalBuffer level;      // V
  SignalBuffer mean;       // M
  SignalBuffer gated;      // K
  SignalBuffer threshold;  // T

 public:
  // Toggles take "valin" like boxes but have no format.
  static constexpr NumberBoxRow<VORNSubpatcher_877> NUMBER_BOXES[] = {
      {swell::AD_NUMBER_SENSE, &VORNSubpatcher_877::numberobj_10,
       &VORNSubpatcher_877::numberobj_10_value_set},
      {swell::AD_NUMBER_GAP, &VORNSubpatcher_877::numberobj_09,
       &VORNSubpatcher_877::numberobj_09_value_set},
      {swell::AD_NUMBER_OFFSET, &VORNSubpatcher_877::numberobj_11,
       &VORNSubpatcher_877::numberobj_11_value_set},
      {swell::AD_NUMBER_SINCE_FALL, &VORNSubpatcher_877::numberobj_08,
       &VORNSubpatcher_877::numberobj_08_value_set},
      {swell::AD_TOGGLE_GATE, nullptr, &VORNSubpatcher_877::toggle_01_value_number_set},
      {swell::AD_TOGGLE_ACCEPT, nullptr, &VORNSubpatcher_877::toggle_02_value_number_set},
  };
  static constexpr ButtonRow<VORNSubpatcher_877> BUTTONS[] = {
      {swell::AD_BUTTON_RISE, &VORNSubpatcher_877::button_02_bangval_bang},
      {swell::AD_BUTTON_FALL, &VORNSubpatcher_877::button_03_bangval_bang},
      {swell::AD_BUTTON_ATTACK, &VORNSubpatcher_877::button_04_bangval_bang},
  };
  static constexpr TagEntry TAGS[] = {
      {swell::ATTACK, "attack"},
      {swell::AD_NUMBER_SENSE, "AttackDetection~/number_obj-61"},
      {swell::AD_NUMBER_GAP, "AttackDetection~/number_obj-58"},
      {swell::AD_NUMBER_OFFSET, "AttackDetection~/number_obj-29"},
      {swell::AD_NUMBER_SINCE_FALL, "AttackDetection~/number_obj-74"},
      {swell::AD_TOGGLE_GATE, "AttackDetection~/toggle_obj-64"},
      {swell::AD_TOGGLE_ACCEPT, "AttackDetection~/toggle_obj-16"},
      {swell::AD_BUTTON_RISE, "AttackDetection~/button_obj-78"},
      {swell::AD_BUTTON_FALL, "AttackDetection~/button_obj-80"},
      {swell::AD_BUTTON_ATTACK, "AttackDetection~/button_obj-53"},
      {0, ""},
  };
};

}  // namespace VORN
