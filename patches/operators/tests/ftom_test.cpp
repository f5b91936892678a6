// Tests of the frequency-to-note conversion.
#include "operators/ftom.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Ftom, ConvertsFrequenciesToFractionalNotes) {
  struct Case {
    double hz, note;
  };
  const Case cases[] = {{440, 69}, {880, 81}, {220, 57}, {261.6255653005986, 60}, {445, 69.1956}};
  ops::Ftom ftom;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hz);
    // ASSERT stops the case before an empty optional would be dereferenced.
    ASSERT_TRUE(ftom.convert(c.hz).has_value());
    EXPECT_NEAR(*ftom.convert(c.hz), c.note, 1e-4);
  }
  // At exactly 440 Hz the note must be exactly 69, not just within 1e-4.
  EXPECT_EQ(*ftom.convert(440), 69);
}

TEST(Ftom, DropsFrequenciesAtOrBelowZero) {
  ops::Ftom ftom;
  EXPECT_FALSE(ftom.convert(0).has_value());
  EXPECT_FALSE(ftom.convert(-5).has_value());
  EXPECT_FALSE(ftom.convert(std::nan("")).has_value());
}

TEST(Ftom, FollowsTheReference) {
  ops::Ftom ftom;
  // A conversion made before reference changes must not stick; 442 Hz must then map exactly to
  // note 69.
  ftom.convert(442);
  ftom.reference = 442;
  EXPECT_EQ(*ftom.convert(442), 69);
}

}  // namespace
