// "/vornctl/..." addresses: replies go to the runner's WebSocket whatever the request came on.
#include "controller/osc_control.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "controller/state_controller.hpp"
#include "util/osc_packet.hpp"

namespace controller {

namespace {

namespace asio = boost::asio;

// The page argument at `i`: 0 when absent or not convertible.
std::size_t page_or_zero(const OscArgs& args, std::size_t i) {
  return i < args.size() ? arg_to_index(args[i]).value_or(0) : 0;
}

std::optional<std::size_t> first_arg_index(const OscArgs& args) {
  return args.empty() ? std::nullopt : arg_to_index(args[0]);
}

// The position of the listed instance with runner index `index`.
std::optional<std::size_t> listed(const std::vector<std::pair<std::size_t, std::size_t>>& instances,
                                  uint64_t index) {
  for (std::size_t n = 0; n < instances.size(); ++n) {
    if (instances[n].second == index) return n;
  }
  return std::nullopt;
}

// The show addresses: one per screen but the data display, which "/vornctl/device/data" leads to.
bool show(StateController& state, std::string_view address, const OscArgs& args) {
  const auto screen = screen_from_address(address);
  if (!screen || *screen == Screen::DeviceDataDisplay) return false;
  switch (*screen) {
    case Screen::DeviceParamDisplay:
    case Screen::ParamViewDisplay:
      if (auto first = first_arg_index(args))
        state.handle_event(ev::Show{*screen, *first, page_or_zero(args, 1)});
      break;
    case Screen::DeviceDataLoad:
      if (args.size() >= 2) {
        const auto instance = arg_to_index(args[0]), dataref = arg_to_index(args[1]);
        if (instance && dataref) state.handle_event(ev::Show{*screen, *instance, *dataref});
      }
      break;
    case Screen::UserViewDisplay:
      if (auto first = first_arg_index(args)) state.handle_event(ev::Show{*screen, *first, 0});
      break;
    default:
      state.handle_event(ev::Show{*screen, 0, 0});
  }
  return true;
}

void device_params(StateController& state, const OscArgs& args) {
  const auto index = first_arg_index(args);
  if (!index) return;
  std::size_t page = 0;
  if (args.size() >= 2) {
    const auto second = arg_to_index(args[1]);
    if (!second) {
      std::cerr << "invalid 2nd arg for device param display select\n";
      return;
    }
    page = *second;
  }
  if (auto n = listed(state.model().param_instances, *index)) {
    state.handle_event(ev::Show{Screen::DeviceParamDisplay, *n, page});
  } else {
    std::cerr << "no instance with visible params and index " << *index << "\n";
  }
}

void device_data(StateController& state, const OscArgs& args) {
  const auto index = first_arg_index(args);
  if (!index) return;
  if (auto n = listed(state.model().dataref_instances, *index)) {
    state.handle_event(ev::Show{Screen::DeviceDataDisplay, *n, 0});
  } else {
    std::cerr << "no instance with visible datarefs and index " << *index << "\n";
  }
}

void view_display(StateController& state, const OscArgs& args) {
  const auto first = first_arg_index(args);
  if (!first) return;
  std::size_t page = 0;
  if (args.size() >= 2) {
    const osc::ReceivedMessageArgument& second = args[1];
    if (second.IsInt32()) {
      page = std::size_t(std::max<int32_t>(second.AsInt32Unchecked(), 0));
    } else if (arg_to_real(second)) {
      page = *arg_to_index(second);
    } else {
      std::cerr << "invalid 2nd arg for set view select\n";
      return;
    }
  }
  const auto& pages = state.common().view_pages;
  if (pages.empty()) return;
  const std::size_t view = std::min<uint64_t>(*first, pages.size() - 1);
  if (pages[view] == 0) return;
  state.handle_event(ev::Show{Screen::ParamViewDisplay, view, std::min(page, pages[view] - 1)});
}

void user_view_display(StateController& state, const OscArgs& args) {
  const auto key = first_arg_index(args);
  if (!key) return;
  const auto found = state.user_views().find(*key);
  if (found == state.user_views().end()) return;
  state.handle_event(ev::Show{Screen::UserViewDisplay,
                              std::size_t(std::distance(state.user_views().begin(), found)), 0});
}

// The layer a user-view layer message names: its view by number (the patch's own "view") and,
// in that view's order, the first layer whose z as an unsigned byte is the second argument's
// low 8 bits (255 finds z -1). Null when there are fewer than `needed` arguments, one of the
// two does not convert, or nothing matches.
userview::UserViewLayer* addressed_layer(StateController& state, const OscArgs& args,
                                         std::size_t needed) {
  if (args.size() < needed) return nullptr;
  const auto view = arg_to_index(args[0]);
  const auto z = arg_to_index(args[1]);
  if (!view || !z) return nullptr;
  const auto found = state.user_views().find(*view);
  return found == state.user_views().end() ? nullptr : found->second.layer_by_z(*z);
}

// The layer and the flag of a hide or xor message; a null layer when either does not read.
std::pair<userview::UserViewLayer*, bool> layer_and_flag(StateController& state,
                                                         const OscArgs& args) {
  userview::UserViewLayer* layer = addressed_layer(state, args, 3);
  const auto flag = layer ? arg_to_flag(args[2]) : std::nullopt;
  return {flag ? layer : nullptr, flag.value_or(false)};
}

// Handles an exact address, filling `reply` when it asks for an answer; false when the
// address is not one of them.
bool control(StateController& state, std::string_view address, const OscArgs& args,
             std::vector<char>& reply) {
  if (address == "/vornctl/display/count") {
    if (args.empty()) reply = util::osc_packet("/vornctl/display/count", {int32_t{1}});
  } else if (address == "/vornctl/display/info") {
    if (args.size() == 1 && arg_to_index(args[0]) == 0u) {
      reply = util::osc_packet("/vornctl/display/info",
                               {int32_t{0}, int32_t{128}, int32_t{64}, int32_t{0}, 23.0});
    }
  } else if (address == "/vornctl/param/delta") {
    if (args.empty()) {
      reply = util::osc_packet("/vornctl/param/delta", {param::GLOBAL_DELTA});
    } else if (args.size() == 1) {
      // NaN is refused: it would make every later knob step send NaN.
      if (const auto delta = arg_to_real(args[0]); delta && !std::isnan(*delta)) {
        param::GLOBAL_DELTA = std::clamp(*delta, 0.0, 1.0);
      }
    }
  } else if (address == "/vornctl/device/params") {
    device_params(state, args);
  } else if (address == "/vornctl/device/data") {
    device_data(state, args);
  } else if (address == "/vornctl/view/display") {
    view_display(state, args);
  } else if (address == "/vornctl/view/page") {
    if (auto page = first_arg_index(args)) state.handle_event(ev::ViewPage{*page});
  } else if (address == "/vornctl/redraw") {
    state.redraw();
  } else if (address == "/vornctl/userview/display") {
    user_view_display(state, args);
  } else if (address == "/vornctl/userview/layer/redraw") {
    if (userview::UserViewLayer* layer = addressed_layer(state, args, 2)) layer->dirty = true;
  } else if (address == "/vornctl/userview/layer/hide") {
    if (auto [layer, flag] = layer_and_flag(state, args); layer) layer->hidden = flag;
  } else if (address == "/vornctl/userview/layer/xor") {
    if (auto [layer, flag] = layer_and_flag(state, args); layer) layer->xor_ = flag;
  } else {
    return show(state, address, args);
  }
  return true;
}

}  // namespace

asio::awaitable<bool> handle_control_osc(StateController& state, std::string_view address,
                                         const OscArgs& args) {
  std::vector<char> reply;
  if (!control(state, address, args, reply)) co_return false;
  if (!reply.empty()) co_await state.send_osc(reply);
  co_return true;
}

}  // namespace controller
