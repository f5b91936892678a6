// The rebuild of everything the controller derives from the runner's instances: the instance
// and parameter lists, the menus' instance lists, the OSC address tables and both machines'
// list lengths. The model is built without the controller state, on any thread, and then
// swapped in under the controller lock, so a large tree never holds the lock while it is read.
//
//   InstanceModel model = build_instance_model(std::move(instances));  // a worker thread
//   install_instance_model(state, model);  // under the lock; `model` now holds the old one
#pragma once

#include <cstddef>

#include "controller/instance_model.hpp"
#include "patcher/patcher_inst.hpp"

namespace controller {

class StateController;

// The model of `instances` (by runner index). Each instance's parameters move into the
// model's `params`; the instance keeps an empty list. Touches no shared state.
InstanceModel build_instance_model(patcher::InstanceMap instances);

// Swaps `model` into the state (the state's previous model is left in `model`, for the
// caller to release where its size does not matter), rebuilds the user views from the data
// references (a layer whose shared-memory object is still open keeps it and its picture),
// stores the list lengths into both machines, clears the parameter views, which the caller
// reads again afterwards, and posts ParamsChanged and, when the views changed, UserViewsChanged.
void install_instance_model(StateController& state, InstanceModel& model);

// Both in one go, for callers that hold the lock anyway.
void rebuild_instances(StateController& state, patcher::InstanceMap instances);

// Pages of eight knobs for `count` parameters: 8 give 1, 9 give 2.
constexpr std::size_t page_count(std::size_t count) {
  return (count + 7) / 8;
}

}  // namespace controller
