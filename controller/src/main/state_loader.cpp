// The loader's pass: sets, instances, current set name, views and patchers, in that order,
// each step holding its deadline from the due test until its answer is applied.
#include "main/state_loader.hpp"

#include <malloc.h>

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <string>

#include "controller/handle_osc.hpp"
#include "controller/instance_reload.hpp"
#include "controller/state_controller.hpp"
#include "main/main_loop.hpp"
#include "oscquery/reads.hpp"

namespace app {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto PASS_PERIOD = 200ms;
constexpr auto VIEWS_AFTER_INSTANCES = 500ms;

// What one loader keeps between passes: the time-out of each read, and the worker thread.
struct Pass {
  StateLoader& loader;
  asio::thread_pool& worker;
  oscquery::Patience sets{}, presets{}, instances{}, set_name{}, views{}, patchers{};
};

asio::awaitable<void> sets_step(Pass& pass) {
  StateLoader& loader = pass.loader;
  ReloadDeadline& deadline = loader.deadlines.sets_reload_at;
  auto held = co_await deadline.mutex.lock();
  if (!deadline.due(Clock::now())) co_return;
  // One of the two lists answering is enough: the other waits for the next announcement.
  if (auto sets = co_await oscquery::get_string_range(loader.endpoint, std::string(oscquery::SET_NAMES_PATH), &pass.sets)) {
    deadline.at.reset();
    auto guard = co_await loader.state_lock.lock();
    loader.state.set_set_names(std::move(*sets));
  }
  if (auto presets = co_await oscquery::get_string_range(loader.endpoint, std::string(oscquery::PRESET_NAMES_PATH), &pass.presets)) {
    deadline.at.reset();
    auto guard = co_await loader.state_lock.lock();
    loader.state.set_set_preset_names(std::move(*presets));
  }
}

// The model of an instance tree reply, built on the worker thread; none when the reply gives
// no instances.
asio::awaitable<std::optional<controller::InstanceModel>> build_model(Pass& pass, oscquery::Reply reply) {
  auto build = [&]() -> asio::awaitable<std::optional<controller::InstanceModel>> {
    if (pass.loader.on_instance_parse) pass.loader.on_instance_parse();
    auto instances = oscquery::instances_from_reply(reply);
    reply.reset();
    if (!instances) co_return std::nullopt;
    co_return controller::build_instance_model(std::move(*instances));
  };
  co_return co_await asio::co_spawn(pass.worker, build, asio::use_awaitable);
}

// Releases a replaced model on the worker thread and hands the freed memory back to the
// system: a large tree may have taken hundreds of MB.
void release(Pass& pass, controller::InstanceModel old) {
  asio::post(pass.worker, [old = std::move(old)]() mutable {
    old = {};
    ::malloc_trim(0);
  });
}

asio::awaitable<void> instances_step(Pass& pass) {
  StateLoader& loader = pass.loader;
  ReloadDeadline& deadline = loader.deadlines.instances_reload_at;
  auto held = co_await deadline.mutex.lock();
  if (!deadline.due(Clock::now())) co_return;
  auto reply = co_await oscquery::get_reply(loader.endpoint, std::string(oscquery::INSTANCES_PATH), &pass.instances);
  if (!reply) co_return;
  auto model = co_await build_model(pass, std::move(*reply));
  if (!model) co_return;
  deadline.at.reset();
  auto guard = co_await loader.state_lock.lock();
  controller::install_instance_model(loader.state, *model);
  // The views refer to the instances' parameters: read them again once the runner has settled.
  co_await loader.deadlines.views_reload_at.arm(Clock::now() + VIEWS_AFTER_INSTANCES);
  guard.unlock();
  release(pass, std::move(*model));
}

asio::awaitable<void> set_name_step(Pass& pass) {
  StateLoader& loader = pass.loader;
  ReloadDeadline& deadline = loader.deadlines.set_name_reload_at;
  auto held = co_await deadline.mutex.lock();
  if (!deadline.due(Clock::now())) co_return;
  auto answer = co_await oscquery::get_current_set_name(loader.endpoint, &pass.set_name);
  if (!answer) co_return;
  deadline.at.reset();
  auto guard = co_await loader.state_lock.lock();
  loader.state.set_set_current_name(std::move(*answer));
}

asio::awaitable<void> views_step(Pass& pass) {
  StateLoader& loader = pass.loader;
  ReloadDeadline& deadline = loader.deadlines.views_reload_at;
  auto held = co_await deadline.mutex.lock();
  if (!deadline.due(Clock::now())) co_return;
  auto views = co_await oscquery::get_views(loader.endpoint, &pass.views);
  if (!views) co_return;
  deadline.at.reset();
  auto guard = co_await loader.state_lock.lock();
  controller::StateController& state = loader.state;
  state.views().param_views = std::move(*views);
  state.views().sort();
  controller::index_view_addresses(state);
  controller::refresh_views(state);
}

asio::awaitable<void> patchers_step(Pass& pass) {
  StateLoader& loader = pass.loader;
  ReloadDeadline& deadline = loader.deadlines.patchers_reload_at;
  auto held = co_await deadline.mutex.lock();
  if (!deadline.due(Clock::now())) co_return;
  auto names = co_await oscquery::get_patcher_names(loader.endpoint, &pass.patchers);
  if (!names) co_return;
  deadline.at.reset();
  auto guard = co_await loader.state_lock.lock();
  controller::StateController& state = loader.state;
  state.menus().patcher_names = std::move(*names);
  std::stable_sort(state.menus().patcher_names.begin(), state.menus().patcher_names.end());
  state.update_common([&](controller::CommonContext& common) {
    common.patcher_count = state.menus().patcher_names.size();
  });
  state.handle_event(controller::ev::PatchersChanged{});
}

}  // namespace

asio::awaitable<void> state_loader(StateLoader& loader) {
  asio::thread_pool worker(1);
  Pass pass{loader, worker};
  while (loader.running.load(std::memory_order_relaxed)) {
    co_await pause(PASS_PERIOD);
    co_await sets_step(pass);
    co_await instances_step(pass);
    co_await set_name_step(pass);
    co_await views_step(pass);
    co_await patchers_step(pass);
  }
}

}  // namespace app
