// Presets, transport and message routing of the voice, through the host.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "host/preset_state.hpp"
#include "voice_host.hpp"

namespace {

using namespace synthtest;

// A preset state that remembers the order in which its keys were first written, and what.
class RecordingState final : public VORN::PatcherStateInterface {
 public:
  // Every child shares the same log vector, so the log records the whole tree in first-write
  // order. The root's path is empty, so a top-level key logs as "/key".
  explicit RecordingState(std::vector<std::string>* log, std::string path = "")
      : log_(log), path_(std::move(path)) {}
  // A child is created and logged only on its first request; map indexing yields a null pointer
  // for a new key. Later calls return the same child and log nothing.
  PatcherStateInterface& getSubState(const char* key) override {
    auto& child = children_[key];
    if (!child) {
      child = std::make_unique<RecordingState>(log_, path_ + "/" + key);
      log_->push_back(path_ + "/" + key);
    }
    return *child;
  }
  // True only while no child has been requested and no value has been written or read; getFloat
  // indexes the map, so reading an unwritten key stores a 0 for it.
  bool isEmpty() const override { return children_.empty() && values_.empty(); }
  // Every write is logged, repeats included, through std::to_string's six decimals: 0.5 logs as
  // "=0.500000".
  void setFloat(const char* key, double value) override {
    values_[key] = value;
    log_->push_back(path_ + "/" + key + "=" + std::to_string(value));
  }
  // The text is logged as given, and the key is stored as 0 so that isEmpty turns false and
  // getFloat reads 0.
  void setString(const char* key, const char* value) override {
    log_->push_back(path_ + "/" + key + "=" + value);
    values_[key] = 0;
  }
  double getFloat(const char* key) override { return values_[key]; }

