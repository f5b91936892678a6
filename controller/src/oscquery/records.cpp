// Readers of the typed OSCQuery records and the strict parser of range replies.
#include "oscquery/records.hpp"

namespace oscquery {

std::optional<std::string> read_string(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  return value.get<std::string>();
}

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

std::optional<StringRangeItem> read_string_range_item(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  const auto vals = object.find("VALS");
  if (vals == object.end()) return std::nullopt;
  auto strings = read_strings(*vals);
  if (!strings) return std::nullopt;
  return StringRangeItem{std::move(*strings)};
}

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
  if (name == object.end() || params == object.end()) return std::nullopt;
  auto name_item = read_item(*name, read_string);
  auto params_item = read_item(*params, read_strings);
  if (!name_item || !params_item) return std::nullopt;
  return ParamViewListItem{std::move(*name_item), std::move(*params_item)};
}

// A map of entries whose own contents read with read_value.
template <typename Read>
auto read_entries(Read read_value) {
  return [read_value](const Json& object) {
    return read_map(object, [&](const Json& entry) { return read_contents(entry, read_value); });
  };
}

// Builds a JSON value from the parser's events, refusing a repeated key in an object.
class StrictBuilder : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return add(nullptr); }
  bool boolean(bool value) override { return add(value); }
  bool number_integer(number_integer_t value) override { return add(value); }
  bool number_unsigned(number_unsigned_t value) override { return add(value); }
  bool number_float(number_float_t value, const string_t&) override { return add(value); }
  bool string(string_t& value) override { return add(std::move(value)); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(Json::object()); }
  bool key(string_t& name) override {
    if (stack_.back()->contains(name)) return false;
    key_ = std::move(name);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

  Json root;

 private:
  bool add(Json value) {
    place(std::move(value));
    return true;
  }
  // Stores the value where the parser stands and returns it.
  Json& place(Json value) {
    if (stack_.empty()) return root = std::move(value);
    Json& parent = *stack_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return parent.back();
    }
    return parent[key_] = std::move(value);
  }
  bool open(Json container) {
    stack_.push_back(&place(std::move(container)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  std::vector<Json*> stack_;  // open containers; each points into its parent
  std::string key_;
};

}  // namespace

std::optional<StringRange> read_string_range(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  const auto range = object.find("RANGE");
  if (range == object.end() || range->is_null()) return StringRange{};
  if (!range->is_array() || range->size() != 1) return std::nullopt;
  auto item = read_string_range_item(range->front());
  if (!item) return std::nullopt;
  return StringRange{std::move(item)};
}

std::optional<PatcherList> read_patcher_list(const Json& reply) {
  return read_contents(reply, read_entries(read_patcher_list_item));
}

std::optional<ParamViewList> read_param_view_list(const Json& reply) {
  return read_contents(reply, read_entries(read_param_view_list_item));
}

std::optional<Json> parse_strict(std::string_view text) {
  StrictBuilder builder;
  if (!Json::sax_parse(text, &builder, Json::input_format_t::json, /*strict=*/true)) {
    return std::nullopt;
  }
  return std::move(builder.root);
}

std::optional<StringRange> read_string_range(std::string_view body) {
  const auto value = parse_strict(body);
  if (!value) return std::nullopt;
  return read_string_range(*value);
}

}  // namespace oscquery
