// Message tags and object ids: the sdbm hash of their text, written as constants; resolveTag
// maps a hash back to its text through a class's table.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/types.hpp"

namespace VORN {

// h = c + (h << 6) + (h << 16) - h over the bytes, modulo 2^32. For constants and tests only:
// generated code holds the results.
constexpr MessageTag sdbm(std::string_view text) {
  std::uint32_t h = 0;
  for (char c : text) h = std::uint32_t(static_cast<unsigned char>(c)) + (h << 6) + (h << 16) - h;
  return h;
}

struct TagEntry {
  MessageTag tag;
  const char* text;
};

// The text of tag in a table, or null when the table does not hold it.
template <std::size_t N>
constexpr const char* findTag(const TagEntry (&table)[N], MessageTag tag) {
  for (const auto& entry : table)
    if (entry.tag == tag) return entry.text;
  return nullptr;
}

}  // namespace VORN
