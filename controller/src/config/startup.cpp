// Reading the startup file.
#include "config/startup.hpp"

#include "config/record_reader.hpp"

namespace config {
namespace {

// Absent or null gives nullopt. An empty array gives an engaged empty vector. Any item that is not
// a string throws Invalid at that item.
std::optional<std::vector<std::string>> read_args(const JsonValue* field) {
  if (!detail::given(field)) return std::nullopt;
  std::vector<std::string> args;
  for (const JsonValue& item : detail::read_sequence(*field)) {
    args.push_back(detail::read_string(item));
  }
  return args;
}

// The process is an object or a two-element array. An Invalid thrown here propagates to
// parse_startup's catch.
StartupProcess read_process(const JsonValue& value) {
  auto [cmd, args] = detail::record_fields<2>(value, "struct StartupProcess", {"cmd", "args"});
  if (!cmd) detail::missing_field(value, "cmd");
  return {detail::read_string(*cmd), read_args(args)};
}

}  // namespace

// Neither field is required, so "{}" parses to a StartupConfig with both fields absent. A null
// field is treated as absent.
std::variant<StartupConfig, JsonError> parse_startup(std::string_view text) {
  auto tree = parse_json(text);
  if (auto* error = std::get_if<JsonError>(&tree)) return *error;
  const JsonValue& root = std::get<JsonValue>(tree);
  try {
    auto [jack, apps] = detail::record_fields<2>(root, "struct StartupConfig", {"jack", "apps"});
    StartupConfig startup;
    if (detail::given(jack)) startup.jack = read_process(*jack);
    if (detail::given(apps)) {
      // apps is engaged before the loop, so "apps": [] yields an empty list rather than absent.
      startup.apps.emplace();
      for (const JsonValue& app : detail::read_sequence(*apps)) {
        startup.apps->push_back(read_process(app));
      }
    }
    return startup;
  } catch (const detail::Invalid& invalid) {
    return error_at(text, invalid.offset, invalid.message);
  }
}

}  // namespace config
