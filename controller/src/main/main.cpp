// vornzorpcontrol: the device's main program. The start-up steps, in their fixed order.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "config/startup.hpp"
#include "main/jack/client_wait.hpp"
#include "main/jack/handover.hpp"
#include "main/jack/with_client.hpp"
#include "main/loop/main_loop.hpp"
#include "main/startup/environment.hpp"
#include "main/startup/jack_supervisor.hpp"
#include "main/startup/limits.hpp"
#include "main/startup/options.hpp"
#include "main/startup/setup_error.hpp"
#include "main/startup/startup_file.hpp"
#include "main/startup/stop_signals.hpp"
#include "util/syslog.hpp"

namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;
using namespace std::chrono_literals;

namespace {

// The main thread serves `main` (the main body, the JACK set-up and the main loop); the
// workers serve the JACK supervisor and the companion output tasks.
struct Runtime {
  // The concurrency hint of 1 tells the io_context that only one thread runs it: the main thread,
  // in main().
  asio::io_context main{1};
  // hardware_concurrency may return 0, and max keeps at least one worker thread.
  asio::thread_pool workers{std::max(1u, std::thread::hardware_concurrency())};
};

util::Syslog open_main_syslog() {
  std::error_code error;
  std::optional<util::Syslog> log = util::Syslog::open(app::PROGRAM_NAME, ::getpid(), error);
  // Thrown out of run, this reaches the completion handler in main, which prints the message and
  // ends with status 101.
  if (!log) throw app::SetupError("to get syslog: " + error.message());
  return std::move(*log);
}

asio::awaitable<void> sleep_for(std::chrono::milliseconds duration) {
  asio::steady_timer timer(co_await asio::this_coro::executor, duration);
  co_await timer.async_wait(asio::use_awaitable);
}

// The first client attempt comes about 510 ms after the server was started.
asio::awaitable<app::OpenClient> first_client(const app::JackSupervisor* jack,
                                              const util::Syslog& log) {
  // Gives the JACK server time to come up before the first attempt. The pause also happens when no
  // supervisor was started.
  co_await sleep_for(500ms);
  co_return co_await app::wait_for_client(jack, log);
}

asio::awaitable<int> run(Runtime& runtime, std::atomic<bool>& running, const app::Args& args) {
  // Made before anything else, so that its stopped() can race the client wait below.
  app::StopSignals stop_signals(co_await asio::this_coro::executor, running);
  std::string config_path = app::expand_home(args.config, app::home_directory());
  // The result is only used later, as the memlock and rtprio flags of the handover.
  app::Capabilities capabilities = app::raise_limits();

  config::StartupConfig startup;
  if (args.startup) {
    // A bad startup file ends with status 1, before syslog is opened and before any JACK server is
    // started.
    auto read = app::read_startup_file(*args.startup);
    if (auto* error = std::get_if<config::JsonError>(&read)) {
      std::cerr << error->to_string() << "\n";
      co_return 1;
    }
    startup = std::get<config::StartupConfig>(std::move(read));
  }

  util::Syslog log = open_main_syslog();
  log.info("starting");

  std::unique_ptr<app::JackSupervisor> jack;
  // Without a jack entry in the startup file, no server is started and first_client gets a null
  // supervisor.
  if (startup.jack) {
    log.info("starting jack");
    jack = app::JackSupervisor::start(runtime.workers.get_executor(), *startup.jack, running);
  }

  // A stop signal while waiting skips the run and goes on to stop the server.
  auto waited = co_await (first_client(jack.get(), log) || stop_signals.stopped());
  // The variant holds an OpenClient only when first_client won the race. If a stop signal won, the
  // run is skipped.
  if (auto* opened = std::get_if<app::OpenClient>(&waited)) {
    // A null client means JACK did not start. The program still exits 0, without stopping any
    // server.
    if (!opened->client) co_return 0;  // "failed to start jack"

    app::Handover handover{*opened->api,
                           opened->client,
                           config_path,
                           capabilities.memlock_ok,
                           capabilities.rtprio_ok,
                           running,
                           log,
                           startup.apps.value_or(std::vector<config::StartupProcess>{}),
                           runtime.workers.get_executor()};
    // A companion start error is logged but not turned into a status, so the status stays 0.
    if (std::optional<std::string> error =
            co_await app::with_client(handover, app::run_main_loop)) {
      log.error(*error);
    }
  }

  // Runs after with_client has closed both clients, or after the wait was cut short by a stop
  // signal.
  if (jack) co_await app::stop_jack(*jack, log);
  co_return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::atomic<bool> running{true};
  // Runtime is built inside an optional, so a failure in its constructors can be caught and
  // reported as status 101.
  std::optional<Runtime> runtime;
  try {
    runtime.emplace();
  } catch (const std::exception& e) {
    std::cerr << "Failed building the Runtime: " << e.what() << "\n";
    return 101;
  }

  app::prepare_environment();
  auto parsed = app::parse_args(argc, argv);
  // parse_args returns a status instead of arguments when the program is to end at once.
  if (auto* status = std::get_if<int>(&parsed)) return *status;

  // Stays 101 unless the completion handler stores a result.
  int status = 101;
  std::exception_ptr failure;
  asio::co_spawn(runtime->main, run(*runtime, running, std::get<app::Args>(parsed)),
                 [&](std::exception_ptr e, int result) {
                   // The handler gets either an exception or a result. A stored failure takes
                   // precedence over status below.
                   failure = e;
                   status = result;
                 });
  // Returns once run has finished and the main context has no work left.
  runtime->main.run();
  // The workers are stopped and joined before the Runtime is destroyed, so no worker task is still
  // running while its objects go.
  runtime->workers.stop();
  runtime->workers.join();
  runtime.reset();  // ends the remaining tasks, killing their programs

  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      // An exception out of run prints its message and gives status 101, whatever status holds.
      std::cerr << e.what() << "\n";
      return 101;
    }
  }
  return status;
}
