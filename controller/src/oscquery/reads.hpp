// The controller's reads of the runner's OSCQuery tree. Each read is one HTTP GET (see
// http_get) whose reply, when it came whole, a pure function turns into the read's result, so
// replies can be judged without a socket. A read that failed in any way (no runner, a reply
// cut short or not whole in time, one too large) is no answer and is never judged.
//
//   auto reply = co_await get_reply(endpoint, std::string(INSTANCES_PATH));
//   if (reply) instances = instances_from_reply(*reply);  // none: keep the old model
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "oscquery/http_get.hpp"
#include "patcher/patcher_inst.hpp"
#include "view/param_view.hpp"

namespace oscquery {

using Reply = std::string;  // the body of a whole reply
using Names = std::vector<std::string>;

inline constexpr std::string_view VERSION_PATH = "/vorn/info/version?VALUE";
inline constexpr std::string_view SET_NAMES_PATH = "/vorn/inst/control/sets/load?RANGE";
inline constexpr std::string_view PRESET_NAMES_PATH = "/vorn/inst/control/sets/presets/load?RANGE";
inline constexpr std::string_view INSTANCES_PATH = "/vorn/inst";
inline constexpr std::string_view CURRENT_SET_NAME_PATH = "/vorn/inst/control/sets/current/name";
inline constexpr std::string_view VIEWS_PATH = "/vorn/inst/control/sets/views/list";
inline constexpr std::string_view PATCHERS_PATH = "/vorn/patchers";

// The version text when "VALUE" is a string.
std::optional<std::string> version_from_reply(const Reply& reply);
// The "VALS" of a "?RANGE" reply; a present empty list when it has no "RANGE".
std::optional<Names> string_range_from_reply(const Reply& reply);
// A malformed tree prints "err parsing instances".
std::optional<patcher::InstanceMap> instances_from_reply(const Reply& reply);
// No answer (none), or an answer: the set name, empty when there is no current set.
std::optional<std::optional<std::string>> current_set_name_from_reply(const Reply& reply);
// A body that is not JSON gives none.
std::optional<std::vector<view::ParamView>> views_from_reply(const Reply& reply);
// The patcher names (sorted by the map); none when any entry lacks its "created_at" text.
std::optional<Names> patcher_names_from_reply(const Reply& reply);

// The whole reply to a GET of path, for a *_from_reply; none when the read failed. This is
// where every read is judged a reply or a failure; a read of the instances or of the current
// set name that finds no runner says so on standard error ("err getting instances", "err
// getting current set name"). The loader judges the reply on its worker thread.
boost::asio::awaitable<std::optional<Reply>> get_reply(Endpoint endpoint, std::string path,
                                                       Patience* patience = nullptr);

}  // namespace oscquery
