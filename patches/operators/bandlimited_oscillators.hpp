// Saw and pulse from a phase in [0, 1], each step after a wrap (and the pulse's step at its
// width) spread over the three following samples along a cubic curve. dt = frequency / sample
// rate, 0 when the sample rate is 0.
#pragma once

#include <cmath>

namespace ops {

// What the oscillators derive from one frequency: dt and the cubic's factors 1 / dt,
// 0.5 / dt^2 and 0.166666666 / dt^3 (all 0 when dt is 0). update() computes them again only
// when the frequency or the sample rate changes: a steady note costs no division.
struct StepShape {
  double frequency = NAN;
  double rate = NAN;
  double dt = 0, c1 = 0, c2 = 0, c3 = 0;

  StepShape() = default;
  explicit StepShape(double step) { set(step); }

  void update(double frequency_hz, double sample_rate) {
    if (frequency_hz == frequency && sample_rate == rate) return;
    frequency = frequency_hz;
    rate = sample_rate;
    set(sample_rate == 0 ? 0 : frequency_hz / sample_rate);
  }
  void set(double step) {
    dt = step;
    c1 = dt == 0 ? 0 : 1 / dt;
    c2 = dt == 0 ? 0 : 0.5 / (dt * dt);
    c3 = dt == 0 ? 0 : 0.166666666 / (dt * dt * dt);
  }
};

// Falling to 3 dt - 1 after each wrap; 2 x - 1 lowered by 3 dt elsewhere.
inline double bandlimited_saw(double x, const StepShape& s) {
  const double dt = s.dt;
  const double u = x * s.c1;
  if (x >= 3 * dt) return 2 * x - (3 * dt + 1);
  if (x >= 2 * dt) return (8 - 3 * dt) + u * ((2 * dt - 9) + u * (3 - 0.333333 * u));
  if (x >= dt) return -3 * dt + u * ((2 * dt + 3) + u * (0.666666 * u - 3));
  return (1 - 3 * dt) + u * (2 * dt - 0.333333 * u * u);
}

// Between 2w - 2 (from the wrap to w) and 2w (from w on): mean 0 for any width w.
inline double bandlimited_pulse(double x, double w, const StepShape& s) {
  const double dt = s.dt, c1 = s.c1, c2 = s.c2, c3 = s.c3;
  double y;
  if (x < w) {
    const double x2 = x * x;
    const double x3 = x2 * x;
    if (x < dt)
      y = w - c3 * x3;
    else if (x < 2 * dt)
      y = 2 * c3 * x3 - 3 * c2 * x2 + 1.5 * c1 * x + w - 0.5;
    else if (x < 3 * dt)
      y = 3 * c2 * x2 - c3 * x3 - 4.5 * c1 * x + w + 3.5;
    else
      y = w - 1;
  } else {
    const double t = x - w;
    const double t2 = t * t;
    const double t3 = t2 * t;
    if (t < dt)
      y = c3 * t3 + w - 1;
    else if (t < 2 * dt)
      y = 3 * c2 * t2 - 2 * c3 * t3 - 1.5 * c1 * t + w - 0.5;
    else if (t < 3 * dt)
      y = c3 * t3 - 3 * c2 * t2 + 4.5 * c1 * t + w - 4.5;
    else
      y = w;
  }
  return 2 * y;
}

// The same for one step dt, the factors computed on the spot.
inline double bandlimited_saw(double x, double dt) {
  return bandlimited_saw(x, StepShape(dt));
}
inline double bandlimited_pulse(double x, double w, double dt) {
  return bandlimited_pulse(x, w, StepShape(dt));
}

}  // namespace ops
