// "Pitch~" (the pitch-shifted layer under pitch and window) and "Octave~" (one octave down with
// a 125 ms window set at start-up, then a one-pole low-pass under octdamp).
#pragma once

#include "operators/onepole_lowpass.hpp"
#include "operators/scale_map.hpp"
#include "operators/startup_message.hpp"
#include "shift_pair.hpp"

namespace VORN {

// Pitch~ takes all of its processing from ShiftPair. Its own code only wires the six number boxes
// to the base's setters, with no filter, ramp or start-up messages.
class VORNSubpatcher_1129 final
    : public reverb::ShiftPair<VORNSubpatcher_1129, VORNSubpatcher_1120, VORNSubpatcher_1121> {
  friend SectionPatcher;
  friend PatcherCore;
  friend ShiftPair;

 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 2, .outputChannels = 2};
  // Fields in order: semitones, ratio, product, frequency, window and span (the sdbm tags of their
  // box paths), as NUMBER_BOXES and TAGS read them. Then come two further values.
  static constexpr reverb::ShiftPairIds IDS = {sdbm("Pitch~/number_obj-89"),
                                               sdbm("Pitch~/number_obj-122"),
                                               sdbm("Pitch~/number_obj-110"),
                                               sdbm("Pitch~/number_obj-124"),
                                               sdbm("Pitch~/number_obj-112"),
                                               sdbm("Pitch~/number_obj-151"),
                                               -1621164530,
                                               -62043057};

  // Pitch~ has no filter state of its own, so preparing only passes on to the chain and then to
  // the sections.
  void prepareToProcess(number rate, Index maxBlock, bool force) override {
    prepare_chain(rate, maxBlock, force);
    prepareSections(rate, maxBlock, force);
  }
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override;

  void initializeObjects() { announce_chain(); }
  // Each numbered box setter forwards to the matching ShiftPair setter and does nothing else.
  void numberobj_47_value_set(number v) { semitones_set(v); }
  void numberobj_45_value_set(number v) { ratio_set(v); }
  void numberobj_48_value_set(number v) { frequency_set(v); }
  void numberobj_49_value_set(number v) { window_set(v); }
  void numberobj_50_value_set(number v) { span_set(v); }

 private:
  void assignDefaults() { assign_chain_defaults(); }
  // The semitones also reach "Feedback~".
  void after_semitones(number st);

  using Self = VORNSubpatcher_1129;
  // Each row ties a box's message tag to the box member and to the setter that its incoming values
  // go through. The product box calls the base's product_set directly.
  static constexpr NumberBoxRow<Self> NUMBER_BOXES[] = {
      {IDS.semitones, &Self::semitonesBox, &Self::numberobj_47_value_set},
      {IDS.ratio, &Self::ratioBox, &Self::numberobj_45_value_set},
      {IDS.product, &Self::productBox, &Self::product_set},
      {IDS.frequency, &Self::frequencyBox, &Self::numberobj_48_value_set},
      {IDS.window, &Self::windowBox, &Self::numberobj_49_value_set},
      {IDS.span, &Self::spanBox, &Self::numberobj_50_value_set},
  };
  // Each box tag is paired with its path name. Rows are listed by path name, not in field order.
  static constexpr TagEntry TAGS[] = {
      {IDS.semitones, "Pitch~/number_obj-89"},  {IDS.product, "Pitch~/number_obj-110"},
      {IDS.window, "Pitch~/number_obj-112"},    {IDS.ratio, "Pitch~/number_obj-122"},
      {IDS.frequency, "Pitch~/number_obj-124"}, {IDS.span, "Pitch~/number_obj-151"},
  };
};

