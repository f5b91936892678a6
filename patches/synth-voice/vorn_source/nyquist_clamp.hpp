// "nyquist-clamp", "nyquist-clamp[1]", "nyquist-clamp[2]": a frequency signal limited to
// [20 Hz, factor x sample rate]. The bound follows the sample rate: refreshed by the prepare,
// by the start-up clock event and by the section's start-up bang.
#pragma once

#include "section.hpp"

namespace VORN::synth {

class NyquistClamp final : public VoiceSection<NyquistClamp> {
 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 1, .outputChannels = 1};

  // factor 0.25 for the oscillators, 0.5 for the cutoff; loadbang the object id text of the
  // section's start-up bang.
  NyquistClamp(double factor, const char* loadbang)
      : rateFactor(factor), loadbangText(loadbang), loadbangId(sdbm(loadbang)) {}

  void assignDefaults() {
    reset_block_state();
    clampHigh = 22050;
    rateValue = rateProduct = lastRate = 0;
  }
  void prepareToProcess(number rate, Index maxBlock, bool force) override {
    if (prepare_voice_block(rate, maxBlock, force) && sampleRate != lastRate) refresh();
  }
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override {
    begin_block(n);
    const SampleValue* in = inputOrZero(inputs, numInputs, 0, zeroBuffer);
    SampleValue* out = outputOrDummy(outputs, numOutputs, 0, dummyBuffer);
    for (Index i = 0; i < n; ++i) out[i] = limit(in[i]);
    end_block(n);
  }
  void processClockEvent(MillisecondTime time, ClockId index, bool, ParameterValue) override {
    updateTime(time);
    if (index == STARTUP_CLOCK) refresh();
  }
  void processBangMessage(MessageTag tag, MessageTag objectId, MillisecondTime time) override {
    updateTime(time);
    if (tag == STARTUPBANG && objectId == loadbangId) refresh();
  }
  ConstCharPointer resolveTag(MessageTag tag) const override {
    if (tag == STARTUPBANG) return "startupbang";
    return tag == loadbangId ? loadbangText : nullptr;
  }

  // The upper bound is tested first: with a bound below 20 every input gives 20 or the bound.
  double limit(double x) const { return x > clampHigh ? clampHigh : (x < 20 ? 20 : x); }
  double upper_bound() const { return clampHigh; }

  // The top's startup: a clock event to the section at its current time.
  void schedule_startup() {
    updateTime(getEngine()->getCurrentTime());
    getEngine()->scheduleClockEvent(self_target(), STARTUP_CLOCK, currentTime + 0);
  }

 private:
  void refresh() {
    rateValue = lastRate = sampleRate;
    rateProduct = clampHigh = sampleRate * rateFactor;
  }

  double clampHigh = 22050;
  double rateValue = 0;
  double rateFactor;
  double rateProduct = 0;
  double lastRate = 0;
  const char* loadbangText;
  MessageTag loadbangId;
};

using VORNSubpatcher_303 = NyquistClamp;  // "nyquist-clamp", pulse oscillator, 0.25
using VORNSubpatcher_311 = NyquistClamp;  // "nyquist-clamp[1]", cutoff, 0.5
using VORNSubpatcher_312 = NyquistClamp;  // "nyquist-clamp[2]", saw oscillator, 0.25

}  // namespace VORN::synth
