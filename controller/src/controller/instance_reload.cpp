// Building the instance model: positions follow ascending runner indexes; hidden parameters
// are in the address tables but in no menu.
#include "controller/instance_reload.hpp"

#include <algorithm>
#include <ranges>
#include <utility>

#include "controller/state_controller.hpp"

namespace controller {

// Walks the instances in ascending runner index and flattens every instance's parameters into one
// `params` vector, so a parameter's global index is its place in that vector. The address tables
// cover every parameter, while the name table and the per-instance lists cover only the visible
// ones.
InstanceModel build_instance_model(patcher::InstanceMap instances) {
  InstanceModel model;
  model.instances.reserve(instances.size());
  for (auto& [index, instance] : instances) {  // ascending runner index
    const std::size_t pos = model.instances.size();
    // The slot this instance takes in the parameter lists if it has a visible parameter; name
    // entries are only written when one is visible, and then the slot is filled below, so every
    // entry points to a real slot.
    const std::size_t listed = model.param_instance_names.size();
    const std::string display_name = instance.alias_or_index_name();
    model.instance_names[index] = display_name;

    std::vector<std::size_t> visible;
    for (param::Param& param : instance.params) {
      // Example: instances with three and two parameters give the second one's parameters the
      // global indexes 3 and 4.
      const std::size_t g = model.params.size();
      model.param_by_address[param.full_path] = g;
      model.param_by_normalized_address[param.normalized_path] = g;
      if (param.visible()) {
        // The value is (slot in the parameter lists, place among this instance's visible
        // parameters); a repeated name within one instance keeps the later one.
        model.param_by_name[{index, param.name}] = {listed, visible.size()};
        visible.push_back(g);
      }
      model.params.push_back(std::move(param));
    }
    // A fresh empty list, rather than the vector of moved-from parameters.
    instance.params = {};
    if (!visible.empty()) {
      // Nine visible parameters give two pages.
      model.device_param_pages.push_back(page_count(visible.size()));
      model.instance_params.push_back(std::move(visible));
      model.param_instance_names.push_back(display_name);
      model.param_instances.emplace_back(pos, index);
    }

    // The data lists count only the visible data references, while the address tables below cover
    // every one.
    if (!instance.visible_datarefs.empty()) {
      model.dataref_instance_names.push_back(display_name);
      model.dataref_instances.emplace_back(pos, index);
      model.dataref_counts.push_back(instance.visible_datarefs.size());
    }
    for (const auto& [name, dataref] : instance.data_refs) {  // ascending name
      // Runner index 3 and name "x" give "/vorn/inst/3/data_refs/x", plus the same with "/meta"
      // and "/shm".
      const std::string address = "/vorn/inst/" + std::to_string(index) + "/data_refs/" + name;
      const DatarefLocation location{pos, name};
      model.dataref_by_address[address] = location;
      model.dataref_by_meta_address[address + "/meta"] = location;
      model.dataref_by_shm_address[address + "/shm"] = location;
    }
    // Moved last, so `pos` taken above is this instance's place.
    model.instances.push_back(std::move(instance));
  }
  return model;
}

void install_instance_model(StateController& state, InstanceModel& model) {
  // From here `installed` reads the new model inside the state.
  std::swap(state.model(), model);
  const InstanceModel& installed = state.model();

  // The user views are rebuilt from the data references; the old ones only lend their open
  // shared-memory objects and pictures at the end.
  std::vector<userview::DescribedLayer> described;
  // Layers are described in instance position order, then name order, keyed by position and name.
  for (std::size_t pos = 0; pos < installed.instances.size(); ++pos) {
    for (const auto& [name, dataref] : installed.instances[pos].data_refs) {  // ascending name
      if (auto data = dataref.view_data())
        described.push_back({userview::dataref_key(pos, name), std::move(*data)});
    }
  }
  // The old views are kept aside until the end, so their open objects can be handed over.
  userview::UserViewMap old_views =
      std::exchange(state.user_views(), userview::gather_layers(std::move(described)));

  CommonContext common = state.common().clone();
  // The page and count lists move out of the model into the common context, leaving the model's
  // copies empty.
  common.device_param_pages = std::exchange(state.model().device_param_pages, {});
  common.dataref_counts = std::exchange(state.model().dataref_counts, {});
  common.instance_counts[InstanceListKind::Params] = installed.param_instance_names.size();
  common.instance_counts[InstanceListKind::Data] = installed.dataref_instance_names.size();
  common.user_view_count = state.user_views().size();
  state.menus().user_view_list = userview::user_view_names(state.user_views());
  // The old views hold indexes into the previous parameters.
  state.views().clear();
  state.set_common(std::move(common));
  state.handle_event(ev::ParamsChanged{});
  // Compares the view keys in order, so a changed order also counts as a change.
  if (!std::ranges::equal(state.user_views() | std::views::keys, old_views | std::views::keys))
    state.handle_event(ev::UserViewsChanged{});
  // Runs only once the new views are in place and both events are posted.
  userview::take_open_objects(state.user_views(), old_views);
}

void rebuild_instances(StateController& state, patcher::InstanceMap instances) {
  InstanceModel model = build_instance_model(std::move(instances));
  // The previous model is destroyed on return, while the caller still holds the lock.
  install_instance_model(state, model);
}

}  // namespace controller
