// The reverb's top patcher: fifteen parameters, two look-ahead limiters around the plate, the
// pitch chain with its feedback return, the octave layer, the layer volumes and the dry/wet mix.
#pragma once

#include <string_view>

#include "chorus.hpp"
#include "delay.hpp"
#include "feedback.hpp"
#include "limiter.hpp"
#include "mix.hpp"
#include "operators/global_transport.hpp"
#include "pitch_octave.hpp"
#include "plate.hpp"
#include "top_tags.hpp"
#include "volumes.hpp"

namespace VORN {

template <class ENGINE>
class vornmatic;

template <>
class vornmatic<EXTERNALENGINE> final : public TopPatcher<vornmatic<EXTERNALENGINE>, 15> {
  using Base = TopPatcher<vornmatic, 15>;
  friend Base;
  friend Base::PatcherCore;

 public:
  static constexpr PatcherShape SHAPE = {.midiInputs = 1, .inputChannels = 2, .outputChannels = 2};
  static constexpr bool PARAMETERS_START_AT_ZERO = true;

  void prepareToProcess(number rate, Index maxBlock, bool force) override;
  // The signal flow of one block (the base splits long blocks and keeps the time).
  void processBlock(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
                    Index n);
  Index getNumDataRefs() const override { return 4; }
  DataRef* getDataRef(DataRefIndex index) override;
  void processDataViewUpdate(DataRefIndex index, MillisecondTime time) override;

  // The top's number boxes, each fed by its parameter's setter or by "valin".
  void numberobj_51_value_set(number v);  // octdamp
  void numberobj_52_value_set(number v);  // octvol
  void numberobj_53_value_set(number v);  // mix
  void numberobj_54_value_set(number v);  // damp
  void numberobj_55_value_set(number v);  // decay
  void numberobj_56_value_set(number v);  // pitchvol
  void numberobj_57_value_set(number v);  // revvol
  void numberobj_58_value_set(number v);  // jitter
  void numberobj_59_value_set(number v);  // size
  void numberobj_60_value_set(number v);  // diff
  void numberobj_61_value_set(number v);  // pitch
  void numberobj_62_value_set(number v);  // chorus
  void numberobj_63_value_set(number v);  // feedback
  void numberobj_64_value_set(number v);  // window
  void numberobj_65_value_set(number v);  // delay

  // The patch's transport: kept at each event's time, heard by nothing, reported to no one.
  void processTempoEvent(MillisecondTime time, number tempo) override;
  void processTransportEvent(MillisecondTime time, TransportState state) override;
  void processBeatTimeEvent(MillisecondTime time, number beats) override;
  void processTimeSignatureEvent(MillisecondTime time, Int numerator, Int denominator) override;
  void processBBUEvent(MillisecondTime time, number bars, number beats, number units) override;

  // For checks from outside: the transport, and the current time of the section named name
  // (NaN for no such section).
  const ops::GlobalTransport& transport() const { return globaltransport; }
  MillisecondTime section_time(std::string_view name);

  // "Pitch~" hands its semitones to "Feedback~" at its time.
  void feedback_pitch(MillisecondTime time, number st);

 private:
  // Steps of initialize().
  void assignDefaults();
  void bindDataViews();
  void initializeObjects();
  void allocateDataRefs();
  void scheduleStartupEvents();

  void prepare_limiter(reverb::Limiter& limiter, int firstRef);
  // Octave~ and Pitch~ at the top's current time.
  void follow_transport();
  // A section takes a value at the top's current time.
  template <class Section>
  Section& at(Section& section) {
    section.updateTime(currentTime);
    return section;
  }
  // "Reverb~/MapParams" at the top's current time ("Reverb~" first).
  VORNSubpatcher_1117& map_params() {
    at(plate);
    return at(plate.map_params);
  }

