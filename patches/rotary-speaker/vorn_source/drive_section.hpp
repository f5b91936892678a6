// DriveLow~ and DriveHigh~: each band's drive stage. The drive amount (0..100 % onto 1..15)
// glides over 10 ms to each setting; three signal monitors report the stage's gains.
#pragma once

#include "operators/scale_map.hpp"
#include "section.hpp"

namespace VORN::rotary {

#define VORN_ROTARY_DRIVE_NAMES(Struct, Prefix)                                              \
  struct Struct {                                                                            \
    static constexpr MessageTag PERCENT = sdbm(Prefix "/number_obj-41");                     \
    static constexpr MessageTag FACTOR = sdbm(Prefix "/number_obj-47");                      \
    static constexpr MessageTag MONITOR_10 = sdbm(Prefix "/number~_obj-10");                 \
    static constexpr MessageTag MONITOR_11 = sdbm(Prefix "/number~_obj-11");                 \
    static constexpr MessageTag MONITOR_19 = sdbm(Prefix "/number~_obj-19");                 \
    static constexpr TagEntry TAGS[] = {                                                     \
        {sdbm("sig"), "sig"},         {sdbm("assign"), "assign"},                            \
        {sdbm("mode"), "mode"},       {sdbm("monitor"), "monitor"},                          \
        {MONITOR_10, Prefix "/number~_obj-10"}, {MONITOR_11, Prefix "/number~_obj-11"},      \
        {MONITOR_19, Prefix "/number~_obj-19"}, {PERCENT, Prefix "/number_obj-41"},          \
        {FACTOR, Prefix "/number_obj-47"},      {TAG_VALOUT, "valout"},                      \
        {TAG_VALIN, "valin"},         {TAG_FORMAT, "format"},                                \
        {TAG_SETUP, "setup"},                                                                \
    };                                                                                       \
  };

VORN_ROTARY_DRIVE_NAMES(DriveLowNames, "DriveLow~")
VORN_ROTARY_DRIVE_NAMES(DriveHighNames, "DriveHigh~")
#undef VORN_ROTARY_DRIVE_NAMES

template <class Names>
class Drive : public Section<Drive<Names>> {
 public:
  static constexpr PatcherShape SHAPE = {0, 0, 2, 2};
  static constexpr const auto& TAGS = Names::TAGS;

  void assignDefaults() {
    percent = {};
    factor = {};
    scale_01 = {.in_low = 0, .in_high = 100, .out_low = 1, .out_high = 15, .exponent = 1};
    linetilde_01 = tenMillisecondRamp(0);
  }

  // Boxes first, then the three monitors, each set up with "setup" 1.
  void initializeObjects() {
    this->announceNumberBoxes({Names::FACTOR, Names::PERCENT, Names::MONITOR_19,
                               Names::MONITOR_11, Names::MONITOR_10});
  }

  void prepareToProcess(number rate, Index maxBlock, bool) override {
    this->prepareBlockState(rate, maxBlock, this->zeroBuffer, this->dummyBuffer, amount);
  }

  // Inputs and outputs left, right.
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override {
    const SampleValue* in[2];
    SampleValue* out[2];
    this->beginBlock(inputs, numInputs, outputs, numOutputs, n, in, out);
    this->renderRamp(linetilde_01, amount.data(), n);
    this->copy(in[0], out[0], n);
    this->copy(in[1], out[1], n);
    this->sampleCount += n;
  }

  // Drive% box: 0..100 onto the drive amount 1..15.
  void percent_value_set(number v) {
    if (this->show(percent, Names::PERCENT, v)) factor_value_set(scale_01.map(v));
  }
  // Drive-factor box: the ramp's target.
  void factor_value_set(number v) {
    if (this->show(factor, Names::FACTOR, v)) this->queueRamp(linetilde_01, v);
  }

  ops::NumberBox percent;
  ops::NumberBox factor;
  static constexpr NumberBoxRow<Drive> NUMBER_BOXES[] = {
      {Names::PERCENT, &Drive::percent, &Drive::percent_value_set},
      {Names::FACTOR, &Drive::factor, &Drive::factor_value_set},
  };

 private:
  ops::ScaleMap scale_01;
  ops::Line linetilde_01;
  SignalBuffer amount;  // the ramped drive amount
};

using VORNSubpatcher_1066 = Drive<DriveLowNames>;
using VORNSubpatcher_1074 = Drive<DriveHighNames>;

}  // namespace VORN::rotary
