// The seven reads of the runner's tree and what each makes of its reply.
#include "oscquery/reads.hpp"

#include <iostream>

#include "oscquery/records.hpp"
#include "util/outside_json.hpp"

namespace oscquery {

namespace asio = boost::asio;

namespace {

// The body as free-form JSON; none when it is not JSON or it is beyond the limits of a reply.
std::optional<Json> parse_reply(const Reply& reply) {
  return util::read_outside_json(reply, util::REPLY_JSON, "in a reply");
}

// value["VALUE"] when it is a string.
std::optional<std::string> string_value(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto found = value.find("VALUE");
  if (found == value.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

std::optional<std::string> version_from_reply(const Reply& reply) {
  const auto value = parse_reply(reply);
  return value ? string_value(*value) : std::nullopt;
}

std::optional<Names> string_range_from_reply(const Reply& reply) {
  auto range = read_string_range(std::string_view(reply));
  if (!range) return std::nullopt;
  if (!range->range) return Names{};
  return std::move(range->range->vals);
}

std::optional<patcher::InstanceMap> instances_from_reply(const Reply& reply) {
  const auto value = parse_reply(reply);
  if (!value) return std::nullopt;
  auto instances = patcher::PatcherInst::parse_all(*value);
  if (!instances) std::cerr << "err parsing instances\n";
  return instances;
}

std::optional<std::optional<std::string>> current_set_name_from_reply(const Reply& reply) {
  const auto value = parse_reply(reply);
  if (!value) return std::nullopt;
  return std::optional<std::optional<std::string>>(string_value(*value));
}

std::optional<std::vector<view::ParamView>> views_from_reply(const Reply& reply) {
  const auto value = parse_reply(reply);
  if (!value) return std::nullopt;
  return view::ParamView::parse_all(*value);
}

std::optional<Names> patcher_names_from_reply(const Reply& reply) {
  const auto value = parse_reply(reply);
  if (!value) return std::nullopt;
  const auto list = read_patcher_list(*value);
  if (!list) return std::nullopt;
  Names names;
  if (list->contents) {
    for (const auto& [name, entry] : *list->contents) names.push_back(name);
  }
  return names;
}

namespace {

// What a read of path that finds no runner writes to standard error.
std::string_view no_runner_line(std::string_view path) {
  if (path == INSTANCES_PATH) return "err getting instances\n";
  if (path == CURRENT_SET_NAME_PATH) return "err getting current set name\n";
  return {};
}

}  // namespace

asio::awaitable<std::optional<Reply>> get_reply(Endpoint endpoint, std::string path,
                                                Patience* patience) {
  GetResult got = co_await http_get(endpoint, path, patience);
  if (!got.body && got.failure == GetFailure::NoReply) std::cerr << no_runner_line(path);
  co_return std::move(got.body);
}

}  // namespace oscquery
