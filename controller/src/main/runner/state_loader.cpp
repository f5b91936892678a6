// The loader's pass: sets, instances, current set name, views and patchers, in that order,
// each step reading what its deadline says is due and applying a whole answer under the lock.
#include "main/runner/state_loader.hpp"

#include <malloc.h>

#include <algorithm>
#include <array>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "controller/handle_osc.hpp"
#include "controller/instance_reload.hpp"
#include "controller/state_controller.hpp"
#include "main/pause.hpp"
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

// One read of a step: `read` asks the runner and gives none when there is no answer (the
// deadline then stays armed); `apply` takes an answer with the controller lock held in its
// guard, and may give the lock up early.
template <typename Read, typename Apply>
struct Part {
  Read read;
  Apply apply;
};

// A part of a step that is due for arming `seen`: an answer empties the deadline (unless it
// was armed again meanwhile) and is applied under the controller lock.
template <typename Read, typename Apply>
asio::awaitable<void> take(StateLoader& loader, ReloadDeadline& deadline, std::uint64_t seen,
                           Part<Read, Apply> part) {
  auto answer = co_await part.read();
  if (!answer) co_return;
  co_await deadline.answered(seen);
  auto guard = co_await loader.state_lock.lock();
  if constexpr (std::is_void_v<decltype(part.apply(*answer, guard))>) {
    part.apply(*answer, guard);
  } else {
    co_await part.apply(*answer, guard);
  }
}

// Every step: tests its deadline, then takes its parts in order with no lock held while they
// read; the runner link may arm the deadline meanwhile.
template <typename... Parts>
asio::awaitable<void> step(StateLoader& loader, ReloadDeadline& deadline, Parts... parts) {
  const auto seen = co_await deadline.due(Clock::now());
  if (!seen) co_return;
  std::array<asio::awaitable<void>, sizeof...(Parts)> takes{
      take(loader, deadline, *seen, std::move(parts))...};
  for (asio::awaitable<void>& next : takes) co_await std::move(next);
}

// A read of the loader: the GET on the loop, and a whole reply judged on the worker thread, so
// that a large reply is parsed while the loop (the runner link above all) goes on. None when
// the read failed or the judge gives none.
template <typename Judge>
auto judged(Pass& pass, std::string_view path, oscquery::Patience& patience, Judge judge)
    -> asio::awaitable<std::invoke_result_t<Judge, oscquery::Reply&>> {
  using Answer = std::invoke_result_t<Judge, oscquery::Reply&>;
  auto reply = co_await oscquery::get_reply(pass.loader.endpoint, std::string(path), &patience);
  if (!reply) co_return std::nullopt;
  auto judge_reply = [&]() -> asio::awaitable<Answer> { co_return judge(*reply); };
  co_return co_await asio::co_spawn(pass.loader.worker, judge_reply, asio::use_awaitable);
}

// The model of an instance tree reply, on the worker thread; none when the reply gives no
// instances.
std::optional<controller::InstanceModel> build_model(Pass& pass, oscquery::Reply& reply) {
  if (pass.loader.on_instance_parse) pass.loader.on_instance_parse();
  auto instances = oscquery::instances_from_reply(reply);
  oscquery::Reply().swap(reply);  // the body may be large
  if (!instances) return std::nullopt;
  return controller::build_instance_model(std::move(*instances));
}

// Releases a replaced model on the worker thread and hands the freed memory back to the
// system: a large tree may have taken hundreds of MB.
void release(Pass& pass, controller::InstanceModel old) {
  asio::post(pass.loader.worker, [old = std::move(old)]() mutable {
    old = {};
    ::malloc_trim(0);
  });
}

asio::awaitable<void> install_model(Pass& pass, controller::InstanceModel& model,
                                    AsyncMutex::Guard& guard) {
  StateLoader& loader = pass.loader;
  controller::install_instance_model(loader.state, model);
  guard.unlock();
  // The views refer to the instances' parameters: read them again once the runner has settled.
  co_await loader.deadlines.views_reload_at.arm(Clock::now() + VIEWS_AFTER_INSTANCES);
  release(pass, std::move(model));
}

asio::awaitable<void> sets_step(Pass& pass) {
  StateLoader& loader = pass.loader;
  // One of the two lists answering is enough: the other waits for the next announcement.
  co_await step(loader, loader.deadlines.sets_reload_at,
                Part{[&] {
                       return judged(pass, oscquery::SET_NAMES_PATH, pass.sets,
                                     oscquery::string_range_from_reply);
                     },
                     [&](oscquery::Names& sets, AsyncMutex::Guard&) {
                       loader.state.set_set_names(std::move(sets));
                     }},
                Part{[&] {
                       return judged(pass, oscquery::PRESET_NAMES_PATH, pass.presets,
                                     oscquery::string_range_from_reply);
                     },
                     [&](oscquery::Names& presets, AsyncMutex::Guard&) {
                       loader.state.set_set_preset_names(std::move(presets));
                     }});
}

asio::awaitable<void> instances_step(Pass& pass) {
  co_await step(pass.loader, pass.loader.deadlines.instances_reload_at,
                Part{[&] {
                       return judged(
                           pass, oscquery::INSTANCES_PATH, pass.instances,
                           [&](oscquery::Reply& reply) { return build_model(pass, reply); });
                     },
                     [&](controller::InstanceModel& model, AsyncMutex::Guard& guard) {
                       return install_model(pass, model, guard);
                     }});
}

asio::awaitable<void> set_name_step(Pass& pass) {
  StateLoader& loader = pass.loader;
  co_await step(loader, loader.deadlines.set_name_reload_at,
                Part{[&] {
                       return judged(pass, oscquery::CURRENT_SET_NAME_PATH, pass.set_name,
                                     oscquery::current_set_name_from_reply);
                     },
                     [&](std::optional<std::string>& name, AsyncMutex::Guard&) {
                       loader.state.set_set_current_name(std::move(name));
                     }});
}

asio::awaitable<void> views_step(Pass& pass) {
  StateLoader& loader = pass.loader;
  co_await step(loader, loader.deadlines.views_reload_at,
                Part{[&] {
                       return judged(pass, oscquery::VIEWS_PATH, pass.views,
                                     oscquery::views_from_reply);
                     },
                     [&](std::vector<view::ParamView>& views, AsyncMutex::Guard&) {
                       controller::StateController& state = loader.state;
                       state.views().param_views = std::move(views);
                       state.views().sort();
                       controller::index_view_addresses(state);
                       controller::refresh_views(state);
                     }});
}

asio::awaitable<void> patchers_step(Pass& pass) {
  StateLoader& loader = pass.loader;
  co_await step(loader, loader.deadlines.patchers_reload_at,
                Part{[&] {
                       return judged(pass, oscquery::PATCHERS_PATH, pass.patchers,
                                     oscquery::patcher_names_from_reply);
                     },
                     [&](oscquery::Names& names, AsyncMutex::Guard&) {
                       controller::StateController& state = loader.state;
                       std::vector<std::string>& patchers = state.menus().patcher_names;
                       patchers = std::move(names);
                       std::stable_sort(patchers.begin(), patchers.end());
                       state.update_common([&](controller::CommonContext& common) {
                         common.patcher_count = patchers.size();
                       });
                       state.handle_event(controller::ev::PatchersChanged{});
                     }});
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
