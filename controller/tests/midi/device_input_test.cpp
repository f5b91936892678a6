// Tests of device MIDI decoding and SysEx collection.
#include "midi/device_input.hpp"

#include <gtest/gtest.h>

#include <string>

namespace midi {
namespace {

using Bytes = std::vector<uint8_t>;

// A readable form of an input, for comparing in tables.
std::string show(const DeviceInput& in) {
  // std::visit needs an overload for every alternative of DeviceInput, so a new alternative must
  // get a case here. The monostate "-" marks bytes that yielded no input.
  struct {
    std::string operator()(std::monostate) { return "-"; }
    std::string operator()(ButtonDown e) { return "down " + std::to_string(int(e.button)); }
    std::string operator()(ButtonUp e) { return "up " + std::to_string(int(e.button)); }
    std::string operator()(StepDown e) { return "step- " + std::to_string(e.encoder); }
    std::string operator()(StepUp e) { return "step+ " + std::to_string(e.encoder); }
    std::string operator()(Touch e) { return "touch " + std::to_string(e.number); }
    std::string operator()(GraphReset) { return "reset"; }
    std::string operator()(const Sysex& e) {
      std::string s = "sysex";
      for (auto b : e.body) s += " " + std::to_string(b);
      return s;
    }
    // The length counts every body byte received, including those dropped past the bound.
    std::string operator()(SysexTooLong e) { return "too long " + std::to_string(e.length); }
  } v;
  return std::visit(v, in);
}

// These pin the decoding on channel 16. Controls 0x03 and 0x33 are buttons: nonzero is down, and
// zero is up only for 0x03. Encoder value 0x01 steps up and 0x7F steps down, and any other value
// is ignored. Note-on 0x9F with notes 0 to 9 and a nonzero velocity is a touch. Note 10, velocity
// zero, note-off, channel 15 and 0xF8 give nothing, while 0xFF is a graph reset.
TEST(DeviceDecoder, DecodesControlsOnChannel16) {
  struct Case {
    Midi in;
    const char* out;
  };
  const Case cases[] = {
      {{0xBF, 0x03, 0x7F}, "down 0"},
      {{0xBF, 0x03, 0x00}, "up 0"},
      {{0xBF, 0x33, 0x01}, "down 1"},
      {{0xBF, 0x33, 0x00}, "-"},
      {{0xBF, 0x0E, 0x7F}, "step- 10"},
      {{0xBF, 0x0E, 0x01}, "step+ 10"},
      {{0xBF, 0x0E, 0x02}, "-"},
      {{0xBF, 0x4F, 0x01}, "step+ 9"},
      {{0xBF, 0x4F, 0x40}, "-"},
      {{0xBF, 0x47, 0x01}, "step+ 0"},
      {{0xBF, 0x48, 0x7F}, "step- 1"},
      {{0xBF, 0x4E, 0x01}, "step+ 7"},
      {{0xBF, 0x46, 0x01}, "-"},
      {{0xBF, 0x4F + 1, 0x01}, "-"},
      {{0x9F, 0x00, 0x40}, "touch 0"},
      {{0x9F, 0x09, 0x01}, "touch 9"},
      {{0x9F, 0x0A, 0x40}, "-"},
      {{0x9F, 0x05, 0x00}, "-"},
      {{0x8F, 0x05, 0x00}, "-"},
      {{0xBE, 0x03, 0x7F}, "-"},
      {{0xFF}, "reset"},
      {{0xF8}, "-"},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh decoder so no SysEx state carries over from the one before.
    DeviceDecoder d;
    SCOPED_TRACE(c.out);
    EXPECT_EQ(show(d.decode(c.in)), c.out);
  }
}

// Feeds pieces and returns what the last one yielded.
std::string feed(DeviceDecoder& d, std::initializer_list<Midi> pieces) {
  DeviceInput last;
  for (const Midi& m : pieces) last = d.decode(m);
  return show(last);
}

// SysEx arrives in records of one to three bytes. The body excludes F0 and F7, and bytes after F7
// in the same record are dropped. Bytes before F7 in an end record are kept, as in "two-byte end
// without a start" giving 29. A channel message in between empties the body, and a new F0 restarts
// collection.
TEST(DeviceDecoder, CollectsSysexFromPieces) {
  struct Case {
    const char* name;
    std::vector<Midi> pieces;
    const char* out;
  };
  const Case cases[] = {
      {"status reply",
       {{0xF0, 0x00, 0x21}, {0x1D, 0x01, 0x01}, {0x3A, 0x10, 0x64}, {0xF7}},
       "sysex 0 33 29 1 1 58 16 100"},
      {"end in a middle piece", {{0xF0, 0x01, 0x02}, {0x03, 0xF7, 0x00}}, "sysex 1 2 3"},
      {"end in a last piece", {{0xF0, 0x01, 0x02}, {0x03, 0x04, 0xF7}}, "sysex 1 2 3 4"},
      {"two-byte end", {{0xF0, 0x01, 0x02}, {0x03, 0xF7}}, "sysex 1 2 3"},
      {"two-byte middle", {{0xF0, 0x01, 0x02}, {0x03, 0x04}, {0xF7, 0x00}}, "sysex 1 2 3 4"},
      {"one-byte middle", {{0xF0, 0x01, 0x02}, {0x03}, {0xF7, 0x00, 0x00}}, "sysex 1 2 3"},
      {"data without a start", {{0x1D, 0x01, 0x01}, {0xF7}}, "sysex"},
      {"two-byte end without a start", {{0x1D, 0xF7}}, "sysex 29"},
      {"knob in between",
       {{0xF0, 0x01, 0x02}, {0xBF, 0x20, 0x00}, {0x03, 0x04, 0x05}, {0xF7}},
       "sysex"},
      {"note-off in between", {{0xF0, 0x01, 0x02}, {0x8F, 0x05, 0x00}, {0xF7}}, "sysex"},
      {"start after a lost end", {{0xF0, 0x01, 0x02}, {0xF0, 0x03, 0x04}, {0xF7}}, "sysex 3 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceDecoder d;
    DeviceInput last;
    for (const Midi& m : c.pieces) last = d.decode(m);
    EXPECT_EQ(show(last), c.out);
    // After each end nothing stays pending, so the next SysEx starts empty.
    EXPECT_TRUE(d.pending_sysex().empty());
  }
}

// After F0 00 21, two body bytes are pending, so length starts at 2 and each record adds 3. The
// loop goes at least 300 bytes past MAX_SYSEX_BODY. The pending body never grows past the bound,
// yet F7 reports the full count, and the next SysEx decodes normally.
TEST(DeviceDecoder, DropsSysexPastTheBoundAndRecovers) {
  DeviceDecoder d;
  d.decode({0xF0, 0x00, 0x21});
  std::size_t length = 2;
  while (length <= DeviceDecoder::MAX_SYSEX_BODY + 300) {
    EXPECT_EQ(show(d.decode({0x01, 0x02, 0x03})), "-");
    length += 3;
    ASSERT_LE(d.pending_sysex().size(), DeviceDecoder::MAX_SYSEX_BODY);
  }
  EXPECT_EQ(show(d.decode({0xF7})), "too long " + std::to_string(length));
  EXPECT_EQ(feed(d, {{0xF0, 0x00, 0x21}, {0x1D, 0xF7}}), "sysex 0 33 29");
}

}  // namespace
}  // namespace midi
