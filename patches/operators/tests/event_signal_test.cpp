/*
 * Exercises EventSignal, a per-block buffer that is written with values at sample offsets and read
 * one sample at a time. The tests pin down several behaviours: a write holds until the next one,
 * an owed trigger is rendered ahead of a later write, writes made before resize only change state,
 * and an offset past the buffer lands on its last entry.
 */
#include "operators/event_signal.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Calls end_block after every read, so each call covers one block and the held value carries into
// the next call.
std::vector<double> read_block(ops::EventSignal& signal, int n) {
  std::vector<double> out;
  for (int i = 0; i < n; ++i) out.push_back(signal.read(i));
  signal.end_block();
  return out;
}

}  // namespace

TEST(EventSignal, ValueTakesEffectAtItsSampleAndHolds) {
  ops::EventSignal gate;
  gate.resize(8);
  gate.write(3, 1, 0);
  EXPECT_EQ(read_block(gate, 8), (std::vector<double>{0, 0, 0, 1, 1, 1, 1, 1}));
  EXPECT_EQ(read_block(gate, 4), (std::vector<double>{1, 1, 1, 1}));
}

TEST(EventSignal, TwoWritesInOneBlockKeepTheirSamples) {
  ops::EventSignal attack;
  attack.resize(8);
  attack.hold = 30;
  attack.write(2, 5, 0);
  attack.write(5, 7, 0);
  EXPECT_EQ(read_block(attack, 8), (std::vector<double>{30, 30, 5, 5, 5, 7, 7, 7}));
}

TEST(EventSignal, PendingTriggersComeFirstAndAreRenderedAhead) {
  ops::EventSignal trigger;
  trigger.resize(8);
  trigger.write(2, 0, 1);  // rise at 2
  trigger.write(5, 0, 0);  // fall at 5: the owed trigger is rendered before it
  EXPECT_EQ(read_block(trigger, 8), (std::vector<double>{0, 0, 1, 0, 0, 0, 0, 0}));
}

TEST(EventSignal, SameSampleWritesReplaceTheOwedTrigger) {
  ops::EventSignal trigger;
  trigger.resize(8);
  trigger.write(4, 0, 1);
  trigger.write(4, 0, 0);
  EXPECT_EQ(read_block(trigger, 8), std::vector<double>(8, 0));
}

TEST(EventSignal, WithoutBufferOnlyTheStateChanges) {
  ops::EventSignal trigger;
  trigger.write(6, 0, 1);
  EXPECT_EQ(trigger.position, 0);
  trigger.resize(4);
  EXPECT_EQ(read_block(trigger, 4), (std::vector<double>{1, 0, 0, 0}));
}

TEST(EventSignal, OffsetPastTheBufferIsItsLastEntry) {
  ops::EventSignal gate;
  gate.resize(4);
  gate.write(100, 1, 0);
  EXPECT_EQ(read_block(gate, 4), (std::vector<double>{0, 0, 0, 1}));
}
