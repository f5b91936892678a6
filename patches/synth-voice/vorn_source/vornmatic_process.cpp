// The voice's block: sections and operators in their fixed order, from the glided note to the
// filtered, enveloped output.
#include <algorithm>
#include <cmath>

#include "operators/bandlimited_oscillators.hpp"
#include "operators/lanes.hpp"
#include "operators/portable_exp2.hpp"
#include "vornmatic.hpp"

namespace VORN {

using Voice = vornmatic<EXTERNALENGINE>;

namespace {

// Rate control (0..1) to the LFO rate: 0.1 + 999.9 x^8 Hz.
double lfoRateOf(double x) {
  if (x > 1) x = 1;
  if (!(x > 0)) return 0.1;
  return 0.1 + 999.9 * std::exp(8 * std::log(std::fmax(x, 1e-10)));
}

// Pitch control (0..1) to semitones, -48 .. 48.
double pitchOffsetOf(double x) {
  return x > 1 ? 48 : (x < 0 ? -48 : 96 * x - 48);
}

// Cutoff control (0..1) to 20 Hz .. 20480 Hz, ten octaves; a control that is not a number gives
// 0, which the cutoff clamp raises to 20 Hz.
double cutoffOf(double x) {
  const double hz = x > 1 ? 20480 : (x < 0 ? 20 : 20 * ops::portable_exp2(10 * x));
  return std::isfinite(hz) ? hz : 0;
}

}  // namespace

void Voice::envelope(ops::Adsr& env, ops::EventSignal& attack, SampleValue* out, Index n) {
  const ops::Adsr::Block block = env.begin_block(sampleRate);
  // A local copy over the block: its state stays in registers, out[] cannot alias it.
  ops::Adsr local = env;
  Index i = 0;
  // With the gate and the attack time steady over the block, an envelope that its first sample
  // leaves as it was has settled: that sample's output holds for the whole block.
  if (n > 0 && gateSignal.holds() && attack.holds()) {
    const ops::Adsr before = local;
    out[0] = local.next(block, gateSignal.hold, attack.hold, sampleRate);
    i = local.same_state(before) ? n : 1;
    std::fill(out + 1, out + i, out[0]);
  }
  for (; i < n; ++i) {
    out[i] = local.next(block, gateSignal.read(int64_t(i)), attack.read(int64_t(i)), sampleRate);
  }
  env = local;
  attack.end_block();
}

void Voice::processBlock(ConstSampleArray, Index, SampleArray outputs, Index numOutputs, Index n) {
  globaltransport.set_block(int64_t(n), sampleRate);
  SampleValue* out = outputOrDummy(outputs, numOutputs, 0, dummyBuffer);
  auto run = [n](auto& section, const SampleValue* in0, const SampleValue* in1, SampleValue* o) {
    const SampleValue* ins[] = {in0, in1};
    section.process(ins, 2, &o, 1, n);
  };

  run(glide, nullptr, nullptr, glideNote.data());
  monoVoicing.process(nullptr, 0, nullptr, 0, n);
  run(slew3, nullptr, nullptr, pulseLevel.data());
  run(resetTrig1, nullptr, nullptr, pulseReset.data());
  run(slew2, nullptr, nullptr, sawLevel.data());
  run(resetTrig, nullptr, nullptr, sawReset.data());
  run(slew1, nullptr, nullptr, noiseLevel.data());
  for (Index i = 0; i < n; ++i) {
    noiseLevel[i] = xoshiro_uniform(noise_01) * noiseLevel[i];  // the noise part
  }

  // The envelopes read the gate signal sample by sample; it ends its block after both.
  envelope(adsr_01, ampAttack, ampEnvelope.data(), n);
  run(slew, nullptr, nullptr, level.data());
  for (Index i = 0; i < n; ++i) level[i] = ampEnvelope[i] * level[i];
  envelope(adsr_02, modAttack, modEnvelope.data(), n);
  gateSignal.end_block();

  run(lfoFrequencyMath, modEnvelope.data(), nullptr, lfoRate.data());
  for (Index i = 0; i < n; ++i) lfoRate[i] = rateMapping.map(lfoRate[i], lfoRateOf);
  // Nothing reads the LFO while every amount that scales it rests at 0.
  lfoShape.set_output_used(!(amplitudeLfoMath.amount_rests_at_zero() &&
                             pulseWidthMath.lfo_amount_rests_at_zero() &&
                             pitchOffsetMath.lfo_amount_rests_at_zero() &&
                             filterFrequencyMath.lfo_amount_rests_at_zero()));
  run(lfoShape, lfoRate.data(), nullptr, lfo.data());
  run(amplitudeLfoMath, level.data(), lfo.data(), ampFactor.data());
  run(pulseWidthMath, modEnvelope.data(), lfo.data(), pulseWidth.data());
  run(pitchOffsetMath, modEnvelope.data(), lfo.data(), pitch.data());
  for (Index i = 0; i < n; ++i) pitch[i] = pitchOffsetOf(pitch[i]) + glideNote[i];  // note 1

  oscillators(n);

  run(filterFrequencyMath, modEnvelope.data(), lfo.data(), cutoff.data());
  for (Index i = 0; i < n; ++i) cutoff[i] = cutoffMapping.map(cutoff[i], cutoffOf);
  run(nyquistClamp1, cutoff.data(), nullptr, cutoff.data());
  gen_02.perform(mix.data(), cutoff.data(), resonance, filtered.data(), long(n), sampleRate);
  for (Index i = 0; i < n; ++i) out[i] = filtered[i] * ampFactor[i];
  globaltransport.advance();
}

// Saw (note 1 + fine + coarse detune) and pulse (note 1, width from its section) into the mix,
// each frequency clamped, each phase restarted by its reset signal.
void Voice::oscillators(Index n) {
  auto run = [n](auto& section, const SampleValue* in, SampleValue* o) {
    section.process(&in, 1, &o, 1, n);
  };
  for (Index i = 0; i < n; ++i)
    frequency[i] = mtof_tilde_02.convert((pitch[i] + sawFineDetune) + sawDetune);
  run(nyquistClamp2, frequency.data(), frequency.data());
  if (ops::all_equal(sawLevel.data(), long(n), 0.0)) {
    // At level 0 the saw adds nothing (a zero of either sign, which the ladder does not tell
    // apart): its phase runs on, its shape is not computed.
    for (Index i = 0; i < n; ++i) phasor_02.next(sawReset[i], frequency[i]);
    std::fill(mix.data(), mix.data() + n, 0.0);
  } else {
    for (Index i = 0; i < n; ++i) {
      const double f = frequency[i];
      const double x = phasor_02.next(sawReset[i], f);
      sawStep.update(f, sampleRate);
      mix[i] = ops::bandlimited_saw(x, sawStep) * sawLevel[i];
    }
  }
  for (Index i = 0; i < n; ++i) frequency[i] = mtof_tilde_01.convert(pitch[i]);
  run(nyquistClamp, frequency.data(), frequency.data());
  for (Index i = 0; i < n; ++i) {
    const double f = frequency[i];
    const double x = phasor_01.next(pulseReset[i], f);
    pulseStep.update(f, sampleRate);
    const double pulse = ops::bandlimited_pulse(x, pulseWidth[i], pulseStep);
    mix[i] = (mix[i] + pulse * pulseLevel[i]) + noiseLevel[i];  // saw + pulse + noise parts
  }
}

}  // namespace VORN
