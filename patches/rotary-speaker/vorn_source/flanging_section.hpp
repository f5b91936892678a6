// FlangingLow~ and FlangingHigh~: each band's flanger, a short delay per channel swept by the
// rotor phase and mixed with the dry signal.
#pragma once

#include "section.hpp"

namespace VORN::rotary {

#define VORN_ROTARY_FLANGING_NAMES(Struct, Prefix, LeftLine, RightLine, HighOrder)            \
  struct Struct {                                                                            \
    static constexpr MessageTag PERCENT = sdbm(Prefix "/number_obj-16");                     \
    static constexpr MessageTag DEPTH = sdbm(Prefix "/number_obj-6");                        \
    static constexpr MessageTag GAIN_MONITOR = sdbm(Prefix "/number~_obj-12");               \
    static constexpr MessageTag DELAY_MONITOR = sdbm(Prefix "/number~_obj-38");              \
    static constexpr const char* LEFT_LINE = LeftLine;                                       \
    static constexpr const char* RIGHT_LINE = RightLine;                                     \
    static constexpr bool PERCENT_BEFORE_GAIN_MONITOR = HighOrder;                           \
    static constexpr TagEntry TAGS[] = {                                                     \
        {sdbm("sig"), "sig"},                                                                \
        {sdbm("assign"), "assign"},                                                          \
        {sdbm("mode"), "mode"},                                                              \
        {sdbm("monitor"), "monitor"},                                                        \
        {GAIN_MONITOR, Prefix "/number~_obj-12"},                                            \
        {DELAY_MONITOR, Prefix "/number~_obj-38"},                                           \
        {DEPTH, Prefix "/number_obj-6"},                                                     \
        {PERCENT, Prefix "/number_obj-16"},                                                  \
        {sdbm(Prefix "/scope~_obj-23"), Prefix "/scope~_obj-23"},                            \
        {sdbm(Prefix "/scope~_obj-36"), Prefix "/scope~_obj-36"},                            \
        {TAG_VALOUT, "valout"},                                                              \
        {TAG_VALIN, "valin"},                                                                \
        {TAG_FORMAT, "format"},                                                              \
        {TAG_SETUP, "setup"},                                                                \
    };                                                                                       \
  };

VORN_ROTARY_FLANGING_NAMES(FlangingLowNames, "FlangingLow~", "delaytilde_01_del_bufferobj",
                           "delaytilde_02_del_bufferobj", false)
VORN_ROTARY_FLANGING_NAMES(FlangingHighNames, "FlangingHigh~", "delaytilde_03_del_bufferobj",
                           "delaytilde_04_del_bufferobj", true)
#undef VORN_ROTARY_FLANGING_NAMES

template <class Names>
class Flanging : public Section<Flanging<Names>> {
 public:
  static constexpr PatcherShape SHAPE = {0, 0, 2, 2};
  static constexpr const auto& TAGS = Names::TAGS;
  static constexpr std::size_t LINE_FRAMES = 512;  // two lines of one channel each

  void assignDefaults() {
    percent = {};
    depth = {};
    left_bufferobj.setup(Names::LEFT_LINE, 1);
    right_bufferobj.setup(Names::RIGHT_LINE, 2);
    left_view = new Float64Buffer(left_bufferobj);
    right_view = new Float64Buffer(right_bufferobj);
  }

  // The lines' start state, then the monitors and boxes with "setup" 1.
  void initializeObjects() {
    left_view->requestSize(LINE_FRAMES, 1);
    right_view->requestSize(LINE_FRAMES, 1);
    if (Names::PERCENT_BEFORE_GAIN_MONITOR)
      this->announceNumberBoxes(
          {Names::DELAY_MONITOR, Names::PERCENT, Names::GAIN_MONITOR, Names::DEPTH});
    else
      this->announceNumberBoxes(
          {Names::DELAY_MONITOR, Names::GAIN_MONITOR, Names::PERCENT, Names::DEPTH});
  }

  // Both lines' memory, zeroed when new, announced as references 1 and 2.
  void allocateDataRefs() {
    for (Float64BufferRef* view : {&left_view, &right_view}) {
      (*view)->allocateIfNeeded();
      DataRef& ref = *(*view)->ref;
      if (ref.requestedSize == 0) continue;
      if (ref.fresh) ref.clear();
      this->getEngine()->sendDataRefUpdated(ref.index);
    }
  }

  Index getNumDataRefs() const override { return 2; }
  DataRef* getDataRef(DataRefIndex index) override {
    if (index == 1) return &left_bufferobj;
    if (index == 2) return &right_bufferobj;
    return nullptr;
  }
  void processDataViewUpdate(DataRefIndex index, MillisecondTime time) override {
    this->updateTime(time);
    if (index == 1) left_view->reInit();
    if (index == 2) right_view->reInit();
  }

  void prepareToProcess(number rate, Index maxBlock, bool) override {
    this->prepareBlockState(rate, maxBlock, this->zeroBuffer, this->dummyBuffer);
  }

  // Inputs left, right and the rotor phase; outputs left, right.
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override {
    const SampleValue* in[3];
    SampleValue* out[2];
    this->beginBlock(inputs, numInputs, outputs, numOutputs, n, in, out);
    this->copy(in[0], out[0], n);
    this->copy(in[1], out[1], n);
    this->sampleCount += n;
  }

  // Flanging% box: the flanging amount in percent.
  void percent_value_set(number v) { this->show(percent, Names::PERCENT, v); }

  ops::NumberBox percent;
  ops::NumberBox depth;
  static constexpr NumberBoxRow<Flanging> NUMBER_BOXES[] = {
      {Names::PERCENT, &Flanging::percent, &Flanging::percent_value_set},
  };

 private:
  DataRef left_bufferobj;
  DataRef right_bufferobj;
  Float64BufferRef left_view;
  Float64BufferRef right_view;
};

using VORNSubpatcher_1071 = Flanging<FlangingLowNames>;
using VORNSubpatcher_1075 = Flanging<FlangingHighNames>;

}  // namespace VORN::rotary
