// The reverb top through the host: table, life cycle, setters, MIDI and presets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "host/preset_state.hpp"
#include "reverb_host.hpp"

namespace reverb_test {
namespace {

// One row of the expected parameter table: the id, display name, unit, range and initial value
// that getParameterInfo must report for the parameter at the same index.
struct Row {
  const char* id;
  const char* display;
  const char* unit;
  double min, max, initial;
};

// Rows in parameter index order, since the table test compares ROWS[i] with parameter i. Window is
// the only row whose initial value is not 0; the start-up test relies on that too.
constexpr Row ROWS[] = {
    {"decay", "Decay", "%", 0, 100, 0},       {"size", "Size", "%", 0, 100, 0},
    {"diff", "Diff", "%", 0, 100, 0},         {"jitter", "Jitter", "%", 0, 100, 0},
    {"damp", "Damp", "%", 0, 100, 0},         {"pitch", "Pitch", "st", -24, 24, 0},
    {"window", "Window", "ms", 25, 250, 25},  {"delay", "Delay", "ms", 0, 1000, 0},
    {"feedback", "Feedback", "%", 0, 100, 0}, {"chorus", "Chorus", "%", 0, 100, 0},
    {"revvol", "RevVol", "%", 0, 100, 0},     {"pitchvol", "PitchVol", "%", 0, 100, 0},
    {"octvol", "OctVol", "%", 0, 100, 0},     {"octdamp", "OctDamp", "%", 0, 100, 0},
    {"mix", "Mic", "%", 0, 100, 0},
};

// Fifteen parameters, each reporting the same string as id and name; index 15 is past the table
// and reports "bogus". Four data references, with index 4 past them giving null.
TEST(ReverbTop, ReportsItsTableShapeAndDataReferences) {
  ReverbHost r;
  VORN::PatcherInterface& p = r.patcher();
  ASSERT_EQ(p.getNumParameters(), 15u);
  for (std::size_t i = 0; i < 15; ++i) {
    SCOPED_TRACE(i);
    VORN::ParameterInfo info{};
    p.getParameterInfo(i, &info);
    EXPECT_STREQ(p.getParameterId(i), ROWS[i].id);
    EXPECT_STREQ(p.getParameterName(i), ROWS[i].id);
    EXPECT_STREQ(info.displayName, ROWS[i].display);
    EXPECT_STREQ(info.unit, ROWS[i].unit);
    EXPECT_EQ(info.min, ROWS[i].min);
    EXPECT_EQ(info.max, ROWS[i].max);
    EXPECT_EQ(info.initialValue, ROWS[i].initial);
  }
  EXPECT_STREQ(p.getParameterName(15), "bogus");
  EXPECT_EQ(p.getNumInputChannels(), 2u);
  EXPECT_EQ(p.getNumOutputChannels(), 2u);
  EXPECT_EQ(p.getNumMidiInputPorts(), 1u);
  EXPECT_EQ(p.getNumMessages(), 0u);
  const char* names[] = {"gen_01_delay_1_bufferobj", "gen_01_delay_2_bufferobj",
                         "gen_02_delay_1_bufferobj", "gen_02_delay_2_bufferobj"};
  ASSERT_EQ(p.getNumDataRefs(), 4u);
  for (int k = 0; k < 4; ++k) EXPECT_STREQ(p.getDataRef(k)->name, names[k]);
  EXPECT_EQ(p.getDataRef(4), nullptr);
  // Pitch spans -24..24, so 0 normalizes to 0.5. Window's normalized 0 is its minimum of 25. A
  // normalized 1.5 for delay comes back as the maximum of 1000, and constraining pitch 30 gives
  // 24.
  EXPECT_EQ(p.convertToNormalizedParameterValue(PITCH, 0), 0.5);
  EXPECT_EQ(p.convertFromNormalizedParameterValue(WINDOW, 0), 25);
  EXPECT_EQ(p.convertFromNormalizedParameterValue(DELAY, 1.5), 1000);
  EXPECT_EQ(p.constrainParameterValue(PITCH, 30), 24);
}

// Each name is hashed with sdbm and must come back from the host's tag text unchanged; "Blur~"
// must not resolve to its name through the patcher.
TEST(ReverbTop, ResolvesTheTagsOfItsTree) {
  ReverbHost r;
  for (const char* text : {"valin", "number_obj-106", "Feedback~/Gate~/number~_obj-12",
                           "Reverb~/MapParams/number_obj-67", "Octave~/loadmess_obj-115",
                           "Volumes~/number_obj-151", "Pitch~/number_obj-151", "Mix~/number_obj-5"})
    EXPECT_EQ(r.host().tag_text(sdbm(text)), text);
  EXPECT_STREQ(r.patcher().resolveTag(sdbm("Blur~")), "");
}

// The setup messages start with number_obj-106 and reach number_obj-15 by the fifteenth. The
// parameter reports come once each in index order 0..14, leaving every value at its initial one.
TEST(ReverbTop, StartsWithSetupsThenAppliesEveryParameterInIndexOrder) {
  ReverbHost r;
  std::vector<std::uint32_t> setups, first_valouts;
  for (const Sent& s : r.sent) {
    if (s.kind != Kind::Number) continue;
    if (s.tag == sdbm("setup")) setups.push_back(s.object);
  }
  ASSERT_GE(setups.size(), 15u);
  EXPECT_EQ(setups[0], sdbm("number_obj-106"));
  EXPECT_EQ(setups[14], sdbm("number_obj-15"));
  std::vector<std::int64_t> params;
  for (const Sent& s : r.find(Kind::Parameter)) params.push_back(s.index);
  const std::vector<std::int64_t> order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  EXPECT_EQ(params, order);
  for (std::size_t i = 0; i < 15; ++i)
    EXPECT_EQ(r.patcher().getParameterValue(i), i == WINDOW ? 25 : 0);
}

// initialize() gives every data reference its memory and announces it, the sections' first
// (each numbering its own from 4): Octave~'s shifters, Reverb~'s children in child order,
// Chorus~, Delay~, Pitch~'s shifters; then the top's four. The prepare after it starts with the
// input limiter's lines.
TEST(ReverbTop, InitializeAnnouncesEveryDataReferenceSectionsFirst) {
  ReverbHost r;
  std::vector<std::int64_t> want;
  // Announced data reference counts per section, in announcement order; each section numbers its
  // own references from 4, so a count of 2 adds indexes 4 and 5.
  const int sections[] = {2, 2, 16, 7, 14, 7, 14, 2, 2, 2, 2};
  for (int count : sections)
    for (int k = 0; k < count; ++k) want.push_back(4 + k);
  // The top's own four after the sections (0 to 3) from initialize, then 2, 3, 0, 1 from the
  // prepare that follows it.
  for (int k : {0, 1, 2, 3, 2, 3, 0, 1}) want.push_back(k);
  std::vector<std::int64_t> announced;
  for (const Sent& s : r.find(Kind::DataRef)) announced.push_back(s.index);
  // Only the first want.size() announcements are compared; anything announced after them is cut
  // off.
  ASSERT_GE(announced.size(), want.size());
  announced.resize(want.size());
  EXPECT_EQ(announced, want);
}

// A prepare with a new maximum block announces only the top's four references, 2 and 3 before 0
// and 1. A second prepare with the same rate and block announces none.
TEST(ReverbTop, PrepareAnnouncesTheLimiterLinesInputFirstAndARepeatNothing) {
  ReverbHost r(48000, 128);
  r.sent.clear();
  r.host().prepare(48000, 256);
  std::vector<std::int64_t> top;
  for (const Sent& s : r.find(Kind::DataRef))
    if (s.index < 4) top.push_back(s.index);
  EXPECT_EQ(top, (std::vector<std::int64_t>{2, 3, 0, 1}));
  EXPECT_EQ(r.patcher().getDataRef(0)->size, 8192u * 8);
  r.sent.clear();
  r.host().prepare(48000, 256);
  EXPECT_TRUE(r.find(Kind::DataRef).empty());
}

// Setting pitch to 30 clamps it to 24. That gives one parameter report carrying 24, one state
// change and the value 24 on box number_obj-21. Setting 24 again still reports the parameter but
// adds no state change. Window 0 clamps up to its minimum of 25.
TEST(ReverbTop, SettersClampReportAndNotifyOnlyOnChange) {
  ReverbHost r;
  r.sent.clear();
  r.set(PITCH, 30);
  EXPECT_EQ(r.patcher().getParameterValue(PITCH), 24);
  ASSERT_EQ(r.find(Kind::Parameter).size(), 1u);
  EXPECT_EQ(r.find(Kind::Parameter)[0].index, PITCH);
  EXPECT_EQ(r.find(Kind::Parameter)[0].value, 24);
  EXPECT_EQ(r.find(Kind::StateChanged).size(), 1u);
  EXPECT_EQ(r.valouts("number_obj-21"), std::vector<double>{24});
  r.set(PITCH, 24);
  EXPECT_EQ(r.find(Kind::Parameter).size(), 2u);
  EXPECT_EQ(r.find(Kind::StateChanged).size(), 1u);
  r.set(WINDOW, 0);
  EXPECT_EQ(r.patcher().getParameterValue(WINDOW), 25);
}

// A valin of 300 into number_obj-9 shows 250 on the box but leaves the window parameter at 25.
// After the format message, box number_obj-21 shows -3 for a pitch of -3.7 while the parameter
// keeps -3.7. Events are sent at now and delivered up to a millisecond later so they fall inside
// the delivery.
TEST(ReverbTop, ValinLeavesTheParameterAndFormatTruncatesTheBox) {
  ReverbHost r;
  r.sent.clear();
  r.host().send_number(sdbm("valin"), sdbm("number_obj-9"), 300, r.host().now_ms());
  r.host().deliver_events(r.host().now_ms() + 0.001);
  EXPECT_EQ(r.valouts("number_obj-9"), std::vector<double>{250});
  EXPECT_EQ(r.patcher().getParameterValue(WINDOW), 25);
  r.host().send_number(sdbm("format"), sdbm("number_obj-21"), 0, r.host().now_ms());
  r.set(PITCH, -3.7);
  EXPECT_EQ(r.patcher().getParameterValue(PITCH), -3.7);
  EXPECT_EQ(r.valouts("number_obj-21"), std::vector<double>{-3});
}

// A NaN leaves decay at its last value of 40, and +infinity clamps it to 100. Pitch starts at 0,
// so a normalized NaN must leave it there.
TEST(ReverbTop, NonFiniteValuesFollowTheOneRule) {
  ReverbHost r;
  r.set(DECAY, 40);
  r.set(DECAY, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(r.patcher().getParameterValue(DECAY), 40);
  r.set(DECAY, std::numeric_limits<double>::infinity());
  EXPECT_EQ(r.patcher().getParameterValue(DECAY), 100);
  r.host().set_parameter_normalized(PITCH, std::numeric_limits<double>::quiet_NaN(),
                                    r.host().now_ms());
  r.host().deliver_events(r.host().now_ms() + 0.001);
  EXPECT_EQ(r.patcher().getParameterValue(PITCH), 0);
}

// Each case sends a value to one box and reads the last valout of a box further down its chain. An
// empty expectation means the box must emit nothing. In the first case the result is 1000 /
// window, with Pitch~'s window at 25 and Octave~'s at 125.
TEST(ReverbTop, ASectionBoxTakesAnInfinityOnlyWhereItsChainEndsFinite) {
  constexpr double INF = std::numeric_limits<double>::infinity();
  struct Case {
    const char* box;
    double value;
    const char* result;  // a box down the chain: its last "valout", or none
    std::vector<double> expected;
  };
  const Case CASES[] = {
      {"Pitch~/number_obj-89", INF, "Pitch~/number_obj-124", {1000.0 / 25}},  // 1000 / window
      {"Pitch~/number_obj-89", -INF, "Pitch~/number_obj-124", {1000.0 / 25}},
      {"Octave~/number_obj-89", INF, "Octave~/number_obj-124", {1000.0 / 125}},
      {"Octave~/number_obj-15", INF, "Octave~/number_obj-12", {12000}},
      {"Reverb~/MapParams/number_obj-9", -INF, "Reverb~/MapParams/number_obj-4", {12000}},
      {"Reverb~/MapParams/number_obj-54", INF, "Reverb~/MapParams/number_obj-67", {0}},
      {"Feedback~/number_obj-34", INF, "Feedback~/number_obj-40", {1}},
      {"Pitch~/number_obj-89", std::nan(""), "Pitch~/number_obj-89", {}},
      {"Pitch~/number_obj-112", INF, "Pitch~/number_obj-112", {}},  // the window: dropped
      {"Feedback~/number_obj-47", INF, "Feedback~/number_obj-47", {}},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(std::string(c.box) + " " + std::to_string(c.value));
    ReverbHost r;
    r.sent.clear();
    r.host().send_number(sdbm("valin"), sdbm(c.box), c.value, r.host().now_ms());
    r.host().deliver_events(r.host().now_ms() + 0.001);
    const std::vector<double> got = r.valouts(c.result);
    // An empty output is replaced by NaN, so the comparison fails rather than reading past the
    // end.
    if (c.expected.empty())
      EXPECT_TRUE(got.empty());
    else
      EXPECT_EQ(got.empty() ? std::nan("") : got.back(), c.expected[0]);
  }
}

// Control change number k + 1 sets parameter k on any channel: CC 7 sets window (index 6), CC 6
// sets pitch, CC 1 sets decay and CC 15 sets mix. Status bytes 0xBF and 0xB3 are channels 16 and
// 4. The value maps linearly over the range, so 127 gives the maximum and 64 on pitch gives -24 +
// 48 * 64 / 127.
TEST(ReverbTop, ControlChangeKPlusOneSetsParameterKOnAnyChannel) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::size_t param;
    double value;
  };
  const Case CASES[] = {
      {{0xBF, 7, 127}, WINDOW, 250},
      {{0xB0, 6, 64}, PITCH, -24 + 48 * 64 / 127.0},
      {{0xB3, 1, 127}, DECAY, 100},
      {{0xB0, 15, 127}, MIX, 100},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.param);
    ReverbHost r;
    r.host().send_midi(r.host().now_ms(), c.bytes.data(), c.bytes.size());
    r.host().deliver_events(r.host().now_ms() + 0.001);
    EXPECT_NEAR(r.patcher().getParameterValue(c.param), c.value, 1e-9);
  }
}

