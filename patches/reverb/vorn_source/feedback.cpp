// "Feedback~": loop gain, band limit and frequency shift, then the level gate.
#include "feedback.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "operators/lanes.hpp"
#include "operators/pick.hpp"
#include "operators/wandering_phases.hpp"

namespace VORN {

namespace {

constexpr double TWO_PI = 6.283185307179586;

// cos(TWO_PI * cycles) where only its sign matters: +-1 away from the zeros at a quarter and three
// quarters of a cycle, the cosine itself near them (and outside 0..2 cycles, or for NaN).
inline double cosine_sign(double cycles) {
  if (!(cycles >= 0 && cycles <= 2)) return std::cos(TWO_PI * cycles);
  const double r = cycles < 1 ? cycles : cycles - 1;  // exact
  if (std::fabs(r - 0.25) < 1e-6 || std::fabs(r - 0.75) < 1e-6) return std::cos(TWO_PI * cycles);
  return r < 0.25 || r > 0.75 ? 1.0 : -1.0;
}

// 1 where cosine_sign(cycles) is -1, 0 where it is +1; sets `odd` where it takes the cosine
// itself. Comparisons and masks only, so that a loop of it is a vector loop.
inline uint64_t cosine_negative(double cycles, uint64_t& odd) {
  const double r = ops::pick(cycles < 1, cycles, cycles - 1);
  const bool plain =
      (cycles >= 0) & (cycles <= 2) & (std::fabs(r - 0.25) >= 1e-6) & (std::fabs(r - 0.75) >= 1e-6);
  odd |= uint64_t(!plain);
  return uint64_t((r >= 0.25) & (r <= 0.75));
}

// What the network's +0 outputs give at a phase: +0 times two signs +-1, summed, is -0 where
// both are negative and +0 elsewhere. Sets `odd` where a cosine is needed itself (the result is
// then of no use).
inline double silent_product(double phase, uint64_t& odd) {
  const uint64_t both = cosine_negative(phase + 0.25, odd) & cosine_negative(phase, odd);
  return std::bit_cast<double>(both << 63);  // -0 or +0
}

// silent_product() over a block of phases; false when a phase needs a cosine itself (out then
// holds nothing of use).
bool silent_products(const double* phases, double* out, Index n) {
  uint64_t odd = 0;
  for (Index i = 0; i < n; ++i) out[i] = silent_product(phases[i], odd);
  return odd == 0;
}

}  // namespace

void VORNSubpatcher_1127::assignDefaults() {
  left = 0;
  right = 1;
  numberobj_38 = numberobj_39 = numberobj_40 = numberobj_41 = numberobj_42 = {};
  gainRamp = {};
  gainRamp.default_time_ms = 10;
  gainRamp.keep_time = true;
  for (int k = 0; k < 2; ++k) {
    random[k] = {};
    lowpass5000[k] = lowpass100[k] = {};
    network[k].clear();
    resting[k] = true;
    oscillator[k] = {};
  }
  sampleRate = 44100;
  invSampleRate = 1 / sampleRate;
}

void VORNSubpatcher_1127::initializeObjects(double seedL, double seedR) {
  random[0].seed(seedL);
  random[1].seed(seedR);
  announceNumberBoxes({OBJ_GAIN, OBJ_FEEDBACK, OBJ_MAGNITUDE, OBJ_FACTOR, OBJ_SEMITONES});
  gate.initializeObjects();
}

void VORNSubpatcher_1127::prepareToProcess(number rate, Index maxBlock, bool force) {
  if (prepareBlockState(rate, maxBlock, force, shiftL, shiftR, gainBuffer, shiftedL, shiftedR,
                        zeroBuffer, dummyBuffer)) {
    for (int k = 0; k < 2; ++k) {
      random[k].prepare(rate);
      oscillator[k].prepare(rate);
      network[k].clear();
      lowpass5000[k].reset();
      lowpass100[k].reset();
      resting[k] = true;
    }
  }
  gate.prepareToProcess(rate, maxBlock, force);
}

namespace {

// The operators of one channel of Feedback~.
struct ShiftChannel {
  ops::OnePoleLowpass lowpass5000, lowpass100;
  ops::QuadratureAllpass network;
  ops::PhaseRamp oscillator;
};

// channel()'s frames, on the operators in a local (the output writes cannot change them).
void shift_block(ShiftChannel& ops, const double* gain, const double* in, const double* shift,
                 double* out, Index n, double sampleRate) {
  ShiftChannel c = ops;
  for (Index i = 0; i < n; ++i) {
    const double x = gain[i] * in[i];
    const double a = c.lowpass5000.process(x, 5000, sampleRate);
    const double b = c.lowpass100.process(a, 100, sampleRate);
    double h, q;
    c.network.process(a - b, h, q);
    const double p = c.oscillator.next(-1, shift[i]);
    // Silence in the network (no loop gain) makes zero products whatever the cosines are: only
    // their signs reach the sum's signed zero, and they need no cosine.
    if (h == 0 && q == 0)
      out[i] = h * cosine_sign(p + 0.25) + q * cosine_sign(p);
    else
      out[i] = h * std::cos(TWO_PI * (p + 0.25)) + q * std::cos(TWO_PI * p);
  }
  ops = c;
}

}  // namespace

// One channel: gain, the 5000 Hz low-pass minus its own 100 Hz low-pass, then the single-
// sideband shift by `shift` Hz.
void VORNSubpatcher_1127::channel(const SampleValue* in, SampleValue* out, const SampleValue* shift,
                                  int k, Index n) {
  ShiftChannel c = {lowpass5000[k], lowpass100[k], network[k], oscillator[k]};
  shift_block(c, gainBuffer.data(), in, shift, out, n, sampleRate);
  lowpass5000[k] = c.lowpass5000;
  lowpass100[k] = c.lowpass100;
  network[k] = c.network;
  oscillator[k] = c.oscillator;
  resting[k] = at_rest(k);
}

// True when the block has no loop gain: every gain +-0, no bit but the sign set (an OR over the
// bits is a vector loop). 0 times a finite input is a zero, and a non-finite one stops at the
// network's guard.
bool VORNSubpatcher_1127::no_loop_gain(Index n) {
  uint64_t bits = 0;
  for (Index i = 0; i < n; ++i) {
    uint64_t gainBits;
    std::memcpy(&gainBits, &gainBuffer[i], sizeof gainBits);
    bits |= gainBits << 1;
  }
  return bits == 0;
}

bool VORNSubpatcher_1127::ignores_input() const {
  const bool noGain =
      gainRamp.segments.empty() && (std::bit_cast<uint64_t>(gainRamp.value) << 1) == 0;
  return noGain && resting[0] && resting[1];
}

// True when channel k's filter states are all +0. Without loop gain each zero then leaves the
// one-poles at +0 and the network gives +0 on both outputs: the block is fixed whatever its
// input, and only the oscillator moves.
bool VORNSubpatcher_1127::at_rest(int k) const {
  const auto positive_zero = [](double v) { return v == 0 && !std::signbit(v); };
  return positive_zero(lowpass5000[k].y) && positive_zero(lowpass100[k].y) && network[k].at_rest();
}

// True when a silent block of phases within `span` gives one zero, then in `zero`: its phases
// all lie within one quarter of a cycle and its ends are away from the cosines' zeros, so that
// neither cosine changes its sign within the span.
bool VORNSubpatcher_1127::one_zero(ops::PhaseSpan span, double& zero) {
  const bool oneQuarter =
      span.least >= 0 && span.most <= 1 && std::floor(4 * span.least) == std::floor(4 * span.most);
  uint64_t odd = 0;
  const double first = silent_product(span.least, odd), last = silent_product(span.most, odd);
  if (!oneQuarter || odd != 0 || std::signbit(first) != std::signbit(last)) return false;
  zero = first;
  return true;
}

// What channel() gives for a silent block from its oscillator's phases: the network's +0
// outputs on them (one zero when one_zero() tells it).
void VORNSubpatcher_1127::silent_shift(const SampleValue* phases, SampleValue* out, Index n,
                                       ops::PhaseSpan span) {
  double zero;
  if (one_zero(span, zero)) {
    ops::fill(out, long(n), zero);
    return;
  }
  if (silent_products(phases, out, n)) return;
  const double h = 0.0, q = 0.0;
  for (Index i = 0; i < n; ++i)
    out[i] = h * cosine_sign(phases[i] + 0.25) + q * cosine_sign(phases[i]);
}

void VORNSubpatcher_1127::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs,
                                  Index numOutputs, Index n) {
  begin_block(n);
  const auto [inL, inR, outL, outR] =
      stereoChannels(inputs, numInputs, outputs, numOutputs, zeroBuffer, dummyBuffer);
  SampleValue* outs[2] = {outL, outR};
  // A gain ramp resting at +-0 with both channels at rest: its buffer, which only channel()
  // reads, is not written. Silent channels take the phases and the signs of the products alone:
  // with channel()'s steps instead the plate (no feedback) takes about 1.5 times as long.
  bool silentL = true, silentR = true;
  if (!ignores_input()) {
    perform_ramp(gainRamp, CLOCK_GAIN_RAMP, gainBuffer.data(), n);
    const bool noGain = no_loop_gain(n);
    silentL = noGain && resting[0];
    silentR = noGain && resting[1];
  }
  if (silentL && silentR) {
    // Each channel's shift of 2 Hz times its random ramp: the oscillators' phases, both at once.
    ops::WanderingPhases(random, oscillator, 2).run(shiftL.data(), shiftR.data(), n, phaseSpan);
    silent_shift(shiftR.data(), shiftedR.data(), n, phaseSpan[1]);
    silent_shift(shiftL.data(), shiftedL.data(), n, phaseSpan[0]);
  } else {
    // The random ramps in locals, side by side.
    ops::RandomRamp wanderL = random[0], wanderR = random[1];
    for (Index i = 0; i < n; ++i) {
      shiftL[i] = 2 * wanderL.next();
      shiftR[i] = 2 * wanderR.next();
    }
    random[0] = wanderL;
    random[1] = wanderR;
    if (silentR) {
      oscillator[1].run(shiftR.data(), shiftR.data(), long(n));  // the phases, in place
      silent_shift(shiftR.data(), shiftedR.data(), n, ops::PhaseSpan{});
    } else {
      channel(inR, shiftedR.data(), shiftR.data(), 1, n);
    }
    if (silentL) {
      oscillator[0].run(shiftL.data(), shiftL.data(), long(n));
      silent_shift(shiftL.data(), shiftedL.data(), n, ops::PhaseSpan{});
    } else {
      channel(inL, shiftedL.data(), shiftL.data(), 0, n);
    }
  }
  const SampleValue* shifted[2] = {shiftedL.data(), shiftedR.data()};
  gate.process(shifted, 2, outs, 2, n);
  sampleCount += n;
}

void VORNSubpatcher_1127::numberobj_39_value_set(number percent) {
  left = scale_01.map(showNumber(numberobj_39, OBJ_FEEDBACK, percent));
  numberobj_38_value_set(left * right);
}

void VORNSubpatcher_1127::numberobj_42_value_set(number st) {
  const double magnitude = std::fabs(showNumber(numberobj_42, OBJ_SEMITONES, st));
  if (magnitude >= 0 && magnitude <= 1)
    numberobj_40_value_set(magnitude);
  else
    factor_value_set(1);
}

void VORNSubpatcher_1127::numberobj_40_value_set(number magnitude) {
  factor_value_set(scale_02.map(showNumber(numberobj_40, OBJ_MAGNITUDE, magnitude)));
}

void VORNSubpatcher_1127::factor_value_set(number factor) {
  right = showNumber(numberobj_41, OBJ_FACTOR, factor);
  numberobj_38_value_set(left * right);
}

void VORNSubpatcher_1127::numberobj_38_value_set(number gain) {
  ramp_to(gainRamp, showNumber(numberobj_38, OBJ_GAIN, gain));
}

}  // namespace VORN
