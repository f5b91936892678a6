// Small runner models for the controller-state tests: instances and their parameters.
#pragma once

#include <string>
#include <vector>

#include "controller/state_controller.hpp"

namespace controller::testing {

inline param::Param make_param(std::size_t instance, std::string name, bool hidden = false) {
  param::Param p;
  p.instance = instance;
  p.full_path = "/vorn/inst/" + std::to_string(instance) + "/params/" + name;
  p.normalized_path = p.full_path + "/normalized";
  p.name = std::move(name);
  if (hidden) p.meta = {{"hidden", true}};
  return p;
}

// An instance with its parameters and the data references it shows.
inline patcher::PatcherInst make_instance(std::size_t index, std::string name,
                                          std::vector<param::Param> params = {},
                                          std::vector<std::string> datarefs = {}) {
  patcher::PatcherInst inst;
  inst.index = index;
  inst.name = std::move(name);
  inst.params = std::move(params);
  for (const auto& d : datarefs) inst.data_refs[d] = {};
  inst.visible_datarefs = std::move(datarefs);
  return inst;
}

// Fills `param_by_name` from the listed instances, as the loader does.
inline void index_params_by_name(StateController& state) {
  state.model().param_by_name.clear();
  for (std::size_t listed = 0; listed < state.model().instance_params.size(); ++listed) {
    for (std::size_t local = 0; local < state.model().instance_params[listed].size(); ++local) {
      const param::Param& p = state.model().params[state.model().instance_params[listed][local]];
      state.model().param_by_name[{p.instance, p.name}] = {listed, local};
    }
  }
}

}  // namespace controller::testing
