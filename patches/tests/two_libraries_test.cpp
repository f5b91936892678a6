// Two libraries with the same classes in one process keep their own globals: logger, random
// generator and the one-time list report.
#include <gtest/gtest.h>

#include "host_fixture.hpp"

namespace {

using vornhost::testing::HostFixture;
using vornhost::testing::Stereo;
using Kind = vornhost::OutMessage::Kind;

class TwoLibraries : public HostFixture {
 protected:
  void SetUp() override {
    a = load(TESTPATCH_A);
    b = load(TESTPATCH_B);
    ASSERT_TRUE(a && b);
    a->start(48000, 64);
    b->start(48000, 64);
  }
  // Delivers everything queued up to t ms on both.
  void run_until(double t) {
    a->deliver_events(t);
    b->deliver_events(t);
  }
  std::unique_ptr<vornhost::Host> a, b;
};

TEST_F(TwoLibraries, EachKeepsItsOwnLogger) {
  std::string error;
  // A third host on library B without a log sink: its lines go to standard output.
  auto plain = vornhost::Host::load(TESTPATCH_B, error);
  ASSERT_NE(plain, nullptr) << error;
  b.reset();  // B's library now has only the host without a sink
  plain->start(48000, 64);
  a->send_bang(VORN::sdbm("hello"), 0, 1);
  plain->send_bang(VORN::sdbm("hello"), 0, 1);
  testing::internal::CaptureStdout();
  a->deliver_events(2);
  plain->deliver_events(2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[INFO]\thello from the test patch\n\n");
  EXPECT_EQ(logs, (std::vector<std::string>{"hello from the test patch"}));
}

TEST_F(TwoLibraries, EachKeepsItsOwnRandomGenerator) {
  const auto seed = VORN::sdbm("seed"), draw = VORN::sdbm("draw");
  a->send_number(seed, 0, 1, 1);
  b->send_number(seed, 0, 1, 1);
  run_until(2);
  a->send_bang(draw, 0, 3);
  run_until(4);
  for (int i = 0; i < 3; ++i) b->send_bang(draw, 0, 5);
  run_until(6);
  a->send_bang(draw, 0, 7);
  run_until(8);

  std::vector<double> values;
  for (const auto& c : of(Kind::Number, VORN::sdbm("random"))) values.push_back(c.message.value);
  ASSERT_EQ(values.size(), 5u);
  // A drew values[0] and values[4]; B drew values[1..3] from its own state seeded alike.
  EXPECT_EQ(values[0], values[1]);
  EXPECT_EQ(values[4], values[2]);
}

TEST_F(TwoLibraries, EachReportsAListFaultOnce) {
  const auto probe = VORN::sdbm("probe");
  a->send_bang(probe, 0, 1);
  a->send_bang(probe, 0, 1);
  b->send_bang(probe, 0, 1);
  testing::internal::CaptureStdout();
  run_until(2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "list index out of range\nlist index out of range\n");
}

}  // namespace
