// Tests of the bounded send into the device MIDI ring.
#include "midi/device_tx.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "midi/device_protocol.hpp"

namespace midi {
namespace {

TEST(DeviceTx, GivesUpOnAFullRingWithinItsBound) {
  auto ring = std::make_unique<rt::MidiRing>();
  DeviceTx tx(*ring, std::chrono::milliseconds(20));
  // Each one-byte record takes one slot, so this leaves exactly two slots free.
  for (std::size_t i = 0; i < rt::MidiRing::capacity() - 2; ++i) ASSERT_TRUE(tx.send(Midi{0xFE}));

  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(tx.send(status_request()));  // needs three slots, two are free: nothing queued
  // The first refused send blocks for at least the whole 20 ms bound before giving up.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
  EXPECT_EQ(ring->size(), rt::MidiRing::capacity() - 2);

  const auto again = std::chrono::steady_clock::now();
  // Once a send has timed out, the next refusal returns at once instead of waiting again, and both
  // refusals count towards dropped().
  EXPECT_FALSE(tx.send(device_command(1)));  // still stalled: no second wait
  EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(20));
  EXPECT_EQ(tx.dropped(), 2u);

  // Popping one record frees a third slot: (capacity - 3) queued plus the three of the status
  // request fills the ring exactly.
  ring->pop();
  EXPECT_TRUE(tx.send(status_request()));
  EXPECT_TRUE(ring->size() == rt::MidiRing::capacity());
}

TEST(DeviceTx, WaitsForTheConsumerToMakeRoom) {
  auto ring = std::make_unique<rt::MidiRing>();
  DeviceTx tx(*ring, std::chrono::seconds(5));
  // Fills every slot; the results are not checked because only the later send matters here.
  for (std::size_t i = 0; i < rt::MidiRing::capacity(); ++i) tx.send(Midi{0xFE});
  // The consumer frees three slots after 5 ms, well inside the 5 s bound, so the blocked send
  // below can complete.
  std::thread consumer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (int i = 0; i < 3; ++i) ring->pop();
  });
  EXPECT_TRUE(tx.send(status_request()));
  // The thread must be joined before it is destroyed, or std::terminate is called.
  consumer.join();
}

}  // namespace
}  // namespace midi
