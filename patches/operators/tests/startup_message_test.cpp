/*
 * Checks that a StartupMessage sends its first element, or 0 when it holds none.
 */
#include "operators/startup_message.hpp"

#include <gtest/gtest.h>

namespace {

TEST(StartupMessage, SendsItsFirstElementOrZeroWhenEmpty) {
  EXPECT_EQ(ops::StartupMessage::of(-12).first(), -12);
  EXPECT_EQ(ops::StartupMessage{}.first(), 0);
}

}  // namespace
