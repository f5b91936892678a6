// The state loader: every 200 ms, reads what the reload deadlines say is stale from the
// runner's OSCQuery tree and applies each complete answer to the controller state. A read
// that yields nothing (also one that failed or ran out of time) leaves its deadline armed, so
// it is tried again 200 ms later. No lock is held while a read waits: every reply is judged
// (an instance tree parsed and its model built) on a worker thread of the loader's own while
// the loop goes on, and only the answer is applied under the controller lock.
//
//   co_await state_loader(loader);  // ends once `running` is found clear
#pragma once

#include <atomic>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/thread_pool.hpp>
#include <functional>

#include "main/loop/async_mutex.hpp"
#include "main/runner/reload_deadlines.hpp"
#include "oscquery/http_get.hpp"

namespace controller {
class StateController;
}

namespace app {

struct StateLoader {
  controller::StateController& state;
  AsyncMutex& state_lock;  // taken only to apply an answer that is already complete
  std::atomic<bool>& running;
  ReloadDeadlines& deadlines;
  oscquery::Endpoint endpoint;
  // Runs on the worker thread as it starts on an instance tree; for tests that look at the
  // loop meanwhile.
  std::function<void()> on_instance_parse{};
  // Judges replies and releases replaced models. It lives beside the loop's context and
  // ends before it: a parse still running when the context stops completes into it before the
  // context goes.
  boost::asio::thread_pool worker{1};
};

boost::asio::awaitable<void> state_loader(StateLoader& loader);

}  // namespace app
