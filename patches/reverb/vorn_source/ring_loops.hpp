// The ring-heavy block loops of the reverb: one operator over a whole block.
#pragma once

#include "operators/allpass.hpp"
#include "operators/comb.hpp"
#include "operators/delay_line.hpp"
#include "runtime/types.hpp"

namespace VORN::reverb {

// out[i] = the allpass of in[i] at time_ms[i] (or one fixed time).
void allpassBlock(ops::Allpass& op, const double* in, const double* time_ms, double* out, Index n,
                  double sampleRate);
void allpassBlock(ops::Allpass& op, const double* in, double time_ms, double* out, Index n,
                  double sampleRate);
// out[i] = the comb of in[i] at time_ms[i].
void combBlock(ops::Comb& op, const double* in, const double* time_ms, double* out, Index n,
               double sampleRate);
// out[i] = the delay line's step for in[i] with the target delay[i] in samples.
void delayBlock(ops::DelayLine& line, const double* in, const double* delay, double* out, Index n);

}  // namespace VORN::reverb
