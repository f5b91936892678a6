// The voice at rates where the cutoff's clamp reaches half the rate: bounded when the cutoff
// falls from its top, and after a prepare at a new rate while a note sounds, for later notes
// and for rates after it.
#include <gtest/gtest.h>

#include <cmath>

#include "voice_host.hpp"

namespace {

using namespace synthtest;

// A screaming resonance, the cutoff at its top, the pitch swept four octaves by the LFO: at
// rates below 40.96 kHz the cutoff's clamp holds it at half the rate.
TEST(VoiceRateChange, NoteCarriesOnBoundedAtTheNewRate) {
  struct Case {
    double from, to;
  };
  constexpr Case CASES[] = {{32000, 44100}, {22050, 44100}, {32000, 48000},
                            {8000, 96000},  {44100, 32000}, {48000, 22050}};
  for (const Case c : CASES) {
    SCOPED_TRACE(c.from);
    SCOPED_TRACE(c.to);
    VoiceHost v(c.from);
    for (auto [id, value] : {std::pair{"filter_resonance", 1.0},
                             {"filter_env_amt", 1.0},
                             {"osc_pw_env_amt", 1.0},
                             {"osc_pitch_lfo_amt", 48.0}})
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

// The same screaming voice held at one rate below 40.96 kHz, the cutoff at half the rate, then
// a sudden fall of the cutoff: the voice stays bounded, and so does a later note.
TEST(VoiceRateChange, CutoffFallFromHalfTheRateStaysBounded) {
  struct Case {
    double rate;
    const char* id;
    double value;
  };
  constexpr Case CASES[] = {{8000, "filter_env_amt", 0},  {8000, "filter_freq", 200},
                            {22050, "filter_env_amt", 0}, {22050, "filter_freq", 200},
                            {32000, "filter_env_amt", 0}, {32000, "filter_freq", 200}};
  for (const Case c : CASES) {
    SCOPED_TRACE(c.rate);
    SCOPED_TRACE(c.id);
    VoiceHost v(c.rate);
    for (auto [id, value] : {std::pair{"global_slew_time", 0.0},
                             {"filter_resonance", 1.0},
                             {"filter_env_amt", 1.0},
                             {"osc_pw_env_amt", 1.0},
                             {"osc_pitch_lfo_amt", 48.0}})
      v.set(id, value, 0);
    v.note_on(89, 0);
    EXPECT_LT(peak(v.run(std::size_t(c.rate))), 4);
    v.set(c.id, c.value, v.now());
    EXPECT_LT(peak(v.run(std::size_t(c.rate))), 4);
    v.note_off(89, v.now());
    v.run(std::size_t(c.rate) / 2);
    v.note_on(77, v.now());
    EXPECT_LT(peak(v.run(std::size_t(c.rate))), 4);
  }
}

}  // namespace