// Octave~ is the same ShiftPair, plus start-up messages that set semitones and window. After the
// shifters comes a stereo one-pole low-pass, whose cutoff is ramped from the octdamp or cutoff
// boxes.
class VORNSubpatcher_1122 final
    : public reverb::ShiftPair<VORNSubpatcher_1122, VORNSubpatcher_1109, VORNSubpatcher_1110> {
  friend SectionPatcher;
  friend PatcherCore;
  friend ShiftPair;

 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 2, .outputChannels = 2};
  static constexpr reverb::ShiftPairIds IDS = {sdbm("Octave~/number_obj-89"),
                                               sdbm("Octave~/number_obj-122"),
                                               sdbm("Octave~/number_obj-110"),
                                               sdbm("Octave~/number_obj-124"),
                                               sdbm("Octave~/number_obj-112"),
                                               sdbm("Octave~/number_obj-151"),
                                               1114681293,
                                               -1621164530};
  // OBJ_DAMP is the octdamp box, in percent. OBJ_CUTOFF is the Hz box that the damping scale
  // feeds.
  static constexpr MessageTag OBJ_DAMP = sdbm("Octave~/number_obj-15");
  static constexpr MessageTag OBJ_CUTOFF = sdbm("Octave~/number_obj-12");
  static constexpr MessageTag OBJ_LOADMESS_SEMITONES = sdbm("Octave~/loadmess_obj-95");
  static constexpr MessageTag OBJ_LOADMESS_WINDOW = sdbm("Octave~/loadmess_obj-115");
  // These two clock ids select which start-up message processClockEvent sends.
  static constexpr ClockId CLOCK_LOADMESS_SEMITONES = 29237386;
  static constexpr ClockId CLOCK_LOADMESS_WINDOW = 892732297;
  // CLOCK_CUTOFF_RAMP is the clock id that perform_ramp is given for the cutoff ramp.
  static constexpr ClockId CLOCK_CUTOFF_RAMP = -62043057;

  void prepareToProcess(number rate, Index maxBlock, bool force) override;
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override;
  void processClockEvent(MillisecondTime time, ClockId index, bool hasValue,
                         ParameterValue value) override;
  void processBangMessage(MessageTag tag, MessageTag objectId, MillisecondTime time) override;

  void initializeObjects();
  // Its two start-up clock events, at the section's time.
  void scheduleStartupEvents();
  // Each start-up message sends its first stored value to the base setter. For the semitones that
  // is -12, and for the window 125, as assignDefaults sets them.
  void loadmess_01_message_bang() { semitones_set(loadmess_01.first()); }
  void loadmess_02_message_bang() { window_set(loadmess_02.first()); }
  void numberobj_03_value_set(number v) { semitones_set(v); }
  void numberobj_01_value_set(number v) { ratio_set(v); }
  void numberobj_04_value_set(number v) { frequency_set(v); }
  void numberobj_06_value_set(number v) { span_set(v); }
  // octdamp in percent, through the damping scale to the cutoff.
  void numberobj_08_value_set(number v);
  // The low-pass cutoff in Hz: the 50 ms cutoff ramp's target.
  void numberobj_07_value_set(number v);

  // The semitones, and octdamp, whose damping scale maps an infinity to 12000 Hz.
  static constexpr bool takes_infinity(MessageTag objectId) {
    // Only these two tags are reported as taking an infinity. Every other box's tag gives false.
    return objectId == IDS.semitones || objectId == OBJ_DAMP;
  }

 private:
  void assignDefaults();
  // Octave~'s semitones go nowhere beyond the base, unlike Pitch~'s.
  void after_semitones(number) {}

  ops::StartupMessage loadmess_01, loadmess_02;
  ops::NumberBox numberobj_07, numberobj_08;
  // The damping scale that numberobj_08_value_set applies to octdamp before the cutoff ramp.
  ops::ScaleMap scale_01{0, 100, 12000, 300, 0.333333};
  // cutoffRamp fills the cutoff buffer each block. The one-poles read that buffer frame by frame.
  ops::Line cutoffRamp;
  ops::OnePoleLowpass onepole_left, onepole_right;
  SignalBuffer cutoff;

  using Self = VORNSubpatcher_1122;
  // These are the same six shifter rows as Pitch~, plus the two filter boxes. The window row calls
  // window_set directly, because Octave~ has no numbered window setter.
  static constexpr NumberBoxRow<Self> NUMBER_BOXES[] = {
      {IDS.semitones, &Self::semitonesBox, &Self::numberobj_03_value_set},
      {IDS.ratio, &Self::ratioBox, &Self::numberobj_01_value_set},
      {IDS.product, &Self::productBox, &Self::product_set},
      {IDS.frequency, &Self::frequencyBox, &Self::numberobj_04_value_set},
      {IDS.window, &Self::windowBox, &Self::window_set},
      {IDS.span, &Self::spanBox, &Self::numberobj_06_value_set},
      {OBJ_DAMP, &Self::numberobj_08, &Self::numberobj_08_value_set},
      {OBJ_CUTOFF, &Self::numberobj_07, &Self::numberobj_07_value_set},
  };
  // The start-up bang tag comes first, then the two start-up messages and the boxes, each with its
  // path name.
  static constexpr TagEntry TAGS[] = {
      {reverb::STARTUPBANG, "startupbang"},
      {OBJ_LOADMESS_SEMITONES, "Octave~/loadmess_obj-95"},
      {OBJ_LOADMESS_WINDOW, "Octave~/loadmess_obj-115"},
      {OBJ_CUTOFF, "Octave~/number_obj-12"},
      {OBJ_DAMP, "Octave~/number_obj-15"},
      {IDS.semitones, "Octave~/number_obj-89"},
      {IDS.product, "Octave~/number_obj-110"},
      {IDS.window, "Octave~/number_obj-112"},
      {IDS.ratio, "Octave~/number_obj-122"},
      {IDS.frequency, "Octave~/number_obj-124"},
      {IDS.span, "Octave~/number_obj-151"},
  };
};

}  // namespace VORN
