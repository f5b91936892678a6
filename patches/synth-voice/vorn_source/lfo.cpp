// The LFO sections.
#include "lfo.hpp"

#include <algorithm>

namespace VORN::synth {

void VORNSubpatcher_319::assignDefaults() {
  reset_block_state();
  reset_report();
  offset = 0;
  envelopeAmount = 0;
}

void VORNSubpatcher_319::prepareToProcess(number rate, Index maxBlock, bool force) {
  prepare_voice_block(rate, maxBlock, force, product);
}

void VORNSubpatcher_319::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                                 Index numOutputs, Index n) {
  begin_block(n);
  const SampleValue* env = inputOrZero(inputs, numInputs, 0, zeroBuffer);
  SampleValue* out = outputOrDummy(outputs, numOutputs, 0, dummyBuffer);
  if (envelopeAmount == 0 && offset != 0) {
    // 0 times the (finite) envelope leaves the offset as it is: the clamped offset throughout.
    std::fill(product.data(), product.data() + n, offset > 1 ? 1 : (offset < 0 ? 0 : offset));
  } else {
    for (Index i = 0; i < n; ++i) {
      const double x = env[i] * envelopeAmount + offset;
      product[i] = x > 1 ? 1 : (x < 0 ? 0 : x);
    }
  }
  report(product.data(), n);
  for (Index i = 0; i < n; ++i) out[i] = product[i];
  end_block(n);
}

void VORNSubpatcher_319::base_set(double v, MillisecondTime callerTime) {
  updateTime(callerTime);
  offset = v;
}

void VORNSubpatcher_319::env_amount_set(double v, MillisecondTime callerTime) {
  updateTime(callerTime);
  envelopeAmount = v;
}

void VORNSubpatcher_318::assignDefaults() {
  reset_block_state();
  reset_report();
  shapeIndex = 0;
  shapeAddend = 1;
  shapeChoice = 1;
  resetInlet = 0;
  phasor = {};
  holdTrigger = heldValue = previousPhase = 0;
}

void VORNSubpatcher_318::bind_table_view(DataRef& table) {
  cycle_tilde_01_buffer = new SampleBuffer(table);
  rebind_table();
}

void VORNSubpatcher_318::rebind_table() {
  if (!cycle_tilde_01_buffer) {
    cycle.bind(nullptr, 0);
    tableLast = -1;
    return;
  }
  cycle_tilde_01_buffer->reInit();
  const std::size_t channels = cycle_tilde_01_buffer->channels;
  const auto frames = int64_t(cycle_tilde_01_buffer->frames);
  tableLast = channels == 0 ? -1 : frames - 1;
  // Only a one-channel table of at least 16384 values is read; a shorter or missing one is
  // never read past its end (the oscillator then computes the cosine itself).
  cycle.bind(channels == 1 ? cycle_tilde_01_buffer->data : nullptr, frames);
}

void VORNSubpatcher_318::prepareToProcess(number rate, Index maxBlock, bool force) {
  if (prepare_voice_block(rate, maxBlock, force, reset, phase)) {
    phasor.prepare(sampleRate);
    previousPhase = 0;
  }
  prepareSections(rate, maxBlock, force);
}

void VORNSubpatcher_318::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                                 Index numOutputs, Index n) {
  begin_block(n);
  const SampleValue* rate = inputOrZero(inputs, numInputs, 0, zeroBuffer);
  SampleValue* out = outputOrDummy(outputs, numOutputs, 0, dummyBuffer);
  SampleValue* r = reset.data();
  resetTrig.process(nullptr, 0, &r, 1, n);
  for (Index i = 0; i < n; ++i) phase[i] = phasor.next(r[i], rate[i]);
  report(phase.data(), n);
  // Sample and hold: a new value at each fall of the phase; the generator always runs, whatever
  // the shape.
  for (Index i = 0; i < n; ++i) {
    const double p = phase[i];
    const double wrapped = p - previousPhase < 0 ? 1 : 0;
    previousPhase = p;
    const double fresh = xoshiro_uniform(noise);
    if (!(holdTrigger > 0) && wrapped > 0) heldValue = fresh;
    holdTrigger = wrapped;
    out[i] = heldValue;
  }
  // The shape, picked once per block: 0 outside the four and while nothing reads the LFO.
  const double c = shapeChoice;
  if (!outputUsed)
    std::fill(out, out + n, 0.0);
  else if (c >= 1 && c < 2)
    for (Index i = 0; i < n; ++i) out[i] = sine(phase[i]);
  else if (c >= 2 && c < 3)
    for (Index i = 0; i < n; ++i) out[i] = 1 - 2 * phase[i];
  else if (c >= 3 && c < 4)
    for (Index i = 0; i < n; ++i) out[i] = phase[i] < 0.5 ? 1 : -1;
  else if (!(c >= 4 && c < 5))
    std::fill(out, out + n, 0.0);
  end_block(n);
}

void VORNSubpatcher_318::processDataViewUpdate(DataRefIndex index, MillisecondTime time) {
  updateTime(time);
  if (index == 1) rebind_table();
}

void VORNSubpatcher_318::shape_set(double index, MillisecondTime callerTime) {
  updateTime(callerTime);
  shapeIndex = index;
  shapeChoice = index + shapeAddend;
}

void VORNSubpatcher_318::reset_set(double gate, MillisecondTime callerTime) {
  updateTime(callerTime);
  resetInlet = gate;
  resetTrig.trigger_set(gate, currentTime);
}

}  // namespace VORN::synth
