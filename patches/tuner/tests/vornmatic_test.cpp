// Tests of the tuner's top patcher through the stand-in runner: tables, start-up, parameters,
// MIDI bindings, presets, pass-through, analysis cadence, messages and the mended faults.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "detector_model.hpp"
#include "host/preset_state.hpp"
#include "tuner_host.hpp"

namespace tuner_test {
namespace {

// Non-finite values fed to parameters, messages and audio in the tests below.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Counts and descriptions the patcher answers from fixed tables; asking for message 3, one past
// the three outports, gives an empty tag with kind 2, and data ref 0 is null.
TEST(TunerPatcher, AnswersItsFixedTables) {
  TunerHost t;
  VORN::PatcherInterface& p = t.patcher();
  EXPECT_EQ(p.getNumParameters(), 3u);
  EXPECT_EQ(p.getNumMidiInputPorts(), 1u);
  EXPECT_EQ(p.getNumMidiOutputPorts(), 0u);
  EXPECT_EQ(p.getNumInputChannels(), 2u);
  EXPECT_EQ(p.getNumOutputChannels(), 2u);
  EXPECT_EQ(p.getNumDataRefs(), 0u);
  EXPECT_EQ(p.getDataRef(0), nullptr);
  EXPECT_EQ(p.getNumSignalInParameters(), 0u);
  EXPECT_EQ(p.getNumSignalOutParameters(), 0u);
  EXPECT_FALSE(p.hasFixedVectorSize());
  ASSERT_EQ(p.getNumMessages(), 3u);
  const char* names[] = {"pitch", "cents", "velocity"};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(p.getMessageInfo(i).tag, names[i]);
    EXPECT_EQ(p.getMessageInfo(i).kind, 1);
  }
  EXPECT_STREQ(p.getMessageInfo(3).tag, "");
  EXPECT_EQ(p.getMessageInfo(3).kind, 2);
}

// Each parameter's id and name are the same lower-case word; index 3 is out of range, giving id
// "bogus" and value 0 and leaving the info struct as it was (kind stays 77).
TEST(TunerPatcher, DescribesItsParameters) {
  struct Case {
    const char* id;
    const char* display;
    double min, max;
  };
  constexpr Case CASES[] = {{"gain", "Gain", -100, 100},
                            {"thresh", "Threshold", 0, 100},
                            {"smooth", "Smoothing", 0, 100}};
  TunerHost t;
  VORN::PatcherInterface& p = t.patcher();
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(CASES[i].id);
    EXPECT_STREQ(p.getParameterId(i), CASES[i].id);
    EXPECT_STREQ(p.getParameterName(i), CASES[i].id);
    VORN::ParameterInfo info{};
    p.getParameterInfo(i, &info);
    EXPECT_EQ(info.kind, 0);
    EXPECT_EQ(info.mode, 2);
    EXPECT_EQ(info.min, CASES[i].min);
    EXPECT_EQ(info.max, CASES[i].max);
    EXPECT_EQ(info.initialValue, 0);
    EXPECT_EQ(info.exponent, 1);
    EXPECT_EQ(info.steps, 0);
    EXPECT_EQ(std::vector<int>(info.flags, info.flags + 5), (std::vector<int>{0, 1, 1, 1, 1}));
    EXPECT_STREQ(info.displayName, CASES[i].display);
    EXPECT_STREQ(info.unit, "%");
    EXPECT_EQ(info.signalIndex, -1);
  }
  EXPECT_STREQ(p.getParameterId(3), "bogus");
  EXPECT_EQ(p.getParameterValue(3), 0);
  VORN::ParameterInfo untouched{};
  untouched.kind = 77;
  p.getParameterInfo(3, &untouched);
  EXPECT_EQ(untouched.kind, 77);
}

