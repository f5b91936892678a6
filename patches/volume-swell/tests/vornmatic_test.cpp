// The top patcher's tables, parameters, MIDI bindings, presets and start-up, through the host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "swell_host.hpp"

namespace swelltest {
namespace {

// Index 1 lies past the single data reference and yields null. The message index past the single
// "attack" entry yields an empty tag with kind 2.
TEST(Vornmatic, AnswersItsFixedCounts) {
  SwellHost swell;
  auto& p = swell.patcher();
  EXPECT_EQ(p.getNumParameters(), 4u);
  EXPECT_EQ(p.getNumInputChannels(), 2u);
  EXPECT_EQ(p.getNumOutputChannels(), 3u);
  EXPECT_EQ(p.getNumMidiInputPorts(), 1u);
  EXPECT_EQ(p.getNumMidiOutputPorts(), 0u);
  EXPECT_EQ(p.getNumDataRefs(), 1u);
  EXPECT_STREQ(p.getDataRef(0)->name, "VORNDefaultSinus");
  EXPECT_EQ(p.getDataRef(1), nullptr);
  EXPECT_EQ(p.getNumMessages(), 1u);
  EXPECT_STREQ(p.getMessageInfo(0).tag, "attack");
  EXPECT_EQ(p.getMessageInfo(0).kind, 1);
  EXPECT_STREQ(p.getMessageInfo(1).tag, "");
  EXPECT_EQ(p.getMessageInfo(1).kind, 2);
  EXPECT_FALSE(p.hasFixedVectorSize());
  EXPECT_EQ(p.getSampleRate(), 48000);
  EXPECT_EQ(p.getMaxBlockSize(), 128u);
}

TEST(Vornmatic, DescribesItsParameters) {
  SwellHost swell;
  auto& p = swell.patcher();
  const char* ids[] = {"lookahead", "sense", "time", "slope"};
  const char* names[] = {"Lookahead", "Sense", "Time", "Slope"};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(p.getParameterId(i), ids[i]);
    // The parameter name is the lower-case id; only the display name is capitalized.
    EXPECT_STREQ(p.getParameterName(i), ids[i]);
    VORN::ParameterInfo info{};
    p.getParameterInfo(i, &info);
    EXPECT_EQ(info.min, 0);
    EXPECT_EQ(info.max, 100);
    EXPECT_EQ(info.initialValue, 0);
    EXPECT_EQ(info.exponent, 1);
    EXPECT_EQ(info.steps, 0);
    EXPECT_STREQ(info.displayName, names[i]);
    EXPECT_STREQ(info.unit, "%");
    EXPECT_EQ(info.signalIndex, -1);
  }
  // Index 4 is out of range: the id is "bogus" and getParameterInfo leaves the passed info
  // unchanged, as the preset min of 7 shows.
  EXPECT_STREQ(p.getParameterId(4), "bogus");
  VORN::ParameterInfo untouched{};
  untouched.min = 7;
  p.getParameterInfo(4, &untouched);
  EXPECT_EQ(untouched.min, 7);
}

// Within range the value is divided or multiplied by 100 and clamped: 150 becomes 1, -3 becomes 0,
// and 1.5 becomes 100. For the unknown index 9 every call passes its value through unchanged.
TEST(Vornmatic, ConvertsPercentages) {
  SwellHost swell;
  auto& p = swell.patcher();
  EXPECT_EQ(p.convertToNormalizedParameterValue(0, 50), 0.5);
  EXPECT_EQ(p.convertToNormalizedParameterValue(1, 150), 1);
  EXPECT_EQ(p.convertToNormalizedParameterValue(2, -3), 0);
  EXPECT_EQ(p.convertFromNormalizedParameterValue(3, 1.5), 100);
  EXPECT_EQ(p.convertFromNormalizedParameterValue(9, 1.5), 1);
  EXPECT_EQ(p.convertToNormalizedParameterValue(9, 42), 42);
  EXPECT_EQ(p.constrainParameterValue(0, 150), 100);
  EXPECT_EQ(p.constrainParameterValue(0, -1), 0);
  EXPECT_EQ(p.constrainParameterValue(9, 150), 150);
}

TEST(Vornmatic, ResolvesTheTagsOfEverySection) {
  SwellHost swell;
  for (const char* text :
       {"valout", "number_obj-29", "scope~_obj-10", "Lookahead~/number_obj-31",
        "VolumeRamp~/number_obj-22", "AttackDetection~/button_obj-53", "attack"}) {
    // resolveTag turns a hash back into its text for tags of the top patcher and every section.
    EXPECT_STREQ(swell.patcher().resolveTag(sdbm(text)), text);
  }
  // A hash the library does not know resolves to an empty string.
  EXPECT_STREQ(swell.patcher().resolveTag(sdbm("Blur~")), "");
}

TEST(Vornmatic, BangsEveryParameterInIndexOrderAtStartUp) {
  SwellHost swell;
  // The start-up parameter messages are delivered during the first block.
  swell.silence(128);
  std::vector<std::int64_t> order;
  for (const Sent& s : swell.sent)
    if (s.kind == Kind::Parameter) order.push_back(s.index);
  EXPECT_EQ(order, (std::vector<std::int64_t>{0, 1, 2, 3}));
}

// Data references number from 1 in each section; the runner relies on the repeated 1.
TEST(Vornmatic, AnnouncesDataReferencesAsNumberedBySection) {
  struct Case {
    double rate;
    std::vector<std::int64_t> announced;
  };
  // The two rates give the same announcements except for the final 1, which only appears at 48
  // kHz.
  const Case CASES[] = {{48000, {1, 2, 1, 0, 1, 2, 1}}, {44100, {1, 2, 1, 0, 1, 2}}};
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.rate);
    SwellHost swell(c.rate);
    std::vector<std::int64_t> announced;
    for (const Sent& s : swell.sent)
      if (s.kind == Kind::DataRef) announced.push_back(s.index);
    EXPECT_EQ(announced, c.announced);
  }
}

