// "pulse-width-math", "pitch-offset-math", "filter-frequency-math" and "amplitude-lfo-math":
// slewed base values and modulation amounts combined with the modulation envelope and the LFO,
// each result reported every 16 ms.
#pragma once

#include <tuple>

#include "reporting_section.hpp"
#include "slew.hpp"

namespace VORN::synth {

// The three modulation sums in normalized units. The kind fixes the inlet operation on the
// amounts, the order of the sum, the output form and the preset names of the nested slews.
class ModulationMath final : public ReportingSection<ModulationMath> {
 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 2, .outputChannels = 1};
  enum class Kind { PulseWidth, PitchOffset, FilterFrequency };
  explicit ModulationMath(Kind kind);

  void assignDefaults();
  void prepareToProcess(number rate, Index maxBlock, bool force) override;
  // Input 1 the modulation envelope, input 2 the LFO; output the control value x (pulse width:
  // 1 - x), x reported.
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override;

  // Inlets at the caller's event time: the normalized base value, the two amounts.
  void base_set(double v, MillisecondTime callerTime);
  void env_amount_set(double v, MillisecondTime callerTime);
  void lfo_amount_set(double v, MillisecondTime callerTime);
  // The global slew time into the nested slews, in member order.
  void slew_time_set(double ms, MillisecondTime callerTime);
  // True when the LFO amount rests at 0 for the coming block: the LFO adds nothing.
  bool lfo_amount_rests_at_zero() const { return slews[2].rests() && slews[2].value() == 0; }

  // Nested slews in member order: base, envelope amount, LFO amount.
  auto sections() {
    const bool pulse = kind == Kind::PulseWidth;
    return std::tuple{SectionEntry{slews[0], "slew[2]"},
                      SectionEntry{slews[1], pulse ? "slew" : "slew[1]"},
                      SectionEntry{slews[2], pulse ? "slew[1]" : "slew"}};
  }

 private:
  double amount(double v) const;

  Kind kind;
  double inletOperand = 0.5;  // multiplier (pulse width) or subtrahend (pitch) of the amounts
  SignalBuffer base;
  SignalBuffer envAmount;
  SignalBuffer lfoAmount;
  Slew slews[3];
};

// "amplitude-lfo-math": the level times (1 - |a|) + a x LFO, a the slewed amp_lfo_amt / 2.
class VORNSubpatcher_316 final : public ReportingSection<VORNSubpatcher_316> {
 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 2, .outputChannels = 1};
  VORNSubpatcher_316() : ReportingSection("amplitude_modulated") {}

  void assignDefaults();
  void prepareToProcess(number rate, Index maxBlock, bool force) override;
  // Input 0 the level (envelope x amplitude), input 1 the LFO; output the amplitude factor.
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override;

  void amount_set(double v, MillisecondTime callerTime);
  void slew_time_set(double ms, MillisecondTime callerTime);
  // True when the amount rests at 0 for the coming block: the LFO adds nothing.
  bool amount_rests_at_zero() const { return slew.rests() && slew.value() == 0; }

  auto sections() { return std::tuple{SectionEntry{slew, "slew"}}; }

 private:
  double amountScale = 0.5;
  SignalBuffer output;
  SignalBuffer modulation;
  Slew slew;  // VORNSubpatcher_301
};

using VORNSubpatcher_308 = ModulationMath;  // "pulse-width-math"
using VORNSubpatcher_309 = ModulationMath;  // "pitch-offset-math"
using VORNSubpatcher_310 = ModulationMath;  // "filter-frequency-math"

}  // namespace VORN::synth
