// Rebuilding the instance model: positions follow ascending runner indexes; hidden
// parameters are in the address tables but in no menu.
#include "controller/instance_reload.hpp"

#include <algorithm>
#include <ranges>
#include <string>

#include "controller/state_controller.hpp"

namespace controller {

namespace {

void clear_instance_tables(StateController& state) {
  state.param_instance_names.clear();
  state.dataref_instance_names.clear();
  state.param_instances.clear();
  state.dataref_instances.clear();
  state.instance_names.clear();
  state.params.clear();
  state.instance_params.clear();
  state.param_by_name.clear();
  state.param_by_address.clear();
  state.param_by_normalized_address.clear();
  state.dataref_by_address.clear();
  state.dataref_by_meta_address.clear();
  state.dataref_by_shm_address.clear();
  state.instances.clear();
}

}  // namespace

void rebuild_instances(StateController& state, patcher::InstanceMap instances) {
  // The user views are rebuilt from the data references; the old ones only lend their open
  // shared-memory objects and pictures at the end.
  userview::UserViewMap old_views = std::move(state.user_views);
  state.user_views.clear();
  clear_instance_tables(state);
  CommonContext common = state.common().clone();
  common.device_param_pages.clear();
  common.dataref_counts.clear();

  for (auto& [index, instance] : instances) {  // ascending runner index
    const std::size_t pos = state.instances.size();
    const std::size_t listed = state.param_instance_names.size();
    const std::string display_name = instance.alias_or_index_name();
    state.instance_names[index] = display_name;

    std::vector<std::size_t> visible;
    for (const param::Param& param : instance.params) {
      const std::size_t g = state.params.size();
      state.params.push_back(param);
      state.param_by_address[param.full_path] = g;
      state.param_by_normalized_address[param.normalized_path] = g;
      if (param.visible()) {
        state.param_by_name[{index, param.name}] = {listed, visible.size()};
        visible.push_back(g);
      }
    }
    if (!visible.empty()) {
      common.device_param_pages.push_back(page_count(visible.size()));
      state.instance_params.push_back(std::move(visible));
      state.param_instance_names.push_back(display_name);
      state.param_instances.emplace_back(pos, index);
    }

    for (const auto& [name, dataref] : instance.data_refs)  // ascending name
      state.update_userview_layer(userview::dataref_key(pos, name), std::nullopt, dataref.view_data());

    if (!instance.visible_datarefs.empty()) {
      state.dataref_instance_names.push_back(display_name);
      state.dataref_instances.emplace_back(pos, index);
      common.dataref_counts.push_back(instance.visible_datarefs.size());
    }
    for (const auto& [name, dataref] : instance.data_refs) {  // ascending name
      const std::string address = "/vorn/inst/" + std::to_string(index) + "/data_refs/" + name;
      const DatarefLocation location{pos, name};
      state.dataref_by_address[address] = location;
      state.dataref_by_meta_address[address + "/meta"] = location;
      state.dataref_by_shm_address[address + "/shm"] = location;
    }
    state.instances.push_back(std::move(instance));
  }

  common.instance_counts[InstanceListKind::Params] = state.param_instance_names.size();
  common.instance_counts[InstanceListKind::Data] = state.dataref_instance_names.size();
  common.user_view_count = state.user_views.size();
  state.user_view_list = userview::user_view_names(state.user_views);
  state.clear_param_views();
  state.screen_machine.context.common = common.clone();
  state.top_machine.context.common = std::move(common);
  state.handle_event(ev::ParamsChanged{});
  if (!std::ranges::equal(state.user_views | std::views::keys, old_views | std::views::keys))
    state.handle_event(ev::UserViewsChanged{});
  userview::take_open_objects(state.user_views, old_views);
}

}  // namespace controller