  // Sections, in member order.
  VORNSubpatcher_1122 octave;
  VORNSubpatcher_1123 mix;
  VORNSubpatcher_1124 volumes;
  VORNSubpatcher_1125 plate;
  VORNSubpatcher_1126 chorus;
  VORNSubpatcher_1127 feedback;
  VORNSubpatcher_1128 delay;
  VORNSubpatcher_1129 pitch;

  ops::NumberBox numberobj_51, numberobj_52, numberobj_53, numberobj_54, numberobj_55, numberobj_56,
      numberobj_57, numberobj_58, numberobj_59, numberobj_60, numberobj_61, numberobj_62,
      numberobj_63, numberobj_64, numberobj_65;

  // gen_02 is the input limiter (refs 2, 3: right, left), gen_01 the output one (0, 1: left,
  // right).
  reverb::Limiter gen_02;
  reverb::Limiter gen_01;
  DataRef dataRefs[4];
  Float64BufferRef views[4];

  ops::GlobalTransport globaltransport{ops::GlobalTransport::BarSum::BarBeatsFirst};
  // The block's signals, each named for what it carries, in the order the flow makes them.
  SignalBuffer tankInL, tankInR;          // dry input plus the last block's feedback
  SignalBuffer limitedInL, limitedInR;    // after the input limiter
  SignalBuffer reverbL, reverbR;          // Reverb~
  SignalBuffer pitchL, pitchR;            // Pitch~
  SignalBuffer chorusL, chorusR;          // Chorus~: the pitch chain
  SignalBuffer delayedL, delayedR;        // Delay~
  SignalBuffer octaveInL, octaveInR;      // reverb plus half the dry input
  SignalBuffer octaveL, octaveR;          // Octave~
  SignalBuffer wetL, wetR;                // Volumes~: the wet sum
  SignalBuffer limitedWetL, limitedWetR;  // after the output limiter
  SignalBuffer feedbackL, feedbackR;      // Feedback~, read by the next block
  SignalBuffer zeroBuffer, dummyBuffer;

