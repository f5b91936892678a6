// The operators' block forms the sections call: each built twice on x86-64 (AVX2 with FMA
// instructions, and plain) and picked by the loader (X86_CLONES), every build the same bits; the
// operators' steps are inlined into each build.
#include "operator_blocks.hpp"

namespace VORN::reverb {

// Allpass with a delay time per sample in time_ms[0..n).
X86_CLONES void allpass_block(ops::Allpass& op, const double* in, const double* time_ms,
                              double* out, Index n, double sample_rate) {
  op.process_block(in, time_ms, out, n, sample_rate);
}

// Allpass with one delay time for the whole block, the overload a section uses when the time does
// not move.
X86_CLONES void allpass_block(ops::Allpass& op, const double* in, double time_ms, double* out,
                              Index n, double sample_rate) {
  op.process_block(in, time_ms, out, n, sample_rate);
}

// Comb with a delay time per sample.
X86_CLONES void comb_block(ops::Comb& op, const double* in, const double* time_ms, double* out,
                           Index n, double sample_rate) {
  op.process_block(in, time_ms, out, n, sample_rate);
}

// Comb with one time for the block; input_kept is passed through to process_block unchanged.
X86_CLONES void comb_block(ops::Comb& op, const double* in, double time_ms, double* out, Index n,
                           double sample_rate, bool input_kept) {
  op.process_block(in, time_ms, out, n, sample_rate, input_kept);
}

// Seven combs run together, their seven outputs at each sample folded by tap_sum with gain into
// out[i]; the bool is comb_sum_block's own result.
X86_CLONES bool comb_taps_block(ops::Comb* const combs[7], const double* const in[7],
                                const bool kept[7], const double time_ms[7], double gain,
                                double* out, Index n, double sample_rate) {
  // always_inline keeps tap_sum inside each build of comb_sum_block instead of a call into one
  // shared build.
  auto sum = [gain](const double(&y)[7]) __attribute__((always_inline)) {
    return tap_sum(y, gain);
  };
  return ops::comb_sum_block<7>(combs, in, kept, time_ms, sum, out, n, sample_rate);
}

// Delay line read at a delay per sample, writing in and reading into out.
X86_CLONES void delay_block(ops::DelayLine& line, const double* in, const double* delay,
                            double* out, Index n) {
  ops::delay_line_block(line, in, delay, out, n);
}

// Delay line at the line's own delay; input_kept is passed through to delay_line_block.
X86_CLONES void delay_block(ops::DelayLine& line, const double* in, double* out, Index n,
                            bool input_kept) {
  ops::delay_line_block(line, in, out, n, input_kept);
}

// Writes only: in goes into the line, with delay[0..n) passed along, and nothing is read out.
X86_CLONES void delay_write_block(ops::DelayLine& line, const double* in, const double* delay,
                                  Index n) {
  ops::delay_line_write_block(line, in, delay, n);
}

// Writes in[0..n) into the line with no delay values.
X86_CLONES void delay_write_block(ops::DelayLine& line, const double* in, Index n) {
  ops::delay_line_write_block(line, in, n);
}

// Two lines driven by one delay array, each with its own input and output.
X86_CLONES void delay_pair_block(ops::DelayLine& first, ops::DelayLine& second,
                                 const double* in_first, const double* in_second,
                                 const double* delay, double* out_first, double* out_second,
                                 Index n) {
  ops::delay_line_pair_block(first, second, in_first, in_second, delay, out_first, out_second, n);
}

// Two lines at one fixed delay for the block; the bool is steady_delay_line_pair_block's own
// result.
X86_CLONES bool steady_pair_block(ops::DelayLine& first, ops::DelayLine& second,
                                  const double* in_first, const double* in_second, double delay,
                                  double* out_first, double* out_second, Index n) {
  return ops::steady_delay_line_pair_block(first, second, in_first, in_second, delay, out_first,
                                           out_second, n);
}

// Runs the limiter over both channels; its per-sample steps and chunk helpers are inlined into
// each build here.
X86_CLONES void limiter_block(Limiter& limiter, const double* x1, const double* x2, double* y1,
                              double* y2, Index n, double sample_rate) {
  limiter.process(x1, x2, y1, y2, n, sample_rate);
}

// One-pole lowpass with a cutoff per sample.
X86_CLONES void one_pole_block(ops::OnePoleLowpass& op, const double* in, const double* cutoff,
                               double* out, Index n, double sample_rate) {
  op.process_block(in, cutoff, out, n, sample_rate);
}

// As above, with a gain per sample also passed to process_block.
X86_CLONES void one_pole_block(ops::OnePoleLowpass& op, const double* in, const double* cutoff,
                               const double* gain, double* out, Index n, double sample_rate) {
  op.process_block(in, cutoff, gain, out, n, sample_rate);
}

// Two lowpasses sharing one cutoff array, one per channel.
X86_CLONES void one_pole_pair(ops::OnePoleLowpass& left, ops::OnePoleLowpass& right,
                              const double* in_l, const double* in_r, const double* cutoff,
                              double* out_l, double* out_r, Index n, double sample_rate) {
  ops::OnePoleLowpass::process_pair(left, right, in_l, in_r, cutoff, out_l, out_r, n, sample_rate);
}

// Two lowpasses sharing both the cutoff and the gain arrays.
X86_CLONES void one_pole_pair(ops::OnePoleLowpass& first, ops::OnePoleLowpass& second,
                              const double* in_a, const double* in_b, const double* cutoff,
                              const double* gain, double* out_a, double* out_b, Index n,
                              double sample_rate) {
  ops::OnePoleLowpass::process_pair(first, second, in_a, in_b, cutoff, gain, out_a, out_b, n,
                                    sample_rate);
}

// Four allpass stages in series from in to out, with one time each; the bool is chain_block's own
// result.
X86_CLONES bool allpass_chain_block(ops::Allpass* const stages[4], const double time_ms[4],
                                    const double* in, double* out, Index n, double sample_rate) {
  return ops::chain_block(stages, time_ms, in, out, n, sample_rate);
}

// Left and right chains of four stages sharing the four times; the bool is chain_pair_block's own
// result.
X86_CLONES bool allpass_chain_pair(ops::Allpass* const left[4], ops::Allpass* const right[4],
                                   const double time_ms[4], const double* in_l, const double* in_r,
                                   double* out_l, double* out_r, Index n, double sample_rate) {
  return ops::chain_pair_block(left, right, time_ms, in_l, in_r, out_l, out_r, n, sample_rate);
}

}  // namespace VORN::reverb
