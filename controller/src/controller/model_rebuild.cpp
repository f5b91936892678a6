// Rebuilding the menus' lists from the runner model after a change of hidden state, alias
// or view order.
#include <algorithm>

#include "controller/state_controller.hpp"

namespace controller {

// A linear search; the first instance with that runner index wins, and none gives nullopt.
std::optional<std::size_t> InstanceModel::instance_position(std::size_t runner_index) const {
  for (std::size_t i = 0; i < instances.size(); ++i) {
    if (instances[i].index == runner_index) return i;
  }
  return std::nullopt;
}

void InstanceModel::update_instance_names() {
  // Names follow the listed order; a position past the instances gives an empty name.
  const auto names_of = [&](const std::vector<std::pair<std::size_t, std::size_t>>& listed) {
    std::vector<std::string> names;
    names.reserve(listed.size());
    for (const auto& [position, runner_index] : listed) {
      names.push_back(position < instances.size() ? instances[position].alias_or_index_name()
                                                  : std::string{});
    }
    return names;
  };
  param_instance_names = names_of(param_instances);
  dataref_instance_names = names_of(dataref_instances);
}

// Rebuilds the parameter lists from the flat `params`, taking each run of consecutive parameters
// with the same instance as one group; for instances [2, 2, 5] the runs are [0, 2) and [2, 3).
void StateController::update_instance_params() {
  InstanceModel& m = model_;
  m.instance_params.clear();
  m.param_instance_names.clear();
  m.param_instances.clear();
  update_common([&](CommonContext& context) {
    context.device_param_pages.clear();
    // Parameters come grouped by instance; each group lists its visible ones.
    for (std::size_t start = 0, end = 0; start < m.params.size(); start = end) {
      const std::size_t runner_index = m.params[start].instance;
      std::vector<std::size_t> visible;
      // The inner loop leaves `end` at the run's end, where the outer loop starts the next run.
      for (end = start; end < m.params.size() && m.params[end].instance == runner_index; ++end) {
        if (m.params[end].visible()) visible.push_back(end);
      }
      const auto position = m.instance_position(runner_index);
      // Groups with no visible parameter or whose instance is not in the model get no slot, so
      // slots stay dense.
      if (visible.empty() || !position) continue;
      context.device_param_pages.push_back((visible.size() + 7) / 8);
      m.instance_params.push_back(std::move(visible));
      m.param_instance_names.push_back(m.instances[*position].alias_or_index_name());
      m.param_instances.emplace_back(*position, runner_index);
    }
    context.instance_counts[InstanceListKind::Params] = m.param_instance_names.size();
  });
  // Posted after the common context holds the new page list and count.
  handle_event(ev::ParamsChanged{});
}

// Rebuilds the data lists in instance position order, listing only instances with visible data
// references.
void StateController::update_visible_datarefs() {
  InstanceModel& m = model_;
  m.dataref_instance_names.clear();
  m.dataref_instances.clear();
  update_common([&](CommonContext& context) {
    context.dataref_counts.clear();
    for (std::size_t position = 0; position < m.instances.size(); ++position) {
      const patcher::PatcherInst& inst = m.instances[position];
      if (inst.visible_datarefs.empty()) continue;
      m.dataref_instance_names.push_back(inst.alias_or_index_name());
      m.dataref_instances.emplace_back(position, inst.index);
      context.dataref_counts.push_back(inst.visible_datarefs.size());
    }
    context.instance_counts[InstanceListKind::Data] = m.dataref_instance_names.size();
  });
}

// Views named in `view_order` come first in that order; an index with no view, or one named twice,
// is skipped; the rest follow in the order the removals leave them.
void ParamViews::sort() {
  if (view_order.empty()) return;
  std::vector<view::ParamView> sorted;
  sorted.reserve(param_views.size());
  for (const std::size_t index : view_order) {
    const auto found = std::find_if(param_views.begin(), param_views.end(),
                                    [&](const view::ParamView& v) { return v.index == index; });
    if (found == param_views.end()) continue;
    sorted.push_back(std::move(*found));
    // The last remaining view takes its place.
    if (&*found != &param_views.back()) *found = std::move(param_views.back());
    param_views.pop_back();
  }
  // The views not named in the order go last.
  std::move(param_views.begin(), param_views.end(), std::back_inserter(sorted));
  param_views = std::move(sorted);
}

void ParamViews::clear() {
  // Assigned afresh rather than cleared, so a long list gives its memory back.
  param_views = {};
  view_by_address = {};
}

}  // namespace controller
