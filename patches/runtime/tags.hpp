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

// The message words of the generated objects.
inline constexpr MessageTag TAG_VALIN = sdbm("valin");      // a number box takes a value
inline constexpr MessageTag TAG_VALOUT = sdbm("valout");    // a number box reports its value
inline constexpr MessageTag TAG_FORMAT = sdbm("format");    // a number box's display format
inline constexpr MessageTag TAG_SETUP = sdbm("setup");      // an object announces itself
inline constexpr MessageTag TAG_BANGIN = sdbm("bangin");    // a button is banged
inline constexpr MessageTag TAG_BANGOUT = sdbm("bangout");  // a button reports its bang

struct TagEntry {
  MessageTag tag;
  const char* text;
};

// The words every class with number boxes, or with buttons, resolves.
inline constexpr TagEntry NUMBER_BOX_WORDS[] = {
    {TAG_VALIN, "valin"}, {TAG_VALOUT, "valout"}, {TAG_FORMAT, "format"}, {TAG_SETUP, "setup"}};
inline constexpr TagEntry BUTTON_WORDS[] = {{TAG_BANGIN, "bangin"}, {TAG_BANGOUT, "bangout"}};

// The text of tag in a table, or null when the table does not hold it.
template <std::size_t N>
constexpr const char* findTag(const TagEntry (&table)[N], MessageTag tag) {
  for (const auto& entry : table)
    if (entry.tag == tag) return entry.text;
  return nullptr;
}

}  // namespace VORN
