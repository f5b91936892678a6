// UTF-8 decoding.
#include "display/utf8.hpp"

namespace display::utf8 {

char32_t next(std::string_view text, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t extra;
  char32_t c, min;
  // The lead byte's high bits give the number of continuation bytes. min is the smallest code
  // point that length may carry, so overlong forms are caught below.
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, c = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, c = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, c = lead & 0x07, min = 0x10000;
  } else {
    ++pos;
    return REPLACEMENT;
  }
  // The last continuation byte sits at pos + extra, which must be below text.size().
  if (pos + extra >= text.size()) {  // cut short
    ++pos;
    return REPLACEMENT;
  }
  for (std::size_t i = 1; i <= extra; ++i) {
    unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so the next byte is read again as a fresh start.
      ++pos;
      return REPLACEMENT;
    }
    c = (c << 6) | (b & 0x3F);
  }
  // For example, C0 80 decodes to 0, which is below min 0x80, so it counts as malformed.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++pos;
    return REPLACEMENT;
  }
  pos += extra + 1;
  return c;
}

std::size_t length(std::string_view text) {
  std::size_t n = 0;
  // Each call advances pos by at least one byte, so the loop ends, and each malformed byte counts
  // as one character.
  for (std::size_t pos = 0; pos < text.size(); ++n) next(text, pos);
  return n;
}

std::string_view slice(std::string_view text, std::size_t start, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < start && pos < text.size(); ++i) next(text, pos);
  std::size_t begin = pos;
  for (std::size_t i = 0; i < count && pos < text.size(); ++i) next(text, pos);
  return text.substr(begin, pos - begin);
}

std::string lossy(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    // A correctly encoded U+FFFD also decodes to REPLACEMENT; comparing the bytes keeps it
    // unchanged. For example, "\xC3(" becomes EF BF BD followed by "(".
    if (next(text, pos) == REPLACEMENT && text.substr(start, 3) != "\xEF\xBF\xBD") {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(text.substr(start, pos - start));
    }
  }
  return out;
}

}  // namespace display::utf8
