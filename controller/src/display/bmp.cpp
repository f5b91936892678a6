// One-bit BMP decoder.
#include "display/bmp.hpp"

#include <array>
#include <cstdlib>

#include "display/luma.hpp"
#include "display/rode_rizalay.hpp"

namespace display {

namespace {

constexpr std::size_t FILE_HEADER_SIZE = 14;
constexpr uint32_t INFO_HEADER_MIN_SIZE = 40;
constexpr uint32_t COMPRESSION_NONE = 0;

uint32_t u16_at(std::span<const uint8_t> b, std::size_t at) {
  return b[at] | b[at + 1] << 8;
}
uint32_t u32_at(std::span<const uint8_t> b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

}  // namespace

std::optional<Bitmap> decode_bmp(std::span<const uint8_t> file) {
  // 14 + 40 = 54 bytes cover every fixed header read below, the last of which ends at byte 49.
  if (file.size() < FILE_HEADER_SIZE + INFO_HEADER_MIN_SIZE) return std::nullopt;
  if (file[0] != 'B' || file[1] != 'M') return std::nullopt;
  uint64_t data_offset = u32_at(file, 10);
  uint32_t info_size = u32_at(file, 14);
  auto width = int32_t(u32_at(file, 18));
  auto height = int32_t(u32_at(file, 22));
  uint32_t planes = u16_at(file, 26), bits_per_pixel = u16_at(file, 28);
  uint32_t compression = u32_at(file, 30);
  uint32_t colours = u32_at(file, 46);
  if (info_size < INFO_HEADER_MIN_SIZE || planes != 1 || bits_per_pixel != 1 ||
      compression != COMPRESSION_NONE || width <= 0 || height == 0 || height == INT32_MIN)
    return std::nullopt;
  // A count of 0 means the full two-entry palette.
  if (colours == 0) colours = 2;
  if (colours > 2) return std::nullopt;

  // Palette entries are blue, green, red, reserved; a missing entry is unlit.
  uint64_t palette_at = FILE_HEADER_SIZE + uint64_t(info_size);
  // The palette follows the info header: with info_size 40 it starts at byte 54, and two entries
  // end at byte 62.
  if (palette_at + 4 * colours > file.size()) return std::nullopt;
  // Entries not present in the file stay false, that is unlit.
  std::array<bool, 2> lit{};
  for (uint32_t i = 0; i < colours; ++i) {
    auto e = file.subspan(palette_at + 4 * i, 4);
    lit[i] = luma_on(e[2], e[1], e[0]);
  }

  bool bottom_up = height > 0;
  // height == INT32_MIN was rejected above, so the absolute value fits in 32 bits.
  uint32_t rows = uint32_t(std::abs(int64_t(height)));
  // File rows are padded to 4 bytes, output rows to 1 byte: width 100 gives 16 bytes per file row
  // and 13 per output row. Computed in 64 bits so the bounds check cannot wrap.
  uint64_t file_stride = (uint64_t(width) + 31) / 32 * 4;
  if (data_offset + file_stride * rows > file.size()) return std::nullopt;

  Bitmap bmp;
  bmp.width = uint32_t(width);
  bmp.height = rows;
  uint32_t stride = (bmp.width + 7) / 8;
  bmp.bits.assign(std::size_t(stride) * rows, 0);
  for (uint32_t r = 0; r < rows; ++r) {
    // A bottom-up file stores the top row last, so output row 0 reads stored row rows - 1.
    uint32_t stored = bottom_up ? rows - 1 - r : r;
    const uint8_t* src = file.data() + data_offset + file_stride * stored;
    uint8_t* dst = bmp.bits.data() + std::size_t(stride) * r;
    for (uint32_t i = 0; i < stride; ++i) {
      uint8_t index_bits = src[i];
      // Map palette indices to lit bits: all four cases of the two-entry palette.
      uint8_t out = lit[1] ? index_bits : 0;
      if (lit[0]) out |= uint8_t(~index_bits);
      dst[i] = out;
    }
    // Bits past the width stay clear.
    if (uint32_t tail = bmp.width % 8) dst[stride - 1] &= uint8_t(0xFF << (8 - tail));
  }
  return bmp;
}

// Goes through draw_image, so unlit pixels are written too and the current render mode decides
// what they do.
void draw_bitmap(RodeRizalay& display, const Bitmap& bitmap, Point top_left) {
  draw_image(display, bitmap.view(), top_left);
}

}  // namespace display
