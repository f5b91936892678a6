// The LFO: "lfo-frequency-math" makes the rate control (0..1) from the normalized lfo_freq and
// the modulation envelope; "lfo-shape" runs a free phase ramp, restarted by a rising gate, and
// passes on one of four shapes.
#pragma once

#include <cmath>
#include <cstdint>
#include <tuple>

#include "operators/cosine_table.hpp"
#include "operators/phase_ramp.hpp"
#include "reporting_section.hpp"
#include "reset_trigger.hpp"

namespace VORN::synth {

// "lfo-frequency-math": x = clamp(env x envelope amount + base, 0, 1), reported as
// "lfo_frequency_modulated".
class VORNSubpatcher_319 final : public ReportingSection<VORNSubpatcher_319> {
 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 1, .outputChannels = 1};
  VORNSubpatcher_319() : ReportingSection("lfo_frequency_modulated") {}

  void assignDefaults();
  void prepareToProcess(number rate, Index maxBlock, bool force) override;
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override;

  // The normalized lfo_freq and the raw lfo_freq_env_amt, at the caller's event time.
  void base_set(double v, MillisecondTime callerTime);
  void env_amount_set(double v, MillisecondTime callerTime);

 private:
  double offset = 0;
  double envelopeAmount = 0;
  SignalBuffer product;
};

// "lfo-shape": the phase ramp with its nested reset trigger, the four shapes; the phase is
// reported as "lfo_phase_modulated". Transport events only bring its time up to date: the LFO
// runs freely.
class VORNSubpatcher_318 final : public ReportingSection<VORNSubpatcher_318> {
 public:
  static constexpr PatcherShape SHAPE = {.inputChannels = 1, .outputChannels = 1};
  VORNSubpatcher_318() : ReportingSection("lfo_phase_modulated") {}

  void assignDefaults();
  void prepareToProcess(number rate, Index maxBlock, bool force) override;
  // Input 0 the rate in Hz; output the LFO.
  void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs,
               Index n) override;
  void processDataViewUpdate(DataRefIndex index, MillisecondTime time) override;
  void processTempoEvent(MillisecondTime time, number) override { updateTime(time); }
  void processTransportEvent(MillisecondTime time, TransportState) override { updateTime(time); }
  void processBeatTimeEvent(MillisecondTime time, number) override { updateTime(time); }
  void processTimeSignatureEvent(MillisecondTime time, Int, Int) override { updateTime(time); }
  void processBBUEvent(MillisecondTime time, number, number, number) override { updateTime(time); }

  // Shape inlet: the rounded lfo_shape; choice = index + 1 picks the shape from the next block.
  void shape_set(double index, MillisecondTime callerTime);
  // Reset inlet: the gate, on to the nested trigger.
  void reset_set(double gate, MillisecondTime callerTime);
  // Whether the coming blocks' output is read; unread, only the phase and the sample-and-hold
  // run and the output is 0.
  void set_output_used(bool used) { outputUsed = used; }

  // A counted view of the top's "VORNDefaultSinus" (the top sizes, fills and announces it).
  void bind_table_view(DataRef& table);
  SampleBufferRef& table_view() { return cycle_tilde_01_buffer; }
  // Re-reads the view: channel count, storage and frames of the reference.
  void rebind_table();
  int64_t last_table_index() const { return tableLast; }
  std::uint64_t* noise_state() { return noise; }
  ResetTrigger& reset_trigger() { return resetTrig; }

  auto sections() { return std::tuple{SectionEntry{resetTrig, "reset-trig"}}; }

 private:
  // The table's value at phase p; a value the runner left not finite in a replaced table
  // reads as 0, so that it never reaches the oscillators' phases or the filter's state.
  double sine(double p) const {
    const double v = cycle.read(p);
    return std::isfinite(v) ? v : 0;
  }

  double shapeIndex = 0;
  double shapeAddend = 1;
  double shapeChoice = 1;
  double resetInlet = 0;
  ops::PhaseRamp phasor;
  ops::CosineTable cycle;
  SampleBufferRef cycle_tilde_01_buffer;
  int64_t tableLast = -1;
  std::uint64_t noise[4] = {};
  double holdTrigger = 0;
  double heldValue = 0;
  double previousPhase = 0;
  bool outputUsed = true;
  SignalBuffer reset;
  SignalBuffer phase;
  ResetTrigger resetTrig;  // VORNSubpatcher_302
};

}  // namespace VORN::synth
