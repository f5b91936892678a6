// The runner link and the state loader against the stand-in runner: the controller state in
// this process (no JACK), both tasks on a loop thread of their own.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/io_context.hpp>
#include <future>
#include <memory>
#include <thread>

#include "controller/handle_osc.hpp"
#include "controller/state_controller.hpp"
#include "main/runner/runner_socket.hpp"
#include "main/runner/state_loader.hpp"
#include "support/run_locked.hpp"
#include "temp_dir.hpp"
#include "testkit/stand_in_runner.hpp"

class LinkWorld : public ::testing::Test {
 protected:
  using Clock = std::chrono::steady_clock;
  using Mode = testkit::StandInRunner::Mode;

  LinkWorld() { state.handle_event(controller::ev::SplashDone{}); }
  ~LinkWorld() override { stop(); }

  // Starts the link and the loader.
  void start() {
    thread = std::thread([this] {
      using namespace boost::asio::experimental::awaitable_operators;
      boost::asio::co_spawn(io, app::runner_socket(link) || app::state_loader(loader),
                            boost::asio::detached);
      io.run();
    });
  }

  void stop() {
    if (!thread.joinable()) return;
    running = false;
    io.stop();
    thread.join();
  }

  // Runs f on the loop's thread under the controller lock and returns its result.
  template <typename F>
  auto locked(F f) {
    return run_locked(io, lock, std::move(f));
  }

  // The times of the GETs of `target`.
  std::vector<Clock::time_point> gets_of(const std::string& target) const {
    std::vector<Clock::time_point> out;
    for (const auto& get : runner.gets()) {
      if (get.target == target && !get.upgrade) out.push_back(get.at);
    }
    return out;
  }
  std::vector<Clock::time_point> upgrades() const {
    std::vector<Clock::time_point> out;
    for (const auto& get : runner.gets()) {
      if (get.upgrade) out.push_back(get.at);
    }
    return out;
  }
  bool wait_get(const std::string& target, std::size_t count = 1) const {
    return testkit::StandInRunner::wait_until([&] { return gets_of(target).size() >= count; });
  }

  testkit::StandInRunner runner;
  testkit::TempDir dir;
  std::unique_ptr<rt::Shared> shared = std::make_unique<rt::Shared>();
  boost::asio::io_context io;  // outlives the state, whose WebSocket sink runs on it
  controller::StateController state{*shared, std::nullopt, dir.file("control.json"), true};
  app::AsyncMutex lock{io.get_executor()};
  std::atomic<bool> running{true};
  app::ReloadDeadlines deadlines{io.get_executor()};
  const oscquery::Endpoint endpoint{{boost::asio::ip::address_v4::loopback(), runner.port()}};
  app::RunnerLink link{
      state,    lock,
      running,  deadlines,
      endpoint, [this](const osc::ReceivedMessage& m) { return controller::handle_osc(state, m); }};
  app::StateLoader loader{state, lock, running, deadlines, endpoint};
  std::thread thread;
};
