// The controller's side of user views: keeping the list and the menus' view count in step.
#include "controller/state_controller.hpp"

namespace controller {

bool StateController::update_userview_layer(const std::string& key,
                                            std::optional<uint64_t> previous_view,
                                            const std::optional<userview::ViewData>& data) {
  const userview::LayerChange change =
      userview::update_layer(user_views_, key, previous_view, data);
  if (!change.touched) return false;
  menus_.user_view_list = userview::user_view_names(user_views_);
  if (!change.keys_changed) return false;
  update_common([&](CommonContext& c) { c.user_view_count = user_views_.size(); });
  return true;
}

}  // namespace controller
