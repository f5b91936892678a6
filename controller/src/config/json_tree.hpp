// A strict JSON document tree for the typed record readers: object members keep their order
// and duplicates, numbers keep their lexical kind, and every value knows where it was read,
// so errors can name a line and column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace config {

struct JsonError {
  std::string message;
  std::size_t line = 0;        // 1-based
  std::size_t column = 0;      // 1-based byte column
  bool beyond_limits = false;  // refused for its size or depth, not for what it says

  // "message at line L column C"
  std::string to_string() const;
};

struct JsonValue {
  enum class Kind : uint8_t { Null, Bool, Negative, Unsigned, Float, String, Array, Object };

  Kind kind = Kind::Null;
  bool boolean = false;
  int64_t negative = 0;  // Kind::Negative: an integer below zero
  uint64_t unsigned_value = 0;
  std::string text;  // Kind::String: the decoded string; Kind::Float: the number as written
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;
  std::size_t offset = 0;      // bytes read when the value (or its opening bracket) was complete
  std::size_t end_offset = 0;  // arrays and objects: bytes read at the closing bracket
};

// Nesting deeper than this is refused, so hostile files cannot exhaust the stack.
inline constexpr std::size_t MAX_JSON_DEPTH = 128;
// A longer text is refused before it is parsed; settings files are a few lines.
inline constexpr std::size_t MAX_JSON_BYTES = 1u << 20;

// Parses one JSON value followed only by white space, within the limits above.
std::variant<JsonValue, JsonError> parse_json(std::string_view text);

// The line and column of a byte offset (bytes read so far) in text.
JsonError error_at(std::string_view text, std::size_t offset, std::string message);

}  // namespace config
