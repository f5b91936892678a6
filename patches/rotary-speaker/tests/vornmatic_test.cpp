// The rotary speaker's interface, start-up, parameter setters and presets, through the host.
#include <gtest/gtest.h>

#include <cstring>

#include "host/preset_state.hpp"
#include "rotary_host.hpp"

namespace rotary_test {
namespace {

// One parameter's expected description. The id serves as both name and id. The nine-step cases are
// the two multipliers, whose enum labels are also checked.
struct ParamCase {
  const char* id;
  const char* display;
  double min, max;
  int steps;
  const char* unit;
};
// The patch's thirteen parameters in index order. The test reads them by position, so this order
// must follow the patcher's parameter indices.
constexpr ParamCase PARAMS[] = {
    {"rate", "Rate", 0, 100, 0, "%"},         {"ratehigh", "RateHigh", 0, 8, 9, "Mult"},
    {"ratelow", "RateLow", 0, 8, 9, "Mult"},  {"panhigh", "PanHigh", -100, 100, 0, "%"},
    {"panlow", "PanLow", -100, 100, 0, "%"},  {"drivehigh", "DriveHigh", 0, 100, 0, "%"},
    {"drivelow", "DriveLow", 0, 100, 0, "%"}, {"flanging", "Flanging", 0, 100, 0, "%"},
    {"phasing", "Phasing", 0, 100, 0, "%"},   {"balance", "Balance", -100, 100, 0, "%"},
    {"xover", "Xover", 0, 100, 0, "%"},       {"color", "Color", 0, 100, 0, "%"},
    {"mix", "Mix", 0, 100, 0, "%"},
};

// For every index the name and id are the same text and the initial value is 0. Index 13 is one
// past the end and still answers: its id is "bogus" and its value is 0.
TEST(RotaryInterface, DescribesItsThirteenParameters) {
  RotaryHost r;
  VORN::PatcherInterface& p = r.patcher();
  ASSERT_EQ(p.getNumParameters(), 13u);
  for (std::size_t i = 0; i < 13; ++i) {
    const ParamCase& c = PARAMS[i];
    SCOPED_TRACE(c.id);
    EXPECT_STREQ(p.getParameterName(i), c.id);
    EXPECT_STREQ(p.getParameterId(i), c.id);
    VORN::ParameterInfo info{};
    p.getParameterInfo(i, &info);
    EXPECT_EQ(info.min, c.min);
    EXPECT_EQ(info.max, c.max);
    EXPECT_EQ(info.initialValue, 0);
    EXPECT_EQ(info.steps, c.steps);
    EXPECT_STREQ(info.displayName, c.display);
    EXPECT_STREQ(info.unit, c.unit);
    // Only the multipliers have enum values, nine of them. The first, the middle (index 4, "x1")
    // and the last are checked, which spans "/4" to "x4".
    if (c.steps == 9) {
      EXPECT_STREQ(info.enumValues[0], "/4");
      EXPECT_STREQ(info.enumValues[4], "x1");
      EXPECT_STREQ(info.enumValues[8], "x4");
    }
  }
  EXPECT_STREQ(p.getParameterId(13), "bogus");
  EXPECT_EQ(p.getParameterValue(13), 0);
}

// Three audio inputs and two outputs, one MIDI input and no MIDI output. The three inports, in
// this order, all have kind 0. Index 3 is past the end and gives an empty tag with kind 2.
TEST(RotaryInterface, HasThreeInputsTwoOutputsAndThreeInports) {
  RotaryHost r;
  VORN::PatcherInterface& p = r.patcher();
  EXPECT_EQ(p.getNumInputChannels(), 3u);
  EXPECT_EQ(p.getNumOutputChannels(), 2u);
  EXPECT_EQ(p.getNumMidiInputPorts(), 1u);
  EXPECT_EQ(p.getNumMidiOutputPorts(), 0u);
  ASSERT_EQ(p.getNumMessages(), 3u);
  const char* inports[] = {"lfo-mode", "tap-tempo", "tap-mult"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_STREQ(p.getMessageInfo(i).tag, inports[i]);
    EXPECT_EQ(p.getMessageInfo(i).kind, 0);
  }
  EXPECT_STREQ(p.getMessageInfo(3).tag, "");
  EXPECT_EQ(p.getMessageInfo(3).kind, 2);
  // One data ref is counted, yet index 1 gives null. The table at index 0 is checked in the
  // start-up test.
  EXPECT_EQ(p.getNumDataRefs(), 1u);
  EXPECT_EQ(p.getDataRef(1), nullptr);
}

// The index is the one the start-up schedules for its clock, as the scheduling test shows. Even a
// clock event 250 ms ahead leaves the patcher's time where it was.
TEST(RotaryInterface, AClockEventAtTheTopChangesNothingNotEvenItsTime) {
  RotaryHost r;
  r.settle();
  const double before = r.patcher().getPatcherTime();
  r.patcher().processClockEvent(before + 250, 892732297, true, 1);
  EXPECT_EQ(r.patcher().getPatcherTime(), before);
}

// Every tag the patch uses must round-trip: tag() of the text resolves back to the same text. Tag
// 0 resolves to an empty string.
TEST(RotaryInterface, ResolvesTheWholeVocabulary) {
  RotaryHost r;
  std::vector<std::string> texts = {"valout",
                                    "valin",
                                    "format",
                                    "setup",
                                    "sig",
                                    "assign",
                                    "mode",
                                    "monitor",
                                    "lfo-mode",
                                    "startupbang",
                                    "tap-tempo",
                                    "tap-mult",
                                    "listin",
                                    "listout",
                                    "bangin",
                                    "bangout",
                                    "number_obj-16",
                                    "number_obj-31",
                                    "number_obj-35",
                                    "number_obj-41",
                                    "number_obj-44",
                                    "number_obj-47",
                                    "number_obj-53",
                                    "number_obj-61",
                                    "number_obj-102",
                                    "number_obj-141",
                                    "number_obj-152",
                                    "number_obj-177",
                                    "number_obj-182",
                                    "Mix~/number_obj-5",
                                    "Mix~/number_obj-37",
                                    "Color~/number_obj-26",
                                    "Color~/number_obj-29",
                                    "Xover~/number_obj-152",
                                    "Xover~/number_obj-157",
                                    "Balance~/number_obj-5",
                                    "Balance~/number_obj-8",
                                    "LFO~/scope~_obj-2",
                                    "LFO~/scope~_obj-12",
                                    "LFO~/scope~_obj-41",
                                    "LFO~/number_obj-21",
                                    "LFO~/number_obj-35",
                                    "LFO~/number_obj-47",
                                    "LFO~/number_obj-124",
                                    "LFO~/number_obj-141",
                                    "LFO~/number_obj-177",
                                    "LFO~/number_obj-182",
                                    "LFO~/toggle_obj-38",
                                    "LFO~/loadmess_obj-42",
                                    "TapTempo/number_obj-6",
                                    "TapTempo/number_obj-17",
                                    "TapTempo/number_obj-19",
                                    "TapTempo/number_obj-64",
                                    "TapTempo/number_obj-70",
                                    "TapTempo/number_obj-75",
                                    "TapTempo/message_obj-7",
                                    "TapTempo/button_obj-3",
                                    "TapTempo/button_obj-35",
                                    "TapTempo/button_obj-52"};
  // The four per-band subpatchers exist for both Low~ and High~ with the same object names. That
  // adds 2 × (5 + 6 + 8 + 6) = 50 tags under the band prefixes.
  for (const char* band : {"Low~", "High~"}) {
    const std::string d = std::string("Drive") + band + "/",
                      f = std::string("Flanging") + band + "/",
                      ro = std::string("Rotation") + band + "/",
                      ph = std::string("Phasing") + band + "/";
    for (const char* o :
         {"number~_obj-10", "number~_obj-11", "number~_obj-19", "number_obj-41", "number_obj-47"})
      texts.push_back(d + o);
    for (const char* o : {"number~_obj-12", "number~_obj-38", "number_obj-6", "number_obj-16",
                          "scope~_obj-23", "scope~_obj-36"})
      texts.push_back(f + o);
    for (const char* o : {"number~_obj-18", "number_obj-19", "number_obj-65", "number_obj-103",
                          "toggle_obj-16", "scope~_obj-23", "scope~_obj-36", "scope~_obj-46"})
      texts.push_back(ro + o);
    for (const char* o : {"number_obj-6", "number_obj-11", "number~_obj-15", "number~_obj-38",
                          "scope~_obj-23", "scope~_obj-36"})
      texts.push_back(ph + o);
  }
  for (const std::string& t : texts) EXPECT_EQ(r.patcher().resolveTag(tag(t)), t);
  EXPECT_STREQ(r.patcher().resolveTag(0), "");
}

// Start-up announces the data refs in this order. The table holds 16384 doubles of 8 bytes, 131072
// bytes in all. Entry 0 is exactly 1 and entry 8192, half a period, is exactly -1. Entry 4096 is
// only near 0, since the cosine of a quarter turn in doubles is not exactly 0. Entry 100 must
// equal the same cosine expression bit for bit.
TEST(RotaryStartup, AnnouncesDataRefsAndFillsTheCosineTable) {
  RotaryHost r;
  std::vector<std::int64_t> refs;
  for (const Sent& s : r.of(Kind::DataRef)) refs.push_back(s.index);
  // initialize: both flangers' lines, then the cosine table; the first prepare sizes and
  // announces the lines again, right line first.
  EXPECT_EQ(refs, (std::vector<std::int64_t>{1, 2, 1, 2, 0, 2, 1, 2, 1}));
  VORN::DataRef* table = r.patcher().getDataRef(0);
  ASSERT_NE(table, nullptr);
  EXPECT_STREQ(table->name, "VORNDefaultSinus");
  ASSERT_EQ(table->size, 16384u * 8);
  const auto* v = reinterpret_cast<const double*>(table->data);
  EXPECT_EQ(v[0], 1);
  EXPECT_NEAR(v[4096], 0, 1e-15);
  EXPECT_EQ(v[8192], -1);
  EXPECT_EQ(v[100], std::cos(2 * std::numbers::pi * 100 / 16384));
}

// Start-up sends "setup" with value 1 to each of these objects in exactly this order, per
// subpatcher and then per band. It also sends one "listout" from the tap tempo's message box,
// holding the single value 0.
TEST(RotaryStartup, SetsUpItsObjectsInOrder) {
  RotaryHost r;
  std::vector<std::string> expected = {"number_obj-141",
                                       "number_obj-152",
                                       "number_obj-44",
                                       "number_obj-182",
                                       "number_obj-41",
                                       "number_obj-177",
                                       "number_obj-31",
                                       "number_obj-16",
                                       "number_obj-53",
                                       "number_obj-47",
                                       "number_obj-61",
                                       "number_obj-102",
                                       "number_obj-35",
                                       "Mix~/number_obj-5",
                                       "Mix~/number_obj-37",
                                       "Color~/number_obj-29",
                                       "Color~/number_obj-26",
                                       "DriveLow~/number_obj-47",
                                       "DriveLow~/number_obj-41",
                                       "DriveLow~/number~_obj-19",
                                       "DriveLow~/number~_obj-11",
                                       "DriveLow~/number~_obj-10",
                                       "LFO~/number_obj-35",
                                       "LFO~/number_obj-47",
                                       "LFO~/number_obj-141",
                                       "LFO~/number_obj-182",
                                       "LFO~/number_obj-124",
                                       "LFO~/number_obj-21",
                                       "LFO~/number_obj-177",
                                       "Xover~/number_obj-157",
                                       "Xover~/number_obj-152",
                                       "Balance~/number_obj-5",
                                       "Balance~/number_obj-8",
                                       "TapTempo/number_obj-75",
                                       "TapTempo/number_obj-64",
                                       "TapTempo/number_obj-19",
                                       "TapTempo/number_obj-17",
                                       "TapTempo/number_obj-6",
                                       "TapTempo/number_obj-70",
                                       "FlangingLow~/number~_obj-38",
                                       "FlangingLow~/number~_obj-12",
                                       "FlangingLow~/number_obj-16",
                                       "FlangingLow~/number_obj-6",
                                       "RotationLow~/number~_obj-18",
                                       "RotationLow~/number_obj-103",
                                       "RotationLow~/number_obj-19",
                                       "RotationLow~/number_obj-65",
                                       "PhasingLow~/number~_obj-38",
                                       "PhasingLow~/number~_obj-15",
                                       "PhasingLow~/number_obj-11",
                                       "PhasingLow~/number_obj-6",
                                       "DriveHigh~/number_obj-47",
                                       "DriveHigh~/number_obj-41",
                                       "DriveHigh~/number~_obj-19",
                                       "DriveHigh~/number~_obj-11",
                                       "DriveHigh~/number~_obj-10",
                                       "FlangingHigh~/number~_obj-38",
                                       "FlangingHigh~/number_obj-16",
                                       "FlangingHigh~/number~_obj-12",
                                       "FlangingHigh~/number_obj-6",
                                       "RotationHigh~/number~_obj-18",
                                       "RotationHigh~/number_obj-103",
                                       "RotationHigh~/number_obj-19",
                                       "RotationHigh~/number_obj-65",
                                       "PhasingHigh~/number~_obj-38",
                                       "PhasingHigh~/number~_obj-15",
                                       "PhasingHigh~/number_obj-11",
                                       "PhasingHigh~/number_obj-6"};
  std::vector<std::string> got;
  // Each setup message carries a tag. Resolving it back to text lets the order be compared by
  // name.
  for (const Sent& s : r.of(Kind::Number, "setup")) {
    got.push_back(r.patcher().resolveTag(s.object));
    EXPECT_EQ(s.value, 1);
  }
  EXPECT_EQ(got, expected);
  const auto lists = r.of(Kind::List, "listout");
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].object, tag("TapTempo/message_obj-7"));
  EXPECT_EQ(lists[0].list, std::vector<double>{0});
}