 private:
  std::vector<std::string>* log_;
  std::string path_;
  std::map<std::string, std::unique_ptr<RecordingState>> children_;
  std::map<std::string, double> values_;
};

// The order is checked: the written tree and the parameter messages of a restore are both expected
// in exactly this order.
const char* SETTER_IDS[] = {
    "osc_pulse_amp",     "osc_pitch",        "glide_time",      "filter_resonance",
    "osc_pulse_width",   "global_slew_time", "osc_pw_env_amt",  "osc_pitch_env_amt",
    "osc_pw_lfo_amt",    "filter_freq",      "filter_env_amt",  "filter_lfo_amt",
    "osc_pitch_lfo_amt", "osc_saw_amp",      "osc_saw_detune",  "osc_saw_detune_fine",
    "osc_noise_amp",     "amp_env_attack",   "amp_env_decay",   "amp_env_sustain",
    "amplitude",         "amp_lfo_amt",      "amp_env_release", "lfo_shape",
    "lfo_freq",          "lfo_freq_env_amt", "mod_env_attack",  "mod_env_decay",
    "mod_env_sustain",   "mod_env_release"};

// getPreset is expected to write the preset id first, then one substate per parameter holding its
// "value", then "__sps" with one substate per section.
TEST(VoicePresets, WrittenTreeAfterStartup) {
  VoiceHost v;
  v.run(128);
  std::vector<std::string> log;
  RecordingState state(&log);
  v.patcher().getPreset(state);
  std::vector<std::string> expected = {"/__presetid=vorn"};
  for (const char* id : SETTER_IDS) {
    expected.push_back(std::string("/") + id);
    // The expected text goes through the same std::to_string as the log, so the two strings match.
    const double initial = v.value(id);
    expected.push_back(std::string("/") + id + "/value=" + std::to_string(initial));
  }
  expected.push_back("/__sps");
  const char* SECTIONS[] = {"nyquist-clamp",
                            "glide",
                            "mono-voicing-logic",
                            "slew[3]",
                            "reset-trig[1]",
                            "pulse-width-math",
                            "pitch-offset-math",
                            "filter-frequency-math",
                            "nyquist-clamp[1]",
                            "nyquist-clamp[2]",
                            "slew[2]",
                            "reset-trig",
                            "slew[1]",
                            "amplitude-lfo-math",
                            "slew",
                            "lfo-shape",
                            "lfo-frequency-math"};
  // Sections with inner sections. The inner order differs from section to section and is compared
  // exactly.
  const std::map<std::string, std::vector<const char*>> NESTED = {
      {"pulse-width-math", {"slew[2]", "slew", "slew[1]"}},
      {"pitch-offset-math", {"slew[2]", "slew[1]", "slew"}},
      {"filter-frequency-math", {"slew[2]", "slew[1]", "slew"}},
      {"amplitude-lfo-math", {"slew"}},
      {"lfo-shape", {"reset-trig"}}};
  // For example, "lfo-shape" yields "/__sps/lfo-shape", then "/__sps/lfo-shape/__sps", then
  // "/__sps/lfo-shape/__sps/reset-trig".
  for (const char* s : SECTIONS) {
    const std::string at = std::string("/__sps/") + s;
    expected.push_back(at);
    const auto nested = NESTED.find(s);
    if (nested == NESTED.end()) continue;
    expected.push_back(at + "/__sps");
    for (const char* n : nested->second) expected.push_back(at + "/__sps/" + n);
  }
  EXPECT_EQ(log, expected);
}

// The preset is saved after startup, every parameter is moved away from it, and the preset is
// restored.
TEST(VoicePresets, RestoreBringsEveryValueBackInSetterOrder) {
  VoiceHost v;
  v.run(128);
  vornhost::PresetState saved;
  v.host().get_preset(saved);
  std::map<std::string, double> before;
  for (const char* id : SETTER_IDS) before[id] = v.value(id);
  // Indices 0 to 29, with 0.37 as the normalized value for each.
  for (std::size_t i = 0; i < 30; ++i) v.host().set_parameter_normalized(i, 0.37, v.now());
  v.run(128);
  // Cleared so that only the messages from the restore are counted.
  v.sent.clear();
  v.host().set_preset(saved, v.now());
  for (const char* id : SETTER_IDS) EXPECT_EQ(v.value(id), before[id]) << id;
  std::vector<std::int64_t> order;
  for (const Sent& s : v.find(Kind::Parameter)) order.push_back(s.index);
  std::vector<std::int64_t> expected;
  for (const char* id : SETTER_IDS) expected.push_back(std::int64_t(*v.host().parameter_index(id)));
  EXPECT_EQ(order, expected);
}

// Only the ids present change. An unknown id is skipped and NaN keeps the old value. Values out of
// range are clamped: 50000 becomes 20000 and infinity becomes 1000. That leaves two messages, for
// filter_freq and lfo_freq.
TEST(VoicePresets, PartialAndForeignPresets) {
  VoiceHost v;
  v.run(128);
  vornhost::PresetState only;
  only.getSubState("filter_freq").setFloat("value", 50000);
  only.getSubState("reverb_size").setFloat("value", 3);  // another patch's id
  only.getSubState("amplitude").setFloat("value", NAN);  // NaN keeps the value
  only.getSubState("lfo_freq").setFloat("value", INFINITY);
  v.sent.clear();
  v.host().set_preset(only, v.now());
  EXPECT_EQ(v.value("filter_freq"), 20000);
  EXPECT_EQ(v.value("amplitude"), 1);
  EXPECT_EQ(v.value("lfo_freq"), 1000);
  EXPECT_EQ(v.find(Kind::Parameter).size(), 2u);

  // These substates hold no "value", so the restore is expected to send nothing.
  vornhost::PresetState empty;
  for (const char* id : SETTER_IDS) empty.getSubState(id);
  v.sent.clear();
  v.host().set_preset(empty, v.now());
  EXPECT_TRUE(v.sent.empty());
}

// Two identical hosts hold the same legato glide, and only one restores a preset. The outputs must
// stay equal sample for sample.
TEST(VoicePresets, HeldNotesAndGlidesAreLeftAlone) {
  VoiceHost a, b;
  vornhost::PresetState saved;
  a.run(128);
  b.run(128);
  a.host().get_preset(saved);
  for (VoiceHost* v : {&a, &b}) {
    v->set("glide_time", 200, v->now());
    v->note_on(60, v->now());
    // The second note comes 50 ms later, while the first is still held, so it starts a 200 ms
    // glide.
    v->note_on(67, v->now() + 50);
    v->run(4800);
  }
  // The preset was saved before glide_time became 200, so it is patched to equal the current
  // state.
  saved.getSubState("glide_time").setFloat("value", 200);
  a.host().set_preset(saved, a.now());  // same values: nothing sounding changes
  const auto x = a.run(9600);
  const auto y = b.run(9600);
  for (std::size_t i = 0; i < x.size(); ++i) ASSERT_EQ(x[i], y[i]) << i;
}

// All transport events go to host a only. Its output must match b's, and no tempo, transport,
// beat-time or time-signature call may be recorded.
TEST(VoiceTransport, EventsChangeNoSoundAndReachNoEngineCall) {
  VoiceHost a, b;
  for (VoiceHost* v : {&a, &b}) {
    v->set("amp_lfo_amt", 1, 0);
    v->set("lfo_freq", 7, 0);
    v->note_on(62, 0);
  }
  a.host().send_tempo(97, 3);
  a.host().send_transport(VORN::RUNNING, 5);
  a.host().send_beat_time(16, 7);
  a.host().send_time_signature(7, 8, 9);
  a.host().patcher().processBBUEvent(9, 3, 2, 120);
  const auto x = a.run(48000);
  const auto y = b.run(48000);
  for (std::size_t i = 0; i < x.size(); ++i) ASSERT_EQ(x[i], y[i]) << i;
  for (const Sent& s : a.sent) {
    EXPECT_NE(s.kind, Kind::Tempo);
    EXPECT_NE(s.kind, Kind::Transport);
    EXPECT_NE(s.kind, Kind::BeatTime);
    EXPECT_NE(s.kind, Kind::TimeSignature);
  }
}

TEST(VoiceRouting, MessagesChangeNothingAudible) {
  VoiceHost a, b;
  a.note_on(60, 0);
  b.note_on(60, 0);
  a.host().send_number(sdbm("startupbang"), 0, 5, 2);
  a.host().send_list(sdbm("valin"), 123, {1, 2, 3}, 3);
  a.host().send_bang(sdbm("nothing"), 0, 4);
  a.host().send_bang(sdbm("startupbang"), sdbm("nyquist-clamp[1]/loadbang_obj-50"), 5);
  const auto x = a.run(9600);
  const auto y = b.run(9600);
  for (std::size_t i = 0; i < x.size(); ++i) ASSERT_EQ(x[i], y[i]) << i;
}

// resolveTag maps a known tag's hash back to its text. A hash of 0 or an unknown hash gives the
// empty string.
TEST(VoiceRouting, TagsResolve) {
  VoiceHost v;
  for (const char* text :
       {"startupbang", "nyquist-clamp/loadbang_obj-50", "nyquist-clamp[1]/loadbang_obj-50",
        "nyquist-clamp[2]/loadbang_obj-50", "amplitude_modulated", "lfo_frequency_modulated"})
    EXPECT_STREQ(v.patcher().resolveTag(sdbm(text)), text);
  EXPECT_STREQ(v.patcher().resolveTag(0), "");
  EXPECT_STREQ(v.patcher().resolveTag(sdbm("no such tag")), "");
}

// The replaced sine table is read after its notice: a table of 0.25 holds the LFO at 0.25, so
// amp_lfo_amt 1 gives the factor 0.625 of the level 0.5 (sustain x amplitude).
TEST(VoiceRouting, ReplacedSineTableIsReadAfterItsNotice) {
  VoiceHost v;
  double* table = v.host().replace_data(1, 32768, 1);
  ASSERT_NE(table, nullptr);
  for (int i = 0; i < 32768; ++i) table[i] = 0.25;
  v.host().send_data_view_update(0, 1);  // the tuning table's notice leaves the LFO alone
  v.set("amp_lfo_amt", 1, 0);
  v.note_on(60, 0);
  v.run(48000);
  // The LFO holds at 0.25. Amount 1 gives the factor 1 - 0.5 * (1 - 0.25) = 0.625, and 0.625 × 0.5
  // = 0.3125.
  EXPECT_NEAR(v.reports("amplitude_modulated").back(), 0.3125, 1e-6);
}

// The fixed seed makes the run repeatable. Each of 100 rounds schedules 1000 events up to 3 ms
// after now, then checks that all 256 output samples are finite.
TEST(VoiceFaults, SurvivesRandomEventsWithFiniteOutput) {
  VoiceHost v;
  std::mt19937 rng(7);
  // Returns a value in [0, n), taken by modulo.
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  const double specials[] = {NAN, INFINITY, -INFINITY, 0, -1, 1e300, -1e300, 0.5};
  // One draw in four takes a special value: NaN, infinities, ±1e300 and others. The rest come
  // uniformly from [-2, 2).
  auto value = [&] {
    return pick(4) == 0 ? specials[pick(8)] : std::uniform_real_distribution<double>(-2, 2)(rng);
  };
  for (int round = 0; round < 100; ++round) {
    const double t = v.now();
    for (int e = 0; e < 1000; ++e) {
      const double at = t + pick(4);
      switch (pick(6)) {
        case 0:
          // Indices 0 to 31 are used, with values scaled up to about ±10000 or beyond.
          v.host().set_parameter(std::size_t(pick(32)), value() * 5000, at);
          break;
        case 1:
          v.host().set_parameter_normalized(std::size_t(pick(32)), value(), at);
          break;
        case 2:
          // Any three bytes are sent, so both valid and invalid status and data bytes arrive.
          v.midi(at, {pick(256), pick(256), pick(256)});
          break;
        case 3:
          v.host().send_tempo(value() * 300, at);
          break;
        case 4:
          // Numerator and denominator each range from -5 to 14, zero included.
          v.host().send_time_signature(pick(20) - 5, pick(20) - 5, at);
          break;
        default:
          v.host().send_beat_time(value() * 100, at);
          break;
      }
    }
    for (double x : v.run(256)) ASSERT_TRUE(std::isfinite(x)) << round;
  }
}

}  // namespace