// Normalized input is clamped to 0..1 before mapping: gain spans -100..100, so 0.5 gives 0 and 2
// gives 100. For the unknown index 3 the value is clamped to 0..1 but not mapped. Gain 50
// normalizes to (50+100)/200 = 0.75, and unknown indices pass through unchanged.
TEST(TunerPatcher, ConvertsNormalizedValues) {
  struct Case {
    std::size_t index;
    double normalized, value;
  };
  constexpr Case CASES[] = {{0, 0, -100},  {0, 0.5, 0}, {0, 1, 100},   {0, 2, 100}, {0, -1, -100},
                            {1, 0.25, 25}, {2, 1, 100}, {3, 0.3, 0.3}, {3, 7, 1}};
  TunerHost t;
  VORN::PatcherInterface& p = t.patcher();
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.index);
    SCOPED_TRACE(c.normalized);
    EXPECT_DOUBLE_EQ(p.convertFromNormalizedParameterValue(c.index, c.normalized), c.value);
  }
  EXPECT_EQ(p.convertToNormalizedParameterValue(0, 50), 0.75);
  EXPECT_EQ(p.convertToNormalizedParameterValue(0, 500), 1);
  EXPECT_EQ(p.convertToNormalizedParameterValue(1, 40), 0.4);
  EXPECT_EQ(p.convertToNormalizedParameterValue(5, 40), 40);
  EXPECT_EQ(p.constrainParameterValue(2, 150), 100);
  EXPECT_EQ(p.constrainParameterValue(0, -150), -100);
  EXPECT_EQ(p.constrainParameterValue(3, -150), -150);
}

// Tags of the top patcher's boxes and of the "Convert" subpatcher's boxes resolve back to their
// text; a tag no table holds, and tag 0, resolve to "".
TEST(TunerPatcher, ResolvesTheTagsOfBothClasses) {
  const char* texts[] = {"valout",
                         "valin",
                         "format",
                         "setup",
                         "bangin",
                         "bangout",
                         "pitch",
                         "cents",
                         "velocity",
                         "number_obj-13",
                         "number_obj-18",
                         "number_obj-41",
                         "number_obj-59",
                         "number_obj-96",
                         "number_obj-97",
                         "number_obj-111",
                         "number_obj-114",
                         "number_obj-116",
                         "number_obj-117",
                         "number_obj-128",
                         "number_obj-141",
                         "button_obj-98",
                         "button_obj-100",
                         "button_obj-142",
                         "Convert/number_obj-2",
                         "Convert/number_obj-12",
                         "Convert/number_obj-13",
                         "Convert/number_obj-27",
                         "Convert/number_obj-43",
                         "Convert/number_obj-66",
                         "Convert/number_obj-79",
                         "Convert/number_obj-116",
                         "Convert/number_obj-133",
                         "Convert/number_obj-139",
                         "Convert/number_obj-141",
                         "Convert/number_obj-146",
                         "Convert/number_obj-147",
                         "Convert/button_obj-98",
                         "Convert/button_obj-100",
                         "Convert/button_obj-142"};
  TunerHost t;
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_STREQ(t.patcher().resolveTag(tag(text)), text);
  }
  EXPECT_STREQ(t.patcher().resolveTag(tag("number_obj-1")), "");
  EXPECT_STREQ(t.patcher().resolveTag(0), "");
}

// Construction sends a setup to every number box of both patchers in the listed order; settling
// then reports parameters 0, 1 and 2.
TEST(TunerPatcher, StartUpSetsUpBoxesAndBangsParametersInOrder) {
  TunerHost t;
  std::vector<std::string> setups;
  for (const Sent& s : t.sent)
    if (s.kind == Kind::Number && s.tag == tag("setup"))
      setups.push_back(t.host().tag_text(s.object));
  EXPECT_EQ(setups,
            (std::vector<std::string>{
                "number_obj-13",          "number_obj-18",          "number_obj-116",
                "number_obj-128",         "number_obj-141",         "number_obj-59",
                "number_obj-111",         "number_obj-96",          "number_obj-97",
                "number_obj-114",         "number_obj-117",         "number_obj-41",
                "Convert/number_obj-147", "Convert/number_obj-12",  "Convert/number_obj-43",
                "Convert/number_obj-13",  "Convert/number_obj-27",  "Convert/number_obj-2",
                "Convert/number_obj-79",  "Convert/number_obj-116", "Convert/number_obj-66",
                "Convert/number_obj-146", "Convert/number_obj-141", "Convert/number_obj-139",
                "Convert/number_obj-133"}));

  t.sent.clear();
  t.settle();
  std::vector<std::int64_t> bangs;
  for (const Sent& s : t.find(Kind::Parameter)) bangs.push_back(s.index);
  EXPECT_EQ(bangs, (std::vector<std::int64_t>{0, 1, 2}));  // gain, thresh, smooth
  EXPECT_TRUE(t.find(Kind::StateChanged).empty());         // every value stays 0
  // With every parameter at 0, the gain ramp target is 1, the threshold box shows -60 and
  // number_obj-117 shows 10^(-60·0.05) = 0.001, the model's default threshold.
  EXPECT_EQ(t.valouts("number_obj-111"), (std::vector<double>{1.0}));
  EXPECT_EQ(t.valouts("number_obj-114"), (std::vector<double>{-60}));
  ASSERT_EQ(t.valouts("number_obj-117").size(), 1u);
  EXPECT_NEAR(t.valouts("number_obj-117")[0], 0.001, 1e-15);
  EXPECT_EQ(t.valouts("Convert/number_obj-2"), (std::vector<double>{1.0}));
}

