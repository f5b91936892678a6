// The main loop's test world: a private JACK server with the stand-in device, the controller's
// clients and state set up in this process, a syslog sink, and the loop on its own thread.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

#include "controller/state_controller.hpp"
#include "main/jack/jack_api.hpp"
#include "main/jack/jack_clients.hpp"
#include "main/loop/main_loop.hpp"
#include "support/run_locked.hpp"
#include "syslog_sink.hpp"
#include "temp_dir.hpp"
#include "testkit/greeting_check.hpp"
#include "testkit/jack_server.hpp"
#include "testkit/stand_in_device.hpp"
#include "util/syslog.hpp"

class LoopWorld : public ::testing::Test {
 protected:
  using Port = testkit::DevicePort;
  using Bytes = std::vector<uint8_t>;

  LoopWorld() {
    ::setenv("VORNZORP_SYSLOG_SOCKET", sink.path().c_str(), 1);
    std::error_code error;
    log.emplace(*util::Syslog::open("vornzorpcontrol", ::getpid(), error));
    jack_status_t status{};
    clients = std::make_unique<app::JackClients>(
        api, api.open("zorp-control", JackNoStartServer, &status), *shared, &running);
    clients->activate_control();
  }

  ~LoopWorld() override {
    stop();
    state.reset();
  }

  // Builds the controller state (sending the reset and status request) and starts the loop.
  void start(bool full_capabilities = true, uint16_t osc_port = 0,
             app::CompanionSet* companions = nullptr) {
    state = std::make_unique<controller::StateController>(*shared, std::nullopt, config_path(),
                                                          full_capabilities);
    loop.emplace(app::MainLoop{api, clients->control(), *state, lock, running, *shared, osc_port,
                               companions, *log, hooks});
    thread = std::thread([this] {
      boost::asio::co_spawn(io, app::main_select_loop(*loop), [this](std::exception_ptr e) {
        ended_at = std::chrono::steady_clock::now();
        ended.set_value(e);
      });
      io.run();
    });
  }

  // True when the loop ended within the timeout.
  bool wait_end(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    return end.wait_for(timeout) == std::future_status::ready;
  }

  void stop() {
    if (!thread.joinable()) return;
    running = false;
    if (!wait_end()) io.stop();
    thread.join();
  }

  // Runs f on the loop's thread under the controller lock and returns its result.
  template <typename F>
  auto locked(F f) {
    return run_locked(io, lock, std::move(f));
  }

  // The records the device has received on its MIDI playback port, as byte strings. The driver
  // writes the greeting (a reset and the status request's records) again after each xrun until
  // it has gone out undisturbed; those repeats, all before the first other record, count once.
  std::vector<Bytes> device_midi() {
    std::vector<Bytes> out;
    for (auto& r : device.received(Port::MidiPlayback)) out.push_back(r.bytes);
    const auto first = testkit::up_to_first_other(out);
    if (testkit::greeted_first(first)) {
      const auto& greeting = testkit::device_greeting();
      std::size_t greeting_part = first.size();
      if (std::find(greeting.begin(), greeting.end(), first.back()) == greeting.end())
        --greeting_part;  // the first other record
      out.erase(out.begin(), out.begin() + (greeting_part - greeting.size()));
    }
    return out;
  }

  std::string config_path() const { return dir.file("control.json"); }

  testkit::TempDir dir;
  testkit::SyslogSink sink{dir.path()};
  std::optional<util::Syslog> log;
  testkit::JackServer server;
  testkit::StandInDevice device{server};
  const app::JackApi& api = *app::JackApi::get();
  std::unique_ptr<rt::Shared> shared = std::make_unique<rt::Shared>();
  std::atomic<bool> running{true};
  std::unique_ptr<app::JackClients> clients;

  boost::asio::io_context io;
  app::AsyncMutex lock{io.get_executor()};
  app::RunnerHooks hooks;
  std::unique_ptr<controller::StateController> state;
  std::optional<app::MainLoop> loop;
  std::promise<std::exception_ptr> ended;
  std::shared_future<std::exception_ptr> end = ended.get_future().share();
  std::chrono::steady_clock::time_point ended_at;
  std::thread thread;
};