// CC 16 has no parameter (only 15 exist). A note on, a program change and a control change missing
// its value byte must report no parameter.
TEST(ReverbTop, OtherMidiChangesNothing) {
  ReverbHost r;
  const std::vector<std::vector<std::uint8_t>> MESSAGES = {
      {0xB0, 16, 127}, {0x90, 1, 127}, {0xC0, 1}, {0xB0, 1}};
  r.sent.clear();
  for (const auto& m : MESSAGES) r.host().send_midi(r.host().now_ms(), m.data(), m.size());
  r.host().deliver_events(r.host().now_ms() + 0.001);
  EXPECT_TRUE(r.find(Kind::Parameter).empty());
}

// A preset carries the id "vorn", one child per parameter id holding its value, and an "__sps"
// tree with one child per section and nested section trees. Setting a preset that holds only mix
// changes mix and keeps pitch at -5.
TEST(ReverbTop, PresetsHoldIdsAndTheSectionTree) {
  ReverbHost r;
  r.set(MIX, 30);
  r.set(PITCH, -5);
  vornhost::PresetState preset;
  r.host().get_preset(preset);
  EXPECT_EQ(preset.text("__presetid"), "vorn");
  for (const Row& row : ROWS) EXPECT_NE(preset.child(row.id), nullptr) << row.id;
  EXPECT_EQ(preset.child("mix")->number("value"), 30);
  const vornhost::PresetState* sps = preset.child("__sps");
  ASSERT_NE(sps, nullptr);
  for (const char* s :
       {"Octave~", "Mix~", "Volumes~", "Reverb~", "Chorus~", "Feedback~", "Delay~", "Pitch~"})
    EXPECT_NE(sps->child(s), nullptr) << s;
  EXPECT_NE(sps->child("Octave~")->child("__sps")->child("Shift~[1]"), nullptr);
  EXPECT_NE(sps->child("Feedback~")->child("__sps")->child("Gate~"), nullptr);
  EXPECT_EQ(sps->child("Reverb~")->child("__sps")->children().size(), 8u);

  vornhost::PresetState only_mix;
  only_mix.getSubState("mix").setFloat("value", 70);
  r.host().set_preset(only_mix, r.host().now_ms());
  EXPECT_EQ(r.patcher().getParameterValue(MIX), 70);
  EXPECT_EQ(r.patcher().getParameterValue(PITCH), -5);
}

}  // namespace
}  // namespace reverb_test
