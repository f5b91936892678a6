// The rotary speaker patcher: a crossover splits the input into two bands, each band runs
// through a phaser, a flanger, a rotor and a drive following its rotor phase from the LFO, the
// bands are balanced, coloured and mixed with the dry input.
#pragma once

#include <tuple>

#include "color_section.hpp"
#include "crossfade_sections.hpp"
#include "drive_section.hpp"
#include "flanging_section.hpp"
#include "lfo_section.hpp"
#include "operators/global_transport.hpp"
#include "phasing_section.hpp"
#include "rotation_section.hpp"
#include "runtime/top_patcher.hpp"
#include "tap_tempo_section.hpp"
#include "xover_section.hpp"

namespace VORN {

template <class ENGINE>
class vornmatic;

template <>
class vornmatic<EXTERNALENGINE> final : public TopPatcher<vornmatic<EXTERNALENGINE>, 13> {
 public:
  using Self = vornmatic<EXTERNALENGINE>;
  using VORNSubpatcher_1064 = rotary::VORNSubpatcher_1064;
  using VORNSubpatcher_1065 = rotary::VORNSubpatcher_1065;
  using VORNSubpatcher_1066 = rotary::VORNSubpatcher_1066;
  using VORNSubpatcher_1067 = rotary::VORNSubpatcher_1067;
  using VORNSubpatcher_1068 = rotary::VORNSubpatcher_1068;
  using VORNSubpatcher_1069 = rotary::VORNSubpatcher_1069;
  using VORNSubpatcher_1070 = rotary::VORNSubpatcher_1070<vornmatic<EXTERNALENGINE>>;
  using VORNSubpatcher_1071 = rotary::VORNSubpatcher_1071;
  using VORNSubpatcher_1072 = rotary::VORNSubpatcher_1072;
  using VORNSubpatcher_1073 = rotary::VORNSubpatcher_1073;
  using VORNSubpatcher_1074 = rotary::VORNSubpatcher_1074;
  using VORNSubpatcher_1075 = rotary::VORNSubpatcher_1075;
  using VORNSubpatcher_1076 = rotary::VORNSubpatcher_1076;
  using VORNSubpatcher_1077 = rotary::VORNSubpatcher_1077;

  static constexpr PatcherShape SHAPE = {1, 0, 3, 2};  // left, right, external LFO phase

  static const ParameterRow<Self> PARAMETERS[13];
  static constexpr bool ENUMERATIONS_POSITIVE_ZERO = true;  // "ratehigh", "ratelow"
  static constexpr ControlChange CONTROL_CHANGES[] = {
      {1, -1, 0}, {11, -1, 10}, {13, -1, 12}, {3, -1, 2},  {9, -1, 8}, {2, -1, 1}, {12, -1, 11},
      {8, -1, 7}, {6, -1, 5},   {7, -1, 6},   {10, -1, 9}, {4, -1, 3}, {5, -1, 4},
  };
  // rate, xover, mix, ratelow, phasing, ratehigh, color, flanging, drivehigh, drivelow,
  // balance, panhigh, panlow
  static constexpr ParameterIndex PRESET_WRITE_ORDER[] = {0, 10, 12, 2, 8, 1, 11, 7, 5, 6, 9, 3, 4};
  static constexpr MessageInfo MESSAGES[] = {
      {"lfo-mode", Inport}, {"tap-tempo", Inport}, {"tap-mult", Inport}};

  static const TagEntry TAGS[17];
  static const NumberBoxRow<Self> NUMBER_BOXES[13];

  auto sections() {
    return std::tuple{
        SectionEntry{mix, "Mix~"},
        SectionEntry{color, "Color~"},
        SectionEntry{drive_low, "DriveLow~"},
        SectionEntry{lfo, "LFO~"},
        SectionEntry{xover, "Xover~"},
        SectionEntry{balance, "Balance~"},
        SectionEntry{tap_tempo, "TapTempo"},
        SectionEntry{flanging_low, "FlangingLow~"},
        SectionEntry{rotation_low, "RotationLow~"},
        SectionEntry{phasing_low, "PhasingLow~"},
        SectionEntry{drive_high, "DriveHigh~"},
        SectionEntry{flanging_high, "FlangingHigh~"},
        SectionEntry{rotation_high, "RotationHigh~"},
        SectionEntry{phasing_high, "PhasingHigh~"},
    };
  }

  // Steps of initialize().
  void assignDefaults();
  void bindDataViews();
  void initializeObjects();
  void allocateDataRefs();
  void scheduleStartupEvents();

  void prepareToProcess(number rate, Index maxBlock, bool force) override;
  // The block: the sections in their order, each on the signals it takes and makes.
  void processBlock(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
                    Index n);

