// The table-driven bases on a small patcher of their own: the one rule for values that are not
// finite on every parameter path, the setter's order of reports, enumerations, curves of a
// parameter's own, preset orders, and the walks through nested sections.
#include "runtime/top_patcher.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host/engine.hpp"
#include "host/preset_state.hpp"
#include "runtime/section_patcher.hpp"

namespace VORN {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Tags are sdbm hashes of the object ids; the inner one carries its section path, which is the
// text resolveTag must return for it.
constexpr MessageTag OBJ_LEVEL = sdbm("number_obj-1");
constexpr MessageTag OBJ_AMOUNT = sdbm("amount");
constexpr MessageTag OBJ_INNER = sdbm("Outer~/Inner~/number_obj-2");

// A section two levels down with one box.
class Inner : public SectionPatcher<Inner> {
 public:
  // Inner has no sections, so it prepares only its own block state.
  void prepareToProcess(number rate, Index maxBlock, bool) override {
    prepareBlockState(rate, maxBlock);
  }
  void process(ConstSampleArray, Index, SampleArray, Index, Index) override {}
  // Showing the value through the box sends a number message tagged OBJ_INNER, which the message
  // test reads back.
  void box_set(number v) { showNumber(box, OBJ_INNER, v); }

  ops::NumberBox box;
  // This row ties the tag to the box and its setter, so a "valin" for OBJ_INNER arriving at the
  // top ends in box_set.
  static constexpr NumberBoxRow<Inner> NUMBER_BOXES[] = {{OBJ_INNER, &Inner::box, &Inner::box_set}};
  static constexpr TagEntry TAGS[] = {{OBJ_INNER, "Outer~/Inner~/number_obj-2"}};
};

class Outer : public SectionPatcher<Outer> {
 public:
  void prepareToProcess(number rate, Index maxBlock, bool force) override {
    prepareBlockState(rate, maxBlock);
    // Outer prepares itself, then passes the prepare down to Inner.
    prepareSections(rate, maxBlock, force);
  }
  void process(ConstSampleArray, Index, SampleArray, Index, Index) override {}
  // The name "Inner~" is the key Inner's preset gets under Outer's "__sps".
  auto sections() { return std::tuple{SectionEntry{inner, "Inner~"}}; }

  Inner inner;
};

// Twice a number 0..1 on a curve of its own, for the test of curves.
ParameterValue twice_to_normalized(const ParameterSpec&, ParameterValue v) {
  // The to-normalized half of the curve halves a value, so 1 maps to 0.5; the from-normalized half
  // doubles, so 0.25 maps to 0.5.
  return v / 2;
}
ParameterValue twice_from_normalized(const ParameterSpec&, ParameterValue n) {
  return 2 * n;
}
constexpr ParameterCurve TWICE = {twice_to_normalized, twice_from_normalized};

const char* SHAPES[] = {"sine", "saw", "square"};

class Probe : public TopPatcher<Probe, 4> {
 public:
  // The indices match the rows of PARAMETERS below.
  static constexpr ParameterIndex LEVEL = 0, SHAPE_INDEX = 1, AMOUNT = 2, TWICE_INDEX = 3;

  void prepareToProcess(number rate, Index maxBlock, bool force) override {
    prepareBlockState(rate, maxBlock);
    prepareSections(rate, maxBlock, force);
  }
  void process(ConstSampleArray, Index, SampleArray, Index, Index) override {}

  void level_box_set(number v) { showNumber(levelBox, OBJ_LEVEL, v); }
  // The forward sends a valout number, the N that sits between P and S for AMOUNT.
  void amount_forward(number v) { sendValout(OBJ_AMOUNT, v); }

  // The box's 0..100 range is what clamps an infinite "valin" to 100.
  ops::NumberBox levelBox = ops::NumberBox::with_range(0, 100);
  Outer outer;

