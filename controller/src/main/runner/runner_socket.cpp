// The runner link: connection attempts, the first queries and the full reload, and the
// frames received on the connection.
#include "main/runner/runner_socket.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>
#include <string>

#include "controller/state_controller.hpp"
#include "main/osc/osc_socket.hpp"
#include "main/pause.hpp"
#include "main/runner/ws_sink.hpp"
#include "oscquery/reads.hpp"
#include "oscquery/records.hpp"
#include "util/address_match.hpp"
#include "util/osc_packet.hpp"
#include "util/outside_json.hpp"

namespace app {

namespace asio = boost::asio;
namespace beast = boost::beast;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto TUPLE = asio::as_tuple(asio::use_awaitable);
constexpr auto RECONNECT_PAUSE = 100ms;
constexpr auto FIRST_RELOAD = 500ms;      // instances, sets, current set name
constexpr auto SECOND_RELOAD = 1000ms;    // views and patchers
constexpr auto ANNOUNCED_RELOAD = 100ms;  // patchers or views announced as added or removed

// Asked on every new connection, before any other OSC, so that the runner reports them.
constexpr const char* FIRST_QUERIES[] = {"/vorn/jack/transport/sync",
                                         "/vorn/jack/transport/rolling", "/vorn/jack/transport/bpm",
                                         "/vorn/inst/control/sets/current/name"};

// The upgrade of "/" to a WebSocket, bounded by the endpoint's read time-out; none when the
// runner refuses, fails or does not answer in time.
asio::awaitable<std::shared_ptr<WsSink::Stream>> open_websocket(
    const oscquery::Endpoint& endpoint) {
  auto stream = std::make_shared<WsSink::Stream>(co_await asio::this_coro::executor);
  auto& tcp = beast::get_lowest_layer(*stream);
  tcp.expires_after(endpoint.timeout);
  auto [connect_ec] = co_await tcp.async_connect(endpoint.address, TUPLE);
  if (connect_ec) co_return nullptr;
  const std::string host =
      endpoint.address.address().to_string() + ":" + std::to_string(endpoint.address.port());
  auto [handshake_ec] = co_await stream->async_handshake(host, "/", TUPLE);
  if (handshake_ec) co_return nullptr;
  tcp.expires_never();  // the connection stays open for as long as the runner keeps it
  co_return stream;
}

// "PATH_ADDED" and "PATH_REMOVED": arms the deadline of what the path belongs to.
asio::awaitable<void> on_path_changed(RunnerLink& link, const std::string& path) {
  auto& deadlines = link.deadlines;
  if (util::is_instance_path(path)) {
    co_await deadlines.instances_reload_at.arm(Clock::now());
  } else if (util::is_patcher_path(path)) {
    co_await deadlines.patchers_reload_at.arm(Clock::now() + ANNOUNCED_RELOAD);
  } else if (util::is_view_list_path(path)) {
    co_await deadlines.views_reload_at.arm(Clock::now() + ANNOUNCED_RELOAD);
  }
}

// "ATTRIBUTES_CHANGED" of the set list or the preset list: the names it carries.
asio::awaitable<void> on_attributes_changed(RunnerLink& link, const nlohmann::json& data) {
  const auto path = data.find("FULL_PATH");
  if (path == data.end() || !path->is_string()) co_return;
  const bool sets = *path == "/vorn/inst/control/sets/load";
  const bool presets = *path == "/vorn/inst/control/sets/presets/load";
  if (!sets && !presets) co_return;
  auto range = oscquery::read_string_range(data);
  if (!range) co_return;
  std::vector<std::string> names =
      range->range ? std::move(range->range->vals) : std::vector<std::string>{};
  auto guard = co_await link.state_lock.lock();
  if (sets) {
    link.state.set_set_names(std::move(names));
  } else {
    link.state.set_set_preset_names(std::move(names));
  }
}

asio::awaitable<void> on_text(RunnerLink& link, const std::string& text) {
  const auto parsed =
      util::read_outside_json(text, util::NOTIFICATION_JSON, "in a runner notification");
  if (!parsed || !parsed->is_object()) co_return;
  const nlohmann::json& notification = *parsed;
  const auto command = notification.find("COMMAND");
  const auto data = notification.find("DATA");
  if (command == notification.end() || !command->is_string() || data == notification.end())
    co_return;
  if ((*command == "PATH_ADDED" || *command == "PATH_REMOVED") && data->is_string()) {
    co_await on_path_changed(link, data->get<std::string>());
  } else if (*command == "ATTRIBUTES_CHANGED" && data->is_object()) {
    co_await on_attributes_changed(link, *data);
  }
}

// One OSC message per binary frame; bundles and undecodable frames are ignored.
asio::awaitable<void> on_binary(RunnerLink& link, std::span<const char> frame) {
  if (!link.handle_osc || (!frame.empty() && frame[0] == '#')) co_return;
  auto messages = decode_osc_packet(frame);
  if (!messages || messages->size() != 1) co_return;
  auto guard = co_await link.state_lock.lock();
  co_await link.handle_osc(messages->front());
}

asio::awaitable<void> receive(RunnerLink& link, WsSink::Stream& stream) {
  beast::flat_buffer buffer;
  for (;;) {
    auto [ec, n] = co_await stream.async_read(buffer, TUPLE);
    if (ec) co_return;  // the runner closed the connection, or it broke
    if (stream.got_text()) {
      co_await on_text(link, beast::buffers_to_string(buffer.data()));
    } else {
      co_await on_binary(link, {static_cast<const char*>(buffer.data().data()), buffer.size()});
    }
    buffer.consume(buffer.size());
  }
}

// The first full read of the runner's state after a connection.
asio::awaitable<void> schedule_full_reload(ReloadDeadlines& deadlines) {
  const auto first = Clock::now() + FIRST_RELOAD;
  const auto second = Clock::now() + SECOND_RELOAD;
  co_await deadlines.instances_reload_at.arm(first);
  co_await deadlines.sets_reload_at.arm(first);
  co_await deadlines.set_name_reload_at.arm(first);
  co_await deadlines.views_reload_at.arm(second);
  co_await deadlines.patchers_reload_at.arm(second);
}

}  // namespace

asio::awaitable<void> runner_socket(RunnerLink& link) {
  oscquery::Patience patience;  // a slow runner is waited for longer at each attempt
  while (link.running.load(std::memory_order_relaxed)) {
    // The version read tells whether the runner is listening; a reply without a version
    // text still lets the connection go on.
    const auto reply =
        co_await oscquery::http_get(link.endpoint, std::string(oscquery::VERSION_PATH), &patience);
    if (!reply.body) {
      co_await pause(RECONNECT_PAUSE);
      continue;
    }
    if (auto version = oscquery::version_from_reply(*reply.body)) {
      auto guard = co_await link.state_lock.lock();
      link.state.session().runner_version = std::move(*version);
    }

    auto stream = co_await open_websocket(link.endpoint);
    if (!stream) {
      co_await pause(RECONNECT_PAUSE);
      continue;
    }
    {
      auto guard = co_await link.state_lock.lock();
      auto sink = std::make_shared<WsSink>(stream);
      for (const char* address : FIRST_QUERIES) co_await sink->send(util::osc_packet(address));
      link.state.set_ws(std::move(sink));
    }
    co_await schedule_full_reload(link.deadlines);
    co_await receive(link, *stream);
    co_await pause(RECONNECT_PAUSE);
  }
}

}  // namespace app
