// "Feedback~" (loop gain, band limit and a wandering +-2 Hz frequency shift per channel) and its
// child "Gate~" (passes the pair only above a threshold, opening on a cosine curve).
#pragma once

#include "operators/onepole_lowpass.hpp"
#include "operators/phase_ramp.hpp"
#include "operators/quadrature_allpass.hpp"
#include "operators/ramp_follower.hpp"
#include "operators/random_ramp.hpp"
#include "operators/scale_map.hpp"
#include "operators/signal_monitor.hpp"
#include "operators/startup_message.hpp"
#include "operators/wandering_phases.hpp"
#include "section.hpp"

namespace VORN {

class VORNSubpatcher_1119 final : public reverb::Section<VORNSubpatcher_1119> {
  friend SectionPatcher;
  friend PatcherCore;

 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 2, .outputChannels = 2};
  static constexpr MessageTag OBJ_THRESHOLD_DB = sdbm("Feedback~/Gate~/number_obj-50");
  static constexpr MessageTag OBJ_THRESHOLD = sdbm("Feedback~/Gate~/number_obj-58");
  static constexpr MessageTag OBJ_RANGE_DB = sdbm("Feedback~/Gate~/number_obj-44");
  static constexpr MessageTag OBJ_RATIO = sdbm("Feedback~/Gate~/number_obj-43");
  static constexpr MessageTag OBJ_ATTACK_MS = sdbm("Feedback~/Gate~/number_obj-20");
  static constexpr MessageTag OBJ_RISE = sdbm("Feedback~/Gate~/number_obj-31");
  static constexpr MessageTag OBJ_RELEASE_MS = sdbm("Feedback~/Gate~/number_obj-22");
  static constexpr MessageTag OBJ_FALL = sdbm("Feedback~/Gate~/number_obj-25");
  static constexpr MessageTag OBJ_MONITOR = sdbm("Feedback~/Gate~/number~_obj-12");
  static constexpr MessageTag OBJ_LOADMESS[4] = {
      sdbm("Feedback~/Gate~/loadmess_obj-5"), sdbm("Feedback~/Gate~/loadmess_obj-11"),
      sdbm("Feedback~/Gate~/loadmess_obj-40"), sdbm("Feedback~/Gate~/loadmess_obj-30")};
  static constexpr ClockId CLOCK_LOADMESS[4] = {29237386, -1697752436, 892732297, -834257525};
  static constexpr ClockId CLOCK_MONITOR = -1494586265;

  void prepareToProcess(number sampleRate, Index maxBlockSize, bool force) override;
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override;
  void processNumMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                         number payload) override;
  void processListMessage(MessageTag tag, MessageTag objectId, MillisecondTime time,
                          const list& payload) override;
  void processClockEvent(MillisecondTime time, ClockId index, bool hasValue,
                         ParameterValue value) override;
  void processBangMessage(MessageTag tag, MessageTag objectId, MillisecondTime time) override;
  void initializeObjects();
  void scheduleStartupEvents();
  // Start-up messages 3 to 6: threshold -24 dB, attack 250 ms, opening range -12 dB, release
  // 5000 ms.
  void loadmess_03_message_bang() { numberobj_31_value_set(loadmess_03.first()); }
  void loadmess_04_message_bang() { numberobj_32_value_set(loadmess_04.first()); }
  void loadmess_05_message_bang() { range_value_set(loadmess_05.first()); }
  void loadmess_06_message_bang() { numberobj_36_value_set(loadmess_06.first()); }
  void numberobj_31_value_set(number db);  // threshold in dB
  void numberobj_30_value_set(number v);   // threshold, linear: from the event's sample on
  void range_value_set(number db);         // opening range in dB
  void ratio_value_set(number v);          // opening ratio F
  void numberobj_32_value_set(number ms);  // attack
  void rise_value_set(number samples);
  void numberobj_36_value_set(number ms);  // release
  void fall_value_set(number samples);

 private:
  void assignDefaults();
  double opening(double envelope, double threshold) const;
  void end_block(Index n);
  void steps(const SampleValue* inL, const SampleValue* inR, SampleValue* outL, SampleValue* outR,
             Index n);

  ops::StartupMessage loadmess_03, loadmess_04, loadmess_05, loadmess_06;
  ops::NumberBox numberobj_30, numberobj_31, numberobj_32, numberobj_33, numberobj_34, numberobj_35,
      numberobj_36, numberobj_37;
  // The threshold as a sample-accurate control: the block's samples before `filled` hold
  // earlier values.
  number threshold = 0;
  Index filled = 0;
  number ratio = 0.25;
  number rise = 0, fall = 0;
  ops::RampFollower envelope;  // the level's envelope
  ops::SignalMonitor monitor;
  list report;
  SignalBuffer thresholds, gain, zeroBuffer, dummyBuffer;

  using Self = VORNSubpatcher_1119;
  static constexpr NumberBoxRow<Self> NUMBER_BOXES[] = {
      {OBJ_THRESHOLD_DB, &Self::numberobj_31, &Self::numberobj_31_value_set},
      {OBJ_THRESHOLD, &Self::numberobj_30, &Self::numberobj_30_value_set},
      {OBJ_RANGE_DB, &Self::numberobj_33, &Self::range_value_set},
      {OBJ_RATIO, &Self::numberobj_34, &Self::ratio_value_set},
      {OBJ_ATTACK_MS, &Self::numberobj_32, &Self::numberobj_32_value_set},
      {OBJ_RISE, &Self::numberobj_35, &Self::rise_value_set},
      {OBJ_RELEASE_MS, &Self::numberobj_36, &Self::numberobj_36_value_set},
      {OBJ_FALL, &Self::numberobj_37, &Self::fall_value_set},
  };
  static constexpr TagEntry TAGS[] = {
      {sdbm("mode"), "mode"},
      {sdbm("assign"), "assign"},
      {sdbm("monitor"), "monitor"},
      {sdbm("sig"), "sig"},
      {reverb::STARTUPBANG, "startupbang"},
      {OBJ_LOADMESS[0], "Feedback~/Gate~/loadmess_obj-5"},
      {OBJ_LOADMESS[1], "Feedback~/Gate~/loadmess_obj-11"},
      {OBJ_LOADMESS[3], "Feedback~/Gate~/loadmess_obj-30"},
      {OBJ_LOADMESS[2], "Feedback~/Gate~/loadmess_obj-40"},
      {OBJ_ATTACK_MS, "Feedback~/Gate~/number_obj-20"},
      {OBJ_RELEASE_MS, "Feedback~/Gate~/number_obj-22"},
      {OBJ_FALL, "Feedback~/Gate~/number_obj-25"},
      {OBJ_RISE, "Feedback~/Gate~/number_obj-31"},
      {OBJ_RATIO, "Feedback~/Gate~/number_obj-43"},
      {OBJ_RANGE_DB, "Feedback~/Gate~/number_obj-44"},
      {OBJ_THRESHOLD_DB, "Feedback~/Gate~/number_obj-50"},
      {OBJ_THRESHOLD, "Feedback~/Gate~/number_obj-58"},
      {OBJ_MONITOR, "Feedback~/Gate~/number~_obj-12"},
  };
};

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