TEST(Vornmatic, FillsTheCosineTable) {
  SwellHost swell;
  const VORN::DataRef* table = swell.patcher().getDataRef(0);
  // 16384 doubles of one cosine period: index 0 is the peak, 4096 a quarter period near zero, and
  // 8192 half a period at -1.
  ASSERT_EQ(table->size, 16384u * sizeof(double));
  const auto* t = reinterpret_cast<const double*>(table->data);
  EXPECT_EQ(t[0], 1);
  EXPECT_EQ(t[8192], -1);
  EXPECT_NEAR(t[4096], 0, 1e-15);
}

TEST(Vornmatic, SetterClampsAndNotifiesChangesOnce) {
  SwellHost swell;
  swell.silence(128);
  const auto changes = swell.host().engine().state_changes();
  // 150 is clamped to 100. The second identical set stores no new value, so only one state change
  // is counted.
  swell.host().set_parameter(SENSE, 150, swell.host().now_ms());
  swell.host().set_parameter(SENSE, 150, swell.host().now_ms());
  swell.silence(128);
  EXPECT_EQ(swell.patcher().getParameterValue(SENSE), 100);
  EXPECT_EQ(swell.host().engine().state_changes(), changes + 1);
}

TEST(Vornmatic, NaNKeepsAParameterAndAnInfinityIsClampedToItsRange) {
  SwellHost swell;
  swell.host().set_parameter(TIME, 40, 0);
  swell.silence(128);
  const auto before = swell.sent.size();
  // NaN arrives through the plain setter, the normalized setter and a number box. None of them
  // changes the value or sends any message.
  swell.host().set_parameter(TIME, std::nan(""), swell.host().now_ms());
  swell.host().set_parameter_normalized(TIME, std::nan(""), swell.host().now_ms());
  swell.host().send_number(sdbm("valin"), sdbm("number_obj-119"), std::nan(""),
                           swell.host().now_ms());
  swell.silence(128);
  EXPECT_EQ(swell.patcher().getParameterValue(TIME), 40);
  EXPECT_EQ(swell.sent.size(), before);

  struct Case {
    bool normalized;
    double value, stored;
  };
  constexpr double INF = std::numeric_limits<double>::infinity();
  const Case CASES[] = {{false, INF, 100}, {false, -INF, 0}, {true, INF, 100}, {true, -INF, 0}};
  for (const Case& c : CASES) {
    SCOPED_TRACE(testing::Message() << c.normalized << " " << c.value);
    // Resetting to 40 before each case makes the clamped infinity a real change that is then
    // stored.
    swell.host().set_parameter(TIME, 40, swell.host().now_ms());
    if (c.normalized)
      swell.host().set_parameter_normalized(TIME, c.value, swell.host().now_ms());
    else
      swell.host().set_parameter(TIME, c.value, swell.host().now_ms());
    swell.silence(128);
    EXPECT_EQ(swell.patcher().getParameterValue(TIME), c.stored);
  }
}

