// Companion programs and their output tasks.
#include "main/startup/companions.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "main/startup/child_output.hpp"
#include "main/startup/setup_error.hpp"

namespace app {
namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;
using namespace std::chrono_literals;

// Outcomes travel from the worker threads to the main loop; room for far more companions
// than a startup file lists.
constexpr std::size_t MAX_PENDING_OUTCOMES = 256;

// Kept apart from the set so that completion handlers, each holding their own pointer, keep the
// channel alive.
struct CompanionSet::Shared {
  explicit Shared(const asio::any_io_executor& executor)
      : outcomes(executor, MAX_PENDING_OUTCOMES) {}
  // Concurrent, because handlers on worker strands send while the main loop receives; it holds up
  // to 256 unread outcomes.
  asio::experimental::concurrent_channel<void(boost::system::error_code, CompanionOutcome)>
      outcomes;
};

namespace {

asio::awaitable<CompanionOutcome> app_output_task(std::shared_ptr<util::Child> child,
                                                  std::string name, int out_fd, int err_fd,
                                                  std::atomic<bool>& running) {
  // Both readers take their descriptors first, so the pipes are closed when the task ends even if
  // syslog cannot be opened.
  auto executor = co_await asio::this_coro::executor;
  LineReader out(executor, out_fd);
  LineReader err(executor, err_fd);
  std::error_code error;
  std::optional<util::Syslog> log = util::Syslog::open(name, child->pid(), error);
  if (!log) co_return CompanionTaskFailed{"to get syslog: " + error.message()};

  // Stays a successful exit when running is already clear or forward_output returns nullopt.
  util::ExitResult result = util::ExitResult::exited(0);
  if (running.load(std::memory_order_relaxed)) {
    if (auto exit = co_await forward_output(*child, out, err, *log, running)) result = *exit;
  }
  co_return CompanionExit{std::move(name), result};
}

}  // namespace

// Splits on '/' and keeps the last part that is neither empty nor ".". Example: "/usr/bin/./"
// gives "bin"; "a/.." gives "..", which is refused.
std::string companion_name(const std::string& cmd) {
  std::string last;
  for (size_t start = 0; start <= cmd.size();) {
    size_t end = cmd.find('/', start);
    if (end == std::string::npos) end = cmd.size();
    std::string part = cmd.substr(start, end - start);
    if (!part.empty() && part != ".") last = part;
    start = end + 1;
  }
  if (last.empty() || last == "..") throw SetupError("to get file name");
  if (!is_valid_utf8(last)) throw SetupError("to get string");
  return last;
}

CompanionSet::CompanionSet(asio::any_io_executor workers, std::atomic<bool>& running)
    : workers_(std::move(workers)),
      running_(running),
      shared_(std::make_shared<Shared>(asio::make_strand(workers_))) {}

CompanionSet::~CompanionSet() {
  // Only kills; collecting the exits is left to the tasks or to stop.
  for (const Task& task : tasks_) task.child->kill();
}

std::optional<std::string> CompanionSet::start(const config::StartupProcess& app,
                                               const util::Syslog& log) {
  log.info("spawning " + app.cmd);
  std::error_code error;
  std::optional<util::Child> started =
      util::Child::spawn(app.cmd, app.args.value_or(std::vector<std::string>{}), error);
  if (!started) {
    log.error("failed to spawn child process " + app.cmd);
    return error.message();
  }
  // Shared with the output task, which keeps the handle alive for as long as it runs.
  auto child = std::make_shared<util::Child>(std::move(*started));
  std::string name = companion_name(app.cmd);  // a throw kills the program with its handle
  auto ended = std::make_shared<std::atomic<bool>>(false);
  // Registered before the task is spawned, so stop and the destructor see it even if the task ends
  // at once.
  tasks_.push_back({name, child, ended});
  int out = child->take_stdout();
  int err = child->take_stderr();

  auto strand = asio::make_strand(workers_);
  asio::co_spawn(strand, app_output_task(child, std::move(name), out, err, running_),
                 [shared = shared_, ended](std::exception_ptr failure, CompanionOutcome outcome) {
                   // Set on every ending, failure included, with release ordering that pairs with
                   // the acquire loads in stop.
                   ended->store(true, std::memory_order_release);
                   if (failure) return;  // cancelled as the workers shut down
                   // try_send does not wait for room in the channel.
                   shared->outcomes.try_send(boost::system::error_code{}, std::move(outcome));
                 });
  return std::nullopt;
}

asio::awaitable<CompanionOutcome> CompanionSet::next_exit() {
  auto [error, outcome] =
      co_await shared_->outcomes.async_receive(asio::as_tuple(asio::use_awaitable));
  // Any receive error is rethrown.
  if (error) throw boost::system::system_error(error);
  co_return outcome;
}

asio::awaitable<void> CompanionSet::stop(const util::Syslog& log) {
  for (const Task& task : tasks_) task.child->kill();
  auto executor = co_await asio::this_coro::executor;
  // One deadline for all tasks, so the whole stop takes at most COMPANION_STOP_BOUND, whatever the
  // number of tasks.
  const auto deadline = asio::steady_timer::clock_type::now() + COMPANION_STOP_BOUND;
  asio::steady_timer timer(executor);
  for (const Task& task : tasks_) {
    // Until its task has ended the program is the task's to collect.
    while (!task.ended->load(std::memory_order_acquire) &&
           asio::steady_timer::clock_type::now() < deadline) {
      // Polls every 10 ms because the ended flag has nothing to await on.
      timer.expires_after(10ms);
      co_await timer.async_wait(asio::use_awaitable);
    }
    // A task that ended first (running found clear, no syslog) leaves its program here.
    bool collected = false;
    if (task.ended->load(std::memory_order_acquire)) {
      // When the deadline has already passed, the timer completes at once and the exit wait loses.
      timer.expires_at(deadline);
      auto exit = co_await (wait_exit(*task.child) ||
                            timer.async_wait(asio::as_tuple(asio::use_awaitable)));
      // Counts as collected only when wait_exit won; its result is not examined.
      collected = exit.index() == 0;
    }
    if (!collected) log.error("failed to cleanly stop " + task.name);
  }
  tasks_.clear();
}

}  // namespace app
