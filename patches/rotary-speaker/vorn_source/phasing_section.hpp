// PhasingLow~ and PhasingHigh~: each band's phaser. Two all-passes in series per channel,
// swept between 1500 and 4500 Hz by a smoothed triangle of the rotor phase, blended with the
// dry signal by the amount (0..0.5) and lifted by a gain of 1..1.41.
#pragma once

#include <array>

#include "operators/scale_map.hpp"
#include "operators/slide.hpp"
#include "operators/swept_allpass.hpp"
#include "section.hpp"
#include "signal_loops.hpp"

namespace VORN::rotary {

#define VORN_ROTARY_PHASING_NAMES(Struct, Prefix)                                            \
  struct Struct {                                                                            \
    static constexpr MessageTag DEPTH = sdbm(Prefix "/number_obj-6");                        \
    static constexpr MessageTag PERCENT = sdbm(Prefix "/number_obj-11");                     \
    static constexpr MessageTag GAIN_MONITOR = sdbm(Prefix "/number~_obj-15");               \
    static constexpr MessageTag SWEEP_MONITOR = sdbm(Prefix "/number~_obj-38");              \
    static constexpr MessageTag ROTOR_SCOPE = sdbm(Prefix "/scope~_obj-23");                 \
    static constexpr MessageTag CONTROL_SCOPE = sdbm(Prefix "/scope~_obj-36");               \
    static constexpr TagEntry TAGS[] = {                                                     \
        {TAG_SIG, "sig"},                                                                    \
        {sdbm("assign"), "assign"},                                                          \
        {TAG_MODE, "mode"},                                                                  \
        {TAG_MONITOR, "monitor"},                                                            \
        {DEPTH, Prefix "/number_obj-6"},                                                     \
        {PERCENT, Prefix "/number_obj-11"},                                                  \
        {GAIN_MONITOR, Prefix "/number~_obj-15"},                                            \
        {SWEEP_MONITOR, Prefix "/number~_obj-38"},                                           \
        {ROTOR_SCOPE, Prefix "/scope~_obj-23"},                                              \
        {CONTROL_SCOPE, Prefix "/scope~_obj-36"},                                            \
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
  // The rotor phase, its third input, is a signal parameter.
  Index getNumSignalInParameters() const override { return 1; }
  static constexpr const auto& TAGS = Names::TAGS;
  static constexpr double QUALITY_DEFAULT = 1;

  void assignDefaults() {
    percent = {};
    // The amount the percent box maps onto; a huge one would overflow the blend for good.
    depth = ops::NumberBox::with_range(0, 0.5);
    quality = 0;
    amount_scale = {.in_low = 0, .in_high = 100, .out_low = 0, .out_high = 0.5, .exponent = 0.5};
    gain_scale = {.in_low = 0, .in_high = 0.5, .out_low = 1, .out_high = 1.41, .exponent = 1};
    sweep_scale = {.in_low = 0, .in_high = 1, .out_low = 1500, .out_high = 4500, .exponent = 1.5};
    linetilde_01 = tenMillisecondRamp(0);
    slide_01 = {};
    gain_monitor = {};
    sweep_monitor = {};
    scope_rotor = {};
    scope_control = {};
    this->reserveReports();
  }

  // All-pass histories cleared, the quality held at its default; then the "setup"s.
  void initializeObjects() {
    for (ops::AllpassStage* s : stages()) s->reset();
    quality = QUALITY_DEFAULT;
    gain_monitor.mode = 1;
    sweep_monitor.mode = 1;
    this->announceNumberBoxes(
        {Names::SWEEP_MONITOR, Names::GAIN_MONITOR, Names::PERCENT, Names::DEPTH});
  }

  void prepareToProcess(number rate, Index maxBlock, bool force) override {
    const bool changed = this->prepareBlockState(rate, maxBlock, this->zeroBuffer,
                                                 this->dummyBuffer, mix, gain, control, sweep,
                                                 coefficients[0], coefficients[1]);
    if (!(changed || force || !prepared)) return;
    prepared = true;
    held_mix = {};
    gain_monitor.prepare(this->sampleRate);
    sweep_monitor.prepare(this->sampleRate);
    this->prepareScope(scope_control, Names::CONTROL_SCOPE);
    this->prepareScope(scope_rotor, Names::ROTOR_SCOPE);
  }

  // Inputs left, right and the rotor phase; outputs left, right.
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override {
    begin(inputs, numInputs, outputs, numOutputs, n);
    Stages stages = held();
    phaserBlock(phaser(stages), block, n, this->sampleRate);
    keep(stages);
    report(n);
  }

  // The same for this band and another one side by side (phaserPairBlock), in three steps:
  // each band's begin(), this band's renderWith(the other), then each band's report(), which
  // sends the messages that its process() sends.
  void begin(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
             Index n) {
    const SampleValue* in[3];
    SampleValue* out[2];
    this->beginBlock(inputs, numInputs, outputs, numOutputs, n, in, out);
    block = {in[2], in[0], in[1], mix.data(), gain.data(), control.data(), sweep.data(),
             coefficients[0].data(), coefficients[1].data(), out[0], out[1]};
    this->playMappedRamp(linetilde_01, mix.data(), gain_scale, gain.data(), n, held_mix);
  }
  template <class Other>
  void renderWith(Other& other, Index n) {
    Stages stages = held();
    auto others = other.held();
    if (this->sampleRate == other.sampleRate) {
      phaserPairBlock({phaser(stages), other.phaser(others)}, {block, other.block}, n,
                      this->sampleRate);
    } else {
      phaserBlock(phaser(stages), block, n, this->sampleRate);
      phaserBlock(other.phaser(others), other.block, n, other.sampleRate);
    }
    keep(stages);
    other.keep(others);
  }
  // renderWith(other) with both bands' flanger controls (Flanging::renderControlsWith's work)
  // made in the phasers' loop, for flangers begun already.
  template <class Other, class LowFlanger, class HighFlanger>
  void renderWith(Other& other, LowFlanger& low, HighFlanger& high, Index n) {
    const number rate = this->sampleRate;
    if (other.sampleRate != rate || low.getSampleRate() != rate || high.getSampleRate() != rate) {
      renderWith(other, n);
      low.renderControlsWith(high, n);
      return;
    }
    Stages stages = held();
    auto others = other.held();
    phaserFlangerPairBlock({phaser(stages), other.phaser(others)}, {block, other.block},
                           {low.controlSignals(), high.controlSignals()}, n, rate);
    keep(stages);
    other.keep(others);
  }
  void report(Index n) {
    this->reportRampEnd(n);
    if (n > 0)
      this->watchSignal(gain_monitor, Names::GAIN_MONITOR, CLOCK_MONITOR_A6EA6C67, block.g[0], n);
    if (n > 0)
      this->watchSignal(sweep_monitor, Names::SWEEP_MONITOR, CLOCK_MONITOR_7D155AE8, block.f[0],
                        n);
    this->watchScope(scope_control, Names::CONTROL_SCOPE, block.s, n);
    this->watchSharedScope(scope_rotor, Names::ROTOR_SCOPE, block.c, n);
    this->sampleCount += n;
  }

  ops::SignalMonitor* monitorOf(MessageTag objectId) {
    if (objectId == Names::GAIN_MONITOR) return &gain_monitor;
    if (objectId == Names::SWEEP_MONITOR) return &sweep_monitor;
    return nullptr;
  }

  // Phasing box: 0..100 % onto the amount 0..0.5 (square root law).
  void percent_value_set(number v) {
    if (this->show(percent, Names::PERCENT, v)) depth_value_set(amount_scale.map(v));
  }
  // Amount box: the ramp's target.
  void depth_value_set(number v) {
    if (this->show(depth, Names::DEPTH, v)) this->queueRamp(linetilde_01, v);
  }

  ops::NumberBox percent;
  ops::NumberBox depth;
  static constexpr NumberBoxRow<Phasing> NUMBER_BOXES[] = {
      {Names::PERCENT, &Phasing::percent, &Phasing::percent_value_set},
      {Names::DEPTH, &Phasing::depth, &Phasing::depth_value_set},
  };

 private:
  template <class>
  friend class Phasing;

  // Both channels' all-pass stages side by side (left, right), for the block loop.
  struct Stages {
    ops::AllpassPair first, second;
  };
  Stages held() const {
    return {ops::AllpassPair::of(left_a, right_a), ops::AllpassPair::of(left_b, right_b)};
  }
  // The histories kept, tiny ones flushed.
  void keep(const Stages& stages) {
    stages.first.keep(left_a, right_a);
    stages.second.keep(left_b, right_b);
    for (ops::AllpassStage* s : this->stages()) flushTinyHistories(*s);
  }
  Phaser phaser(Stages& stages) {
    return {slide_01, stages.first, stages.second, sweep_scale, quality};
  }
  std::array<ops::AllpassStage*, 4> stages() { return {&left_a, &left_b, &right_a, &right_b}; }

  number quality = 0;  // the all-pass Q, held
  ops::ScaleMap amount_scale, gain_scale, sweep_scale;
  ops::Line linetilde_01;
  ops::Slide slide_01;
  ops::AllpassStage left_a, left_b, right_a, right_b;
  ops::SignalMonitor gain_monitor;   // the gain
  ops::SignalMonitor sweep_monitor;  // the all-pass frequency, Hz
  ops::ScopeMonitor scope_rotor, scope_control;
  SignalBuffer mix, gain, control, sweep;
  HeldRamp held_mix;  // what mix and gain hold
  SignalBuffer coefficients[2];  // the all-passes' b0 and a1 per sample
  PhaserSignals block = {};      // the signals of the block begun last
  bool prepared = false;
};

using VORNSubpatcher_1073 = Phasing<PhasingLowNames>;
using VORNSubpatcher_1077 = Phasing<PhasingHighNames>;

}  // namespace VORN::rotary
