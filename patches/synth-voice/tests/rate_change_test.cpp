// A prepare at a new sample rate while a note sounds: the voice carries on bounded at the new
// rate, for later notes and for rates after it.
#include <gtest/gtest.h>

#include <cmath>

#include "voice_host.hpp"

namespace {

using namespace synthtest;

// The largest magnitude of a run (NaN counts as infinite).
double peak(const std::vector<double>& x) {
  double p = 0;
  for (double v : x) p = std::isnan(v) ? INFINITY : std::fmax(p, std::fabs(v));
  return p;
}

// A screaming resonance, the cutoff at its top, the pitch swept four octaves by the LFO: at
// rates below 40.96 kHz the cutoff's clamp holds it at half the rate.
TEST(VoiceRateChange, NoteCarriesOnBoundedAtTheNewRate) {
  struct Case {
    double from, to;
  };
  constexpr Case CASES[] = {{32000, 44100}, {22050, 44100}, {32000, 48000}, {8000, 96000},
                            {44100, 32000}, {48000, 22050}};
  for (const Case c : CASES) {
    SCOPED_TRACE(c.from);
    SCOPED_TRACE(c.to);
    VoiceHost v(c.from);
    for (auto [id, value] : {std::pair{"filter_resonance", 1.0}, {"filter_env_amt", 1.0},
                             {"osc_pw_env_amt", 1.0}, {"osc_pitch_lfo_amt", 48.0}})
      v.set(id, value, 0);
    v.note_on(89, 0);
    const double before = peak(v.run(std::size_t(c.from)));
    EXPECT_LT(before, 4);
    v.host().prepare(c.to, 128);
    EXPECT_LT(peak(v.run(std::size_t(c.to) * 2)), 4);
    v.note_on(77, v.now());  // a later note, then another rate
    EXPECT_LT(peak(v.run(std::size_t(c.to))), 4);
    v.host().prepare(48000, 128);
    EXPECT_LT(peak(v.run(48000)), 4);
  }
}

}  // namespace
