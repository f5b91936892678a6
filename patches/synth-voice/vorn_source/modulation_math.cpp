// The modulation sums and the amplitude LFO.
#include "modulation_math.hpp"

#include <algorithm>
#include <cmath>

namespace VORN::synth {

namespace {

// Turns slewed base values and amounts, the modulation envelope and the LFO into one clamped
// control signal per block, and scales a level by an LFO-driven amplitude factor. Each section
// brings its time to the caller's event time, then hands the new target to a nested slew; process
// runs the slews into their buffers, combines them sample by sample, and reports the result. The
// still checks are taken before the slews run, while rests() still describes the coming block. The
// function below gives each kind's outport name.
const char* outport_of(ModulationMath::Kind kind) {
  switch (kind) {
    case ModulationMath::Kind::PulseWidth:
      return "oscillator_pulse_width_modulated";
    case ModulationMath::Kind::PitchOffset:
      return "oscillator_pitch_offset_modulated";
    case ModulationMath::Kind::FilterFrequency:
      return "filter_frequency_modulated";
  }
  return "";
}

// A NaN fails both tests and passes through unchanged; 1.3 gives 1 and -0.2 gives 0.
double clamp01(double s) {
  return s > 1 ? 1 : (s < 0 ? 0 : s);
}

}  // namespace

ModulationMath::ModulationMath(Kind k) : ReportingSection(outport_of(k)), kind(k) {}

void ModulationMath::assignDefaults() {
  reset_block_state();
  reset_report();
  inletOperand = 0.5;
}

void ModulationMath::prepareToProcess(number rate, Index maxBlock, bool force) {
  // The three slew buffers grow with the shared zero and discard buffers.
  prepare_voice_block(rate, maxBlock, force, base, envAmount, lfoAmount);
  prepareSections(rate, maxBlock, force);
}

void ModulationMath::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                             Index numOutputs, Index n) {
  begin_block(n);
  // A missing input reads the zero buffer, so that term adds nothing.
  const SampleValue* env = inputOrZero(inputs, numInputs, 0, zeroBuffer);
  const SampleValue* lfo = inputOrZero(inputs, numInputs, 1, zeroBuffer);
  SampleValue* out = outputOrDummy(outputs, numOutputs, 0, dummyBuffer);
  // Both amounts resting at 0 under a steady base other than 0: 0 times the (finite) envelope
  // and LFO leaves the base as it is, and the control value is the clamped base throughout.
  const bool still = slews[1].rests() && slews[1].value() == 0 && lfo_amount_rests_at_zero() &&
                     slews[0].rests() && slews[0].value() != 0;
  SampleValue* const ramps[] = {base.data(), envAmount.data(), lfoAmount.data()};
  // Each slew writes its ramp into its own buffer, passed as its single output channel.
  for (int k = 0; k < 3; ++k) slews[k].process(nullptr, 0, &ramps[k], 1, n);
  const SampleValue* b = base.data();
  const SampleValue* e = envAmount.data();
  const SampleValue* l = lfoAmount.data();
  SampleValue* x = base.data();  // the control value replaces the base, for the report
  if (still) {
    // With a base of 0.7, x is 0.7 throughout, and pulse width outputs 0.3.
    const double value = clamp01(slews[0].value());
    std::fill(x, x + n, value);
    std::fill(out, out + n, kind == Kind::PulseWidth ? 1 - value : value);
    report(x, n);
    end_block(n);
    return;
  }
  switch (kind) {
    case Kind::PulseWidth:
      // With l = 0.25, lfo = 1, e = 0 and b = 0.6, x is 0.85 and out is 0.15.
      for (Index i = 0; i < n; ++i) x[i] = clamp01(l[i] * lfo[i] + (e[i] * env[i] + b[i]));
      for (Index i = 0; i < n; ++i) out[i] = 1 - x[i];
      break;
    case Kind::PitchOffset:
      for (Index i = 0; i < n; ++i) x[i] = clamp01(l[i] * lfo[i] + (e[i] * env[i] + b[i]));
      for (Index i = 0; i < n; ++i) out[i] = x[i];
      break;
    case Kind::FilterFrequency:
      // These are the same terms summed in a different order, so the result can differ from the
      // other kinds in the last bit.
      for (Index i = 0; i < n; ++i) x[i] = clamp01((e[i] * env[i] + l[i] * lfo[i]) + b[i]);
      for (Index i = 0; i < n; ++i) out[i] = x[i];
      break;
  }
  report(x, n);
  end_block(n);
}

