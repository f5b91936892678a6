/*
 * The tests check the UTF-8 helpers on valid and malformed input. length counts characters, where
 * each malformed byte counts as one replacement. next decodes one character at pos and moves pos
 * past it. slice picks characters by index and count. lossy rewrites only the bytes that do not
 * decode.
 */
#include "display/utf8.hpp"

#include <gtest/gtest.h>

namespace display::utf8 {
namespace {

// One row of the table: a text and the number of characters length must find in it.
struct Case {
  const char* text;
  std::size_t length;
};
constexpr Case LENGTHS[] = {
    {"", 0},
    {"abc", 3},
    {"é↑═", 3},
    {"\xF0\x9F\x98\x80", 1},
    {"\xC3", 1},
    {"\xE2\x86", 2},  // cut short: each byte a replacement
    {"\xC0\xAF", 2},
    {"\xED\xA0\x80", 3},  // overlong, surrogate
    {"\xF4\x90\x80\x80", 4},
    {"a\x80z", 3},  // beyond U+10FFFF, stray continuation
};

TEST(Utf8, CountsCharactersNotBytes) {
  for (auto c : LENGTHS) {
    // The failing text is named in the report, because one test runs every row.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(length(c.text), c.length);
  }
}

TEST(Utf8, DecodesAndReplacesMalformedSequences) {
  std::string_view text = "A\xC3\xA9\xE2\x86\x91\xFF";
  std::size_t pos = 0;
  EXPECT_EQ(next(text, pos), U'A');
  EXPECT_EQ(next(text, pos), U'é');
  EXPECT_EQ(next(text, pos), U'↑');
  // A byte that starts no valid sequence gives REPLACEMENT and is still consumed, so pos ends at
  // text.size().
  EXPECT_EQ(next(text, pos), REPLACEMENT);
  EXPECT_EQ(pos, text.size());
}

TEST(Utf8, SlicesByCharacters) {
  EXPECT_EQ(slice("aé↑bc", 1, 2), "é↑");
  // A count past the end is cut to what remains ("bc"), and a start past the end gives an empty
  // slice.
  EXPECT_EQ(slice("aé↑bc", 3, 10), "bc");
  EXPECT_EQ(slice("abc", 5, 1), "");
}

}  // namespace
}  // namespace display::utf8

TEST(Utf8, LossyCopyReplacesOnlyMalformedBytes) {
  EXPECT_EQ(display::utf8::lossy("b\xC3\xA4r.wav"), "b\xC3\xA4r.wav");
  EXPECT_EQ(display::utf8::lossy("a\xFF"
                                 "b"),
            "a\xEF\xBF\xBD"
            "b");
  // The bytes that lossy writes for a malformed byte come through unchanged when they are already
  // in the input.
  EXPECT_EQ(display::utf8::lossy("\xEF\xBF\xBD"), "\xEF\xBF\xBD");
}
