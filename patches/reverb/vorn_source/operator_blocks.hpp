// The operators' block forms the sections call, each built once per x86-64 processor level.
#pragma once

#include <cstdint>

#include "limiter.hpp"
#include "operators/allpass.hpp"
#include "operators/allpass_chain.hpp"
#include "operators/apart.hpp"
#include "operators/comb.hpp"
#include "operators/comb_sum.hpp"
#include "operators/delay_line.hpp"
#include "operators/delay_line_block.hpp"
#include "operators/delay_pair_block.hpp"
#include "operators/onepole_lowpass.hpp"
#include "operators/smoothed_noise.hpp"
#include "operators/x86_clones.hpp"
#include "runtime/types.hpp"

namespace VORN::reverb {

// Allpass::process_block at time_ms[i] (or one fixed time).
void allpass_block(ops::Allpass& op, const double* in, const double* time_ms, double* out, Index n,
                   double sample_rate);
void allpass_block(ops::Allpass& op, const double* in, double time_ms, double* out, Index n,
                   double sample_rate);
// Comb::process_block at time_ms[i] (or one fixed time, `input_kept` as there).
void comb_block(ops::Comb& op, const double* in, const double* time_ms, double* out, Index n,
                double sample_rate);
void comb_block(ops::Comb& op, const double* in, double time_ms, double* out, Index n,
                double sample_rate, bool input_kept = false);
// How a comb section sums its seven taps' outputs: taps 1, 4, 6 and 7 are subtracted, 2, 3 and 5
// added, in this order, and the sum scaled by gain.
inline double tap_sum(const double (&y)[7], double gain) {
  const double subtracted = -(((y[3] + y[0]) + y[6]) + y[5]);
  return (((subtracted + y[4]) + y[2]) + y[1]) * gain;
}
// ops::comb_sum_block of a comb section's seven taps, summed by tap_sum.
bool comb_taps_block(ops::Comb* const combs[7], const double* const in[7], const bool kept[7],
                     const double time_ms[7], double gain, double* out, Index n,
                     double sample_rate);
// ops::delay_line_block with the target delay[i] in samples (or the line's own target).
void delay_block(ops::DelayLine& line, const double* in, const double* delay, double* out, Index n);
void delay_block(ops::DelayLine& line, const double* in, double* out, Index n,
                 bool input_kept = false);
// ops::delay_line_write_block with the target delay[i] (or the line's own target).
void delay_write_block(ops::DelayLine& line, const double* in, const double* delay, Index n);
void delay_write_block(ops::DelayLine& line, const double* in, Index n);
// ops::delay_line_pair_block and ops::steady_delay_line_pair_block.
void delay_pair_block(ops::DelayLine& first, ops::DelayLine& second, const double* in_first,
                      const double* in_second, const double* delay, double* out_first,
                      double* out_second, Index n);
bool steady_pair_block(ops::DelayLine& first, ops::DelayLine& second, const double* in_first,
                       const double* in_second, double delay, double* out_first, double* out_second,
                       Index n);

// The limiter over a block (Limiter::process).
void limiter_block(Limiter& limiter, const double* x1, const double* x2, double* y1, double* y2,
                   Index n, double sample_rate);
// OnePoleLowpass::process_block at cutoff[i] Hz (times gain[i]).
void one_pole_block(ops::OnePoleLowpass& op, const double* in, const double* cutoff, double* out,
                    Index n, double sample_rate);
void one_pole_block(ops::OnePoleLowpass& op, const double* in, const double* cutoff,
                    const double* gain, double* out, Index n, double sample_rate);
// OnePoleLowpass::process_pair of the left and right channel (or of two one-poles times gain[i]).
void one_pole_pair(ops::OnePoleLowpass& left, ops::OnePoleLowpass& right, const double* in_l,
                   const double* in_r, const double* cutoff, double* out_l, double* out_r, Index n,
                   double sample_rate);
void one_pole_pair(ops::OnePoleLowpass& first, ops::OnePoleLowpass& second, const double* in_a,
                   const double* in_b, const double* cutoff, const double* gain, double* out_a,
                   double* out_b, Index n, double sample_rate);

// ops::chain_block and ops::chain_pair_block.
bool allpass_chain_block(ops::Allpass* const stages[4], const double time_ms[4], const double* in,
                         double* out, Index n, double sample_rate);
bool allpass_chain_pair(ops::Allpass* const left[4], ops::Allpass* const right[4],
                        const double time_ms[4], const double* in_l, const double* in_r,
                        double* out_l, double* out_r, Index n, double sample_rate);

}  // namespace VORN::reverb