 public:
  // Tables.
  static constexpr ParameterRow<vornmatic> PARAMETERS[] = {
      {{"decay", 0, 100, 0, 1, 0, nullptr, "Decay", "%"}, &vornmatic::numberobj_55_value_set},
      {{"size", 0, 100, 0, 1, 0, nullptr, "Size", "%"}, &vornmatic::numberobj_59_value_set},
      {{"diff", 0, 100, 0, 1, 0, nullptr, "Diff", "%"}, &vornmatic::numberobj_60_value_set},
      {{"jitter", 0, 100, 0, 1, 0, nullptr, "Jitter", "%"}, &vornmatic::numberobj_58_value_set},
      {{"damp", 0, 100, 0, 1, 0, nullptr, "Damp", "%"}, &vornmatic::numberobj_54_value_set},
      {{"pitch", -24, 24, 0, 1, 0, nullptr, "Pitch", "st"}, &vornmatic::numberobj_61_value_set},
      {{"window", 25, 250, 25, 1, 0, nullptr, "Window", "ms"}, &vornmatic::numberobj_64_value_set},
      {{"delay", 0, 1000, 0, 1, 0, nullptr, "Delay", "ms"}, &vornmatic::numberobj_65_value_set},
      {{"feedback", 0, 100, 0, 1, 0, nullptr, "Feedback", "%"}, &vornmatic::numberobj_63_value_set},
      {{"chorus", 0, 100, 0, 1, 0, nullptr, "Chorus", "%"}, &vornmatic::numberobj_62_value_set},
      {{"revvol", 0, 100, 0, 1, 0, nullptr, "RevVol", "%"}, &vornmatic::numberobj_57_value_set},
      {{"pitchvol", 0, 100, 0, 1, 0, nullptr, "PitchVol", "%"}, &vornmatic::numberobj_56_value_set},
      {{"octvol", 0, 100, 0, 1, 0, nullptr, "OctVol", "%"}, &vornmatic::numberobj_52_value_set},
      {{"octdamp", 0, 100, 0, 1, 0, nullptr, "OctDamp", "%"}, &vornmatic::numberobj_51_value_set},
      {{"mix", 0, 100, 0, 1, 0, nullptr, "Mic", "%"}, &vornmatic::numberobj_53_value_set},
  };
  // Controller k + 1 on any channel sets parameter k, offered in this order.
  static constexpr ControlChange CONTROL_CHANGES[] = {
      {14, -1, 13, 1 / 127.0}, {13, -1, 12, 1 / 127.0}, {15, -1, 14, 1 / 127.0},
      {5, -1, 4, 1 / 127.0},   {1, -1, 0, 1 / 127.0},   {12, -1, 11, 1 / 127.0},
      {11, -1, 10, 1 / 127.0}, {4, -1, 3, 1 / 127.0},   {2, -1, 1, 1 / 127.0},
      {3, -1, 2, 1 / 127.0},   {6, -1, 5, 1 / 127.0},   {10, -1, 9, 1 / 127.0},
      {9, -1, 8, 1 / 127.0},   {7, -1, 6, 1 / 127.0},   {8, -1, 7, 1 / 127.0}};
  // Presets are written in the order of the setters: octdamp, octvol, mix, damp, decay, ...
  static constexpr ParameterIndex PRESET_WRITE_ORDER[] = {13, 12, 14, 4, 0, 11, 10, 3,
                                                          1,  2,  5,  9, 8, 6,  7};
  static constexpr NumberBoxRow<vornmatic> NUMBER_BOXES[] = {
      {reverb::OBJ_OCTDAMP, &vornmatic::numberobj_51, &vornmatic::numberobj_51_value_set},
      {reverb::OBJ_OCTVOL, &vornmatic::numberobj_52, &vornmatic::numberobj_52_value_set},
      {reverb::OBJ_MIX, &vornmatic::numberobj_53, &vornmatic::numberobj_53_value_set},
      {reverb::OBJ_DAMP, &vornmatic::numberobj_54, &vornmatic::numberobj_54_value_set},
      {reverb::OBJ_DECAY, &vornmatic::numberobj_55, &vornmatic::numberobj_55_value_set},
      {reverb::OBJ_PITCHVOL, &vornmatic::numberobj_56, &vornmatic::numberobj_56_value_set},
      {reverb::OBJ_REVVOL, &vornmatic::numberobj_57, &vornmatic::numberobj_57_value_set},
      {reverb::OBJ_JITTER, &vornmatic::numberobj_58, &vornmatic::numberobj_58_value_set},
      {reverb::OBJ_SIZE, &vornmatic::numberobj_59, &vornmatic::numberobj_59_value_set},
      {reverb::OBJ_DIFF, &vornmatic::numberobj_60, &vornmatic::numberobj_60_value_set},
      {reverb::OBJ_PITCH, &vornmatic::numberobj_61, &vornmatic::numberobj_61_value_set},
      {reverb::OBJ_CHORUS, &vornmatic::numberobj_62, &vornmatic::numberobj_62_value_set},
      {reverb::OBJ_FEEDBACK, &vornmatic::numberobj_63, &vornmatic::numberobj_63_value_set},
      {reverb::OBJ_WINDOW, &vornmatic::numberobj_64, &vornmatic::numberobj_64_value_set},
      {reverb::OBJ_DELAY, &vornmatic::numberobj_65, &vornmatic::numberobj_65_value_set},
  };
  static constexpr const auto& TAGS = reverb::TOP_TAGS;
  auto sections() {
    return std::tuple{SectionEntry{octave, "Octave~"},   SectionEntry{mix, "Mix~"},
                      SectionEntry{volumes, "Volumes~"}, SectionEntry{plate, "Reverb~"},
                      SectionEntry{chorus, "Chorus~"},   SectionEntry{feedback, "Feedback~"},
                      SectionEntry{delay, "Delay~"},     SectionEntry{pitch, "Pitch~"}};
  }
};

}  // namespace VORN
