// The typed records in which the controller reads parts of the runner's OSCQuery tree, and
// their strict readers. A record is read from a JSON object by its keys: undeclared keys are
// skipped, a missing required key or a value of the wrong JSON type makes it unreadable.
//
//   auto list = read_patcher_list(json);  // none: not the shape of a patcher list
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace oscquery {

using Json = nlohmann::json;

// An entry's "VALUE" (required).
template <typename T>
struct OSCQueryItem {
  T value;
};

// An entry's "CONTENTS" (optional: absent or null gives no contents).
template <typename T>
struct OSCQueryContents {
  std::optional<T> contents;
};

struct StringRangeItem {
  std::vector<std::string> vals;  // "VALS"
};

// "RANGE": absent or null, or an array of exactly one item.
struct StringRange {
  std::optional<StringRangeItem> range;
};

struct PatcherListItem {
  OSCQueryItem<std::string> created_at;
};

struct ParamViewListItem {
  OSCQueryItem<std::string> name;
  OSCQueryItem<std::vector<std::string>> params;
};

// "/vorn/patchers": patcher name to its entry.
using PatcherList = OSCQueryContents<std::map<std::string, OSCQueryContents<PatcherListItem>>>;
// "/vorn/inst/control/sets/views/list": entry key to its view.
using ParamViewList = OSCQueryContents<std::map<std::string, OSCQueryContents<ParamViewListItem>>>;

// Readers of the value types; each gives none for a value of another JSON type.
std::optional<std::string> read_string(const Json& value);
std::optional<std::vector<std::string>> read_strings(const Json& value);  // array of strings

// Result type of a reader: std::optional<T> -> T.
template <typename Read>
using ReadType = typename std::invoke_result_t<Read, const Json&>::value_type;

template <typename Read>
std::optional<OSCQueryItem<ReadType<Read>>> read_item(const Json& object, Read read_value) {
  if (!object.is_object()) return std::nullopt;
  const auto value = object.find("VALUE");
  if (value == object.end()) return std::nullopt;
  auto read = read_value(*value);
  if (!read) return std::nullopt;
  return OSCQueryItem<ReadType<Read>>{std::move(*read)};
}

template <typename Read>
std::optional<OSCQueryContents<ReadType<Read>>> read_contents(const Json& object, Read read_value) {
  if (!object.is_object()) return std::nullopt;
  const auto contents = object.find("CONTENTS");
  if (contents == object.end() || contents->is_null()) return OSCQueryContents<ReadType<Read>>{};
  auto read = read_value(*contents);
  if (!read) return std::nullopt;
  return OSCQueryContents<ReadType<Read>>{std::move(read)};
}

// An object whose every value reads with read_value, keyed by the object's keys.
template <typename Read>
std::optional<std::map<std::string, ReadType<Read>>> read_map(const Json& object, Read read_value) {
  if (!object.is_object()) return std::nullopt;
  std::map<std::string, ReadType<Read>> map;
  for (const auto& [key, value] : object.items()) {
    auto read = read_value(value);
    if (!read) return std::nullopt;
    map.emplace(key, std::move(*read));
  }
  return map;
}

std::optional<StringRange> read_string_range(const Json& object);
std::optional<PatcherList> read_patcher_list(const Json& reply);
std::optional<ParamViewList> read_param_view_list(const Json& reply);

// Parses JSON text whole into a value, refusing a key that occurs twice in one object (the
// plain parser keeps the later one). None when the text is not such JSON or is beyond the
// limits of a reply (util::REPLY_JSON).
std::optional<Json> parse_strict(std::string_view text);

// A "?RANGE" reply, read straight from the body text: strict JSON, then a StringRange.
std::optional<StringRange> read_string_range(std::string_view body);

}  // namespace oscquery
