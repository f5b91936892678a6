// The state loader: every 200 ms, reads what the reload deadlines say is stale from the
// runner's OSCQuery tree and applies each complete answer to the controller state. A read
// that yields nothing leaves its deadline armed, so it is tried again 200 ms later.
//
//   co_await state_loader(loader);  // ends once `running` is found clear
#pragma once

#include <atomic>
#include <boost/asio/awaitable.hpp>

#include "main/async_mutex.hpp"
#include "main/reload_deadlines.hpp"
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
};

boost::asio::awaitable<void> state_loader(StateLoader& loader);

}  // namespace app
