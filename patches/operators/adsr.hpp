// ADSR envelope of two unclamped one-pole followers: A rises and falls, D holds the level the
// sustain blends towards. Targets overshoot 0 and 1 so that each stage ends after about its
// time; a new gate attacks from wherever the followers are.
#pragma once

#include <cmath>
#include <cstring>

#include "operators/flush_tiny.hpp"

namespace ops {

struct Adsr {
  static constexpr double TOP = 1.0523956964913;        // 1 / (1 - e^-3)
  static constexpr double BOTTOM = -0.052395696491256;  // 1 - TOP

  double decay_ms = 0;
  double sustain = 0;
  double release_ms = 0;
  double previous_gate = 0;
  double previous_trigger = 0;
  double attack_done = 0;
  double smoothed_sustain = 0.5;  // the sustain after its 20 ms smoother
  double a = 0;                   // rise-fall follower
  double d = 0;                   // level follower
  // The attack coefficient of the last attack time and rate (the attack time is a signal).
  double attack_coefficient = 1;
  double last_attack_ms = -1;
  double last_rate = 0;

  // Coefficients that depend only on the parameters, once per block.
  struct Block {
    double decay;      // falling coefficient of the decay
    double release;    // falling coefficient of the release
    double sustain;    // sustain level limited to [0, 1]
    double smoothing;  // 20 ms one-pole factor of the sustain
  };

  // One-pole coefficient of a run of m samples.
  static double coefficient(double m) {
    const double a = std::fabs(m);
    return a > 1 ? 1 / a : 1;
  }

  Block begin_block(double sample_rate) const {
    const double decay = decay_ms < 0.1 ? 0.1 : decay_ms;
    const double release = release_ms < 0.1 ? 0.1 : release_ms;
    const double s = sustain < 0 ? 0 : (sustain > 1 ? 1 : sustain);
    const double smoother = sample_rate * 20 * 0.001;
    return {coefficient(sample_rate * decay * 0.001 * 0.33333333333333),
            coefficient(sample_rate * release * 0.001 * 0.33333333333333), s,
            smoother == 0 ? 1 : 1 - 1 / smoother};
  }

  // True when every state is the same as other's, bit for bit. After next() with the same
  // block, gate and attack time this means a settled envelope: every further sample with those
  // inputs gives the same output and leaves it so again.
  bool same_state(const Adsr& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }

  // One sample for gate (0 or 1) and the attack time in force at this sample.
  double next(const Block& block, double gate, double attack_ms, double sample_rate) {
    if (!(attack_ms == last_attack_ms && sample_rate == last_rate)) {
      const double attack = attack_ms < 0.1 ? 0.1 : attack_ms;
      attack_coefficient = coefficient(sample_rate * attack * 0.001 * 0.33333333333333);
      last_attack_ms = attack_ms;
      last_rate = sample_rate;
    }
    const double ca = attack_coefficient;
    // Toward a sustain of 0 the distance would decay into subnormal numbers: flushed below 1e-30.
    smoothed_sustain =
        block.sustain + flush_tiny((smoothed_sustain - block.sustain) * block.smoothing);
    const double trigger = gate - previous_gate > 0 ? 1 : 0;
    const bool edge = trigger - previous_trigger > 0;
    previous_gate = gate;
    previous_trigger = trigger;

    enum Stage { Attack, Decay, Release } stage;
    if (gate == 0)
      stage = Release;
    else if (edge || attack_done == 0)
      stage = Attack;
    else
      stage = Decay;
    const double target_a = stage == Attack ? TOP : BOTTOM;
    const double target_d = stage == Release ? BOTTOM : TOP;
    const double fall_a = stage == Release ? block.release : block.decay;
    a = a + (a < target_a ? ca : fall_a) * (target_a - a);
    d = d + (d < target_d ? ca : block.release) * (target_d - d);

    const double ca_clamped = a < 0 ? 0 : (a > 1 ? 1 : a);
    const double cd_clamped = d < 0 ? 0 : (d > 1 ? 1 : d);
    attack_done = stage != Attack ? 1 : (ca_clamped >= 1 ? 1 : 0);
    return ca_clamped + (cd_clamped - ca_clamped) * smoothed_sustain;
  }
};

}  // namespace ops
