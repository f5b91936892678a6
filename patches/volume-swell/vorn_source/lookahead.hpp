// "Lookahead~": delays both channels by 25..100 ms so a swell starts before its attack is heard.
#pragma once

#include "operators/delay_line.hpp"
#include "operators/number_box.hpp"
#include "operators/scale_map.hpp"
#include "runtime/vorn.hpp"
#include "tags.hpp"

namespace VORN {

class VORNSubpatcher_875 final : public SectionPatcher<VORNSubpatcher_875> {
  friend SectionPatcher;

 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 2, .outputChannels = 2};
  static constexpr ValinGuard VALIN_GUARD = ValinGuard::DropNonFinite;
  static constexpr double MAX_DELAY_MS = 100;
  static constexpr double CROSSFADE_MS = 50;

  void prepareToProcess(number rate, Index maxBlock, bool force) override;
  void processBlock(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
                    Index n);
  Index getNumDataRefs() const override { return 2; }
  DataRef* getDataRef(DataRefIndex index) override;
  void processDataViewUpdate(DataRefIndex index, MillisecondTime time) override;

  // Set-up the top patcher runs for this section: line sizing and "setup" messages, then the
  // allocation and announcement of both delay buffers.
  void initializeObjects();
  void allocateDataRefs();

  // Lookahead in %: scaled to ms, converted to samples, the target of both lines.
  void numberobj_02_value_set(number v);
  // Look-ahead time in ms.
  void numberobj_03_value_set(number v);
  // Delay in samples.
  void numberobj_01_value_set(number v);

  number delaytilde_01_del_read(number delay) { return delaytilde_01.read(delay); }
  number delaytilde_02_del_read(number delay) { return delaytilde_02.read(delay); }
  number target_delay() const { return delaytilde_01.target; }

 private:
  void assignDefaults();
  void size_line(ops::DelayLine& line, Float64BufferRef& view);
  void prepare_line(ops::DelayLine& line, Float64BufferRef& view, DataRefIndex index);

  ops::NumberBox numberobj_01;  // "Lookahead~/number_obj-10", samples
  ops::NumberBox numberobj_02;  // "Lookahead~/number_obj-6", percent
  ops::NumberBox numberobj_03;  // "Lookahead~/number_obj-31", ms
  ops::ScaleMap scale_01{0, 100, 25, 100, 1.585};
  ops::DelayLine delaytilde_01;  // left
  ops::DelayLine delaytilde_02;  // right
  bool delaytilde_01_setupDone = false;
  bool delaytilde_02_setupDone = false;
  DataRef delaytilde_01_del_bufferobj;
  DataRef delaytilde_02_del_bufferobj;
  Float64BufferRef delaytilde_01_del_buffer;
  Float64BufferRef delaytilde_02_del_buffer;
  SignalBuffer zeroBuffer;
  SignalBuffer dummyBuffer;

 public:
  static constexpr NumberBoxRow<VORNSubpatcher_875> NUMBER_BOXES[] = {
      {swell::LA_NUMBER_PERCENT, &VORNSubpatcher_875::numberobj_02,
       &VORNSubpatcher_875::numberobj_02_value_set},
      {swell::LA_NUMBER_MS, &VORNSubpatcher_875::numberobj_03,
       &VORNSubpatcher_875::numberobj_03_value_set},
      {swell::LA_NUMBER_SAMPLES, &VORNSubpatcher_875::numberobj_01,
       &VORNSubpatcher_875::numberobj_01_value_set},
  };
  static constexpr TagEntry TAGS[] = {
      {swell::LA_NUMBER_SAMPLES, "Lookahead~/number_obj-10"},
      {swell::LA_NUMBER_PERCENT, "Lookahead~/number_obj-6"},
      {swell::LA_NUMBER_MS, "Lookahead~/number_obj-31"},
  };
};

}  // namespace VORN