TEST(Vornmatic, ControlChangesSetTheirParameters) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::size_t index;
    double value;
  };
  // Status bytes 0xB0, 0xBF, 0xB3 and 0xB9 cover several channels, and each binds controllers 1 to
  // 4 to a parameter. The value is cc × 0.007874015748 × 100, and 127 × 0.007874015748 is
  // 0.999999999996, hence 99.9999999996 rather than 100.
  const Case CASES[] = {
      {{0xB0, 4, 127}, SLOPE, 99.9999999996},
      {{0xBF, 1, 64}, LOOKAHEAD, 64 * 0.007874015748 * 100},
      {{0xB3, 2, 127}, SENSE, 99.9999999996},
      {{0xB9, 3, 1}, TIME, 0.7874015748},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.index);
    SwellHost swell;
    swell.host().send_midi(1, c.bytes.data(), c.bytes.size());
    swell.silence(128);
    EXPECT_NEAR(swell.patcher().getParameterValue(c.index), c.value, 1e-9);
  }
}

TEST(Vornmatic, IgnoresOtherAndShortMidi) {
  // Controller 5 has no binding, a note-on is not a control change, and the two- and one-byte
  // messages are too short, so all four parameters keep 20.
  const std::vector<std::uint8_t> MESSAGES[] = {{0xB0, 5, 100}, {0x90, 1, 100}, {0xB0, 1}, {0xB0}};
  for (const auto& m : MESSAGES) {
    SCOPED_TRACE(m.size());
    SwellHost swell;
    for (std::size_t i = 0; i < 4; ++i) swell.host().set_parameter(i, 20, 0);
    swell.host().send_midi(1, m.data(), m.size());
    swell.silence(128);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(swell.patcher().getParameterValue(i), 20);
  }
}

// A preset state that records the order of its writes.
class RecordingState : public VORN::PatcherStateInterface {
 public:
  explicit RecordingState(std::vector<std::string>* log, std::string path = "")
      : log_(log), path_(std::move(path)) {}
  // Creates a child on the first request for a key and returns the same child afterwards. Its path
  // extends this one with the key and a slash.
  PatcherStateInterface& getSubState(const char* key) override {
    auto& child = children_[key];
    if (!child) child = std::make_unique<RecordingState>(log_, path_ + key + "/");
    return *child;
  }
  // Counts only stored children and numbers; strings are logged but never stored.
  bool isEmpty() const override { return children_.empty() && numbers_.empty(); }
  void setFloat(const char* key, double value) override {
    numbers_[key] = value;
    // Logging the full path records the order of writes across nested states.
    log_->push_back(path_ + key);
  }
  void setString(const char* key, const char* value) override {
    log_->push_back(path_ + key + "=" + value);
  }
  // operator[] inserts 0 for a key never set, so an unknown key reads back as 0.
  double getFloat(const char* key) override { return numbers_[key]; }

 private:
  std::vector<std::string>* log_;
  std::string path_;
  std::map<std::string, std::unique_ptr<RecordingState>> children_;
  std::map<std::string, double> numbers_;
};