// 150 is clamped to 100 before it is reported, and all three values change, so three state changes
// follow.
TEST(TunerPatcher, SettersClampReportAndDriveTheirBoxes) {
  TunerHost t;
  t.settle();
  t.sent.clear();
  t.host().set_parameter(0, 150, 0);
  t.host().set_parameter(1, 50, 0);
  t.host().set_parameter(2, 50, 0);
  t.settle();
  EXPECT_EQ(t.patcher().getParameterValue(0), 100);
  EXPECT_EQ(t.patcher().getParameterValue(1), 50);
  EXPECT_EQ(t.patcher().getParameterValue(2), 50);
  const auto params = t.find(Kind::Parameter);
  ASSERT_EQ(params.size(), 3u);
  EXPECT_EQ(params[0].value, 100);
  EXPECT_EQ(t.find(Kind::StateChanged).size(), 3u);
  // Gain 100 shows 18 in number_obj-59 and 10^(18·0.05) ≈ 7.943 as the ramp target; thresh 50
  // shows -30; smooth 50 shows 10 in Convert/number_obj-2, against 1 at 0.
  EXPECT_EQ(t.valouts("number_obj-59"), (std::vector<double>{18}));
  EXPECT_NEAR(t.valouts("number_obj-111").at(0), 7.943282347242815, 1e-12);
  EXPECT_EQ(t.valouts("number_obj-114"), (std::vector<double>{-30}));
  EXPECT_EQ(t.valouts("Convert/number_obj-2"), (std::vector<double>{10}));

  // The same value again is reported to the runner but is no change of state.
  t.sent.clear();
  // Setting 50 again still reports the parameter but is not a change of state.
  t.host().set_parameter(2, 50, t.host().now_ms());
  t.settle();
  EXPECT_EQ(t.find(Kind::Parameter).size(), 1u);
  EXPECT_TRUE(t.find(Kind::StateChanged).empty());
}

// Controllers 1, 2 and 3 drive parameters 0, 1 and 2 on channels 1, 16 and 6 alike; a value maps
// to about value/127 of the range, so 127 falls just short of 100 and 64 gives about 50.39.
TEST(TunerPatcher, ControlChangesDriveTheParametersOnAnyChannel) {
  struct Case {
    std::uint8_t status, controller, value;
    std::size_t index;
    double expected;
  };
  constexpr Case CASES[] = {
      {0xB0, 1, 127, 0, 99.9999999992},
      {0xB0, 1, 0, 0, -100},
      {0xBF, 2, 127, 1, 99.9999999996},
      {0xB5, 3, 64, 2, 50.393700787200005},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(int(c.controller));
    TunerHost t;
    t.settle();
    const std::uint8_t bytes[] = {c.status, c.controller, c.value};
    t.host().send_midi(0, bytes, 3);
    t.settle();
    EXPECT_NEAR(t.patcher().getParameterValue(c.index), c.expected, 1e-9);
  }
}

