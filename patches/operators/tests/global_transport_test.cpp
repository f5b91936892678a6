#include "operators/global_transport.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

ops::GlobalTransport prepared(double rate = 48000, int block = 128) {
  ops::GlobalTransport t;
  t.reserve(block);
  t.fill();
  t.set_block(block, rate);
  return t;
}

TEST(GlobalTransport, BeatTimeRunsWithTheTempoWhileRunning) {
  auto t = prepared();
  EXPECT_EQ(t.beat_time(1500, 0), 0);  // stopped: the anchor's beats
  EXPECT_TRUE(t.state_event(0, 0, 1));
  EXPECT_EQ(t.beat_time(1500, 0), 3);  // 120 bpm from [0, 0]
  EXPECT_FALSE(t.tempo_event(0, 0, 120));
}

TEST(GlobalTransport, TempoTakesEffectAtItsSampleAndThroughoutAfterTheBlock) {
  auto t = prepared(1000, 10);  // one sample per ms
  EXPECT_TRUE(t.tempo_event(4, 0, 90));
  EXPECT_EQ(t.tempo_at(3, 0), 120);
  EXPECT_EQ(t.tempo_at(4, 0), 90);
  EXPECT_EQ(t.tempo_at(50, 0), 90);  // past the block: the stored value
  t.advance();
  EXPECT_EQ(t.tempo_at(10, 10), 90);
}

TEST(GlobalTransport, OnlyTheLastAnchorOfABlockIsKept) {
  auto t = prepared();
  t.tempo_event(1, 0, 100);
  t.tempo_event(2, 0, 110);
  EXPECT_EQ(t.anchors_held(), 3);
  t.advance();
  EXPECT_EQ(t.anchors_held(), 1);
}

TEST(GlobalTransport, RepeatedTimeSignatureIsIgnored) {
  auto t = prepared();
  EXPECT_FALSE(t.time_signature_event(0, 0, 4, 4));
  EXPECT_TRUE(t.time_signature_event(0, 0, 3, 4));
  EXPECT_EQ(t.signatures_held(), 2);
  EXPECT_EQ(t.time_signature(1).numerator, 3);
}

TEST(GlobalTransport, EventsBetweenBlocksStayInReservedSpace) {
  auto t = prepared();
  for (int i = 0; i < 100000; ++i) {
    t.beat_time_event(double(i % 3), double(i));
    t.tempo_event(double(i % 3), 0, 60 + i % 50);
  }
  EXPECT_EQ(t.anchors_held(), ops::GlobalTransport::CAPACITY);
  t.advance();
  EXPECT_EQ(t.anchors_held(), 1);
}

TEST(GlobalTransport, BarArithmeticEndsWhateverTheInput) {
  auto t = prepared();
  t.state_event(0, 0, 1);
  t.time_signature_event(0, 0, 7, 1e12);  // a unit of 2e-9 ticks
  t.time_signature_event(1000, 0, 3, -4);
  t.time_signature_event(2000, 0, 5, 0);
  t.bbu_event(0, 0, 2, 3, 1e300);
  t.bbu_event(0, 0, NAN, INFINITY, NAN);
  SUCCEED();
}

TEST(GlobalTransport, BarsBeatsUnitsSetTheBarOffset) {
  auto t = prepared();
  t.bbu_event(0, 0, 2, 1, 0);  // bar 2 at beat 0: one 4/4 bar of offset
  EXPECT_EQ(t.bar(), 4);
  t.bbu_event(0, 0, 1, 2, 720);  // beat 2 and 1.5 units of 480: 2.5 beats
  EXPECT_EQ(t.bar(), 2.5);
}

TEST(GlobalTransport, TheBarOffsetSumsItsBeatsInTheOwnersOrder) {
  using Sum = ops::GlobalTransport::BarSum;
  struct Case {
    Sum sum;
    double bar;
  };
  // Bar 5, beat 3 and one unit of 480 in 4/4 at beat time 0: the fraction 1/480, the beat 2 and
  // the bar's 16 beats, whose sums differ in the last bit.
  for (Case c : {Case{Sum::BeatThenBar, 1.0 / 480 + 2.0 + 16.0},
                 Case{Sum::BarBeatsFirst, 1.0 / 480 + (16.0 + 2.0)}}) {
    SCOPED_TRACE(int(c.sum));
    ops::GlobalTransport t(c.sum);
    t.reserve(128);
    t.fill();
    t.set_block(128, 48000);
    t.bbu_event(0, 0, 5, 3, 1);
    EXPECT_EQ(t.bar(), c.bar);
  }
  EXPECT_NE(1.0 / 480 + 2.0 + 16.0, 1.0 / 480 + (16.0 + 2.0));
}

}  // namespace
