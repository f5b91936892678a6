// Tests of the Convert section: median window, note and cents, velocity, and the outports
// that only change when their value does. Frequencies and amplitudes enter through the top's
// detector boxes, fractional notes through the section's own box.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tuner_host.hpp"

namespace tuner_test {
namespace {

using Strings = std::vector<std::string>;

class ConvertSection : public ::testing::Test {
 protected:
  void SetUp() override {
    t.settle();
    t.sent.clear();
  }
  void frequency(double hz) { t.number("valin", "number_obj-18", hz); }
  void amplitude(double a) { t.number("valin", "number_obj-128", a); }
  void note(double m) { t.number("valin", "Convert/number_obj-43", m); }
  void smoothing(double percent) {
    t.host().set_parameter(2, percent, t.host().now_ms());
    t.settle();
  }
  std::vector<double> medians() const { return t.valouts("Convert/number_obj-27"); }

  TunerHost t;
};

TEST_F(ConvertSection, WithoutSmoothingEachFrequencyIsItsOwnMedian) {
  frequency(440);
  EXPECT_EQ(t.outports(), (Strings{"pitch 69"}));  // in tune: no cents change from 0
  frequency(445);
  EXPECT_EQ(t.outports(), (Strings{"pitch 69", "cents 20"}));
  frequency(440 * std::pow(2, 1 / 12.0));
  EXPECT_EQ(t.outports(), (Strings{"pitch 69", "cents 20", "cents 0", "pitch 70"}));
  EXPECT_EQ(medians().size(), 3u);
}

TEST_F(ConvertSection, SmoothingFiftyTakesTheMedianOfTheLastTen) {
  smoothing(50);
  for (int i = 1; i <= 9; ++i) frequency(400 + i);
  EXPECT_TRUE(medians().empty());
  frequency(410);
  frequency(411);
  EXPECT_EQ(medians(), (std::vector<double>{405.5, 406.5}));
}

TEST_F(ConvertSection, AChangeOfSmoothingEmptiesTheWindow) {
  smoothing(50);
  for (int i = 1; i <= 5; ++i) frequency(400 + i);
  smoothing(50);
  for (int i = 1; i <= 9; ++i) frequency(500 + i);
  EXPECT_TRUE(medians().empty());
  frequency(510);
  EXPECT_EQ(medians(), (std::vector<double>{505.5}));
}

TEST_F(ConvertSection, ZeroFrequenciesNeverEnterTheWindow) {
  smoothing(10);  // a window of 2
  frequency(440);
  frequency(0);
  frequency(0);
  EXPECT_TRUE(medians().empty());
  frequency(442);
  EXPECT_EQ(medians(), (std::vector<double>{441}));
}

TEST_F(ConvertSection, FractionsNearHalfASemitoneKeepTheirQuirk) {
  note(69.495);  // the fraction rounds to 0.50 but the note to 69
  EXPECT_EQ(t.outports(), (Strings{"cents -50", "pitch 69"}));
  note(69.995);  // the fraction rounds to 1.00: 0 cents, and the note is 70
  EXPECT_EQ(t.outports(), (Strings{"cents -50", "pitch 69", "cents 0", "pitch 70"}));
  note(70.49);
  EXPECT_EQ(t.outports().back(), "cents 49");
}

TEST_F(ConvertSection, RepeatedOrUnchangedReadingsSendNothing) {
  frequency(440);
  frequency(440);  // the same median
  EXPECT_EQ(medians().size(), 1u);
  frequency(440.01);  // a new median with the same note and fraction
  EXPECT_EQ(medians().size(), 2u);
  EXPECT_EQ(t.outports(), (Strings{"pitch 69"}));
}

TEST_F(ConvertSection, VelocityIsTheRootOfTheAmplitudeWhenItChanges) {
  amplitude(0.25);
  amplitude(0.25);
  amplitude(2.0);
  amplitude(0);
  amplitude(0);
  amplitude(-1);  // no root of a negative amplitude: 0 again
  const auto v = t.outport("velocity");
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0], 63.5);
  EXPECT_NEAR(v[1], 127 * std::sqrt(2.0), 1e-12);  // no clamping above 127
  EXPECT_EQ(v[2], 0);
}

TEST_F(ConvertSection, OutputsBangTheirButtonsAndShowTheirValues) {
  note(69.2);
  std::vector<std::string> bangs;
  for (const Sent& s : t.find(Kind::Bang)) bangs.push_back(t.host().tag_text(s.object));
  EXPECT_EQ(bangs, (Strings{"Convert/button_obj-98", "button_obj-98", "Convert/button_obj-100",
                            "button_obj-100"}));
  EXPECT_EQ(t.valouts("number_obj-13"), (std::vector<double>{69}));
  EXPECT_NEAR(t.valouts("number_obj-116").at(0), 20, 1e-9);
}

TEST_F(ConvertSection, ValinToTheWindowBoxIsBounded) {
  struct Case {
    double value, window;
  };
  constexpr Case CASES[] = {{1e12, 128},
                            {std::numeric_limits<double>::infinity(), 128},
                            {std::numeric_limits<double>::quiet_NaN(), 1},
                            {-4, 1},
                            {0.5, 1},
                            {3, 3}};
  double base = 0;
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.value);
    base += 1000;  // frequencies of their own, so every window has a new median
    t.sent.clear();
    t.number("valin", "Convert/number_obj-2", c.value);
    EXPECT_EQ(t.valouts("Convert/number_obj-2"), (std::vector<double>{c.window}));
    for (int i = 1; i < int(c.window); ++i) frequency(base + i);
    EXPECT_TRUE(medians().empty());
    frequency(base);
    EXPECT_EQ(medians().size(), 1u);
  }
}

TEST_F(ConvertSection, FormatMakesABoxTruncate) {
  t.number("format", "Convert/number_obj-43", 0);
  note(69.7);  // truncated to 69 before the fraction is taken
  EXPECT_EQ(t.outports(), (Strings{"pitch 69"}));
}

}  // namespace
}  // namespace tuner_test