  // level is 0..100 starting at 40 and forwards to its box. shape is an enumeration of 3 with
  // SHAPES. amount passes true to report its state change after the forward. twice uses the TWICE
  // curve.
  static constexpr ParameterRow<Probe> PARAMETERS[] = {
      {{"level", 0, 100, 40}, &Probe::level_box_set},
      {{"shape", 0, 2, 0, 1, 3, SHAPES}},
      {{"amount", -1, 1, 0}, &Probe::amount_forward, true},
      {{"twice", 0, 2, 0, 1, 0, nullptr, "", "", &TWICE}},
  };
  // Controller 7 on any channel (-1) drives level. Controller 7 only on channel 2 drives amount,
  // scaled by 1/127 so that 127 becomes normalized 1.
  static constexpr ControlChange CONTROL_CHANGES[] = {{7, -1, LEVEL}, {7, 2, AMOUNT, 1 / 127.0}};
  // The read order puts amount first, which setPreset's Parameter messages show as 2, 0, 1, 3.
  static constexpr ParameterIndex PRESET_READ_ORDER[] = {AMOUNT, LEVEL, SHAPE_INDEX, TWICE_INDEX};
  static constexpr NumberBoxRow<Probe> NUMBER_BOXES[] = {
      {OBJ_LEVEL, &Probe::levelBox, &Probe::level_box_set}};
  static constexpr TagEntry TAGS[] = {{OBJ_LEVEL, "number_obj-1"}};
  auto sections() { return std::tuple{SectionEntry{outer, "Outer~"}}; }
};

class TopPatcherTest : public ::testing::Test {
 protected:
  // Every message the engine sends is collected. The engine is attached before initialize because
  // initialize reads its time and schedules bangs through it. 48000 Hz lies in the accepted 8000
  // to 768000, so the prepare is taken. The messages from start-up are then dropped, so each test
  // sees only its own.
  void SetUp() override {
    engine.set_sink([this](const vornhost::OutMessage& m) { sent.push_back(m); });
    probe.engine = &engine;
    probe.initialize();
    probe.prepareToProcess(48000, 64, false);
    sent.clear();
  }
  // The kinds of what was sent, as letters: P parameter, N number, S state change.
  std::string kinds() const {
    std::string s;
    for (const auto& m : sent)
      s += m.kind == vornhost::OutMessage::Kind::Parameter      ? 'P'
           : m.kind == vornhost::OutMessage::Kind::Number       ? 'N'
           : m.kind == vornhost::OutMessage::Kind::StateChanged ? 'S'
                                                                : '?';
    return s;
  }

