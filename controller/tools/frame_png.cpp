// Frame to PNG with libpng.
#include "frame_png.hpp"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace tools {

// Checks the inputs, then writes an 8-bit grayscale PNG of 128·scale by 64·scale pixels.
std::string write_frame_png(std::span<const uint8_t> pages, const std::string& path, int scale) {
  constexpr int W = 128, H = 64;
  // 128 × 64 pixels at one bit each makes 1024 bytes.
  if (pages.size() != W * H / 8) return "a frame has 1024 pixel bytes";
  if (scale < 1 || scale > 64) return "scale must be 1..64";
  // The unique_ptr closes the file on every return, including the error path after the long jump.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return "cannot open " + path;

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return "cannot set up libpng";
  }
  std::vector<uint8_t> row(std::size_t(W) * scale);
  // libpng long-jumps back here on a write error. Both structs are freed and an error text is
  // returned.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "cannot write " + path;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, W * scale, H * scale, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      // In page layout, pixel (x, y) is bit y % 8 of byte x + 128·(y / 8). For example, pixel (3,
      // 10) is bit 2 of byte 131.
      bool lit = (pages[x + W * (y / 8)] >> (y % 8)) & 1;
      for (int i = 0; i < scale; ++i) row[std::size_t(x) * scale + i] = lit ? 0xFF : 0x00;
    }
    // The same row buffer is written scale times, which stretches each display row vertically into
    // a square block.
    for (int i = 0; i < scale; ++i) png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return {};
}

}  // namespace tools
