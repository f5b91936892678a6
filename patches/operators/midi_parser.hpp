// MIDI byte parser with running status: data bytes after a channel status byte complete typed
// messages. System real-time bytes (0xF8-0xFF) may fall between data bytes and leave the
// message being parsed alone; every other status byte replaces the status.
#pragma once

#include <cstdint>

namespace ops {

struct MidiParser {
  enum Type : int {
    None = -1,
    Note = 0,
    PolyPressure,
    Control,
    Program,
    ChannelPressure,
    PitchBend
  };

  struct Message {
    Type type = None;
    double a = 0;     // pitch, key, controller, program, pressure or bend (-1 .. 8191/8192)
    double b = 0;     // velocity (0 for Note Off), pressure or value
    int channel = 0;  // 1 .. 16
  };

  int64_t status = -1;      // last status byte; -1 before any
  int64_t first_data = -1;  // first data byte of a two-byte message; -1 when none is pending

  Message next(int64_t byte) {
    if (byte > 127) {
      if (byte < 0xF8) {
        status = byte & 0xFF;
        first_data = -1;
      }
      return {};
    }
    if (byte < 0 || status < 0) return {};
    const int channel = int(status & 0x0F) + 1;
    switch (status & 0xF0) {
      case 0xC0:
        return {Program, double(byte), 0, channel};
      case 0xD0:
        return {ChannelPressure, double(byte), 0, channel};
      case 0x80:
      case 0x90:
      case 0xA0:
      case 0xB0:
      case 0xE0:
        break;
      default:
        return {};
    }
    if (first_data < 0) {
      first_data = byte;
      return {};
    }
    const double d1 = double(first_data);
    const double d2 = double(byte);
    first_data = -1;
    switch (status & 0xF0) {
      case 0x80:
        return {Note, d1, 0, channel};
      case 0x90:
        return {Note, d1, d2, channel};
      case 0xA0:
        return {PolyPressure, d1, d2, channel};
      case 0xB0:
        return {Control, d1, d2, channel};
      default:
        return {PitchBend, (d2 * 128 + d1 - 8192) / 8192, 0, channel};
    }
  }
};

}  // namespace ops
