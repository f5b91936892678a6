// Parameter records and the default normalization (linear, curved, stepped).
#include "runtime/parameters.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using VORN::ParameterSpec;

const char* TEXTS[] = {"off", "half", "full"};
// The fields are set in this order: id, min, max, initial value, exponent, steps, enumeration
// texts, display name and unit, which is the order the checks below read them back.
const ParameterSpec LINEAR = {"window", 25, 250, 25, 1, 0, nullptr, "Window", "ms"};
// An exponent of 5 over 1..90000 makes this the curved case.
const ParameterSpec CURVED = {"release", 1, 90000, 300, 5, 0, nullptr, "", ""};
// Steps of 3 with TEXTS make this an enumeration over 0..2.
const ParameterSpec STEPPED = {"mode", 0, 2, 0, 1, 3, TEXTS, "Mode", ""};

TEST(FillParameterInfo, WritesTheRunnerConstants) {
  VORN::ParameterInfo info;
  // Filling the record with 0xAB first means any field the call leaves alone keeps a known
  // pattern; enumValues is read back from it to prove it is not written for a plain parameter.
  std::memset(&info, 0xAB, sizeof info);
  const char** untouched = info.enumValues;
  VORN::fillParameterInfo(LINEAR, &info);
  // kind, mode, flags and signalIndex come out as these fixed values for this spec, whatever the
  // spec holds.
  EXPECT_EQ(info.kind, 0);
  EXPECT_EQ(info.mode, 2);
  EXPECT_EQ(info.min, 25);
  EXPECT_EQ(info.max, 250);
  EXPECT_EQ(info.initialValue, 25);
  EXPECT_EQ(info.exponent, 1);
  EXPECT_EQ(info.steps, 0);
  EXPECT_EQ(info.flags[0], 0);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(info.flags[i], 1);
  EXPECT_EQ(info.enumValues, untouched);  // written only for enumerations
  EXPECT_STREQ(info.displayName, "Window");
  EXPECT_STREQ(info.unit, "ms");
  EXPECT_EQ(info.signalIndex, -1);

  // The same record is filled again with STEPPED, which does write enumValues and steps.
  VORN::fillParameterInfo(STEPPED, &info);
  EXPECT_EQ(info.enumValues, TEXTS);
  EXPECT_EQ(info.steps, 3);
}

TEST(Normalization, MapsAndClamps) {
  struct Case {
    const ParameterSpec* spec;
    double normalized, value;
  };
  // The normalized value is clamped to 0..1 first (1.5 gives 250, -1 gives 25). The linear
  // midpoint is 25 + 0.5 * 225 = 137.5. For the stepped spec the border between 0 and 1 lies at
  // 0.25. The curved value is min + 0.5^5 * (max - min) = 1 + 0.03125 * 89999.
  const Case FROM[] = {
      {&LINEAR, 0, 25},    {&LINEAR, 1.5, 250},
      {&LINEAR, -1, 25},   {&LINEAR, 0.5, 137.5},
      {&STEPPED, 0.24, 0}, {&STEPPED, 0.25, 1},
      {&STEPPED, 0.8, 2},  {&CURVED, 0, 1},
      {&CURVED, 1, 90000}, {&CURVED, 0.5, 1 + std::exp(5 * std::log(0.5)) * 89999},
  };
  for (const auto& c : FROM) {
    SCOPED_TRACE(testing::Message() << c.spec->id << " " << c.normalized);
    EXPECT_DOUBLE_EQ(VORN::valueFromNormalized(*c.spec, c.normalized), c.value);
  }
  // Going the other way, values outside the range clamp to 0 or 1; the stepped 1 of 0..2 is 0.5.
  const Case TO[] = {
      {&LINEAR, 0, 10},
      {&LINEAR, 1, 300},
      {&LINEAR, 0.5, 137.5},
      {&STEPPED, 0.5, 1},
      {&CURVED, 0.5, 1 + std::exp(5 * std::log(0.5)) * 89999},
  };
  for (const auto& c : TO) {
    SCOPED_TRACE(testing::Message() << c.spec->id << " " << c.value);
    // The curved inverse only matches to within rounding, hence a tolerance rather than equality.
    EXPECT_NEAR(VORN::normalizedFromValue(*c.spec, c.value), c.normalized, 1e-12);
  }
}

TEST(Normalization, ConstrainsToTheRange) {
  // In-range values pass unchanged; others go to the nearer end.
  EXPECT_EQ(VORN::constrainToRange(LINEAR, 10), 25);
  EXPECT_EQ(VORN::constrainToRange(LINEAR, 300), 250);
  EXPECT_EQ(VORN::constrainToRange(LINEAR, 30), 30);
}

TEST(ParameterIdOf, IsBogusPastTheEnd) {
  const ParameterSpec table[] = {LINEAR, STEPPED};
  // With a count of 2, index 2 is past the table and yields "bogus" instead of a read beyond it.
  EXPECT_STREQ(VORN::parameterIdOf(table, 2, 1), "mode");
  EXPECT_STREQ(VORN::parameterIdOf(table, 2, 2), "bogus");
}

}  // namespace
