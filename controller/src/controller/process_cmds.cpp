// Draining the command queue.
#include "controller/process_cmds.hpp"

#include "controller/local_cmds.hpp"
#include "controller/runner_cmds.hpp"
#include "controller/state_controller.hpp"

namespace controller {

boost::asio::awaitable<void> process_cmds(StateController& state) {
  while (auto command = state.machines().cmd_rx.try_recv()) {
    // A true result means process_local_cmd carried the command out, so the runner never sees it.
    if (process_local_cmd(state, *command)) continue;
    // A false result leaves the remaining commands in cmd_rx for the next drain.
    if (!co_await process_runner_cmd(state, *command)) break;
  }
}

}  // namespace controller
