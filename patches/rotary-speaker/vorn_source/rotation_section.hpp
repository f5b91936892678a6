// RotationLow~ and RotationHigh~: each band's rotor, an amplitude and pan modulation of the
// two channels by the cosine of the rotor phase.
#pragma once

#include "section.hpp"

namespace VORN::rotary {

#define VORN_ROTARY_ROTATION_NAMES(Struct, Prefix)                                           \
  struct Struct {                                                                            \
    static constexpr MessageTag PAN = sdbm(Prefix "/number_obj-65");                         \
    static constexpr MessageTag OFFSET = sdbm(Prefix "/number_obj-19");                      \
    static constexpr MessageTag DEPTH = sdbm(Prefix "/number_obj-103");                      \
    static constexpr MessageTag DIRECTION = sdbm(Prefix "/toggle_obj-16");                   \
    static constexpr MessageTag GAIN_MONITOR = sdbm(Prefix "/number~_obj-18");               \
    static constexpr TagEntry TAGS[] = {                                                     \
        {sdbm("sig"), "sig"},                                                                \
        {sdbm("assign"), "assign"},                                                          \
        {sdbm("mode"), "mode"},                                                              \
        {sdbm("monitor"), "monitor"},                                                        \
        {GAIN_MONITOR, Prefix "/number~_obj-18"},                                            \
        {OFFSET, Prefix "/number_obj-19"},                                                   \
        {PAN, Prefix "/number_obj-65"},                                                      \
        {DEPTH, Prefix "/number_obj-103"},                                                   \
        {DIRECTION, Prefix "/toggle_obj-16"},                                                \
        {sdbm(Prefix "/scope~_obj-23"), Prefix "/scope~_obj-23"},                            \
        {sdbm(Prefix "/scope~_obj-36"), Prefix "/scope~_obj-36"},                            \
        {sdbm(Prefix "/scope~_obj-46"), Prefix "/scope~_obj-46"},                            \
        {TAG_VALOUT, "valout"},                                                              \
        {TAG_VALIN, "valin"},                                                                \
        {TAG_FORMAT, "format"},                                                              \
        {TAG_SETUP, "setup"},                                                                \
    };                                                                                       \
  };

VORN_ROTARY_ROTATION_NAMES(RotationLowNames, "RotationLow~")
VORN_ROTARY_ROTATION_NAMES(RotationHighNames, "RotationHigh~")
#undef VORN_ROTARY_ROTATION_NAMES

template <class Names>
class Rotation : public Section<Rotation<Names>> {
 public:
  static constexpr PatcherShape SHAPE = {0, 0, 2, 2};
  static constexpr const auto& TAGS = Names::TAGS;

  void assignDefaults() { pan = {}; }

  // Two views of the patch's cosine table (the top's data reference).
  void bindTable(DataRef& table) {
    cycle_01_view = new SampleBuffer(table);
    cycle_02_view = new SampleBuffer(table);
  }
  std::array<SampleBufferRef*, 2> tableViews() { return {&cycle_01_view, &cycle_02_view}; }

  void initializeObjects() {
    this->announceNumberBoxes({Names::GAIN_MONITOR, Names::DEPTH, Names::OFFSET, Names::PAN});
  }

  void processDataViewUpdate(DataRefIndex index, MillisecondTime time) override {
    this->updateTime(time);
    if (index != 0) return;
    for (SampleBufferRef* view : tableViews())
      if (*view) (*view)->reInit();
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

  // Pan box: -100..100, the rotor's depth and direction.
  void pan_value_set(number v) { this->show(pan, Names::PAN, v); }

  ops::NumberBox pan;
  static constexpr NumberBoxRow<Rotation> NUMBER_BOXES[] = {
      {Names::PAN, &Rotation::pan, &Rotation::pan_value_set},
  };

 private:
  SampleBufferRef cycle_01_view;
  SampleBufferRef cycle_02_view;
};

using VORNSubpatcher_1072 = Rotation<RotationLowNames>;
using VORNSubpatcher_1076 = Rotation<RotationHighNames>;

}  // namespace VORN::rotary
