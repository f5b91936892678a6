// UTF-8 text measured and cut in characters (code points), never in bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace display::utf8 {

inline constexpr char32_t REPLACEMENT = 0xFFFD;

// The code point starting at byte pos, advancing pos past it. A malformed sequence (bad lead
// or continuation byte, overlong form, surrogate, beyond U+10FFFF, cut short) gives REPLACEMENT
// and advances by one byte. pos must be < text.size().
char32_t next(std::string_view text, std::size_t& pos);

// The text with every malformed sequence replaced by U+FFFD, as `next` reads it.
std::string lossy(std::string_view text);

// Number of characters.
std::size_t length(std::string_view text);

// At most count characters starting at character start (empty when start is past the end).
std::string_view slice(std::string_view text, std::size_t start, std::size_t count);

}  // namespace display::utf8
