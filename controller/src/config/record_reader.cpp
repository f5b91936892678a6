// Error texts and scalar conversions of the record readers.
#include "config/record_reader.hpp"

namespace config::detail {

std::string describe(const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::Kind::Null:
      return "null";
    case JsonValue::Kind::Bool:
      return std::string("boolean `") + (value.boolean ? "true" : "false") + "`";
    case JsonValue::Kind::Negative:
      return "integer `" + std::to_string(value.negative) + "`";
    case JsonValue::Kind::Unsigned:
      return "integer `" + std::to_string(value.unsigned_value) + "`";
    case JsonValue::Kind::Float:
      return "floating point `" + value.text + "`";
    case JsonValue::Kind::String:
      return "string \"" + value.text + "\"";
    case JsonValue::Kind::Array:
      return "sequence";
    case JsonValue::Kind::Object:
      return "map";
  }
  // This is reached only if kind holds a value outside the listed enumerators.
  return "value";
}

void invalid_type(const JsonValue& value, const std::string& expected) {
  throw Invalid{"invalid type: " + describe(value) + ", expected " + expected, value.offset};
}

// The error points at the end of the record, just after its closing brace, since the key has no
// position of its own.
void missing_field(const JsonValue& record, const char* key) {
  throw Invalid{std::string("missing field `") + key + "`", record.end_offset};
}

// Range is checked before kind. A negative integer, or a whole number above max, fails as "invalid
// value", while every other kind fails as "invalid type". For example, with max 255, 256 gives
// "invalid value: integer `256`, expected u8" and 1.0 gives "invalid type: floating point `1.0`,
// expected u8".
uint64_t read_unsigned(const JsonValue& value, uint64_t max, const char* type_name) {
  if (value.kind == JsonValue::Kind::Negative ||
      (value.kind == JsonValue::Kind::Unsigned && value.unsigned_value > max)) {
    throw Invalid{"invalid value: " + describe(value) + ", expected " + type_name, value.offset};
  }
  if (value.kind != JsonValue::Kind::Unsigned) invalid_type(value, type_name);
  return value.unsigned_value;
}

std::string read_string(const JsonValue& value) {
  if (value.kind != JsonValue::Kind::String) invalid_type(value, "a string");
  return value.text;
}

const std::vector<JsonValue>& read_sequence(const JsonValue& value) {
  if (value.kind != JsonValue::Kind::Array) invalid_type(value, "a sequence");
  return value.items;
}

}  // namespace config::detail