// Calls go straight to the event target: two bytes, one byte, no bytes, null data and a note-on
// each leave the gain at 0 and report nothing.
TEST(TunerPatcher, IgnoresMidiThatIsShortOrNotAControlChange) {
  TunerHost t;
  t.settle();
  t.sent.clear();
  const std::uint8_t cc[] = {0xB0, 1, 127};
  const std::uint8_t note[] = {0x90, 1, 127};
  VORN::PatcherEventTarget& events = t.patcher();
  events.processMidiEvent(0, 0, cc, 2);
  events.processMidiEvent(0, 0, cc, 1);
  events.processMidiEvent(0, 0, cc, 0);
  events.processMidiEvent(0, 0, nullptr, 3);
  events.processMidiEvent(0, 0, note, 3);
  EXPECT_EQ(t.patcher().getParameterValue(0), 0);
  EXPECT_TRUE(t.find(Kind::Parameter).empty());
}

// A preset state that records the order of its calls.
class RecordingState : public VORN::PatcherStateInterface {
 public:
  // Each sub-state appends its key to the path, so the log shows full paths such as "/gain/value".
  explicit RecordingState(std::vector<std::string>& log, std::string path = "")
      : log_(log), path_(std::move(path)) {}
  // A key asked for again returns the same child, found by its full path.
  PatcherStateInterface& getSubState(const char* key) override {
    for (auto& c : children_)
      if (c->path_ == path_ + "/" + key) return *c;
    children_.push_back(std::make_unique<RecordingState>(log_, path_ + "/" + key));
    return *children_.back();
  }
  // Only setFloat marks a value; setString logs but leaves the state empty.
  bool isEmpty() const override { return children_.empty() && !has_value_; }
  void setFloat(const char* key, double value) override {
    log_.push_back(path_ + "/" + key + "=" + TunerHost::format(value));
    has_value_ = true;
    value_ = value;
  }
  void setString(const char* key, const char* value) override {
    log_.push_back(path_ + "/" + key + "=" + value);
  }
  // Returns the last float set, whatever key is asked for.
  double getFloat(const char*) override { return value_; }

 private:
  std::vector<std::string>& log_;
  std::string path_;
  std::vector<std::unique_ptr<RecordingState>> children_;
  bool has_value_ = false;
  double value_ = 0;
};

// The preset id comes first, then gain, smooth and thresh in that order; the "Convert" section
// state exists under "__sps" but holds nothing.
TEST(TunerPatcher, GetPresetWritesGainSmoothThreshAndTheSectionState) {
  TunerHost t;
  t.settle();
  t.host().set_parameter(0, 10, 0);
  t.host().set_parameter(1, 20, 0);
  t.host().set_parameter(2, 30, 0);
  t.settle();
  std::vector<std::string> log;
  RecordingState state(log);
  t.patcher().getPreset(state);
  EXPECT_EQ(log, (std::vector<std::string>{"/__presetid=vorn", "/gain/value=10", "/smooth/value=30",
                                           "/thresh/value=20"}));
  vornhost::PresetState preset;
  t.host().get_preset(preset);
  ASSERT_NE(preset.child("__sps"), nullptr);
  ASSERT_NE(preset.child("__sps")->child("Convert"), nullptr);
  EXPECT_TRUE(preset.child("__sps")->child("Convert")->isEmpty());
}

// A preset is applied in parameter order 0, 1, 2 whatever order its sub-states were written in.
TEST(TunerPatcher, SetPresetAppliesGainThreshSmoothAndSkipsEmptyStates) {
  TunerHost t;
  t.settle();
  vornhost::PresetState preset;
  preset.getSubState("smooth").setFloat("value", 40);
  preset.getSubState("gain").setFloat("value", -20);
  preset.getSubState("thresh").setFloat("value", 60);
  t.sent.clear();
  t.host().set_preset(preset, 0);
  std::vector<std::int64_t> order;
  for (const Sent& s : t.find(Kind::Parameter)) order.push_back(s.index);
  EXPECT_EQ(order, (std::vector<std::int64_t>{0, 1, 2}));
  EXPECT_EQ(t.patcher().getParameterValue(0), -20);
  EXPECT_EQ(t.patcher().getParameterValue(1), 60);
  EXPECT_EQ(t.patcher().getParameterValue(2), 40);

  // A preset with thresh alone changes only thresh; the other two keep their values.
  vornhost::PresetState partial;
  partial.getSubState("thresh").setFloat("value", 5);
  t.host().set_preset(partial, 0);
  EXPECT_EQ(t.patcher().getParameterValue(0), -20);
  EXPECT_EQ(t.patcher().getParameterValue(1), 5);
  EXPECT_EQ(t.patcher().getParameterValue(2), 40);

  // A saved preset loaded into a fresh host gives it the same three values.
  vornhost::PresetState saved;
  t.host().get_preset(saved);
  TunerHost other;
  other.settle();
  other.host().set_preset(saved, 0);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(other.patcher().getParameterValue(i), t.patcher().getParameterValue(i));
}

