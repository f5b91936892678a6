// "Gate~": passes the pair only above a threshold, opening on a cosine curve.
#pragma once

#include "operators/ramp_follower.hpp"
#include "operators/signal_monitor.hpp"
#include "operators/startup_message.hpp"
#include "section.hpp"

namespace VORN {

// Stereo gate whose controls come in two forms, dB or ms boxes forwarding into linear or sample
// boxes; start-up messages set the first values and a monitor reports the gain at each block's
// start.
class VORNSubpatcher_1119 final : public reverb::Section<VORNSubpatcher_1119> {
  friend SectionPatcher;
  friend PatcherCore;

 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 2, .outputChannels = 2};
  // Each id is the sdbm hash of the box's path; NUMBER_BOXES binds it to its box and setter.
  static constexpr MessageTag OBJ_THRESHOLD_DB = sdbm("Feedback~/Gate~/number_obj-50");
  static constexpr MessageTag OBJ_THRESHOLD = sdbm("Feedback~/Gate~/number_obj-58");
  static constexpr MessageTag OBJ_RANGE_DB = sdbm("Feedback~/Gate~/number_obj-44");
  static constexpr MessageTag OBJ_RATIO = sdbm("Feedback~/Gate~/number_obj-43");
  static constexpr MessageTag OBJ_ATTACK_MS = sdbm("Feedback~/Gate~/number_obj-20");
  static constexpr MessageTag OBJ_RISE = sdbm("Feedback~/Gate~/number_obj-31");
  static constexpr MessageTag OBJ_RELEASE_MS = sdbm("Feedback~/Gate~/number_obj-22");
  static constexpr MessageTag OBJ_FALL = sdbm("Feedback~/Gate~/number_obj-25");
  // Target of the "mode" and "sig" messages and the sender id of the monitor's reports.
  static constexpr MessageTag OBJ_MONITOR = sdbm("Feedback~/Gate~/number~_obj-12");
  static constexpr MessageTag OBJ_LOADMESS[4] = {
      sdbm("Feedback~/Gate~/loadmess_obj-5"), sdbm("Feedback~/Gate~/loadmess_obj-11"),
      sdbm("Feedback~/Gate~/loadmess_obj-40"), sdbm("Feedback~/Gate~/loadmess_obj-30")};
  // In the order of loadmess_03 to loadmess_06, as processClockEvent() dispatches them.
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
  // Schedules the four load-message clocks at the current time.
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
  // The gain starts to open at threshold times this ratio and is fully open at the threshold.
  void ratio_value_set(number v);          // opening ratio F
  void numberobj_32_value_set(number ms);  // attack
  // Used by the envelope as it is on every frame.
  void rise_value_set(number samples);
  void numberobj_36_value_set(number ms);  // release
  void fall_value_set(number samples);

 private:
  void assignDefaults();
  double opening(double envelope, double threshold) const;
  // Runs after steps(): it reports gain[0] and resets filled for the next block.
  void end_block(Index n);
  void steps(const SampleValue* inL, const SampleValue* inR, SampleValue* outL, SampleValue* outR,
             Index n);

  // Hold the start-up values given in assignDefaults(), read by first().
  ops::StartupMessage loadmess_03, loadmess_04, loadmess_05, loadmess_06;
  ops::NumberBox numberobj_30, numberobj_31, numberobj_32, numberobj_33, numberobj_34, numberobj_35,
      numberobj_36, numberobj_37;
  // The threshold as a sample-accurate control: the block's samples before `filled` hold
  // earlier values.
  number threshold = 0;
  // Set by numberobj_30_value_set() up to at most vectorSize - 1, and back to 0 at each block's
  // end.
  Index filled = 0;
  // Replaced at start-up by -12 dB's ratio of about 0.251.
  number ratio = 0.25;
  // Stay 0 until the attack and release start-up messages are converted.
  number rise = 0, fall = 0;
  ops::RampFollower envelope;  // the level's envelope
  ops::SignalMonitor monitor;
  // Reused for every report, one value at a time.
  list report;
  // gain holds the block's per-frame gains; its first entry is the one the monitor watches and
  // reports.
  SignalBuffer thresholds, gain, zeroBuffer, dummyBuffer;

  using Self = VORNSubpatcher_1119;
  // Looked up by message id to update a box and run its setter.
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
  // The readable name of each hashed tag and object id.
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

}  // namespace VORN
