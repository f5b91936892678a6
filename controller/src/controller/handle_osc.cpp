// Dispatch of incoming OSC and the runner's values.
#include "controller/handle_osc.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "controller/osc_control.hpp"
#include "controller/state_controller.hpp"
#include "util/address_match.hpp"
#include "util/outside_json.hpp"

namespace controller {

namespace {

namespace asio = boost::asio;

// A runner instance index made of the digits 0 to 9 that fits 64 bits; none otherwise (also
// when it is empty).
std::optional<uint64_t> decimal_index(std::string_view digits) {
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The unsigned from_chars takes no sign, space or other character; "12a" stops early and fails
  // the end check, and 20 or more nines overflow and fail with result_out_of_range.
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size())
    return std::nullopt;
  return value;
}

// Metadata text as JSON; null when it is none, not JSON or beyond the limits of metadata.
nlohmann::json json_or_null(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  // Text that read_outside_json rejects becomes JSON null, the same as no text at all.
  return util::read_outside_json(*text, util::META_JSON, "in an OSC meta message")
      .value_or(nullptr);
}

// A view's list of "index:name" references; every one must read, else the list stays.
void view_list(StateController& state, std::size_t position, const OscArgs& args) {
  // A position with no view drops the message.
  if (position >= state.views().param_views.size()) return;
  std::vector<std::pair<std::size_t, std::string>> params;
  for (const auto& arg : args) {
    const auto text = arg_to_string(arg);
    auto ref = text ? view::ParamView::parse_param_s(*text) : std::nullopt;
    // One argument that is not a readable reference drops the whole message, so the view keeps its
    // old list rather than a partial one.
    if (!ref) return;
    params.push_back(std::move(*ref));
  }
  state.views().param_views[position].set_params(std::move(params));
  refresh_views(state);
}

// Clearing first makes the message replace the order whole; an argument that is not a non-negative
// Int32 is left out without ending the read.
void views_order(StateController& state, const OscArgs& args) {
  state.views().view_order.clear();
  for (const auto& arg : args) {
    if (arg.IsInt32() && arg.AsInt32Unchecked() >= 0)
      state.views().view_order.push_back(std::size_t(arg.AsInt32Unchecked()));
  }
  state.views().sort();
  // The address table stores positions in param_views, so it is rebuilt after sort() and before
  // the views are refreshed.
  index_view_addresses(state);
  refresh_views(state);
}

// The runner's values at exact addresses; false when the address is none of them.
bool runner_value(StateController& state, std::string_view address, const OscArgs& args) {
  const bool one = args.size() == 1;
  // Both addresses share one branch, and the suffix picks the field; a wrong count or a non-Bool
  // argument changes nothing, yet the address still counts as handled.
  if (address == "/vorn/jack/transport/rolling" || address == "/vorn/jack/transport/sync") {
    if (one && args[0].IsBool())
      (address.ends_with("rolling") ? state.transport().rolling : state.transport().sync) =
          args[0].AsBoolUnchecked();
  } else if (address == "/vorn/jack/transport/bpm") {
    // A Double beyond the range of a float is no tempo the model can hold.
    const auto bpm = one ? arg_to_real(args[0]) : std::nullopt;
    // A value such as 1e40 passes arg_to_real but would not fit a float, so it is dropped and the
    // tempo stays.
    if (bpm && std::abs(*bpm) <= std::numeric_limits<float>::max())
      state.transport().bpm = float(*bpm);
  } else if (address == "/vorn/inst/control/sets/current/name") {
    // A non-string argument passes an empty optional to set_set_current_name.
    if (one) state.set_set_current_name(arg_to_string(args[0]));
  } else if (address == "/vorn/inst/control/sets/presets/loaded") {
    if (one) {
      Menus& menus = state.menus();
      menus.loaded_preset = arg_to_string(args[0]);
      // The index is reset first, so a name not among preset_names, or no name at all, leaves no
      // index; with names {"A", "B"} and "B" loaded, the index becomes 1.
      menus.loaded_preset_index.reset();
      if (menus.loaded_preset) {
        const auto found =
            std::find(menus.preset_names.begin(), menus.preset_names.end(), *menus.loaded_preset);
        if (found != menus.preset_names.end())
          menus.loaded_preset_index = std::size_t(found - menus.preset_names.begin());
      }
      // The event is raised even when the argument was not a string and no preset is recorded.
      state.handle_event(ev::PresetLoaded{});
    }
  } else if (address == "/vorn/inst/control/sets/views/order") {
    views_order(state, args);
  } else {
    return false;
  }
  return true;
}

// The alias, metadata and step patterns; false when none matches.
bool patterns(StateController& state, const std::string& address, const OscArgs& args) {
  if (const auto digits = util::match_inst_alias(address)) {
    const auto index = decimal_index(*digits);
    // An alias address with a bad index is consumed without a change, so it falls through to no
    // other handler.
    if (!index) return true;
    std::optional<std::string> alias = args.empty() ? std::nullopt : arg_to_string(args[0]);
    // An empty alias counts as no alias, so the instance falls back to the name
    // alias_or_index_name gives.
    if (alias && alias->empty()) alias.reset();
    for (auto& instance : state.model().instances) {
      if (instance.index != *index) continue;
      instance.name_alias = alias;
      state.model().instance_names[instance.index] = instance.alias_or_index_name();
      break;
    }
    // Both menus are renamed even when no instance had that runner index.
    state.model().update_instance_names();
    return true;
  }
  auto match = util::match_param_meta(address);
  const bool meta = match.has_value();
  // The metadata pattern is tried first; the step pattern is matched only when it fails.
  if (!meta) match = util::match_param_delta(address);
  if (!match) return false;
  const auto index = decimal_index(match->index);
  if (!index) return true;
  const auto found = param::find_by_name(state.model().params, *index, match->name);
  if (meta) {
    const auto text = args.empty() ? std::nullopt : arg_to_string(args[0]);
    if (!text || !found) return true;
    // The instance parameter lists are rebuilt only when set_meta reports a change.
    if (state.model().params[*found].set_meta(json_or_null(text))) state.update_instance_params();
  } else if (found) {
    param::Param& param = state.model().params[*found];
    // Only numeric parameters whose step comes from metadata take a step; it is clamped to 0..1,
    // so 1.5 gives 1.0, and a non-number argument clears the step.
    if (!param.delta_from_meta || !param.is_number()) return true;
    const auto step = args.empty() ? std::nullopt : arg_to_real(args[0]);
    param.delta = step ? std::optional(std::clamp(*step, 0.0, 1.0)) : std::nullopt;
  }
  return true;
}

void param_value(StateController& state, std::size_t g, const osc::ReceivedMessageArgument& arg) {
  if (g >= state.model().params.size()) return;
  param::Param& param = state.model().params[g];
  // An Int32 is converted exactly; a numeric argument sets only a Number parameter's value and is
  // ignored by other kinds.
  if (arg.IsInt32() || arg_to_real(arg)) {
    if (auto* number = std::get_if<param::Number>(&param.detail)) {
      number->value = arg.IsInt32() ? double(arg.AsInt32Unchecked()) : *arg_to_real(arg);
    }
  } else if (auto text = arg_to_string(arg)) {
    param.update_s(*text);
  }
}

patcher::Dataref* dataref_at(StateController& state, const DatarefLocation& location) {
  // The location is checked against the current model and gives null when its position or name is
  // not there.
  if (location.first >= state.model().instances.size()) return nullptr;
  auto& refs = state.model().instances[location.first].data_refs;
  const auto found = refs.find(location.second);
  return found == refs.end() ? nullptr : &found->second;
}

// A data reference's user-view layer after its meta or shared-memory name changed.
void update_layer(StateController& state, const DatarefLocation& location,
                  std::optional<uint64_t> old_view,
                  const std::optional<userview::ViewData>& layer) {
  const std::string key = userview::dataref_key(location.first, location.second);
  // UserViewsChanged is raised only when update_userview_layer reports a change.
  if (state.update_userview_layer(key, old_view, layer)) state.handle_event(ev::UserViewsChanged{});
}

// The address tables; false when no table holds the address.
bool tables(StateController& state, const std::string& address, const OscArgs& args) {
  const bool one = args.size() == 1;
  // The tables are tried in this order and the first one holding the address handles it.
  if (auto it = state.model().param_by_address.find(address);
      it != state.model().param_by_address.end()) {
    if (one) param_value(state, it->second, args[0]);
  } else if (auto it = state.model().param_by_normalized_address.find(address);
             it != state.model().param_by_normalized_address.end()) {
    if (one && arg_to_real(args[0]) && it->second < state.model().params.size()) {
      state.model().params[it->second].set_norm_pending(*arg_to_real(args[0]));
    }
  } else if (auto it = state.model().dataref_by_address.find(address);
             it != state.model().dataref_by_address.end()) {
    if (!one) return true;
    std::optional<std::string> value = arg_to_string(args[0]);
    // An empty string is stored as no value.
    if (value && value->empty()) value.reset();
    if (patcher::Dataref* dataref = dataref_at(state, it->second)) {
      dataref->value = std::move(value);
      state.handle_event(ev::DatarefValueChanged{});
    }
  } else if (auto it = state.model().dataref_by_meta_address.find(address);
             it != state.model().dataref_by_meta_address.end()) {
    if (!one) return true;
    std::optional<uint64_t> old_view;
    std::optional<userview::ViewData> layer;
    if (patcher::Dataref* dataref = dataref_at(state, it->second)) {
      // The view is read before set_meta so that update_layer gets the view before the change
      // together with the layer after it.
      old_view = dataref->view_index();
      const bool changed = dataref->set_meta(json_or_null(arg_to_string(args[0])));
      layer = dataref->view_data();
      if (changed) {
        state.model().instances[it->second.first].update_visible_datarefs();
        state.update_visible_datarefs();
        state.handle_event(ev::DatarefMetaChanged{});
      }
    }
    // update_layer runs even when no reference was found, then with neither a view nor a layer.
    update_layer(state, it->second, old_view, layer);
  } else if (auto it = state.model().dataref_by_shm_address.find(address);
             it != state.model().dataref_by_shm_address.end()) {
    if (!one) return true;
    std::optional<uint64_t> view;
    std::optional<userview::ViewData> layer;
    if (patcher::Dataref* dataref = dataref_at(state, it->second)) {
      // The view is read before the name changes, and update_layer gets it with the layer after
      // the change.
      view = dataref->view_index();
      dataref->shm = arg_to_string(args[0]);
      layer = dataref->view_data();
    }
    // As with metadata, update_layer runs even when no reference was found, then with neither a
    // view nor a layer.
    update_layer(state, it->second, view, layer);
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::string view_list_address(std::size_t view_index) {
  // View index 3 gives "/vorn/inst/control/sets/views/list/3/params".
  return "/vorn/inst/control/sets/views/list/" + std::to_string(view_index) + "/params";
}

void index_view_addresses(StateController& state) {
  state.views().view_by_address.clear();
  for (std::size_t p = 0; p < state.views().param_views.size(); ++p) {
    // The key uses the view's own index and the value its position in param_views, which view_list
    // uses to find the view.
    state.views().view_by_address[view_list_address(state.views().param_views[p].index)] = p;
  }
}

void refresh_views(StateController& state) {
  state.update_common([&](CommonContext& common) { state.update_views(common); });
  // The event is raised after the contexts are rebuilt, so the machines see the new views when
  // they handle it.
  state.handle_event(ev::ParamViewsChanged{});
}

asio::awaitable<void> handle_osc(StateController& state, const osc::ReceivedMessage& message) {
  const std::string address = message.AddressPattern();
  const OscArgs args = args_of(message);
  // A NaN or an infinity from the runner is a bad value: the message is dropped and the model
  // keeps what it had, so no knob or tempo step sends one back. Control messages read such
  // numbers through their own conversions (NaN as index 0).
  if (!util::is_control_address(address) && carries_non_finite(args)) co_return;
  // View list addresses are looked up before the control vocabulary and every later handler, so
  // such an address is never read as anything else.
  if (auto view = state.views().view_by_address.find(address);
      view != state.views().view_by_address.end()) {
    view_list(state, view->second, args);
    co_return;
  }
  if (co_await handle_control_osc(state, address, args)) co_return;
  if (runner_value(state, address, args)) co_return;
  if (patterns(state, address, args)) co_return;
  // A message that no table holds is dropped without a change.
  tables(state, address, args);
}

}  // namespace controller
