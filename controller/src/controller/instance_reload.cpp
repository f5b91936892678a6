// Building the instance model: positions follow ascending runner indexes; hidden parameters
// are in the address tables but in no menu.
#include "controller/instance_reload.hpp"

#include <algorithm>
#include <ranges>

namespace controller {

InstanceModel build_instance_model(patcher::InstanceMap instances) {
  InstanceModel model;
  model.instances.reserve(instances.size());
  for (auto& [index, instance] : instances) {  // ascending runner index
    const std::size_t pos = model.instances.size();
    const std::size_t listed = model.param_instance_names.size();
    const std::string display_name = instance.alias_or_index_name();
    model.instance_names[index] = display_name;

    std::vector<std::size_t> visible;
    for (param::Param& param : instance.params) {
      const std::size_t g = model.params.size();
      model.param_by_address[param.full_path] = g;
      model.param_by_normalized_address[param.normalized_path] = g;
      if (param.visible()) {
        model.param_by_name[{index, param.name}] = {listed, visible.size()};
        visible.push_back(g);
      }
      model.params.push_back(std::move(param));
    }
    instance.params = {};
    if (!visible.empty()) {
      model.device_param_pages.push_back(page_count(visible.size()));
      model.instance_params.push_back(std::move(visible));
      model.param_instance_names.push_back(display_name);
      model.param_instances.emplace_back(pos, index);
    }

    if (!instance.visible_datarefs.empty()) {
      model.dataref_instance_names.push_back(display_name);
      model.dataref_instances.emplace_back(pos, index);
      model.dataref_counts.push_back(instance.visible_datarefs.size());
    }
    for (const auto& [name, dataref] : instance.data_refs) {  // ascending name
      const std::string address = "/vorn/inst/" + std::to_string(index) + "/data_refs/" + name;
      const DatarefLocation location{pos, name};
      model.dataref_by_address[address] = location;
      model.dataref_by_meta_address[address + "/meta"] = location;
      model.dataref_by_shm_address[address + "/shm"] = location;
    }
    model.instances.push_back(std::move(instance));
  }
  return model;
}

void install_instance_model(StateController& state, InstanceModel& model) {
  std::swap(state.instances, model.instances);
  std::swap(state.params, model.params);
  std::swap(state.instance_params, model.instance_params);
  std::swap(state.param_by_name, model.param_by_name);
  std::swap(state.instance_names, model.instance_names);
  std::swap(state.param_by_address, model.param_by_address);
  std::swap(state.param_by_normalized_address, model.param_by_normalized_address);
  std::swap(state.dataref_by_address, model.dataref_by_address);
  std::swap(state.dataref_by_meta_address, model.dataref_by_meta_address);
  std::swap(state.dataref_by_shm_address, model.dataref_by_shm_address);
  std::swap(state.param_instance_names, model.param_instance_names);
  std::swap(state.dataref_instance_names, model.dataref_instance_names);
  std::swap(state.param_instances, model.param_instances);
  std::swap(state.dataref_instances, model.dataref_instances);

  // The user views are rebuilt from the data references; the old ones only lend their open
  // shared-memory objects and pictures at the end.
  userview::UserViewMap old_views = std::move(state.user_views);
  state.user_views.clear();
  for (std::size_t pos = 0; pos < state.instances.size(); ++pos) {
    for (const auto& [name, dataref] : state.instances[pos].data_refs)  // ascending name
      state.update_userview_layer(userview::dataref_key(pos, name), std::nullopt, dataref.view_data());
  }

  CommonContext common = state.common().clone();
  common.device_param_pages = std::move(model.device_param_pages);
  common.dataref_counts = std::move(model.dataref_counts);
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

void rebuild_instances(StateController& state, patcher::InstanceMap instances) {
  InstanceModel model = build_instance_model(std::move(instances));
  install_instance_model(state, model);
}

}  // namespace controller
