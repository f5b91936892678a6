// The rebuild of everything the controller derives from the runner's instances: the instance
// and parameter lists, the menus' instance lists, the OSC address tables and both machines'
// list lengths. The model is built without the controller state, on any thread, and then
// swapped in under the controller lock, so a large tree never holds the lock while it is read.
//
//   InstanceModel model = build_instance_model(std::move(instances));  // a worker thread
//   install_instance_model(state, model);  // under the lock; `model` now holds the old one
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "controller/state_controller.hpp"
#include "patcher/patcher_inst.hpp"

namespace controller {

// The fields of StateController of the same names, as one instance tree gives them.
struct InstanceModel {
  std::vector<patcher::PatcherInst> instances;  // ascending runner index
  std::vector<param::Param> params;             // the instances' parameters, in instance order
  std::vector<std::vector<std::size_t>> instance_params;
  std::map<std::pair<std::size_t, std::string>, std::pair<std::size_t, std::size_t>> param_by_name;
  std::unordered_map<std::size_t, std::string> instance_names;
  std::unordered_map<std::string, std::size_t> param_by_address;
  std::unordered_map<std::string, std::size_t> param_by_normalized_address;
  std::unordered_map<std::string, DatarefLocation> dataref_by_address;
  std::unordered_map<std::string, DatarefLocation> dataref_by_meta_address;
  std::unordered_map<std::string, DatarefLocation> dataref_by_shm_address;
  std::vector<std::string> param_instance_names;
  std::vector<std::string> dataref_instance_names;
  std::vector<std::pair<std::size_t, std::size_t>> param_instances;
  std::vector<std::pair<std::size_t, std::size_t>> dataref_instances;
  // The machines' context parts: pages per listed parameter instance, visible data references
  // per listed data instance.
  std::vector<std::size_t> device_param_pages;
  std::vector<std::size_t> dataref_counts;
};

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
constexpr std::size_t page_count(std::size_t count) { return (count + 7) / 8; }

}  // namespace controller
