// The voice's timing through the host: events at their own sample, the glide, the envelope's
// first samples and the LFO phase, read from the output and the reports.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "voice_host.hpp"

namespace {

using namespace synthtest;

// First sample at which two outputs differ (their size when they never do).
std::size_t first_difference(const std::vector<double>& a, const std::vector<double>& b) {
  std::size_t i = 0;
  while (i < a.size() && a[i] == b[i]) ++i;
  return i;
}

// An event at sample 37 of a block changes the output from its own sample (a note from
// silence with attack 0, an attack time) or from the next one (slewed targets, the cutoff
// among them): never from the block's start, and the cutoff per sample, not per block.
TEST(VoiceTiming, EventsTakeEffectAtTheirSample) {
  constexpr int K = 37;
  struct Case {
    const char* name;
    double attack_ms;
    bool held;           // a note sounds before the event
    std::size_t settle;  // samples before the event's block (30 ms attack: 1440)
    std::function<void(VoiceHost&, double)> event;
    std::size_t first;
  };
  const Case CASES[] = {
      {"note on", 0, false, 256, [](VoiceHost& v, double t) { v.note_on(60, t); }, K},
      {"attack time", 30, true, 256,
       [](VoiceHost& v, double t) { v.set("amp_env_attack", 4000, t); }, K},
      {"amplitude", 30, true, 2560, [](VoiceHost& v, double t) { v.set("amplitude", 0.25, t); },
       K + 1},
      {"cutoff", 30, true, 2560, [](VoiceHost& v, double t) { v.set("filter_freq", 300, t); },
       K + 1},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    VoiceHost a, b;
    for (VoiceHost* v : {&a, &b}) {
      v->set("global_slew_time", 0, 0);
      v->set("amp_env_attack", c.attack_ms, 0);
      if (c.held) v->note_on(60, 0);
      v->run(c.settle);
    }
    c.event(a, a.now() + a.ms(K));
    const auto x = a.run(128);
    const auto y = b.run(128);
    EXPECT_EQ(first_difference(x, y), c.first);
  }
}

// Glide 100 ms at 48 kHz: a legato note from 60 to 72 ramps over 4800 samples, about 370 Hz
// (note 66) half-way; a glide_time change during the glide leaves it alone.
TEST(VoiceTiming, LegatoNoteGlidesOverTheGlideTime) {
  VoiceHost v;
  v.set("glide_time", 100, 0);
  v.note_on(60, 0);
  v.run(4800);
  v.note_on(72, v.now());
  v.set("glide_time", 2000, v.now() + 1);
  const auto glide = v.run(4800);
  const std::vector<double> middle(glide.begin() + 1920, glide.begin() + 2880);
  EXPECT_NEAR(frequency_of(middle, v.rate()), 369.99, 3);
  EXPECT_NEAR(cents(frequency_of(v.run(24000), v.rate()), 523.2511306011972), 0, 0.1);
}

// The LFO at 1 Hz: its phase grows by 1 / 48000 a sample from start-up, restarts at exactly 0
// on the sample of a note from silence, and runs on through a legato note.
TEST(VoiceTiming, LfoPhaseRestartsOnTheGateRiseOnly) {
  VoiceHost v;
  const double NOTE = 2000;  // sample of the first note
  v.note_on(60, v.ms(NOTE));
  v.run(9600);
  v.note_on(64, v.now() + v.ms(10));  // legato
  v.run(9600);
  v.run(128);
  const auto phase = v.reports("lfo_phase_modulated");
  ASSERT_EQ(phase.size(), 25u);
  for (std::size_t m = 0; m < phase.size(); ++m) {
    SCOPED_TRACE(m);
    const double at = 768.0 * double(m);
    EXPECT_NEAR(phase[m], (at < NOTE ? at : at - NOTE) / 48000, 1e-9);
  }
}

// The envelope at its defaults, read from "amplitude_modulated" (amplitude settled, no LFO):
// near full level just after its 30 ms attack, exactly the sustain 0.5 from about 230 ms.
TEST(VoiceTiming, EnvelopeAtDefaultsPeaksThenSustains) {
  VoiceHost v;
  const int NOTE = 6 * 768;  // on the report grid, after the start-up slews
  v.note_on(60, v.ms(NOTE));
  v.run(NOTE + 12000);
  const auto level = v.reports("amplitude_modulated");
  ASSERT_GE(level.size(), 22u);
  EXPECT_GT(level[6 + 2], 0.98);  // 32 ms
  EXPECT_GT(level[6 + 14], 0.5);  // 224 ms: still decaying
  EXPECT_EQ(level[6 + 15], 0.5);  // 240 ms
}

// Reports make the clock round trip: a block schedules them at its end, and they are sent
// only when the engine hands the events back before the next block.
TEST(VoiceTiming, ReportsComeBackThroughTheClock) {
  VoiceHost v;
  auto numbers = [&v] {
    std::vector<Sent> found;
    for (const Sent& s : v.sent)
      if (s.kind == Kind::Number) found.push_back(s);
    return found;
  };
  v.run(128);
  EXPECT_TRUE(numbers().empty());
  EXPECT_EQ(v.host().engine().pending(), 6u);
  v.run(128);
  ASSERT_EQ(numbers().size(), 6u);
  for (const Sent& s : numbers()) EXPECT_NEAR(s.time, v.ms(128), 1e-9);
}

}  // namespace
