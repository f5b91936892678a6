// "Lookahead~": delays both channels by 25..100 ms so a swell starts before its attack is heard.
#pragma once

#include "operators/delay_line.hpp"
#include "operators/number_box.hpp"
#include "operators/scale_map.hpp"
#include "section.hpp"

namespace VORN {

class VORNSubpatcher_875 final : public swell::Section {
 public:
  static constexpr double MAX_DELAY_MS = 100;
  static constexpr double CROSSFADE_MS = 50;

  void initialize() override;
  Index getNumInputChannels() const override { return 2; }
  Index getNumOutputChannels() const override { return 2; }
  void prepareToProcess(number sampleRate, Index maxBlockSize, bool force) override;
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override;
  Index getNumDataRefs() const override { return 2; }
  DataRef* getDataRef(DataRefIndex index) override;
  ConstCharPointer resolveTag(MessageTag tag) const override;
  void processNumMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                         number payload) override;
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
  number targetDelay() const { return delaytilde_01.target; }

 private:
  void sizeLine(ops::DelayLine& line, Float64BufferRef& view);
  void prepareLine(ops::DelayLine& line, Float64BufferRef& view, DataRefIndex index);
  void sendValue(MessageTag object, number value);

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
};

}  // namespace VORN
