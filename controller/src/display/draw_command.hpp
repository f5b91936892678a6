// One display frame as it travels to the display port: "RODERIZA" and a 1024-byte page buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace display {

inline constexpr std::size_t FRAME_TAG_SIZE = 8;
inline constexpr std::size_t PAGE_BUFFER_SIZE = 1024;
inline constexpr std::size_t FRAME_SIZE = FRAME_TAG_SIZE + PAGE_BUFFER_SIZE;

// Byte x + 128 * (y / 8) of the page buffer holds pixel (x, y) in bit y % 8.
using DrawCommand = std::array<uint8_t, FRAME_SIZE>;

}  // namespace display