// Pulse width halves its amounts, pitch centres its normalized amounts, the cutoff takes them
// as they are.
double ModulationMath::amount(double v) const {
  switch (kind) {
    case Kind::PulseWidth:
      // An amount of 0.8 becomes 0.4 for pulse width and 0.3 for pitch.
      return v * inletOperand;
    case Kind::PitchOffset:
      return v - inletOperand;
    case Kind::FilterFrequency:
      return v;
  }
  return v;
}

void ModulationMath::base_set(double v, MillisecondTime callerTime) {
  updateTime(callerTime);
  // The time is updated first so that the segment starts at the caller's event sample.
  slews[0].slew_target_set(v, currentTime);
}

void ModulationMath::env_amount_set(double v, MillisecondTime callerTime) {
  updateTime(callerTime);
  slews[1].slew_target_set(amount(v), currentTime);
}

void ModulationMath::lfo_amount_set(double v, MillisecondTime callerTime) {
  updateTime(callerTime);
  slews[2].slew_target_set(amount(v), currentTime);
}

void ModulationMath::slew_time_set(double ms, MillisecondTime callerTime) {
  // Every nested slew gets the same slew time at the same event time.
  for (Slew& slew : slews) {
    updateTime(callerTime);
    slew.slew_time_set(ms, currentTime);
  }
}

void VORNSubpatcher_316::assignDefaults() {
  reset_block_state();
  reset_report();
  amountScale = 0.5;
}

void VORNSubpatcher_316::prepareToProcess(number rate, Index maxBlock, bool force) {
  prepare_voice_block(rate, maxBlock, force, output, modulation);
  prepareSections(rate, maxBlock, force);
}

void VORNSubpatcher_316::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                                 Index numOutputs, Index n) {
  begin_block(n);
  const SampleValue* level = inputOrZero(inputs, numInputs, 0, zeroBuffer);
  const SampleValue* lfo = inputOrZero(inputs, numInputs, 1, zeroBuffer);
  SampleValue* out = outputOrDummy(outputs, numOutputs, 0, dummyBuffer);
  SampleValue* a = output.data();
  // An amount resting at 0 makes the modulation exactly 1: the factor is the level.
  const bool still = amount_rests_at_zero();
  slew.process(nullptr, 0, &a, 1, n);
  if (still) {
    // The level overwrites the ramp buffer, which then serves as the output.
    std::copy(level, level + n, a);
  } else {
    // With a = 0.4, an LFO of -1 gives 0.2 and an LFO of 1 gives 1, so the factor swings between 1
    // - 2|a| and 1.
    for (Index i = 0; i < n; ++i) modulation[i] = (1 - std::fabs(a[i])) + a[i] * lfo[i];
    for (Index i = 0; i < n; ++i) a[i] = modulation[i] * level[i];
  }
  report(a, n);
  for (Index i = 0; i < n; ++i) out[i] = a[i];
  end_block(n);
}

void VORNSubpatcher_316::amount_set(double v, MillisecondTime callerTime) {
  updateTime(callerTime);
  // An amp_lfo_amt of 1 becomes a = 0.5, so the factor ranges from 0 to 1.
  slew.slew_target_set(v * amountScale, currentTime);
}

void VORNSubpatcher_316::slew_time_set(double ms, MillisecondTime callerTime) {
  updateTime(callerTime);
  slew.slew_time_set(ms, currentTime);
}

}  // namespace VORN::synth
