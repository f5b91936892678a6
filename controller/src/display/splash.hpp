// The splash picture: a 128 x 64 one-bit BMP file kept in the program, decoded once on first use.
#pragma once

#include <array>
#include <cstdint>

#include "display/bmp.hpp"

namespace display {

inline constexpr std::size_t SPLASH_BMP_SIZE = 1086;

// A complete BMP file: 14-byte file header, 40-byte information header (128 x 64, bottom-up,
// 1 bit per pixel, uncompressed, 5669 pixels per metre), a black/white palette, 1024 bytes of
// pixel rows.
extern const std::array<uint8_t, SPLASH_BMP_SIZE> SPLASH_BMP;

// SPLASH_BMP decoded; the first call decodes it and the result lives for the whole run. Throws
// std::logic_error "to create bitmap from included bitmap data" if the stored file is broken.
const Bitmap& splash_bitmap();

}  // namespace display