// The seed is fixed so the noise is repeatable; outputs must match inputs bit for bit at every
// gain, since gain reaches only the analysis.
TEST(TunerPatcher, PassesAudioThroughBitForBitAtAnyGain) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> noise(-1, 1);
  std::vector<double> left(3000), right(3000);
  for (std::size_t i = 0; i < left.size(); ++i) {
    left[i] = noise(random);
    right[i] = noise(random) * 1e-3;
  }
  for (double gain : {-100.0, 0.0, 37.5, 100.0}) {
    SCOPED_TRACE(gain);
    TunerHost t;
    t.settle();
    t.host().set_parameter(0, gain, 0);
    const auto out = t.run(left, right, 128);
    EXPECT_EQ(std::memcmp(out[0].data(), left.data(), left.size() * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(out[1].data(), right.data(), right.size() * sizeof(double)), 0);
  }
}

// A null input reads as zeros and a null output is discarded, so the right output, fed from the
// null right input, is all zeros; 375 Hz is exactly 128 samples per period at 48 kHz.
TEST(TunerPatcher, MissingChannelsReadZerosAndDiscard) {
  TunerHost t;
  t.settle();
  const auto x = sine(375, 0.5, 48000, 128);  // one period per block: a steady tone
  std::vector<double> out(128, 9.0);
  const double* ins[] = {x.data(), nullptr};
  double* outs[] = {nullptr, out.data()};
  for (int b = 0; b < 40; ++b) t.host().process(ins, 2, outs, 2, 128);
  EXPECT_EQ(out, std::vector<double>(128, 0.0));
  // A call with no channels at all is accepted, and the frequency reported by then is still near
  // 375.
  t.host().process(nullptr, 0, nullptr, 0, 128);
  EXPECT_NEAR(t.valouts("number_obj-18").back(), 375, 1);
}

// The block of 1000 frames exceeds the prepared 64 but still comes out equal to the input.
TEST(TunerPatcher, OversizedBlocksAreProcessedInPieces) {
  TunerHost t(48000, 64);
  t.settle();
  const auto x = sine(440, 0.5, 48000, 1000);
  std::vector<double> left(1000), right(1000);
  const double* ins[] = {x.data(), x.data()};
  double* outs[] = {left.data(), right.data()};
  t.patcher().process(ins, 2, outs, 2, 1000);
  EXPECT_EQ(left, x);
  EXPECT_EQ(right, x);
}

// Preparing again, at the same rate with or without forcing or at a new rate and block size, still
// leaves 440 Hz detected and reported as note 69.
TEST(TunerPatcher, PreparingAgainKeepsTheDetectorWorking) {
  struct Case {
    double rate;
    std::size_t block;
    bool force;
  };
  constexpr Case CASES[] = {{48000, 128, false}, {48000, 128, true}, {44100, 64, false}};
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.rate);
    TunerHost t;
    t.settle();
    const auto before = sine(440, 0.5, 48000, 4800);
    t.run(before, before, 128);
    t.host().prepare(c.rate, c.block, c.force);
    const auto after = sine(440, 0.5, c.rate, std::size_t(c.rate / 5));
    t.run(after, after, c.block);
    t.host().deliver_events(t.host().now_ms() + 1);
    EXPECT_NEAR(t.valouts("number_obj-18").back(), 440, 0.5);
    EXPECT_EQ(t.outport("pitch").back(), 69);
  }
}