// Pops everything due by time 1 right after construction. Thirteen parameter bangs come at time 0,
// in index order 0 to 12. One clock comes with index 892732297. The count of 14 leaves room for no
// other event.
TEST(RotaryStartup, SchedulesTheLfoStartAndOneBangPerParameter) {
  RotaryHost r;
  std::vector<vornhost::ScheduledEvent> due;
  vornhost::ScheduledEvent e;
  while (r.host().engine().pop_due(1, e)) due.push_back(e);
  ASSERT_EQ(due.size(), 14u);
  std::vector<std::int64_t> bangs;
  int clocks = 0;
  for (const auto& d : due) {
    if (d.kind == vornhost::ScheduledEvent::Kind::ParameterBang) {
      bangs.push_back(d.index);
      EXPECT_EQ(d.time, 0);
    } else if (d.kind == vornhost::ScheduledEvent::Kind::Clock) {
      EXPECT_EQ(d.index, 892732297);
      ++clocks;
    }
  }
  EXPECT_EQ(clocks, 1);
  EXPECT_EQ(bangs, (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

// Rate 150 clamps to the maximum of 100, and box number_obj-141 reports 100. RateHigh 7.4 rounds
// to 7, while both number_obj-177 boxes receive 5. RateLow -0.3 rounds to -0, which is stored
// without its sign. Setting 7 again changes no engine state but still sends a parameter notice.
TEST(RotarySetters, ClampRoundAndReportOnlyChanges) {
  RotaryHost r;
  r.settle();
  r.sent.clear();
  r.set(RATE_PCT, 150);
  EXPECT_EQ(r.patcher().getParameterValue(RATE_PCT), 100);
  EXPECT_EQ(r.valouts("number_obj-141"), std::vector<double>{100});
  r.set(RATEHIGH, 7.4);
  EXPECT_EQ(r.patcher().getParameterValue(RATEHIGH), 7);
  EXPECT_EQ(r.valouts("number_obj-177"), std::vector<double>{5});
  EXPECT_EQ(r.valouts("LFO~/number_obj-177"), std::vector<double>{5});
  r.set(RATELOW, -0.3);
  EXPECT_FALSE(std::signbit(r.patcher().getParameterValue(RATELOW)));
  const auto changes = r.host().engine().state_changes();
  r.set(RATEHIGH, 7);
  EXPECT_EQ(r.host().engine().state_changes(), changes);
  EXPECT_EQ(r.of(Kind::Parameter).back().value, 7);  // still notified
}

// Runs for both multipliers. After a real value of 3, setting -0.0 must show positive zero in the
// stored value, in the notice, in constrainParameterValue and in the saved preset.
TEST(RotarySetters, AMultiplierOfMinusZeroIsStoredReportedAndSavedAsZero) {
  struct Case {
    Param index;
    const char* id;
  };
  for (Case c : {Case{RATELOW, "ratelow"}, Case{RATEHIGH, "ratehigh"}}) {
    SCOPED_TRACE(c.id);
    RotaryHost r;
    r.settle();
    r.set(c.index, 3);
    r.set(c.index, -0.0);
    EXPECT_FALSE(std::signbit(r.patcher().getParameterValue(c.index)));
    EXPECT_FALSE(std::signbit(r.of(Kind::Parameter).back().value));
    EXPECT_FALSE(std::signbit(r.patcher().constrainParameterValue(c.index, -0.0)));
    vornhost::PresetState preset;
    r.host().get_preset(preset);
    ASSERT_NE(preset.child(c.id), nullptr);
    const std::optional<double> saved = preset.child(c.id)->number("value");
    ASSERT_TRUE(saved.has_value());
    EXPECT_FALSE(std::signbit(*saved));
  }
}

// A NaN leaves Mix at 30, and minus infinity clamps Balance to its minimum of -100. Sent straight
// to the Mix~ boxes, NaN and infinity produce no valout at all.
TEST(RotarySetters, NanKeepsTheValueAndInfinityClamps) {
  RotaryHost r;
  r.settle();
  r.set(MIX, 30);
  r.set(MIX, std::nan(""));
  EXPECT_EQ(r.patcher().getParameterValue(MIX), 30);
  r.set(BALANCE, -INFINITY);
  EXPECT_EQ(r.patcher().getParameterValue(BALANCE), -100);
  r.sent.clear();
  r.number("valin", "Mix~/number_obj-5", std::nan(""));
  r.number("valin", "Mix~/number_obj-37", INFINITY);
  EXPECT_TRUE(r.valouts("Mix~/number_obj-5").empty());
  EXPECT_TRUE(r.valouts("Mix~/number_obj-37").empty());
}

// The preset carries the id "vorn" and one child per parameter. Mix holds 42 and the others keep
// their initial 0. "__sps" has 14 children, each empty. Loading the preset into a second host
// restores Mix to 42.
TEST(RotaryPresets, WritesTheIdAndEveryParameterInItsOrder) {
  RotaryHost r;
  r.settle();
  r.set(MIX, 42);
  vornhost::PresetState preset;
  r.host().get_preset(preset);
  EXPECT_EQ(preset.text("__presetid"), "vorn");
  for (const char* id : {"rate", "xover", "mix", "ratelow", "phasing", "ratehigh", "color",
                         "flanging", "drivehigh", "drivelow", "balance", "panhigh", "panlow"}) {
    SCOPED_TRACE(id);
    ASSERT_NE(preset.child(id), nullptr);
    EXPECT_EQ(preset.child(id)->number("value"), std::string_view(id) == "mix" ? 42 : 0);
  }
  const vornhost::PresetState* sps = preset.child("__sps");
  ASSERT_NE(sps, nullptr);
  EXPECT_EQ(sps->children().size(), 14u);
  for (const auto& [name, state] : sps->children()) EXPECT_TRUE(state->isEmpty()) << name;

  RotaryHost other;
  other.settle();
  other.host().set_preset(preset, other.host().now_ms());
  EXPECT_EQ(other.patcher().getParameterValue(MIX), 42);
}

// A host that was never prepared overwrites the 7.0 in the buffer with zeros. A prepared host
// given 300 samples, more than its 128, still processes every sample. With all parameters at their
// initial 0, the output equals the 0.25 input exactly.
TEST(RotaryProcess, WritesSilenceBeforePrepareAndSplitsOverlongBlocks) {
  std::string error;
  auto host = vornhost::Host::load(ROTARY_LIBRARY, error);
  ASSERT_TRUE(host) << error;
  Signal in(300, 0.25), out(300, 7.0);
  const double* ins[] = {in.data(), in.data()};
  double* outs[] = {out.data(), out.data()};
  host->patcher().process(ins, 2, outs, 2, 300);  // never prepared
  for (double v : out) ASSERT_EQ(v, 0);

  RotaryHost r;
  r.settle();
  double* outs2[] = {out.data(), out.data()};
  r.patcher().process(ins, 2, outs2, 2, 300);  // more than the prepared 128
  for (double v : out) ASSERT_EQ(v, 0.25);
}

// At 8 kHz the phasers' sweep (up to 4500 Hz) would pass the Nyquist frequency, where their
// all-passes grow without bound: the start values on a clean tone stay finite and bounded.
TEST(RotaryRates, EightKilohertzStaysFinite) {
  // At 8 kHz, 8000 * 20 samples give 20 s of tone. Every output sample must be finite with a
  // magnitude under 10.
  RotaryHost r(8000);
  const Signal x = sine(440 * 6, 8000 * 20, 0.25);  // 440 Hz at 8 kHz
  const Signal y = r.run_mono(x);
  for (double v : y) ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 10);
}

// Values from outside that would overflow the signal path for good: a huge amount on a
// phasing box, a lent cosine table holding NaN or huge values. Once good values are back the
// patch sounds again.
TEST(RotaryHostileValues, LatchNoStateThatIsNotFinite) {
  // Each case names a box that receives the hostile value through valin, a value that fills every
  // entry of a lent table, or both. The RotationLow~ case does both, with 1e200 in the table.
  struct Case {
    const char* box;  // valin of value to it, null for none
    double table;     // every entry of a lent table, 0 for none
  };
  const Case CASES[] = {{"PhasingLow~/number_obj-6", 0},
                        {"PhasingHigh~/number_obj-6", 0},
                        {nullptr, std::nan("")},
                        {"RotationLow~/number_obj-103", 1e200}};
  // Each box case runs once with +1e200 and once with -1e200. The table's value comes from the
  // case alone, so the two passes fill the table the same way.
  for (const double value : {1e200, -1e200}) {
    for (const Case& c : CASES) {
      SCOPED_TRACE(testing::Message() << value << " " << (c.box ? c.box : "table"));
      RotaryHost r;
      r.settle();
      r.set(MIX, 100);
      if (c.box) r.number("valin", c.box, value);
      if (c.table != 0) {
        // Lends a 16384-entry table in place of ref 0 and fills it. The view update tells the
        // patch the contents changed, and settle delivers that message.
        double* lent = r.host().replace_data(0, 16384, 1);
        std::fill(lent, lent + 16384, c.table);
        r.host().send_data_view_update(0, r.host().now_ms());
        r.settle();
      }
      // The hostile values work for 24000 samples. Then the box goes back to 0 and the table is
      // replaced again. After 4800 samples to recover, only the last 24000 are checked, and they
      // are checked only for being finite.
      r.run_mono(sine(440, 24000));
      if (c.box) r.number("valin", c.box, 0);
      if (c.table != 0) r.host().replace_data(0, 16384, 1);
      r.run_mono(sine(440, 4800));
      const Signal y = r.run_mono(sine(440, 24000));
      for (double v : y) ASSERT_TRUE(std::isfinite(v));
    }
  }
}

}  // namespace
}  // namespace rotary_test
