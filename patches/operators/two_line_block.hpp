// An operator of two delay lines over a block (the allpass's and the comb's form): an input
// history and an output history read at one delay, the output made of the input and the two
// reads. The input line is written a block ahead of its reads; the output line in runs whose
// reads reach only samples written before the run.
#pragma once

#include <algorithm>

#include "operators/delay_line.hpp"
#include "operators/ring_block.hpp"

namespace ops::ring {

// one loop of outputs, fb written.
template <class Output>
OPS_INLINE void steady_two_line_run(ops::DelayLine& ff, ops::DelayLine& fb, bool feedback,
                                    bool input_kept, const double* x, const SteadyReads& s,
                                    double* out, Index n, Output output) {
  const double* a = ff.ring + s.slot;
  const double f = s.fraction;
  if (input_kept)
    pass_over(ff, n);
  else
    write_chunk(ff, x, n);
  if (feedback) {
    const double* b = fb.ring + s.slot;
    for (Index j = 0; j < n; ++j) out[j] = output(x[j], steady_read(a, f, j), steady_read(b, f, j));
  } else {
    for (Index j = 0; j < n; ++j) out[j] = output(x[j], steady_read(a, f, j), 0.0);
  }
  if (feedback || !never_read(fb)) write_chunk(fb, out, n);
}

// two_line_run's frames with reads anywhere: ff written first and read at the positions found
// (shared by fb when `together`), then fb's outputs in runs whose reads precede their writes.
template <class Output>
OPS_INLINE void moving_two_line_run(ops::DelayLine& ff, ops::DelayLine& fb, bool feedback,
                                    bool together, const double* x, const double* d, double* out,
                                    Index n, Output output) {
  double dff[CHUNK], dfb[CHUNK], a[CHUNK], b[CHUNK];
  Reads rff, rfb;
  limit_for_line(ff, d, dff, n);
  locate(ff, dff, rff, n);
  if (!together) {
    limit_for_line(fb, d, dfb, n);
    locate(fb, dfb, rfb, n);
  }
  const double* d_out = together ? dff : dfb;
  const Reads& r_out = together ? rff : rfb;
  read_then_write(ff, rff, dff, x, a, n);
  if (!feedback) {
    for (Index j = 0; j < n; ++j) out[j] = output(x[j], a[j], 0.0);
    if (!never_read(fb)) write_chunk(fb, out, n);
    return;
  }
  for (Index done = 0; done < n;) {
    const Index len = safe_run(d_out + done, n - done);
    read_at(fb, r_out, done, b, len);
    for (Index j = 0; j < len; ++j) out[done + j] = output(x[done + j], a[done + j], b[j]);
    write_chunk(fb, out + done, len);
    done += len;
  }
}

// An operator of two lines over a block whose delays (in samples, before the lines' limits) are
// d (one value, d[0], when `one_delay`): the feed-forward line ff takes the input x, the feedback
// line fb the output y = output(x, a, b), where a is ff's delayed input and b fb's delayed
// output (0 while the operator has no feedback, so only ff is read). With `input_kept`, ff's ring
// holds x already (another line on the same ring wrote it): the steady parts only move past it;
// the others write the same samples again.
template <class Output>
OPS_INLINE void two_line_run(ops::DelayLine& ff, ops::DelayLine& fb, bool feedback, const double* x,
                             const double* d, bool one_delay, double* out, Index n, Output output,
                             bool input_kept = false) {
  // One delay for the block comes as d[0] alone; the paths that take a delay per frame get it
  // copied out.
  double copies[CHUNK];
  auto per_frame = [&]() __attribute__((always_inline)) {
    if (!one_delay) return d;
    std::fill(copies, copies + n, d[0]);
    return static_cast<const double*>(copies);
  };
  if (!block_ready(ff) || write_first_span(ff) < n ||
      (feedback ? !block_ready(fb) : !writable(fb))) {
    d = per_frame();
    for (Index j = 0; j < n; ++j) {
      const double a = ff.read(d[j]);
      const double b = feedback ? fb.read(d[j]) : 0.0;
      const double y = output(x[j], a, b);
      ff.write_sample(x[j]);
      fb.write_sample(y);
      out[j] = y;
    }
    return;
  }
  // Both lines read the same slots unless their rings differ (a replaced data reference).
  const bool together = !feedback || in_step(ff, fb);
  // Steady parts of the block in one loop each; with feedback only when the outputs are not read
  // back in the block (at least its length + 2 samples back). Where steady reads reach the end of
  // the slots kept, the frame straddling it runs alone and the rest is steady again.
  for (Index done = 0; done < n;) {
    SteadyReads s;
    const Index left = n - done;
    const Index steady = together
                             ? find_steady_reads(ff, one_delay ? d : d + done, left,
                                                 feedback ? double(left + 2) : 2.0, one_delay, s)
                             : 0;
    if (steady > 0) {
      steady_two_line_run(ff, fb, feedback, input_kept, x + done, s, out + done, steady, output);
      done += steady;
    } else {
      const Index len = done > 0 ? 1 : n;
      moving_two_line_run(ff, fb, feedback, together, x + done, per_frame() + done, out + done, len,
                          output);
      done += len;
    }
  }
}

// op.process_block(in, time_ms, out, n, sample_rate) of an operator of two lines (Op::delay_for
// its delay in samples for a time, Op::run its block of at most CHUNK frames): the delays of a
// chunk found, then the chunk run.
template <class Op>
OPS_INLINE void run_at_times(Op& op, const double* in, const double* time_ms, double* out, Index n,
                             double sample_rate) {
  double d[CHUNK];
  for (Index done = 0; done < n; done += CHUNK) {
    const Index len = std::min(n - done, CHUNK);
    for (Index j = 0; j < len; ++j) d[j] = Op::delay_for(time_ms[done + j], sample_rate);
    op.run(in + done, d, false, out + done, len);
  }
}

}  // namespace ops::ring
