// The JACK server supervisor task and the stop sequence.
#include "main/startup/jack_supervisor.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>

#include "main/startup/child_output.hpp"
#include "util/child.hpp"

namespace app {
namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;
using namespace std::chrono_literals;

struct JackSupervisor::Shared {
  explicit Shared(const asio::any_io_executor& executor) : stop(executor, 1) {}

  asio::experimental::concurrent_channel<void(boost::system::error_code)> stop;
  std::atomic<bool> finished{false};
};

namespace {

constexpr auto as_tuple_awaitable = asio::as_tuple(asio::use_awaitable);

// Ends when the stop signal arrives or its sender is gone.
asio::awaitable<void> stop_requested(JackSupervisor::Shared& shared) {
  co_await shared.stop.async_receive(as_tuple_awaitable);
}

asio::awaitable<void> supervise(std::shared_ptr<JackSupervisor::Shared> shared,
                                std::optional<util::Child> child, std::atomic<bool>& running) {
  if (!child) co_return;  // "to start jack": the client wait loop reports it
  std::error_code error;

  auto executor = co_await asio::this_coro::executor;
  LineReader out(executor, child->take_stdout());
  LineReader err(executor, child->take_stderr());
  std::optional<util::Syslog> log = util::Syslog::open("jackd", child->pid(), error);
  if (!log) co_return;  // "to get syslog"; the server is killed with its handle

  auto ended =
      co_await (stop_requested(*shared) || forward_output(*child, out, err, *log, running));
  if (ended.index() == 1 && std::get<1>(ended)) {
    log->info("jack exited");
    co_return;
  }
  // The stop signal, or running found clear: the server's exit is awaited, so that a server
  // started next under the same name does not meet this one still active.
  if (child->kill()) co_await wait_exit(*child);
}

}  // namespace

std::unique_ptr<JackSupervisor> JackSupervisor::start(const asio::any_io_executor& workers,
                                                      config::StartupProcess server,
                                                      std::atomic<bool>& running) {
  // Started here, on the caller's thread: the server is bound to the life of the thread that
  // starts it, and the workers' threads are no place for that.
  std::error_code error;
  std::optional<util::Child> child =
      util::Child::spawn(server.cmd, server.args.value_or(std::vector<std::string>{}), error);
  auto strand = asio::make_strand(workers);
  auto shared = std::make_shared<Shared>(strand);
  asio::co_spawn(strand, supervise(shared, std::move(child), running),
                 [shared](std::exception_ptr) { shared->finished = true; });
  return std::unique_ptr<JackSupervisor>(new JackSupervisor(shared));
}

JackSupervisor::~JackSupervisor() {
  shared_->stop.close();
}

bool JackSupervisor::finished() const {
  return shared_->finished.load();
}

void JackSupervisor::stop() {
  shared_->stop.try_send(boost::system::error_code{});
}

asio::awaitable<void> stop_jack(JackSupervisor& jack, const util::Syslog& log) {
  log.info("killing jack");
  jack.stop();
  asio::steady_timer timer(co_await asio::this_coro::executor);
  timer.expires_after(100ms);
  co_await timer.async_wait(asio::use_awaitable);
  for (int check = 0; check < 5; ++check) {
    if (jack.finished()) co_return;
    log.error("jack isn't finished");
    timer.expires_after(1s);
    co_await timer.async_wait(asio::use_awaitable);
  }
  log.error("failed to cleanly stop jack");
}

}  // namespace app
