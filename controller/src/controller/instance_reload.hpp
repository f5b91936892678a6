// The rebuild of everything the controller derives from the runner's instances: the instance
// and parameter lists, the menus' instance lists, the OSC address tables and both machines'
// list lengths. Runs in one pass under the controller lock.
#pragma once

#include <cstddef>

#include "patcher/patcher_inst.hpp"

namespace controller {

class StateController;

// Replaces the state's instance model by `instances` (by runner index) and clears the
// parameter views, which the caller reads again afterwards. The user views are rebuilt from the
// data references; a layer whose shared-memory object is still open keeps it and its picture.
void rebuild_instances(StateController& state, patcher::InstanceMap instances);

// Pages of eight knobs for `count` parameters: 8 give 1, 9 give 2.
constexpr std::size_t page_count(std::size_t count) { return (count + 7) / 8; }

}  // namespace controller
