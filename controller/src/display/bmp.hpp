// Decoding of one-bit BMP files into images the display can draw.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "display/geometry.hpp"
#include "display/image.hpp"

namespace display {

class RodeRizalay;

// A decoded picture: rows from the top, leftmost pixel in the top bit, a set bit where the
// palette colour is lit (luma at least half scale).
struct Bitmap {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> bits;

  ImageView view() const { return {bits, width, height}; }
};

// Uncompressed 1 bit per pixel, a palette of up to two colours, rows stored bottom-up (positive
// height) or top-down (negative height), each padded to 4 bytes. Anything else, or a file too
// short for what its headers announce, gives nothing.
std::optional<Bitmap> decode_bmp(std::span<const uint8_t> file);

// Draws the picture with its top-left corner at the given point, every pixel through the pixel
// writer.
void draw_bitmap(RodeRizalay& display, const Bitmap& bitmap, Point top_left);

}  // namespace display
