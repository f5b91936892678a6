// "reset-trig[1]", "reset-trig" and the "reset-trig" inside "lfo-shape": a rising gate becomes
// one trigger sample in a reset signal (-1 at rest, 0 on the trigger) that restarts a phase.
#pragma once

#include "operators/event_signal.hpp"
#include "section.hpp"

namespace VORN::synth {

class ResetTrigger final : public VoiceSection<ResetTrigger> {
 public:
  void assignDefaults() {
    reset_block_state();
    trigger = {};
    triggerInitialValue = 0;
  }
  void prepareToProcess(number rate, Index maxBlock, bool force) override {
    if (prepare_voice_block(rate, maxBlock, force)) trigger.position = 0;
    trigger.resize(int64_t(maxBlockSize));
  }
  void process(ConstSampleArray, Index, SampleArray outputs, Index numOutputs, Index n) override {
    begin_block(n);
    SampleValue* out = outputOrDummy(outputs, numOutputs, 0, dummyBuffer);
    for (Index i = 0; i < n; ++i) out[i] = trigger.read(int64_t(i)) - 1;
    trigger.end_block();
    end_block(n);
  }

  // Trigger input at the caller's event time: g (truncated) trigger samples from its sample.
  void trigger_set(double g, MillisecondTime callerTime) {
    updateTime(callerTime);
    trigger.write(int64_t(sampleOffset), 0, VORN_Math::vorn_saturate<int64_t>(g));
  }

  // The value the section rests at, taken by the top's initialize.
  void apply_initial_value() { trigger.hold = triggerInitialValue; }

 private:
  double triggerInitialValue = 0;
  ops::EventSignal trigger;
};

using VORNSubpatcher_302 = ResetTrigger;  // "reset-trig" in "lfo-shape"
using VORNSubpatcher_307 = ResetTrigger;  // "reset-trig[1]", pulse oscillator
using VORNSubpatcher_314 = ResetTrigger;  // "reset-trig", saw oscillator

}  // namespace VORN::synth
