// The controller's reads of the runner's OSCQuery tree. Each read is one HTTP GET (see
// http_get) whose reply a pure function turns into the read's result, so replies can be
// judged without a socket: `*_from_reply(none)` is the outcome when the runner gave no reply.
//
//   auto instances = co_await get_instances(endpoint);  // none: keep the old model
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

using Reply = std::optional<std::string>;  // a body, or none for no reply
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
// No reply prints "err getting instances"; a malformed tree "err parsing instances".
std::optional<patcher::InstanceMap> instances_from_reply(const Reply& reply);
// No answer (none), or an answer: the set name, empty when there is no current set. No
// reply prints "err getting current set name".
std::optional<std::optional<std::string>> current_set_name_from_reply(const Reply& reply);
// No reply answers an empty list; a body that is not JSON gives none.
std::optional<std::vector<view::ParamView>> views_from_reply(const Reply& reply);
// The patcher names (sorted by the map); none when any entry lacks its "created_at" text.
std::optional<Names> patcher_names_from_reply(const Reply& reply);

// The reads. Each yields what its *_from_reply makes of the reply, except that a read that
// ran out of time or was refused for its size (GetResult::failed) yields nothing at all:
// a failed read is never taken for an answer. `patience`, when given, sets the time-out.
boost::asio::awaitable<std::optional<std::string>> get_runner_version(Endpoint endpoint,
                                                                      Patience* patience = nullptr);
boost::asio::awaitable<std::optional<Names>> get_string_range(Endpoint endpoint, std::string path,
                                                              Patience* patience = nullptr);
boost::asio::awaitable<std::optional<patcher::InstanceMap>> get_instances(
    Endpoint endpoint, Patience* patience = nullptr);
boost::asio::awaitable<std::optional<std::optional<std::string>>> get_current_set_name(
    Endpoint endpoint, Patience* patience = nullptr);
boost::asio::awaitable<std::optional<std::vector<view::ParamView>>> get_views(
    Endpoint endpoint, Patience* patience = nullptr);
boost::asio::awaitable<std::optional<Names>> get_patcher_names(Endpoint endpoint,
                                                               Patience* patience = nullptr);

// The reply to a GET of path for a *_from_reply (none inside: no runner); none when the read
// failed. For callers that judge the reply elsewhere (the instance tree, on a worker thread).
boost::asio::awaitable<std::optional<Reply>> get_reply(Endpoint endpoint, std::string path,
                                                       Patience* patience = nullptr);

}  // namespace oscquery