  vornhost::HostEngine engine;
  std::vector<vornhost::OutMessage> sent;
  Probe probe;
};

TEST_F(TopPatcherTest, NaNKeepsTheValueAndAnInfinityClampsOnEveryPath) {
  enum Path { Set, Normalized, Preset };
  struct Case {
    Path path;
    double value, stored;
  };
  // On each path a NaN leaves the 40 in place, +INF clamps to 100 and -INF clamps to 0.
  const Case CASES[] = {{Set, NaN, 40},        {Set, INF, 100},        {Set, -INF, 0},
                        {Normalized, NaN, 40}, {Normalized, INF, 100}, {Normalized, -INF, 0},
                        {Preset, NaN, 40},     {Preset, INF, 100},     {Preset, -INF, 0}};
  for (const Case& c : CASES) {
    SCOPED_TRACE(testing::Message() << c.path << " " << c.value);
    // Each case starts again from 40, so a NaN case cannot pass by finding a value clamped in an
    // earlier case.
    probe.setParameterValue(Probe::LEVEL, 40, 0);
    sent.clear();
    vornhost::PresetState preset;
    switch (c.path) {
      case Set:
        probe.setParameterValue(Probe::LEVEL, c.value, 0);
        break;
      case Normalized:
        probe.processNormalizedParameterEvent(Probe::LEVEL, c.value, 0);
        break;
      case Preset:
        // The preset path stores the value under "level"/"value"; setPreset hands it to the same
        // setter.
        preset.getSubState("level").setFloat("value", c.value);
        probe.setPreset(0, preset);
        break;
    }
    EXPECT_EQ(probe.getParameterValue(Probe::LEVEL), c.stored);
    // A NaN sends nothing at all; any other value sends at least the parameter report.
    EXPECT_EQ(sent.empty(), std::isnan(c.value));
  }
  // "valin" into the top's box: a NaN is dropped, an infinity is clamped by the box.
  sent.clear();
  probe.processNumMessage(TAG_VALIN, OBJ_LEVEL, 0, NaN);
  EXPECT_TRUE(sent.empty());
  probe.processNumMessage(TAG_VALIN, OBJ_LEVEL, 0, INF);
  // Only the box's number goes out; no parameter report follows.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].value, 100);
}

TEST_F(TopPatcherTest, SetterReportsThenForwardsOrForwardsThenReports) {
  probe.setParameterValue(Probe::LEVEL, 50, 0);
  EXPECT_EQ(kinds(), "PSN");  // parameter, state change, then the box's valout
  sent.clear();
  // lastReported already holds 50, so reportStateChange returns before telling the engine.
  probe.setParameterValue(Probe::LEVEL, 50, 0);
  EXPECT_EQ(kinds(), "PN");  // the same value: no state change
  sent.clear();
  probe.setParameterValue(Probe::AMOUNT, 0.5, 0);
  EXPECT_EQ(kinds(), "PNS");  // reported after the forward
}

TEST_F(TopPatcherTest, EnumerationsRoundAndCurvesOfTheirOwnMap) {
  // 1.5 is clamped to 0..2, then rounded half away from zero to 2.
  probe.setParameterValue(Probe::SHAPE_INDEX, 1.5, 0);
  EXPECT_EQ(probe.getParameterValue(Probe::SHAPE_INDEX), 2);
  // 0.4 rounds to 0.
  EXPECT_EQ(probe.constrainParameterValue(Probe::SHAPE_INDEX, 0.4), 0);
  EXPECT_EQ(probe.convertFromNormalizedParameterValue(Probe::TWICE_INDEX, 0.25), 0.5);
  EXPECT_EQ(probe.convertToNormalizedParameterValue(Probe::TWICE_INDEX, 1), 0.5);
  // Conversion lets a NaN through unchanged; only the setter drops it.
  EXPECT_TRUE(std::isnan(probe.convertFromNormalizedParameterValue(Probe::LEVEL, NaN)));
  ParameterInfo info{};
  probe.getParameterInfo(Probe::SHAPE_INDEX, &info);
  EXPECT_EQ(info.enumValues, SHAPES);
  // Index 4 is past the four parameters, so the name is "bogus".
  EXPECT_STREQ(probe.getParameterName(4), "bogus");
}

TEST_F(TopPatcherTest, ControlChangesOfferEveryBindingInOrder) {
  // Status 0xB1 is a Control Change whose low nibble 1 makes it channel 2. Controller 7 with value
  // 127 matches both bindings: level gets 127 * MIDI_SCALE of its range, and amount gets
  // normalized 1, which is the top of -1..1.
  const std::uint8_t on_channel_2[] = {0xB1, 7, 127};
  probe.processMidiEvent(0, 0, on_channel_2, 3);
  EXPECT_EQ(probe.getParameterValue(Probe::LEVEL), 127 * MIDI_SCALE * 100);
  EXPECT_EQ(probe.getParameterValue(Probe::AMOUNT), 1);
  const std::uint8_t on_channel_1[] = {0xB0, 7, 0};
  // On channel 1 only the any-channel binding matches, so level drops to 0.
  probe.processMidiEvent(0, 0, on_channel_1, 3);
  EXPECT_EQ(probe.getParameterValue(Probe::LEVEL), 0);
  EXPECT_EQ(probe.getParameterValue(Probe::AMOUNT), 1);  // bound to channel 2 only
  sent.clear();
  // A length of 2 is under the three bytes needed, so nothing is applied or sent.
  probe.processMidiEvent(0, 0, on_channel_1, 2);  // too short
  EXPECT_TRUE(sent.empty());
}

TEST_F(TopPatcherTest, PresetsFollowTheirOrdersAndNestSections) {
  vornhost::PresetState preset;
  // The top writes "__presetid" and each parameter's value, then each section's preset under
  // "__sps", keyed by its name and nested the same way.
  probe.getPreset(preset);
  EXPECT_EQ(preset.text("__presetid"), "vorn");
  EXPECT_EQ(preset.child("level")->number("value"), 40);
  ASSERT_NE(preset.child("__sps"), nullptr);
  const auto* outer = preset.child("__sps")->child("Outer~");
  ASSERT_NE(outer, nullptr);
  EXPECT_NE(outer->child("__sps")->child("Inner~"), nullptr);

  sent.clear();
  // Reading the same preset back sends a Parameter message for each index even where the value is
  // unchanged, since the setter always reports.
  probe.setPreset(0, preset);
  std::vector<std::int64_t> order;
  for (const auto& m : sent)
    if (m.kind == vornhost::OutMessage::Kind::Parameter) order.push_back(m.index);
  EXPECT_EQ(order, (std::vector<std::int64_t>{2, 0, 1, 3}));  // the read order
}

TEST_F(TopPatcherTest, MessagesAndTagsReachNestedSections) {
  // The "valin" passes down through Outer to Inner's box and comes out as one number message
  // carrying the inner tag.
  probe.processNumMessage(TAG_VALIN, OBJ_INNER, 0, 3.5);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].object, OBJ_INNER);
  EXPECT_EQ(sent[0].value, 3.5);
  // The top's own tags are searched first, then the sections'.
  EXPECT_STREQ(probe.resolveTag(OBJ_INNER), "Outer~/Inner~/number_obj-2");
  EXPECT_STREQ(probe.resolveTag(TAG_FORMAT), "format");  // the words of its boxes
  // When no table holds a tag, the top answers "" rather than a null.
  EXPECT_STREQ(probe.resolveTag(sdbm("nothing")), "");
  EXPECT_EQ(probe.outer.inner.parameterOffset, 0u);
  // initialize links the sections with the top's 4 parameters, which gives Outer an offset of 4.
  EXPECT_EQ(probe.outer.parameterOffset, 4u);
}

}  // namespace
}  // namespace VORN
