// The ring-heavy block loops of the reverb: one operator over a whole block.
#pragma once

#include <cstdint>

#include "operators/allpass.hpp"
#include "operators/comb.hpp"
#include "operators/delay_line.hpp"
#include "operators/onepole_lowpass.hpp"
#include "operators/smoothed_noise.hpp"
#include "operators/x86_clones.hpp"
#include "apart.hpp"
#include "limiter.hpp"
#include "runtime/types.hpp"

namespace VORN::reverb {

// out[i] = the allpass of in[i] at time_ms[i] (or one fixed time).
void allpassBlock(ops::Allpass& op, const double* in, const double* time_ms, double* out, Index n,
                  double sampleRate);
void allpassBlock(ops::Allpass& op, const double* in, double time_ms, double* out, Index n,
                  double sampleRate);
// out[i] = the comb of in[i] at time_ms[i] (or one fixed time; `inputKept` when the input line's
// ring holds in[0..n) already, written by another line on it in this block).
void combBlock(ops::Comb& op, const double* in, const double* time_ms, double* out, Index n,
               double sampleRate);
void combBlock(ops::Comb& op, const double* in, double time_ms, double* out, Index n,
               double sampleRate, bool inputKept = false);
// The taps of a comb section over a block: seven combs, each at one fixed time time_ms[t] on its
// own input in[t] (kept[t]: comb t's input line's ring holds in[t] already, written by another
// line on it in this block), their outputs y summed as tapSum sums them, into out. While all
// seven read steadily the sum is made in one loop, without storing their outputs. False, with
// nothing done, when a comb feeds back or buffers and rings the loop reads and writes overlap.
bool combTapsBlock(ops::Comb* const combs[7], const double* const in[7], const bool kept[7],
                   const double time_ms[7], double gain, double* out, Index n, double sampleRate);
// How a comb section sums its seven taps' outputs: taps 1, 4, 6 and 7 are subtracted, 2, 3 and 5
// added, in this order, and the sum scaled by gain.
inline double tapSum(const double (&y)[7], double gain) {
  const double subtracted = -(((y[3] + y[0]) + y[6]) + y[5]);
  return (((subtracted + y[4]) + y[2]) + y[1]) * gain;
}
// out[i] = the delay line's step for in[i] with the target delay[i] in samples (or the line's
// own target; `inputKept` when the line's ring holds in[0..n) already, written by another line
// on it in this block).
void delayBlock(ops::DelayLine& line, const double* in, const double* delay, double* out, Index n);
void delayBlock(ops::DelayLine& line, const double* in, double* out, Index n,
                bool inputKept = false);
// What delayBlock leaves in the line and its ring, without the reads: for a line whose outputs
// are not needed (with the target delay[i], or the line's own target).
void delayWriteBlock(ops::DelayLine& line, const double* in, const double* delay, Index n);
void delayWriteBlock(ops::DelayLine& line, const double* in, Index n);
// delayBlock of `first` and then of `second` on the same delays: the delays in use and the read
// positions found once while the two lines are alike but for their rings.
void delayPairBlock(ops::DelayLine& first, ops::DelayLine& second, const double* inFirst,
                    const double* inSecond, const double* delay, double* outFirst,
                    double* outSecond, Index n);
// delayPairBlock on `delay` at every frame, for two lines that read it already (their target and
// the delay in use): false, with nothing done, when they do not, or when an output overlaps an
// input or the other output.
bool steadyPairBlock(ops::DelayLine& first, ops::DelayLine& second, const double* inFirst,
                     const double* inSecond, double delay, double* outFirst, double* outSecond,
                     Index n);

// The limiter over a block (Limiter::process).
void limiterBlock(Limiter& limiter, const double* x1, const double* x2, double* y1, double* y2,
                  Index n, double sampleRate);
// out[i] = the one-pole of in[i] at cutoff[i] Hz (times gain[i]).
void onePoleBlock(ops::OnePoleLowpass& op, const double* in, const double* cutoff, double* out,
                  Index n, double sampleRate);
// The right channel's one-pole, then the left's, on one cutoff: side by side, so that their
// recurrences overlap in time, unless an output is the other channel's input.
void onePolePair(ops::OnePoleLowpass& left, ops::OnePoleLowpass& right, const double* inL,
                 const double* inR, const double* cutoff, double* outL, double* outR, Index n,
                 double sampleRate);
void onePoleBlock(ops::OnePoleLowpass& op, const double* in, const double* cutoff,
                  const double* gain, double* out, Index n, double sampleRate);
// Two one-poles with their own inputs on one cutoff, their outputs times gain[i]: side by side,
// so that their recurrences overlap in time; the first before the second where buffers overlap.
void onePolePair(ops::OnePoleLowpass& first, ops::OnePoleLowpass& second, const double* inA,
                 const double* inB, const double* cutoff, const double* gain, double* outA,
                 double* outB, Index n, double sampleRate);

// True when the kept slots of the lines of `count` allpasses share no address, as
// allpassChainBlock needs them for a chain's four (and allpassChainPair for both chains'
// eight). It holds until a line is bound again.
bool chainRingsApart(const ops::Allpass* const allpasses[], int count);
// A chain of four allpasses over a block: stage k takes the output of stage k - 1 (the first
// takes in) at its own fixed time time_ms[k]; out is the last stage's output. While every stage
// has feedback and steady reads, the four run frame by frame in one loop; other chunks run
// stage by stage. Only for stages whose rings are apart (chainRingsApart, since they were last
// bound): with overlapping rings the order of writes would matter. False, with nothing done,
// when out overlaps in without being it.
bool allpassChainBlock(ops::Allpass* const stages[4], const double time_ms[4], const double* in,
                       double* out, Index n, double sampleRate);
// allpassChainBlock of the left chain, then of the right one, on the same times: while each
// right stage is its left one but for the rings, the reads are found once for both and the two
// chains take turns in each run of frames. Only for chains whose eight allpasses' rings are
// apart (chainRingsApart). False, with nothing done, when an output overlaps the other chain's
// input, or its own input or the other output without being it.
bool allpassChainPair(ops::Allpass* const left[4], ops::Allpass* const right[4],
                      const double time_ms[4], const double* inL, const double* inR, double* outL,
                      double* outR, Index n, double sampleRate);

}  // namespace VORN::reverb
