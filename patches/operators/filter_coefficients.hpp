// Biquad coefficient generator after the Audio EQ Cookbook: from frequency, linear gain, Q and
// a filter type it makes the five normalised coefficients a0 a1 a2 b1 b2 per sample, computing
// only when an input changes (and then at most once per hold length + 1 samples).
#pragma once

#include <cmath>

#include "operators/biquad.hpp"

namespace ops {

enum class FilterType : int {
  Lowpass = 0,
  Highpass = 1,
  Bandpass = 2,  // 0 dB peak
  Notch = 3,
  Peaking = 4,
  Lowshelf = 5,
  Highshelf = 6,
  Resonant = 7,  // band-pass, peak gain Q
  Allpass = 8,
  GainLowpass = 9,
  GainHighpass = 10,
  GainBandpass = 11,
  GainNotch = 12,
  GainResonant = 13,
  GainAllpass = 14,
  Off = 15,
};

struct FilterCoefficients {
  double a0 = 0, a1 = 0, a2 = 0, b1 = 0, b2 = 0;  // the last coefficients made
  double last_frequency = 0;
  double last_gain = 1;
  double last_q = 1;
  int last_type = 15;
  long hold = -1;         // samples still to output the cached coefficients while inputs move
  long hold_length = -1;  // hold after each computation
  bool fresh = false;     // compute on the next sample whatever the inputs
  bool set_up = false;

  // Set-up at the owner's block size; `fresh` after a new sample rate.
  void prepare(long block_size, bool fresh_coefficients) {
    hold_length = block_size;
    if (fresh_coefficients) fresh = true;
    set_up = true;
  }

  // True when the next samples for these inputs are the cached coefficients, however many.
  bool steady(double f, double g, double q, int t) const {
    return !fresh && f == last_frequency && g == last_gain && q == last_q && t == last_type;
  }

  // The coefficients of one sample for frequency f (Hz), gain g (linear), Q q and type t, left
  // in a0 .. b2.
  void step(double f, double g, double q, int t, double sample_rate) {
    if (!fresh && f == last_frequency && g == last_gain && q == last_q && t == last_type) return;
    if (!fresh && hold > 0) {
      --hold;
      return;
    }
    compute(f, g, q, t, sample_rate);
    last_frequency = f;
    last_gain = g;
    last_q = q;
    last_type = t;
    hold = hold_length;
    fresh = false;
  }

  // n samples of the coefficients for frequency f (Hz), gain g (linear), Q q and type t.
  void perform(double f, double g, double q, int t, const BiquadCoefficients& out, long n,
               double sample_rate) {
    for (long i = 0; i < n; ++i) {
      step(f, g, q, t, sample_rate);
      out.a0[i] = a0;
      out.a1[i] = a1;
      out.a2[i] = a2;
      out.b1[i] = b1;
      out.b2[i] = b2;
    }
  }

  // Makes the coefficients. A type outside 0..15 keeps the previous ones, and so does a
  // computation that would give an infinite or undefined coefficient.
  void compute(double f, double g, double q, int t, double sample_rate) {
    const double w0 = 6.283185307179586 * std::fmin(f, sample_rate / 2) / sample_rate;
    const double sn = std::sin(w0);
    const double cs = std::cos(w0);
    const double alpha = sn * 0.5 / q;
    const double A = g > 0 ? std::sqrt(g) : 0;
    const double inverse_a = A == 0 ? 0 : 1 / A;
    const double radicand = (A * A + 1) / q - (A - 1) * (A - 1);
    const double beta = radicand > 0 ? std::sqrt(radicand) : 0;
    double d = 1 + alpha;
    double n0, n1, n2;
    double d1 = -2 * cs, d2 = 1 - alpha;  // before the division by d
    switch (static_cast<FilterType>(t)) {
      case FilterType::Lowpass:
        n0 = (1 - cs) / 2;
        n1 = 1 - cs;
        n2 = n0;
        break;
      case FilterType::Highpass:
        n0 = (1 + cs) / 2;
        n1 = -(1 + cs);
        n2 = n0;
        break;
      case FilterType::Bandpass:
        n0 = alpha;
        n1 = 0;
        n2 = -alpha;
        break;
      case FilterType::Notch:
        n0 = 1;
        n1 = -2 * cs;
        n2 = 1;
        break;
      case FilterType::Peaking:
        d = 1 + alpha * inverse_a;
        n0 = 1 + alpha * A;
        n1 = -2 * cs;
        n2 = 1 - alpha * A;
        d1 = -2 * cs;
        d2 = 1 - alpha * inverse_a;
        break;
      case FilterType::Lowshelf:
        d = (A + 1) + (A - 1) * cs + beta * sn;
        n0 = A * ((A + 1) - (A - 1) * cs + beta * sn);
        n1 = 2 * A * ((A - 1) - (A + 1) * cs);
        n2 = A * ((A + 1) - (A - 1) * cs - beta * sn);
        d1 = -2 * ((A - 1) + (A + 1) * cs);
        d2 = (A + 1) + (A - 1) * cs - beta * sn;
        break;
      case FilterType::Highshelf:
        d = (A + 1) - (A - 1) * cs + beta * sn;
        n0 = A * ((A + 1) + (A - 1) * cs + beta * sn);
        n1 = -2 * A * ((A - 1) + (A + 1) * cs);
        n2 = A * ((A + 1) + (A - 1) * cs - beta * sn);
        d1 = 2 * ((A - 1) - (A + 1) * cs);
        d2 = (A + 1) - (A - 1) * cs - beta * sn;
        break;
      case FilterType::Resonant:
        n0 = q * alpha;
        n1 = 0;
        n2 = -q * alpha;
        break;
      case FilterType::Allpass:
        n0 = 1 - alpha;
        n1 = -2 * cs;
        n2 = 1;  // a2 is 1, not divided
        break;
      case FilterType::GainLowpass:
        n0 = g * (1 - cs) / 2;
        n1 = g * (1 - cs);
        n2 = n0;
        break;
      case FilterType::GainHighpass:
        n0 = g * (1 + cs) / 2;
        n1 = -g * (1 + cs);
        n2 = n0;
        break;
      case FilterType::GainBandpass:
        n0 = g * alpha;
        n1 = 0;
        n2 = -g * alpha;
        break;
      case FilterType::GainNotch:
        n0 = g;
        n1 = -2 * g * cs;
        n2 = g;
        break;
      case FilterType::GainResonant:
        n0 = g * q * alpha;
        n1 = 0;
        n2 = -g * q * alpha;
        break;
      case FilterType::GainAllpass:
        n0 = g * (1 - alpha);
        n1 = -2 * g * cs;
        n2 = g;  // a2 is g, not divided
        break;
      case FilterType::Off:
        a0 = 1;
        a1 = a2 = b1 = b2 = 0;
        return;
      default:
        return;
    }
    const bool allpass = t == int(FilterType::Allpass) || t == int(FilterType::GainAllpass);
    const double c0 = n0 / d, c1 = n1 / d, c2 = allpass ? n2 : n2 / d, e1 = d1 / d, e2 = d2 / d;
    if (!(std::isfinite(c0) && std::isfinite(c1) && std::isfinite(c2) && std::isfinite(e1) &&
          std::isfinite(e2)))
      return;
    a0 = c0;
    a1 = c1;
    a2 = c2;
    b1 = e1;
    b2 = e2;
  }
};

}  // namespace ops
