// Readers of the typed OSCQuery records and the strict parser of range replies.
#include "oscquery/records.hpp"

#include "util/outside_json.hpp"

namespace oscquery {

std::optional<std::string> read_string(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

// Any item that is not a string makes the whole array unreadable, so a partly read list is never
// returned; an empty array reads as an empty list.
std::optional<std::vector<std::string>> read_strings(const Json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<std::string> strings;
  strings.reserve(value.size());
  for (const Json& item : value) {
    if (!item.is_string()) return std::nullopt;
    strings.push_back(item.get<std::string>());
  }
  return strings;
}

namespace {

// "VALS" is required and must be an array of strings only; other keys of the item are skipped.
std::optional<StringRangeItem> read_string_range_item(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  const auto vals = object.find("VALS");
  if (vals == object.end()) return std::nullopt;
  auto strings = read_strings(*vals);
  if (!strings) return std::nullopt;
  return StringRangeItem{std::move(*strings)};
}

// The entry is read only through "created_at", an object whose "VALUE" must be a string; any other
// key of the entry is ignored.
std::optional<PatcherListItem> read_patcher_list_item(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  const auto created_at = object.find("created_at");
  if (created_at == object.end()) return std::nullopt;
  auto item = read_item(*created_at, read_string);
  if (!item) return std::nullopt;
  return PatcherListItem{std::move(*item)};
}

std::optional<ParamViewListItem> read_param_view_list_item(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  const auto name = object.find("name");
  const auto params = object.find("params");
  // Both keys are required: "name" must carry a string "VALUE" and "params" an array of strings as
  // its "VALUE", or the view entry is unreadable.
  if (name == object.end() || params == object.end()) return std::nullopt;
  auto name_item = read_item(*name, read_string);
  auto params_item = read_item(*params, read_strings);
  if (!name_item || !params_item) return std::nullopt;
  return ParamViewListItem{std::move(*name_item), std::move(*params_item)};
}

// A map of entries whose own contents read with read_value.
template <typename Read>
auto read_entries(Read read_value) {
  // The reader captures read_value by copy, so the returned lambda outlives this call. Each map
  // value is itself wrapped in "CONTENTS", and one unreadable entry makes the whole map
  // unreadable.
  return [read_value](const Json& object) {
    return read_map(object, [&](const Json& entry) { return read_contents(entry, read_value); });
  };
}

}  // namespace

std::optional<StringRange> read_string_range(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  const auto range = object.find("RANGE");
  // An absent or null "RANGE" is a readable reply with no range, which callers must tell apart
  // from an unreadable one.
  if (range == object.end() || range->is_null()) return StringRange{};
  // Exactly one range item is accepted: an empty array, or an array with two items, gives none
  // rather than the first item.
  if (!range->is_array() || range->size() != 1) return std::nullopt;
  auto item = read_string_range_item(range->front());
  if (!item) return std::nullopt;
  return StringRange{std::move(item)};
}

std::optional<PatcherList> read_patcher_list(const Json& reply) {
  // The reply nests twice, for example {"CONTENTS": {"a": {"CONTENTS": {"created_at": {"VALUE":
  // "t"}}}}} reads as patcher "a".
  return read_contents(reply, read_entries(read_patcher_list_item));
}

std::optional<ParamViewList> read_param_view_list(const Json& reply) {
  return read_contents(reply, read_entries(read_param_view_list_item));
}

std::optional<Json> parse_strict(std::string_view text) {
  return util::read_outside_json(text, util::REPLY_JSON, "in a reply", util::RepeatedKeys::Refused);
}

std::optional<StringRange> read_string_range(std::string_view body) {
  const auto value = parse_strict(body);
  if (!value) return std::nullopt;
  // A body that fails strict parsing and a body of the wrong shape both end as none here.
  return read_string_range(*value);
}

}  // namespace oscquery
