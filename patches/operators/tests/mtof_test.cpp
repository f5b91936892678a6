/*
 * These tests check Mtof::convert against expected frequencies with note 69 at 440 Hz, to a
 * relative tolerance of 1e-14. They also check that converting the same note again returns the
 * stored last_hz instead of recomputing. The expected values lie very close to, but not exactly
 * at, a doubling every twelve notes: note 57 gives 220.000000123188.
 */
#include "operators/mtof.hpp"

#include <gtest/gtest.h>

TEST(Mtof, NotesToFrequencies) {
  struct Case {
    double note, hz;
  };
  constexpr Case CASES[] = {{69, 440},
                            {57, 220.000000123188},
                            {81, 879.9999995072482},
                            {60, 261.62556541047064},
                            {0, 8.175798941967207},
                            {-48, 0.5109874350174508}};
  for (auto c : CASES) {
    SCOPED_TRACE(c.note);
    ops::Mtof mtof;
    EXPECT_NEAR(mtof.convert(c.note), c.hz, c.hz * 1e-14);
  }
}

TEST(Mtof, SteadyNoteIsCached) {
  ops::Mtof mtof;
  const double first = mtof.convert(60);
  // Planting 1 in last_hz shows whether convert recomputes. The same note returns the planted
  // value, but a different note does not.
  mtof.last_hz = 1;  // a cached answer shows
  EXPECT_EQ(mtof.convert(60), 1);
  EXPECT_NE(mtof.convert(60.5), 1);
  EXPECT_GT(first, 0);
}
