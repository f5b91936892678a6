// The ring-heavy block loops, built twice on x86-64 (with and without the FMA instructions) and
// picked by the loader: std::fma then costs one instruction instead of a library call. Both
// give the same bits, since a fused multiply-add is exact either way; aarch64 always has FMA.
#include "ring_loops.hpp"

#if defined(__x86_64__)
#define RING_LOOP __attribute__((target_clones("fma", "default")))
#else
#define RING_LOOP
#endif

namespace VORN::reverb {

RING_LOOP void allpassBlock(ops::Allpass& op, const double* in, const double* time_ms, double* out,
                            Index n, double sampleRate) {
  ops::Allpass local = op;
  for (Index i = 0; i < n; ++i) out[i] = local.process(in[i], time_ms[i], sampleRate);
  op = local;
}

RING_LOOP void allpassBlock(ops::Allpass& op, const double* in, double time_ms, double* out,
                            Index n, double sampleRate) {
  ops::Allpass local = op;
  for (Index i = 0; i < n; ++i) out[i] = local.process(in[i], time_ms, sampleRate);
  op = local;
}

RING_LOOP void combBlock(ops::Comb& op, const double* in, const double* time_ms, double* out,
                         Index n, double sampleRate) {
  ops::Comb local = op;
  for (Index i = 0; i < n; ++i) out[i] = local.process(in[i], time_ms[i], sampleRate);
  op = local;
}

RING_LOOP void delayBlock(ops::DelayLine& line, const double* in, const double* delay, double* out,
                          Index n) {
  ops::DelayLine local = line;
  for (Index i = 0; i < n; ++i) {
    local.target = delay[i];
    out[i] = local.process(in[i]);
  }
  line = local;
}

}  // namespace VORN::reverb