TEST(Vornmatic, PresetHoldsTheFourParametersAndEmptySections) {
  SwellHost swell;
  swell.host().set_parameter(TIME, 30, 0);
  swell.silence(128);
  std::vector<std::string> log;
  RecordingState state(&log);
  swell.patcher().getPreset(state);
  // The preset id is written first, then the parameters in the order lookahead, time, sense,
  // slope, which is not index order.
  EXPECT_EQ(log, (std::vector<std::string>{"__presetid=vorn", "lookahead/value", "time/value",
                                           "sense/value", "slope/value"}));
  vornhost::PresetState written;
  swell.host().get_preset(written);
  EXPECT_EQ(written.child("time")->number("value"), 30);
  // The sections are stored under "__sps", one child each, with nothing written inside.
  const auto* sections = written.child("__sps");
  ASSERT_NE(sections, nullptr);
  for (const char* name : {"Lookahead~", "VolumeRamp~", "AttackDetection~"}) {
    ASSERT_NE(sections->child(name), nullptr) << name;
    EXPECT_TRUE(sections->child(name)->isEmpty()) << name;
  }
}

TEST(Vornmatic, PresetWithOnlyTimeChangesOnlyTime) {
  SwellHost swell;
  for (std::size_t i = 0; i < 4; ++i) swell.host().set_parameter(i, 20, 0);
  swell.silence(128);
  vornhost::PresetState preset;
  // The preset holds only "time", and the other three parameters must keep their earlier 20.
  preset.getSubState("time").setFloat("value", 75);
  swell.host().set_preset(preset, swell.host().now_ms());
  EXPECT_EQ(swell.patcher().getParameterValue(TIME), 75);
  for (std::size_t i : {LOOKAHEAD, SENSE, SLOPE})
    EXPECT_EQ(swell.patcher().getParameterValue(i), 20);
}

TEST(Vornmatic, OneOutputGetsTheEnvelopedLeftChannel) {
  SwellHost swell;
  const auto x = tone(2400, 48000);
  std::vector<double> out(2400);
  const double* ins[] = {x.data(), x.data()};
  double* outs[] = {out.data()};
  // With one output buffer only the delayed left channel is written, times the envelope, which
  // stays at 1 here.
  swell.host().process(ins, 2, outs, 1, out.size());
  for (std::size_t i = 1200; i < out.size(); ++i) ASSERT_EQ(out[i], x[i - 1200]);
}

TEST(Vornmatic, BlockAboveThePreparedMaximumRunsInPieces) {
  SwellHost swell;
  swell.silence(128);  // delivers the start-up parameter bangs
  const auto x = tone(3000, 48000);
  std::vector<double> out1(3000), out2(3000), out3(3000);
  const double* ins[] = {x.data(), x.data()};
  double* outs[] = {out1.data(), out2.data(), out3.data()};
  // Calling the patcher directly with 3000 frames exceeds the prepared maximum of 128, and the
  // output must still match a normal run.
  swell.patcher().process(ins, 2, outs, 3, 3000);
  for (std::size_t i = 0; i < 3000; ++i) {
    ASSERT_EQ(out1[i], i >= 1200 ? x[i - 1200] : 0.0) << i;
    ASSERT_EQ(out3[i], 1.0) << i;
  }
}

TEST(Vornmatic, ScopeReportsTheEnvelopeEvery128Blocks) {
  SwellHost swell;
  // 128 blocks of 128 samples yield exactly one monitor report of 128 envelope values, all at full
  // level.
  swell.silence(128 * 128);
  const auto reports = swell.find(Kind::List, sdbm("monitor"), sdbm("scope~_obj-10"));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].list, std::vector<double>(128, 1.0));
  const auto setup = swell.find(Kind::List, sdbm("setup"), sdbm("scope~_obj-10"));
  ASSERT_EQ(setup.size(), 1u);
  // The setup list is sent once and includes the 48000 rate and the 128 block size.
  EXPECT_EQ(setup[0].list, (std::vector<double>{1, 1, 48000, 0, 1, 0, 0, 128, 1}));
}

}  // namespace
}  // namespace swelltest
