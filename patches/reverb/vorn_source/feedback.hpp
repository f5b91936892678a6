// "Feedback~": loop gain, band limit and a wandering +-2 Hz frequency shift per channel, then
// its child "Gate~".
#pragma once

#include "gate.hpp"
#include "operators/onepole_lowpass.hpp"
#include "operators/phase_ramp.hpp"
#include "operators/quadrature_allpass.hpp"
#include "operators/random_ramp.hpp"
#include "operators/scale_map.hpp"
#include "operators/wandering_phases.hpp"
#include "section.hpp"

namespace VORN {

class VORNSubpatcher_1127 final : public reverb::Section<VORNSubpatcher_1127> {
  friend SectionPatcher;
  friend PatcherCore;

 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 2, .outputChannels = 2};
  static constexpr MessageTag OBJ_FEEDBACK = sdbm("Feedback~/number_obj-16");
  static constexpr MessageTag OBJ_SEMITONES = sdbm("Feedback~/number_obj-34");
  static constexpr MessageTag OBJ_MAGNITUDE = sdbm("Feedback~/number_obj-47");
  static constexpr MessageTag OBJ_FACTOR = sdbm("Feedback~/number_obj-40");
  static constexpr MessageTag OBJ_GAIN = sdbm("Feedback~/number_obj-42");
  static constexpr ClockId CLOCK_GAIN_RAMP = -62043057;

  // The semitones: a magnitude beyond 1, an infinite one too, sets the pitch factor 1.
  static constexpr bool takes_infinity(MessageTag objectId) { return objectId == OBJ_SEMITONES; }

  void prepareToProcess(number sampleRate, Index maxBlockSize, bool force) override;
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override;

  // Seeds of the two random ramps, then the "setup" messages.
  void initializeObjects(double seedL, double seedR);
  void numberobj_39_value_set(number percent);  // feedback
  void numberobj_42_value_set(number st);       // semitones from "Pitch~"
  void numberobj_40_value_set(number magnitude);
  void factor_value_set(number factor);
  void numberobj_38_value_set(number gain);  // the loop gain: the 10 ms ramp's target

  auto sections() { return std::tuple{SectionEntry{gate, "Gate~"}}; }

  // True when the next block's outputs will not depend on its inputs: no loop gain (its ramp
  // resting at +-0) and both channels' filters at rest, so that only the oscillators move.
  bool ignores_input() const;

  // Where channel k's frequency shift stands: its oscillator's phase in cycles.
  double shift_phase(int k) const { return oscillator[k].phase; }

  VORNSubpatcher_1119 gate;

 private:
  void assignDefaults();
  void channel(const SampleValue* in, SampleValue* out, const SampleValue* shift, int k, Index n);
  bool no_loop_gain(Index n);
  bool at_rest(int k) const;
  static bool one_zero(ops::PhaseSpan span, double& zero);
  void silent_shift(const SampleValue* phases, SampleValue* out, Index n, ops::PhaseSpan span);

  ops::ScaleMap scale_01{0, 100, 0, 0.7, 1};  // feedback to gain
  ops::ScaleMap scale_02{0, 1, 0.8, 1.0, 1};  // semitone magnitude to factor
  number left = 0, right = 1;
  ops::NumberBox numberobj_38, numberobj_39, numberobj_40, numberobj_41, numberobj_42;
  ops::Line gainRamp;
  ops::RandomRamp random[2];
  ops::OnePoleLowpass lowpass5000[2], lowpass100[2];
  ops::QuadratureAllpass network[2];
  // at_rest(k), kept where the states change: by channel() alone, once they are cleared.
  bool resting[2] = {true, true};
  ops::PhaseRamp oscillator[2];
  ops::PhaseSpan phaseSpan[2];  // of the last silent block's phases
  SignalBuffer shiftL, shiftR, gainBuffer, shiftedL, shiftedR, zeroBuffer, dummyBuffer;

  using Self = VORNSubpatcher_1127;
  static constexpr NumberBoxRow<Self> NUMBER_BOXES[] = {
      {OBJ_FEEDBACK, &Self::numberobj_39, &Self::numberobj_39_value_set},
      {OBJ_SEMITONES, &Self::numberobj_42, &Self::numberobj_42_value_set},
      {OBJ_FACTOR, &Self::numberobj_41, &Self::factor_value_set},
      {OBJ_GAIN, &Self::numberobj_38, &Self::numberobj_38_value_set},
      {OBJ_MAGNITUDE, &Self::numberobj_40, &Self::numberobj_40_value_set},
  };
  static constexpr TagEntry TAGS[] = {
      {OBJ_FEEDBACK, "Feedback~/number_obj-16"},  {OBJ_SEMITONES, "Feedback~/number_obj-34"},
      {OBJ_FACTOR, "Feedback~/number_obj-40"},    {OBJ_GAIN, "Feedback~/number_obj-42"},
      {OBJ_MAGNITUDE, "Feedback~/number_obj-47"},
  };
};

}  // namespace VORN
