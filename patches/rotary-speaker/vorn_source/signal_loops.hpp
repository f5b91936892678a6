// The rotary speaker's per-sample loops that cost the most, each over a whole block.
#pragma once

#include "operators/biquad.hpp"
#include "operators/cosine_table.hpp"
#include "operators/crossover.hpp"
#include "operators/delay_line.hpp"
#include "operators/equal_power_crossfade.hpp"
#include "operators/filter_coefficients.hpp"
#include "operators/onepole_lowpass.hpp"
#include "operators/scale_map.hpp"
#include "operators/slide.hpp"
#include "operators/swept_allpass.hpp"
#include "runtime/types.hpp"

namespace VORN::rotary {

// Both channels split at f[i] Hz: left into lowLeft and highLeft, right likewise.
void crossoverBlock(ops::Crossover& left, ops::Crossover& right, const double* inLeft,
                    const double* inRight, const double* f, double* lowLeft, double* lowRight,
                    double* highLeft, double* highRight, Index n, double sampleRate);

// A phaser's per-sample work. Its control s[i] is the slide of the triangle of the rotor phase
// c[i]; the all-pass frequency f[i] = sweep(s[i]) (Hz, the power 1.5 as n sqrt(n)) gives the
// coefficients b0[i], a1[i] at quality q of both stages; both channels (L, R) run through the
// two stages, each blended with its input by m[i] and lifted by g[i] into outLeft, outRight.
struct Phaser {
  ops::Slide& slide;
  ops::AllpassPair& first;
  ops::AllpassPair& second;
  const ops::ScaleMap& sweep;
  double q;
};
struct PhaserSignals {
  const double *c, *L, *R, *m, *g;
  double *s, *f, *b0, *a1, *outLeft, *outRight;
};
void phaserBlock(const Phaser& phaser, const PhaserSignals& x, Index n, double sampleRate);
// Two bands' phasers side by side in one loop, each with exactly phaserBlock's results: their
// signals must not overlap.
void phaserPairBlock(const Phaser (&phasers)[2], const PhaserSignals (&x)[2], Index n,
                     double sampleRate);

// A flanger's control: s[i] is the slide of the triangle of the rotor phase half a turn on
// (c[i] + 0.5), D[i] = x[i] s[i] the delay in ms at the depth x[i] ms, d[i] the same in samples.
struct FlangerControl {
  ops::Slide& slide;
  const double *c, *x;
  double *s, *D, *d;
};
void flangerControlBlock(const FlangerControl& control, Index n, double sampleRate);
// Two bands' controls side by side, each with exactly flangerControlBlock's results.
void flangerControlPairBlock(const FlangerControl (&controls)[2], Index n, double sampleRate);
// Both bands' phasers and, in their all-passes' loop, both bands' flanger controls (the slides'
// chains of dependent steps then overlap the all-passes'): exactly phaserPairBlock's and
// flangerControlPairBlock's results. No signal may overlap another. While the bands turn
// alike (their slides in one state and on one rotor phase), each control is made once.
void phaserFlangerPairBlock(const Phaser (&phasers)[2], const PhaserSignals (&x)[2],
                            const FlangerControl (&controls)[2], Index n, double sampleRate);

// The drive of both channels: out[i] = G[i] atan(R[i] in[i]), the arctangent ops::fast_atan.
void driveBlock(const double* inLeft, const double* inRight, const double* R, const double* G,
                double* outLeft, double* outRight, Index n);

// The low band's tone stage in place: each channel less its one-pole low-pass at t[i] Hz.
void lowToneBlock(ops::OnePoleLowpass& leftLowpass, ops::OnePoleLowpass& rightLowpass,
                  double* left, double* right, const double* t, Index n, double sampleRate);

// The high band's tone stage in place: both channels through a high shelf at f Hz, Q 1, whose
// gain is t[i], its coefficients made by the generator while the gain moves.
void highShelfBlock(ops::FilterCoefficients& generator, ops::BiquadPair& shelf, double* left,
                    double* right, const double* t, double f, Index n, double sampleRate);

// Both bands' tone stages in place in one loop, so that their chains of dependent steps
// overlap: the low band's as lowToneBlock, the high band's as highShelfBlock.
struct LowTone {
  ops::OnePoleLowpass &leftLowpass, &rightLowpass;
  double *left, *right;
  const double* t;
};
struct HighTone {
  ops::FilterCoefficients& generator;
  ops::BiquadPair& shelf;
  double *left, *right;
  const double* t;
  double f;
};
void toneBlocks(const LowTone& low, const HighTone& high, Index n, double sampleRate);

// A flanger's lines over a block, the right one first: each line's output for its input (L[i],
// R[i]) at the delay target d[i] into wetLeft, wetRight, added to that input and lifted by the
// gain g[i] into outLeft, outRight.
void flangerLinesBlock(ops::DelayLine& left, ops::DelayLine& right, const double* L,
                       const double* R, const double* d, const double* g, double* wetLeft,
                       double* wetRight, double* outLeft, double* outRight, Index n);

// A band's rotor: the table weights a[i] = weight first(phi[i]) and b[i] = weight
// second(phi[i] + offset), then each channel blended by p[i] with the rotated mix of both
// (a[i] L[i] -/+ b[i] R[i]) and lifted by the gain g[i].
void rotorBlock(const ops::CosineTable& first, const ops::CosineTable& second, double offset,
                double weight, const double* phi, const double* L, const double* R,
                const double* p, const double* g, double* a, double* b, double* outLeft,
                double* outRight, Index n);
// rotorBlock's blend on weights a[i], b[i] made already (by another band's rotorBlock at the
// same phases, offset and tables).
void rotorBlendBlock(const double* a, const double* b, const double* L, const double* R,
                     const double* p, const double* g, double* outLeft, double* outRight, Index n);

// Both channels through three biquads in series with fixed coefficients (a0 a1 a2 b1 b2 each),
// each output times gain.
void equaliseBlock(ops::BiquadPair& first, ops::BiquadPair& second, ops::BiquadPair& third,
                   const double (&c1)[5], const double (&c2)[5], const double (&c3)[5],
                   double gain, const double* inLeft, const double* inRight, double* outLeft,
                   double* outRight, Index n);

// A blend of a towards b by c[i] (0 a, 1 b): out[i] = a[i] + c[i] (b[i] - a[i]).
void blendBlock(const double* a, const double* b, const double* c, double* out, Index n);

// Both channels of an equal-power crossfade over a block in which its position x[i] rests at
// the fade's last position: out[k][i] = a[k][i] ga + b[k][i] gb with the fade's gains, left
// (k = 0) first. False, with nothing written, when the position moves.
bool restingCrossfadeBlock(const ops::EqualPowerCrossfade& fade, const double* x,
                           const double* const (&a)[2], const double* const (&b)[2],
                           double* const (&out)[2], Index n);
// The same for a block whose position the caller knows to rest at the fade's last one.
void crossfadeAtRestBlock(const ops::EqualPowerCrossfade& fade, const double* const (&a)[2],
                          const double* const (&b)[2], double* const (&out)[2], Index n);

// The colour's equaliser and blend at rest, as equaliseBlock and blendBlock take them: the
// three biquads (dip, peak, shelf) with their fixed coefficients, the gain, and the blend
// towards the equalised signal (0 the input .. 1 the equalised).
struct ColourAtRest {
  ops::BiquadPair &dip, &peak, &shelf;
  const double (&c1)[5], (&c2)[5], (&c3)[5];
  double gain;
  double blend;
};

// The tail of both bands in one loop, its four second-order sections (the high band's tone
// shelf, the colour's three) stepped side by side as one vector, each a few samples behind the
// one before: their chains of dependent steps overlap, and one vector operation serves four.
// Each band's tone stage (as toneBlocks, on copies: the stages' signals are left as they are),
// the bands crossfaded at rest by the balance's gains (a the low band, b the high band), then
// the colour into outLeft, outRight. Each sample exactly as the stages one by one give it.
// False, with no state changed (the outputs may be written), when a tone stage's control moves
// (its filter makes coefficients) or a low-band result is not finite (its one-pole would guard
// its state): the caller then runs the stages one by one.
bool restingTailBlock(const LowTone& low, const HighTone& high, ops::EqualPowerGains balance,
                      const ColourAtRest& colour, double* outLeft, double* outRight, Index n,
                      double sampleRate);

}  // namespace VORN::rotary
