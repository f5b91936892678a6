// A knob step from the device event to the runner: the event through both state machines, the
// command drain and the WebSocket send until the frame has gone out (the display loop's share
// of a step), and on to the stand-in runner's receipt of it. Goal: well within one 23 ms
// display period.
#include <benchmark/benchmark.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <memory>

#include "controller/runner_cmds.hpp"
#include "controller/state_controller.hpp"
#include "main/runner/ws_sink.hpp"
#include "temp_dir.hpp"
#include "testkit/stand_in_runner.hpp"

namespace {

namespace asio = boost::asio;

// The controller on a parameter page of one instance, connected to the stand-in runner.
struct KnobWorld {
  KnobWorld() {
    auto stream = std::make_shared<app::WsSink::Stream>(io);
    boost::beast::get_lowest_layer(*stream).connect(
        {asio::ip::address_v4::loopback(), runner.port()});
    stream->handshake("127.0.0.1", "/");
    state.set_ws(std::make_shared<app::WsSink>(stream));
    param::Param p;
    p.full_path = "/vorn/inst/0/params/cutoff";
    p.normalized_path = p.full_path + "/normalized";
    p.normalized = 0.5;
    state.model().params.push_back(p);
    state.model().instance_params = {{0}};
    state.update_common([](controller::CommonContext& c) { c.device_param_pages = {1}; });
    state.handle_event(controller::ev::SplashDone{});
    state.machines().screen_machine.state = controller::DeviceParamDisplay{std::nullopt, 0, 0};
  }
  ~KnobWorld() { state.set_ws(nullptr); }

  // One knob step, up or down by turns so the value never sticks at an end.
  void step(bool up) {
    if (up) {
      state.handle_event(controller::ev::StepUp{0});
    } else {
      state.handle_event(controller::ev::StepDown{0});
    }
    auto drained = asio::co_spawn(io, drain(), asio::use_future);
    io.restart();
    io.run();
    drained.get();
  }

  asio::awaitable<void> drain() {
    while (auto command = state.machines().cmd_rx.try_recv())
      co_await controller::process_runner_cmd(state, *command);
  }

  testkit::StandInRunner runner;
  asio::io_context io;
  testkit::TempDir dir;
  std::unique_ptr<rt::Shared> shared = std::make_unique<rt::Shared>();
  controller::StateController state{*shared, std::nullopt, dir.file("control.json"), true};
};

void BM_KnobEventToSentFrame(benchmark::State& bench) {
  KnobWorld world;
  bool up = true;
  for (auto _ : bench) {
    world.step(up = !up);
  }
}
BENCHMARK(BM_KnobEventToSentFrame)->Unit(benchmark::kMicrosecond);

void BM_KnobEventToRunner(benchmark::State& bench) {
  KnobWorld world;
  bool up = true;
  for (auto _ : bench) {
    const std::size_t before = world.runner.osc().size();
    world.step(up = !up);
    while (world.runner.osc().size() == before) {
    }
    bench.PauseTiming();
    world.runner.clear_records();
    bench.ResumeTiming();
  }
}
BENCHMARK(BM_KnobEventToRunner)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
