// Phase ramp with a reset input: a phase in [0, 1] that advances by frequency / sample rate
// per sample and is set by any reset value of 0 or more.
#pragma once

namespace ops {

struct PhaseRamp {
  double phase = 0;   // phase of the next sample, wrapped when it is used
  double factor = 0;  // 1 / sample rate (0 until prepared: the phase stands still)

  void prepare(double sample_rate) { factor = 1 / sample_rate; }

  // The phase of this sample: reset when reset >= 0 (a negative reset keeps the ramp running),
  // wrapped once each way (exactly 1 passes), then advanced by frequency_hz.
  double next(double reset, double frequency_hz) {
    double p = reset >= 0 ? reset : phase;
    if (p < 0) p = p + 1;
    if (p > 1) p = p - 1;
    phase = p + frequency_hz * factor;
    return p;
  }
};

}  // namespace ops