  // Transport: tempo, state, beat-time anchors and signatures; a beat-time jump of more than a
  // thousandth of a beat is LFO~'s time too. Nothing of it is audible.
  void processTempoEvent(MillisecondTime time, number tempo) override;
  void processTransportEvent(MillisecondTime time, TransportState state) override;
  void processBeatTimeEvent(MillisecondTime time, number beatTime) override;
  void processTimeSignatureEvent(MillisecondTime time, Int numerator, Int denominator) override;
  void processBBUEvent(MillisecondTime time, number bars, number beats, number units) override;
  const ops::GlobalTransport& transport() const { return globaltransport; }

  // TapTempo's results at its time: the tapped rate sets "rate"; the phase restarts LFO~.
  void tap_rate(MillisecondTime time, number rate) {
    updateTime(time);
    setParameter(0, rate);
  }
  void tap_phase(MillisecondTime time, number phase) {
    updateTime(time);
    lfo.updateTime(time);
    lfo.reset_phase(phase);
  }

  Index getNumDataRefs() const override { return 1; }
  DataRef* getDataRef(DataRefIndex index) override {
    return index == 0 ? &VORNDefaultSinus : nullptr;
  }
  // The top schedules no clock events of its own: one that reaches it changes nothing, not even
  // its time.
  void processClockEvent(MillisecondTime, ClockId, bool, ParameterValue) override {}

  // Top number boxes: each parameter's value on its way into its sections.
  void numberobj_40_value_set(number v);  // rate
  void numberobj_41_value_set(number v);  // xover
  void numberobj_42_value_set(number v);  // mix
  void numberobj_43_value_set(number v);  // ratelow
  void numberobj_44_value_set(number v);  // phasing
  void numberobj_45_value_set(number v);  // ratehigh
  void numberobj_46_value_set(number v);  // color
  void numberobj_47_value_set(number v);  // flanging
  void numberobj_48_value_set(number v);  // drivehigh
  void numberobj_49_value_set(number v);  // drivelow
  void numberobj_50_value_set(number v);  // balance
  void numberobj_51_value_set(number v);  // panhigh
  void numberobj_52_value_set(number v);  // panlow

  ops::NumberBox numberobj_40, numberobj_41, numberobj_42, numberobj_43, numberobj_44, numberobj_45,
      numberobj_46, numberobj_47, numberobj_48, numberobj_49, numberobj_50, numberobj_51,
      numberobj_52;

 private:
  bool show(ops::NumberBox& box, MessageTag objectId, number& v) {
    return rotary::showNumber(getEngine(), box, objectId, v, currentTime);
  }
  // The section's time becomes the top's, then its entry box takes v.
  template <class Section, class Entry>
  void feed(Section& section, Entry entry, number v) {
    section.updateTime(currentTime);
    (section.*entry)(v);
  }
  void fill_cosine_table();

  // A signal of both channels between two sections.
  struct StereoSignal {
    SignalBuffer left, right;
  };
  // One band's signals: the crossover's band, then the output of each of its sections in
  // turn, and the rotor phase that all of them follow.
  struct BandSignals {
    StereoSignal band, phased, flanged, rotated, driven;
    SignalBuffer rotor_phase;
  };
  template <class Phasing, class Flanging, class Rotation, class Drive>
  void process_band(Phasing& phasing, Flanging& flanging, Rotation& rotation, Drive& drive,
                    BandSignals& band, Index n);
  void resize_signals(Index maxBlock);

  ops::GlobalTransport globaltransport;
  bool transport_set_up = false;
  SignalBuffer zero_buffer, dummy_buffer;
  BandSignals low, high;
  StereoSignal balanced;         // the bands crossfaded by the balance
  StereoSignal coloured;         // the balanced signal through the colour: the wet signal
  ops::SharedPeaks phase_peaks;  // of the rotor phases, for the scopes watching them
  DataRef VORNDefaultSinus;

  VORNSubpatcher_1064 mix;
  VORNSubpatcher_1065 color;
  VORNSubpatcher_1066 drive_low;
  VORNSubpatcher_1067 lfo;
  VORNSubpatcher_1068 xover;
  VORNSubpatcher_1069 balance;
  VORNSubpatcher_1070 tap_tempo;
  VORNSubpatcher_1071 flanging_low;
  VORNSubpatcher_1072 rotation_low;
  VORNSubpatcher_1073 phasing_low;
  VORNSubpatcher_1074 drive_high;
  VORNSubpatcher_1075 flanging_high;
  VORNSubpatcher_1076 rotation_high;
  VORNSubpatcher_1077 phasing_high;
};

}  // namespace VORN
