// A chain of four allpasses over a block, stage k feeding stage k + 1, each at its own fixed
// time: while every stage has feedback and steady reads, the four run frame by frame in one
// loop (and two chains alike but for their rings take turns in it); other chunks run stage by
// stage.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "operators/allpass.hpp"
#include "operators/apart.hpp"
#include "operators/delay_line.hpp"
#include "operators/ring_block.hpp"

namespace ops {

namespace ring {

constexpr int CHAIN = 4;  // allpasses in a chain

// Where one allpass of a chain reads and writes in a chunk whose reads are steady: the slots
// kept of its two lines (in step), the first frame's earlier read slot and its write slot (frame
// j at these plus j, wrapped by `mask`), the reads' one fraction, and the gain negated.
struct ChainStage {
  double* ff;
  double* fb;
  int64_t mask;
  int64_t read;
  int64_t write;
  double fraction;
  double g;
};

// The stage for a chunk of n frames at the delay d, when the chunk may run in the chain's loop:
// feedback, both lines ready and in step, n frames writable before they are read, and steady
// reads at least n + 2 samples back (two_line_run's steady form, whose frames these are).
OPS_INLINE bool chain_stage(ops::Allpass& op, double d, Index n, ChainStage& stage) {
  ops::DelayLine& ff = op.feed_forward;
  ops::DelayLine& fb = op.feed_back;
  SteadyReads s;
  if (op.gain == 0 || !block_ready(ff) || !block_ready(fb) || write_first_span(ff) < n ||
      !in_step(ff, fb) || find_steady_reads(ff, &d, n, double(n + 2), true, s) == 0)
    return false;
  stage = {ff.ring, fb.ring, ff.kept_mask, s.slot, ff.write & ff.kept_mask, s.fraction, -op.gain};
  return true;
}

// The chain's frames [from, to) where no stage's reads or writes pass the end of its slots: plain
// loads and stores. No frame reads what the chunk writes (the reads reach further back than the
// chunk, and the rings are apart), so the frames are independent.
OPS_INLINE void chain_run(const ChainStage (&st)[CHAIN], const double* in, double* out, Index from,
                          Index to) {
  // Per stage: the reads of both lines and the writes of both lines at frame `from`.
  const double *a[CHAIN], *b[CHAIN];
  double *u[CHAIN], *v[CHAIN], f[CHAIN], g[CHAIN];
  for (int k = 0; k < CHAIN; ++k) {
    const int64_t r = (st[k].read + from) & st[k].mask, w = (st[k].write + from) & st[k].mask;
    a[k] = st[k].ff + r;
    b[k] = st[k].fb + r;
    u[k] = st[k].ff + w;
    v[k] = st[k].fb + w;
    f[k] = st[k].fraction;
    g[k] = st[k].g;
  }
  const double* x = in + from;
  double* y = out + from;
  const Index m = to - from;
  // Stage k's step at frame j: its output for the input z, both lines written.
  auto step = [&](int k, Index j, double z) __attribute__((always_inline)) {
    const double next =
        Allpass::output(z, steady_read(a[k], f[k], j), steady_read(b[k], f[k], j), g[k]);
    u[k][j] = std::isfinite(z) ? z : 0.0;
    v[k][j] = std::isfinite(next) ? next : 0.0;
    return next;
  };
  static_assert(CHAIN == 4);
#pragma GCC ivdep
  for (Index j = 0; j < m; ++j) y[j] = step(3, j, step(2, j, step(1, j, step(0, j, x[j]))));
}

// Frame j of the chain where a stage's reads straddle the end of its slots or a write wraps: the
// same steps with every slot wrapped.
OPS_INLINE void chain_frame(const ChainStage (&st)[CHAIN], const double* in, double* out, Index j) {
  double x = in[j];
  for (const ChainStage& s : st) {
    const int64_t r = (s.read + int64_t(j)) & s.mask, next = (r + 1) & s.mask;
    const int64_t w = (s.write + int64_t(j)) & s.mask;
    const double a = std::fma(s.fraction, s.ff[next] - s.ff[r], s.ff[r]);
    const double b = std::fma(s.fraction, s.fb[next] - s.fb[r], s.fb[r]);
    const double y = Allpass::output(x, a, b, s.g);
    s.ff[w] = std::isfinite(x) ? x : 0.0;
    s.fb[w] = std::isfinite(y) ? y : 0.0;
    x = y;
  }
  out[j] = x;
}

// A chunk of C chains (of C channels) in one loop each, alike but for their rings: runs of
// frames between the frames where a stage's reads straddle the end of its slots or its writes
// wrap, those frames alone; then each stage's lines moved past the chunk.
template <int C>
OPS_INLINE void chain_chunk(ops::Allpass* const* const (&stages)[C],
                            const ChainStage (&st)[C][CHAIN], const double* const (&in)[C],
                            double* const (&out)[C], Index n) {
  for (Index j = 0; j < n;) {
    Index end = n;
    bool alone = false;
    for (const ChainStage& s : st[0]) {
      const Index straddle = Index((s.mask - s.read - int64_t(j)) & s.mask);
      if (straddle == 0) alone = true;
      end = std::min(end, j + straddle);
      const Index wrap = Index(-(s.write + int64_t(j)) & s.mask);
      if (wrap > 0) end = std::min(end, j + wrap);
    }
    for (int c = 0; c < C; ++c) {
      if (alone)
        chain_frame(st[c], in[c], out[c], j);
      else
        chain_run(st[c], in[c], out[c], j, end);
    }
    j = alone ? j + 1 : end;
  }
  for (int c = 0; c < C; ++c)
    for (int k = 0; k < CHAIN; ++k) {
      pass_over(stages[c][k]->feed_forward, n);
      pass_over(stages[c][k]->feed_back, n);
    }
}

// A chunk of one chain at the delays d: in one loop while every stage may (chain_stage), stage by
// stage otherwise, as allpass_block runs each.
OPS_INLINE void chain_alone(ops::Allpass* const stages[CHAIN], const double d[CHAIN],
                            const double* in, double* out, Index n) {
  ChainStage st[1][CHAIN];
  bool steady = true;
  for (int k = 0; k < CHAIN && steady; ++k) steady = chain_stage(*stages[k], d[k], n, st[0][k]);
  if (steady) {
    ops::Allpass* const* const chains[1] = {stages};
    const double* const ins[1] = {in};
    double* const outs[1] = {out};
    chain_chunk<1>(chains, st, ins, outs, n);
    return;
  }
  double first[CHUNK], second[CHUNK];
  const double* x = in;
  double* targets[CHAIN] = {first, second, first, out};
  for (int k = 0; k < CHAIN; ++k) {
    stages[k]->run(x, &d[k], true, targets[k], n);
    x = targets[k];
  }
}

// True when two allpasses differ in their rings alone (both have them): their steps read and
// write the same slots.
OPS_INLINE bool alike(const ops::Allpass& a, const ops::Allpass& b) {
  return a.gain == b.gain && b.feed_forward.ring != nullptr && b.feed_back.ring != nullptr &&
         a.feed_forward.in_step_with(b.feed_forward) && a.feed_back.in_step_with(b.feed_back);
}

}  // namespace ring

// True when the kept slots of the lines of `count` allpasses share no address, as
// chain_block needs them for a chain's four (and chain_pair_block for both chains'
// eight). It holds until a line is bound again.
inline bool chain_rings_apart(const Allpass* const allpasses[], int count) {
  for (int i = 0; i < 2 * count; ++i)
    for (int j = i + 1; j < 2 * count; ++j) {
      const DelayLine& a =
          i % 2 == 0 ? allpasses[i / 2]->feed_forward : allpasses[i / 2]->feed_back;
      const DelayLine& b =
          j % 2 == 0 ? allpasses[j / 2]->feed_forward : allpasses[j / 2]->feed_back;
      if (a.ring != nullptr && b.ring != nullptr &&
          !apart(a.ring, b.ring, std::size_t(std::max(a.kept_frames(), b.kept_frames()))))
        return false;
    }
  return true;
}

// A chain of four allpasses over a block: stage k takes the output of stage k - 1 (the first
// takes in) at its own fixed time time_ms[k]; out is the last stage's output, the bits of
// Allpass::process stage by stage. Only for stages whose rings are apart (chain_rings_apart,
// since they were last bound): with overlapping rings the order of writes would matter. False,
// with nothing done, when out overlaps in without being it.
OPS_INLINE bool chain_block(Allpass* const stages[4], const double time_ms[4], const double* in,
                            double* out, std::size_t n, double sample_rate) {
  if (!(in == out || apart(in, out, n))) return false;
  double d[ring::CHAIN];
  for (int k = 0; k < ring::CHAIN; ++k) d[k] = Allpass::delay_for(time_ms[k], sample_rate);
  for (std::size_t done = 0; done < n; done += ring::CHUNK)
    ring::chain_alone(stages, d, in + done, out + done, std::min(n - done, ring::CHUNK));
  return true;
}

// chain_block of the left chain, then of the right one, on the same times: while each
// right stage is its left one but for the rings, the reads are found once for both and the two
// chains take turns in each run of frames. Only for chains whose eight allpasses' rings are
// apart (chain_rings_apart). False, with nothing done, when an output overlaps the other chain's
// input, or its own input or the other output without being it.
OPS_INLINE bool chain_pair_block(Allpass* const left[4], Allpass* const right[4],
                                 const double time_ms[4], const double* in_l, const double* in_r,
                                 double* out_l, double* out_r, std::size_t n, double sample_rate) {
  // The left chain's outputs must not be the right one's inputs nor, unless they are the same,
  // its outputs, nor the other way round: the two then take turns in the block.
  if (!(in_l == out_l || apart(in_l, out_l, n)) || !(in_r == out_r || apart(in_r, out_r, n)) ||
      !apart(out_l, in_r, n) || !apart(out_r, in_l, n) ||
      !(out_l == out_r || apart(out_l, out_r, n)))
    return false;
  double d[ring::CHAIN];
  for (int k = 0; k < ring::CHAIN; ++k) d[k] = Allpass::delay_for(time_ms[k], sample_rate);
  Allpass* const* const chains[2] = {left, right};
  for (std::size_t done = 0; done < n; done += ring::CHUNK) {
    const std::size_t len = std::min(n - done, ring::CHUNK);
    ring::ChainStage st[2][ring::CHAIN];
    bool steady = true;
    for (int k = 0; k < ring::CHAIN && steady; ++k) {
      steady = ring::chain_stage(*left[k], d[k], len, st[0][k]) && ring::alike(*left[k], *right[k]);
      st[1][k] = st[0][k];
      st[1][k].ff = right[k]->feed_forward.ring;
      st[1][k].fb = right[k]->feed_back.ring;
    }
    if (steady) {
      const double* const ins[2] = {in_l + done, in_r + done};
      double* const outs[2] = {out_l + done, out_r + done};
      ring::chain_chunk<2>(chains, st, ins, outs, len);
      continue;
    }
    ring::chain_alone(left, d, in_l + done, out_l + done, len);
    ring::chain_alone(right, d, in_r + done, out_r + done, len);
  }
  return true;
}

}  // namespace ops
