// The loader's pass: sets, instances, current set name, views and patchers, in that order,
// each step holding its deadline from the due test until its answer is applied.
#include "main/state_loader.hpp"

#include <algorithm>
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

// What one loader keeps between passes: the time-out of each read.
struct Pass {
  StateLoader& loader;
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

asio::awaitable<void> instances_step(Pass& pass) {
  StateLoader& loader = pass.loader;
  ReloadDeadline& deadline = loader.deadlines.instances_reload_at;
  auto held = co_await deadline.mutex.lock();
  if (!deadline.due(Clock::now())) co_return;
  auto instances = co_await oscquery::get_instances(loader.endpoint, &pass.instances);
  if (!instances) co_return;
  deadline.at.reset();
  auto guard = co_await loader.state_lock.lock();
  controller::rebuild_instances(loader.state, std::move(*instances));
  // The views refer to the instances' parameters: read them again once the runner has settled.
  co_await loader.deadlines.views_reload_at.arm(Clock::now() + VIEWS_AFTER_INSTANCES);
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
  state.param_views = std::move(*views);
  state.sort_param_views();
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
  state.patcher_names = std::move(*names);
  std::stable_sort(state.patcher_names.begin(), state.patcher_names.end());
  state.update_common([&](controller::CommonContext& common) { common.patcher_count = state.patcher_names.size(); });
  state.handle_event(controller::ev::PatchersChanged{});
}

}  // namespace

asio::awaitable<void> state_loader(StateLoader& loader) {
  Pass pass{loader};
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