// Analyses per block: one per block from 16 frames on, else one per 16 frames gathered.
TEST(TunerPatcher, AnalysisCadenceFollowsTheBlockSize) {
  struct Case {
    std::size_t block, blocks, analyses;
  };
  // Counts follow the model: 40 blocks of 8 give 20 analyses, 320 blocks of 1 give 320/16 = 20,
  // and 16 blocks of 20 give 16.
  constexpr Case CASES[] = {{128, 20, 20}, {16, 40, 40}, {8, 40, 20}, {1, 320, 20}, {20, 16, 16}};
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.block);
    TunerHost t(48000, c.block);
    t.settle();
    t.run_silence(c.block * c.blocks, c.block);
    t.host().deliver_events(t.host().now_ms() + 1e-9);
    // Silence still reports frequency 0 and amplitude 0 at every analysis.
    EXPECT_EQ(t.valouts("number_obj-128"), std::vector<double>(c.analyses, 0.0));
    EXPECT_EQ(t.valouts("number_obj-18"), std::vector<double>(c.analyses, 0.0));
  }
}

// Bangin to each button, including the one in "Convert", bangs it in the order sent; bangin to a
// number box and bangout sent in produce no bang.
TEST(TunerPatcher, ButtonsBangOnBangin) {
  TunerHost t;
  t.settle();
  t.sent.clear();
  for (const char* id : {"button_obj-100", "button_obj-98", "button_obj-142",
                         "Convert/button_obj-100", "number_obj-13"}) {
    t.host().send_bang(tag("bangin"), tag(id), t.host().now_ms());
  }
  t.host().send_bang(tag("bangout"), tag("button_obj-98"), t.host().now_ms());
  t.settle();
  std::vector<std::string> bangs;
  for (const Sent& s : t.find(Kind::Bang)) bangs.push_back(t.host().tag_text(s.object));
  EXPECT_EQ(bangs, (std::vector<std::string>{"button_obj-100", "button_obj-98", "button_obj-142",
                                             "Convert/button_obj-100"}));
}

// The reference host runs the same tone at gain 0 so the amplitudes can be compared.
TEST(TunerPatcher, ValinToTheGainBoxChangesTheGainButNotTheParameter) {
  const auto x = sine(440, 0.1, 48000, 9600);
  const std::vector<double> zero(x.size(), 0.0);
  TunerHost plain;
  plain.settle();
  plain.run(x, zero, 128);
  TunerHost t;
  t.settle();
  t.sent.clear();
  // 50 in the gain box shows 9 in number_obj-59, half the 18 that gain 100 gives.
  t.number("valin", "number_obj-96", 50);
  EXPECT_EQ(t.patcher().getParameterValue(0), 0);
  EXPECT_TRUE(t.find(Kind::Parameter).empty());
  EXPECT_TRUE(t.find(Kind::StateChanged).empty());
  EXPECT_EQ(t.valouts("number_obj-59"), (std::vector<double>{9}));
  // The detected amplitude follows the new gain of 9 dB.
  t.run(x, zero, 128);
  // The amplitude ratio should be 10^(9·0.05) ≈ 2.818.
  EXPECT_NEAR(t.valouts("number_obj-128").back() / plain.valouts("number_obj-128").back(),
              std::pow(10, 9 * 0.05), 1e-3);
}

// A tone of amplitude 0.0004 stays under the start-up threshold of 0.001, so its amplitude reports
// as 0.
TEST(TunerPatcher, FormatZeroMakesTheThresholdBoxTruncate) {
  const auto quiet = sine(440, 0.0004, 48000, 9600);
  const std::vector<double> zero(quiet.size(), 0.0);
  {
    TunerHost t;
    t.settle();
    t.run(quiet, zero, 128);
    EXPECT_EQ(t.valouts("number_obj-128").back(), 0);  // below the 0.001 threshold
  }
  TunerHost t;
  t.settle();
  // With format 0 the box truncates: thresh 10 maps to -54 and about 0.002, which shows as 0 and
  // leaves the quiet tone above the threshold.
  t.number("format", "number_obj-117", 0);
  t.host().set_parameter(1, 10, t.host().now_ms());
  t.settle();
  EXPECT_EQ(t.valouts("number_obj-117").back(), 0);
  t.run(quiet, zero, 128);
  EXPECT_GT(t.valouts("number_obj-128").back(), 0);
}

