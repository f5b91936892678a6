// Typed reading of records from a JSON tree, with the strict rules both settings files share:
// a record is an object (listed keys at most once, other keys skipped) or an array of exactly
// its values in field order; integers must be whole and within their field's range.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/json_tree.hpp"

namespace config::detail {

// Thrown inside a reader, turned into a JsonError at its entry point.
struct Invalid {
  std::string message;
  std::size_t offset;
};

// What a value is, for error texts: "integer `256`", "string \"x\"", "map", ...
std::string describe(const JsonValue& value);

[[noreturn]] void invalid_type(const JsonValue& value, const std::string& expected);

// The record's field values in field order; nullptr for a field the object does not have.
template <std::size_t N>
std::array<const JsonValue*, N> record_fields(const JsonValue& value, const std::string& record,
                                              const std::array<const char*, N>& keys) {
  std::array<const JsonValue*, N> fields{};
  if (value.kind == JsonValue::Kind::Array) {
    if (value.items.size() != N) {
      throw Invalid{"invalid length " + std::to_string(value.items.size()) + ", expected " +
                        record + " with " + std::to_string(N) + " elements",
                    value.end_offset};
    }
    for (std::size_t i = 0; i < N; ++i) fields[i] = &value.items[i];
    return fields;
  }
  if (value.kind != JsonValue::Kind::Object) invalid_type(value, record);
  for (const auto& [name, member] : value.members) {
    for (std::size_t i = 0; i < N; ++i) {
      if (name != keys[i]) continue;
      if (fields[i]) throw Invalid{"duplicate field `" + name + "`", member.offset};
      fields[i] = &member;
    }
  }
  return fields;
}

// A required field that the object lacks.
[[noreturn]] void missing_field(const JsonValue& record, const char* key);

// Present and not null.
inline bool given(const JsonValue* field) {
  return field && field->kind != JsonValue::Kind::Null;
}

uint64_t read_unsigned(const JsonValue& value, uint64_t max, const char* type_name);
std::string read_string(const JsonValue& value);
const std::vector<JsonValue>& read_sequence(const JsonValue& value);

}  // namespace config::detail
