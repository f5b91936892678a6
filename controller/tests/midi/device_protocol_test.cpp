// Tests of the device message encoding and the status reply decoding.
#include "midi/device_protocol.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace midi {
namespace {

// The records as one byte string, with each record's length checked against `lengths`.
template <std::size_t N>
std::vector<uint8_t> flatten(const std::array<Midi, N>& records, std::array<int, N> lengths) {
  std::vector<uint8_t> bytes;
  for (std::size_t i = 0; i < N; ++i) {
    // Checking each record's len as well as the bytes fails the test on a wrong split even when
    // the joined bytes match.
    EXPECT_EQ(records[i].len, lengths[i]) << "record " << i;
    auto d = records[i].data();
    bytes.insert(bytes.end(), d.begin(), d.end());
  }
  return bytes;
}

using Bytes = std::vector<uint8_t>;

// SysEx is cut into three-byte records with the remainder in the last: 8 bytes split 3,3,2 and 9
// split 3,3,3. The system reset is a single byte. led_colour(51, 123) is a channel-16 control
// change with 51 = 0x33 and 123 = 0x7B.
TEST(DeviceProtocol, SplitsSysexIntoRecordsOfAtMostThreeBytes) {
  EXPECT_EQ(flatten(status_request(), {3, 3, 2}),
            (Bytes{0xF0, 0x00, 0x21, 0x1D, 0x01, 0x01, 0x3A, 0xF7}));
  EXPECT_EQ(flatten(device_command(5), {3, 3, 3}),
            (Bytes{0xF0, 0x00, 0x21, 0x1D, 0x01, 0x01, 0x39, 0x05, 0xF7}));
  EXPECT_EQ(system_reset(), Midi{0xFF});
  EXPECT_EQ(system_reset().len, 1);
  EXPECT_EQ(led_colour(51, 123), (Midi{0xBF, 0x33, 0x7B}));
}

// The knob is sent as 71 + k (knob 7 gives 78). Each component goes as its low seven bits, then
// its high bit: 128 gives 0x00 0x01, 255 gives 0x7F 0x01, and 200 gives 0x48 0x01 (200 = 128 +
// 72). The 16 bytes make five full records and a last one holding F7.
TEST(DeviceProtocol, SplitsKnobColourComponentsIntoSevenBitHalves) {
  struct Case {
    int knob;
    Rgb colour;
    Bytes tail;
  };
  const Case cases[] = {
      {0, {0, 128, 255}, {0x3B, 0x10, 71, 0x01, 0x00, 0x00, 0x01, 0x7F, 0x01, 0xF7}},
      {7, {1, 127, 200}, {0x3B, 0x10, 78, 0x01, 0x00, 0x7F, 0x00, 0x48, 0x01, 0xF7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.knob);
    Bytes want{0xF0, 0x00, 0x21, 0x1D, 0x01, 0x01};
    want.insert(want.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(flatten(knob_colour(c.knob, c.colour), {3, 3, 3, 3, 3, 1}), want);
  }
}

// The status comes from the bytes after the six-byte head. The second of those bytes is the charge
// (0x4B = 75), and any later bytes are ignored. The head alone decodes to a reply with no status.
TEST(DeviceProtocol, DecodesStatusReplies) {
  const Bytes head{0x00, 0x21, 0x1D, 0x01, 0x01, 0x3A};
  auto body = [&](Bytes tail) {
    Bytes b = head;
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
  };

  auto off = decode_status(body({0x18}));  // power-off wins over the press
  ASSERT_TRUE(off && off->status);
  EXPECT_TRUE(off->status->power_off);
  EXPECT_FALSE(off->status->power);
  EXPECT_FALSE(off->status->plugged);
  EXPECT_FALSE(off->status->low_battery);
  EXPECT_FALSE(off->status->charge);

  auto press = decode_status(body({0x68, 0x4B, 0x99}));  // bytes past the charge are ignored
  ASSERT_TRUE(press && press->status);
  EXPECT_FALSE(press->status->power_off);
  EXPECT_TRUE(press->status->power);
  EXPECT_TRUE(press->status->plugged);
  EXPECT_TRUE(press->status->low_battery);
  EXPECT_EQ(press->status->charge, 75);

  auto bare = decode_status(head);
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->status);
}

// Refused are: an empty body, a head cut short, a body whose command byte is 0x39 instead of 0x3A,
// and a body from another maker. unhandled_sysex_line lists the body in decimal inside brackets
// and ends with a newline, giving [] when the body is empty.
TEST(DeviceProtocol, RefusesOtherBodies) {
  const Bytes bodies[] = {{},
                          {0x00, 0x21, 0x1D, 0x01, 0x01},
                          {0x00, 0x21, 0x1D, 0x01, 0x01, 0x39, 0x00},
                          {0x7E, 0x00, 0x06, 0x02}};
  for (const auto& b : bodies) {
    SCOPED_TRACE(b.size());
    EXPECT_FALSE(decode_status(b));
  }
  EXPECT_EQ(unhandled_sysex_line(Bytes{0x7E, 0x00, 0x06, 0x02}),
            "unhandled sysex [126, 0, 6, 2]\n");
  EXPECT_EQ(unhandled_sysex_line(Bytes{}), "unhandled sysex []\n");
}

}  // namespace
}  // namespace midi