// Clock events with these ids, or any other, send nothing.
TEST(TunerPatcher, OnsetAndRampEndClocksChangeNothing) {
  TunerHost t;
  t.settle();
  t.sent.clear();
  VORN::PatcherEventTarget& events = t.patcher();
  events.processClockEvent(0, 0x211F30BD, true, 0);
  events.processClockEvent(0, 0xFC4D4C4F, true, 0);
  events.processClockEvent(0, 12345, true, 3);
  EXPECT_TRUE(t.sent.empty());
}

// NaN is ignored both as a plain and as a normalized value, leaving gain at 20 and thresh at 0,
// while infinity is clamped to the maximum of 100.
TEST(TunerPatcher, IgnoresNaNParameterValues) {
  TunerHost t;
  t.settle();
  t.host().set_parameter(0, 20, 0);
  t.host().set_parameter(0, NaN, 0);
  t.host().set_parameter_normalized(1, NaN, 0);
  t.settle();
  EXPECT_EQ(t.patcher().getParameterValue(0), 20);
  EXPECT_EQ(t.patcher().getParameterValue(1), 0);
  t.host().set_parameter(2, INF, t.host().now_ms());
  t.settle();
  EXPECT_EQ(t.patcher().getParameterValue(2), 100);
}

// After NaN and infinite samples, a NaN threshold and infinite or NaN gain targets, a clean tone
// must still be detected near 440 Hz at its normal level.
TEST(TunerPatcher, NonFiniteInputOrMessagesNeverLatchIntoTheDetector) {
  TunerHost t;
  t.settle();
  const std::size_t n = 9600;
  const auto tone = sine(440, 0.5, 48000, n);
  const std::vector<double> zero(n, 0.0);
  std::vector<double> wild(256, NaN);
  wild[3] = INF;
  wild[9] = -INF;
  t.run(wild, wild, 128);
  t.number("valin", "number_obj-117", NaN);  // the threshold
  t.number("valin", "number_obj-111", INF);  // the gain ramp target
  t.number("valin", "number_obj-111", NaN);
  t.run(tone, zero, 128);
  EXPECT_NEAR(t.valouts("number_obj-18").back(), 440, 0.5);
  EXPECT_GT(t.valouts("number_obj-128").back(), 0.3);  // 0.5 less the low-passes' loss
}

// At 8 kHz the longest distances of the levels span frequencies under 20 Hz: a 10 Hz tone.
// Gives the number of analyses that found such an estimate, by the model.
int run_infrasound(TunerHost& t) {
  // One second of a 10 Hz tone in blocks of 64 gives 125 analyses, since each block brings more
  // than 15 frames; delivering a second ahead flushes every pending message.
  t.settle();
  const auto x = sine(10, 0.5, 8000, 8000);
  const std::vector<double> zero(x.size(), 0.0);
  t.run(x, zero, 64);
  t.host().deliver_events(t.host().now_ms() + 1000);
  DetectorModel model(8000);
  int low = 0;
  for (std::size_t done = 0; done < x.size(); done += 64)
    if (auto a = model.block(x.data() + done, zero.data() + done, 64)) low += a->below_twenty_hz;
  return low;
}

// The log sink must receive one Info line with the exact text for each analysis the model marks as
// below 20 Hz.
TEST(TunerPatcher, LogsEachEstimateBelowTwentyHertzThroughTheLogger) {
  TunerHost t(8000, 64);
  const int expected = run_infrasound(t);
  ASSERT_GT(expected, 0);
  EXPECT_EQ(int(t.logged.size()), expected);
  for (const Logged& l : t.logged) {
    EXPECT_EQ(l.level, VORN::Info);
    EXPECT_EQ(l.text, "fzero: Estimated f0 is lower than freqMin.");
  }
}

// Without a sink the library's own logger prints "[INFO]" and a tab before the text; stdout is
// flushed so the captured text includes it.
TEST(TunerPatcher, LogsToStandardOutputWithTheLevelPrefixByDefault) {
  TunerHost t(8000, 64, false);
  ::testing::internal::CaptureStdout();
  run_infrasound(t);
  std::fflush(stdout);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("[INFO]\tfzero: Estimated f0 is lower than freqMin.\n"), std::string::npos);
}

}  // namespace
}  // namespace tuner_test
