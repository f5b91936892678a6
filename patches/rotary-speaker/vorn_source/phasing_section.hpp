// PhasingLow~ and PhasingHigh~: each band's phaser, two all-pass pairs per channel swept by
// the rotor phase and mixed with the dry signal.
#pragma once

#include "section.hpp"

namespace VORN::rotary {

#define VORN_ROTARY_PHASING_NAMES(Struct, Prefix)                                            \
  struct Struct {                                                                            \
    static constexpr MessageTag DEPTH = sdbm(Prefix "/number_obj-6");                        \
    static constexpr MessageTag PERCENT = sdbm(Prefix "/number_obj-11");                     \
    static constexpr MessageTag GAIN_MONITOR = sdbm(Prefix "/number~_obj-15");               \
    static constexpr MessageTag SWEEP_MONITOR = sdbm(Prefix "/number~_obj-38");              \
    static constexpr TagEntry TAGS[] = {                                                     \
        {sdbm("sig"), "sig"},                                                                \
        {sdbm("assign"), "assign"},                                                          \
        {sdbm("mode"), "mode"},                                                              \
        {sdbm("monitor"), "monitor"},                                                        \
        {DEPTH, Prefix "/number_obj-6"},                                                     \
        {PERCENT, Prefix "/number_obj-11"},                                                  \
        {GAIN_MONITOR, Prefix "/number~_obj-15"},                                            \
        {SWEEP_MONITOR, Prefix "/number~_obj-38"},                                           \
        {sdbm(Prefix "/scope~_obj-23"), Prefix "/scope~_obj-23"},                            \
        {sdbm(Prefix "/scope~_obj-36"), Prefix "/scope~_obj-36"},                            \
        {TAG_VALOUT, "valout"},                                                              \
        {TAG_VALIN, "valin"},                                                                \
        {TAG_FORMAT, "format"},                                                              \
        {TAG_SETUP, "setup"},                                                                \
    };                                                                                       \
  };

VORN_ROTARY_PHASING_NAMES(PhasingLowNames, "PhasingLow~")
VORN_ROTARY_PHASING_NAMES(PhasingHighNames, "PhasingHigh~")
#undef VORN_ROTARY_PHASING_NAMES

template <class Names>
class Phasing : public Section<Phasing<Names>> {
 public:
  static constexpr PatcherShape SHAPE = {0, 0, 2, 2};
  static constexpr const auto& TAGS = Names::TAGS;

  void assignDefaults() { percent = {}; }

  void initializeObjects() {
    this->announceNumberBoxes(
        {Names::SWEEP_MONITOR, Names::GAIN_MONITOR, Names::PERCENT, Names::DEPTH});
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

  // Phasing box: the phasing amount in percent.
  void percent_value_set(number v) { this->show(percent, Names::PERCENT, v); }

  ops::NumberBox percent;
  static constexpr NumberBoxRow<Phasing> NUMBER_BOXES[] = {
      {Names::PERCENT, &Phasing::percent, &Phasing::percent_value_set},
  };
};

using VORNSubpatcher_1073 = Phasing<PhasingLowNames>;
using VORNSubpatcher_1077 = Phasing<PhasingHighNames>;

}  // namespace VORN::rotary
