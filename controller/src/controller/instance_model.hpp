// The runner model: everything the controller derives from the runner's instances (the
// instance and parameter lists, the menus' instance lists and the OSC address tables), as one
// record that the loader builds off the loop and the state swaps in whole.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "param/param.hpp"
#include "patcher/patcher_inst.hpp"

namespace controller {

// (position in `instances`, data reference name)
using DatarefLocation = std::pair<std::size_t, std::string>;

struct InstanceModel {
  std::vector<patcher::PatcherInst> instances;            // ascending runner index
  std::vector<param::Param> params;                       // all instances'; global index = position
  std::vector<std::vector<std::size_t>> instance_params;  // per param instance, display order
  std::map<std::pair<std::size_t, std::string>, std::pair<std::size_t, std::size_t>>
      param_by_name;                                            // (runner index, name)
  std::unordered_map<std::size_t, std::string> instance_names;  // by runner index
  std::unordered_map<std::string, std::size_t> param_by_address;
  std::unordered_map<std::string, std::size_t> param_by_normalized_address;
  std::unordered_map<std::string, DatarefLocation> dataref_by_address;
  std::unordered_map<std::string, DatarefLocation> dataref_by_meta_address;
  std::unordered_map<std::string, DatarefLocation> dataref_by_shm_address;
  std::vector<std::string> param_instance_names;
  std::vector<std::string> dataref_instance_names;
  std::vector<std::pair<std::size_t, std::size_t>> param_instances;    // (position, runner index)
  std::vector<std::pair<std::size_t, std::size_t>> dataref_instances;  // (position, runner index)
  // The machines' context parts as a build gives them: pages per listed parameter instance,
  // visible data references per listed data instance. Installing the model moves them into
  // the machines' contexts, which own them from then on.
  std::vector<std::size_t> device_param_pages;
  std::vector<std::size_t> dataref_counts;

  // The position in `instances` of the instance with that runner index.
  std::optional<std::size_t> instance_position(std::size_t runner_index) const;
  // After an alias changed: both instance menus' names, entry by entry.
  void update_instance_names();
};

}  // namespace controller
