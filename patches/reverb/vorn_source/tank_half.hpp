// One half of the plate's tank ("RoomA~", "RoomB~"): a delay, a noise-modulated comb, damping,
// decay, an allpass and a final delay, whose output returns to the input one block later.
#pragma once

#include "operator_blocks.hpp"
#include "operators/allpass.hpp"
#include "operators/comb.hpp"
#include "operators/onepole_lowpass.hpp"
#include "operators/smoothed_noise.hpp"
#include "section.hpp"

namespace VORN::reverb {

// What tells the two halves apart: stage times in ms (scaled by the size factor) and the names
// of the seven rings, in data-reference order 4..10.
struct TankConstants {
  double first_ms;      // allpass 1, gain 0
  double modulated_ms;  // comb, plus the jitter signal
  double second_ms;     // allpass 2, gain 0.5
  double final_ms;      // delay line
  const char* rings[7];
};

class TankHalf : public Section<TankHalf> {
  friend SectionPatcher;
  friend PatcherCore;

 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 5, .outputChannels = 4};
  static constexpr int64_t DELAY_MAX = 38400;  // samples of the final delay, whatever the rate
  static constexpr int64_t RING_FRAMES = 65536;

  explicit TankHalf(const TankConstants& constants) : k(constants) {}

  // Inputs: audio, damping cutoff (Hz), decay gain, jitter depth (ms), size factor.
  // Outputs: after allpass 1, after the comb, after allpass 2, after the final delay.
  void prepareToProcess(number sampleRate, Index maxBlockSize, bool force) override;
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override;
  Index getNumDataRefs() const override { return 7; }
  // Allocates and announces the data references, in index order (at initialize()).
  void allocateDataRefs();
  DataRef* getDataRef(DataRefIndex index) override;
  void processDataViewUpdate(DataRefIndex index, MillisecondTime time) override;

  // Seeds the jitter noise (the top's object set-up, once).
  void seed_noise(double seed) { noise.seed(seed); }

 private:
  void assignDefaults();
  // A block's inputs and outputs (silence for a missing input, a scratch buffer for a missing
  // output), and whether the size is one value all block (then that value).
  struct Ports {
    const SampleValue *audio, *cutoff, *decay, *jitter, *size;
    SampleValue* out[4];
    bool oneSize;
    double restingSize;
  };
  Ports ports(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
              Index n);
  // The loop before the damping: its input (the block's audio and the last block's return),
  // allpass 1 and the comb into out[0] and out[1].
  void run_to_damping(const Ports& p, Index n);
  // The loop after the damping (in `work`): allpass 2, the final delay and the return.
  void run_from_damping(const Ports& p, Index n);
  struct Ring {
    DataRef ref;
    Float64BufferRef view;
  };
  ops::DelayLine& line_of(int k);

  const TankConstants& k;
  ops::Allpass allpass_1;
  ops::Comb comb;
  ops::Allpass allpass_2;
  ops::DelayLine delay;
  ops::SmoothedNoise noise;
  ops::OnePoleLowpass damping;
  Ring rings[7];
  bool setupDone[5] = {};  // noise filter, allpass 1, comb, damping + allpass 2, delay
  SignalBuffer feedback, noiseBuffer, delaySamples, time1, time2, combTime, work;
  SignalBuffer zeroBuffer, dummyBuffer;
};

}  // namespace VORN::reverb

namespace VORN {

class VORNSubpatcher_1112 final : public reverb::TankHalf {
 public:
  VORNSubpatcher_1112();
};

class VORNSubpatcher_1116 final : public reverb::TankHalf {
 public:
  VORNSubpatcher_1116();
};

}  // namespace VORN
