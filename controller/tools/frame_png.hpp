// Writes a display frame as a PNG picture so that a person can look at a screen.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tools {

// pages: the 1024 pixel bytes of a frame (page layout). Each display pixel becomes a square of
// scale x scale picture pixels, white where lit, black elsewhere. Returns an error text, empty
// on success.
std::string write_frame_png(std::span<const uint8_t> pages, const std::string& path, int scale);

}  // namespace tools
