/*
 * Bytes go to MidiParser::next one at a time, and only messages whose type is not None are kept.
 * The parser carries state between calls. A remembered status byte lets later data pairs form new
 * messages without repeating it. Real-time bytes between data bytes leave a half-built message
 * intact, while other status bytes discard it. Channels come out counted from 1, so a low nibble
 * of F means channel 16.
 */
#include "operators/midi_parser.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

using Msg = ops::MidiParser::Message;

std::vector<Msg> parse(ops::MidiParser& parser, std::initializer_list<int> bytes) {
  std::vector<Msg> out;
  for (int b : bytes) {
    const Msg m = parser.next(b);
    if (m.type != ops::MidiParser::None) out.push_back(m);
  }
  return out;
}

}  // namespace

TEST(MidiParser, RunningStatusCompletesFurtherNotes) {
  ops::MidiParser parser;
  // After 0x90 sets note-on for channel 1, the pairs (62, 100) and (60, 0) each complete a note
  // without a new status byte, which gives three messages.
  const auto msgs = parse(parser, {0x90, 60, 100, 62, 100, 60, 0});
  ASSERT_EQ(msgs.size(), 3u);
  EXPECT_EQ(msgs[0].a, 60);
  EXPECT_EQ(msgs[1].a, 62);
  EXPECT_EQ(msgs[2].b, 0);
  EXPECT_EQ(msgs[2].channel, 1);
}

TEST(MidiParser, NoteOffHasVelocityZero) {
  ops::MidiParser parser;
  // 0x8F is note-off on channel 16. It is reported as a Note whose b is 0, not its velocity of 90.
  const auto msgs = parse(parser, {0x8F, 64, 90});
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].type, ops::MidiParser::Note);
  EXPECT_EQ(msgs[0].b, 0);
  EXPECT_EQ(msgs[0].channel, 16);
}

TEST(MidiParser, RealTimeByteKeepsThePendingNote) {
  ops::MidiParser parser;
  // 0xF8, 0xFE and 0xFF each fall between a note number and its velocity, yet both notes still
  // complete.
  const auto msgs = parse(parser, {0x90, 60, 0xF8, 100, 0xFE, 62, 0xFF, 100});
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].a, 60);
  EXPECT_EQ(msgs[1].a, 62);
}

TEST(MidiParser, OtherStatusBytesDropThePendingNote) {
  ops::MidiParser parser;
  EXPECT_TRUE(parse(parser, {0x90, 60, 0xF0, 100, 0xF7, 60, 100}).empty());
  EXPECT_TRUE(parse(parser, {0x90, 60, 0xB0, 100}).empty());
}

TEST(MidiParser, DataBeforeAnyStatusGivesNothing) {
  ops::MidiParser parser;
  EXPECT_TRUE(parse(parser, {60, 100, 64}).empty());
}

TEST(MidiParser, PitchBendAroundTheCentre) {
  struct Case {
    int lsb, msb;
    double bend;
  };
  // The bend is (msb * 128 + lsb - 8192) / 8192. For example, (0, 64) gives 8192, which maps to 0;
  // (127, 127) gives 16383, which maps to 8191/8192; and (0, 0) maps to -1.
  constexpr Case CASES[] = {{0, 64, 0}, {127, 127, 8191.0 / 8192}, {0, 0, -1}};
  for (auto c : CASES) {
    SCOPED_TRACE(c.msb);
    ops::MidiParser parser;
    const auto msgs = parse(parser, {0xE0, c.lsb, c.msb});
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].type, ops::MidiParser::PitchBend);
    EXPECT_EQ(msgs[0].a, c.bend);
  }
}

TEST(MidiParser, OneDataByteMessages) {
  ops::MidiParser parser;
  // Program change and channel pressure each complete on a single data byte. 0xC2 has low nibble
  // 2, which is channel 3.
  const auto msgs = parse(parser, {0xC2, 5, 0xD3, 70});
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].type, ops::MidiParser::Program);
  EXPECT_EQ(msgs[0].channel, 3);
  EXPECT_EQ(msgs[1].type, ops::MidiParser::ChannelPressure);
}
