// Keeping user views in step with data references.
#include "userview/user_views.hpp"

#include <deque>
#include <iterator>
#include <unordered_map>
#include <utility>

namespace userview {

namespace {

// Map iteration yields view numbers in ascending order, so two results compare equal exactly when
// the sets of numbers are equal.
std::vector<uint64_t> keys_of(const UserViewMap& views) {
  std::vector<uint64_t> keys;
  keys.reserve(views.size());
  for (const auto& [number, view] : views) keys.push_back(number);
  return keys;
}

}  // namespace

std::string dataref_key(std::size_t instance, std::string_view name) {
  return std::to_string(instance) + " " + std::string(name);
}

UserView* view_at(UserViewMap& views, std::size_t position) {
  if (position >= views.size()) return nullptr;
  // std::next walks the map one node at a time, so this takes time linear in position.
  return &std::next(views.begin(), std::ptrdiff_t(position))->second;
}

std::vector<std::string> user_view_names(const UserViewMap& views) {
  std::vector<std::string> names;
  names.reserve(views.size());
  for (const auto& [number, view] : views)
    names.push_back(view.name ? *view.name : "view " + std::to_string(number));
  return names;
}

LayerChange update_layer(UserViewMap& views, const std::string& key,
                         std::optional<uint64_t> previous_view,
                         const std::optional<ViewData>& data) {
  const std::vector<uint64_t> before = keys_of(views);
  LayerChange change;
  // When data names the same view as before, the layer is not removed here but updated in place
  // below; only a move or a deletion takes it out.
  if (previous_view && (!data || data->view != *previous_view)) {
    if (auto it = views.find(*previous_view); it != views.end()) {
      auto& layers = it->second.layers;
      const std::size_t count = layers.size();
      std::erase_if(layers, [&](const UserViewLayer& l) { return l.key == key; });
      change.touched = layers.size() != count;
      // A view whose last layer went is erased from the map.
      if (layers.empty()) {
        views.erase(it);
        change.touched = true;
      }
    }
  }
  if (data) {
    views[data->view].update_layers(key, *data);
    // Adding or updating counts as a touch even when nothing in the layer changed.
    change.touched = true;
  }
  // Example: a layer moving from view 2, where it was alone, to a new view 5 turns keys {2} into
  // {5}, so keys_changed is true; moving it into an existing view 5 turns {2, 5} into {5}, also
  // true.
  change.keys_changed = change.touched && keys_of(views) != before;
  return change;
}

UserViewMap gather_layers(std::vector<DescribedLayer> described) {
  UserViewMap views;
  for (DescribedLayer& layer : described) {
    UserView& view = views[layer.data.view];
    // As in update_layers, the last description in input order that carries a name wins.
    if (layer.data.name) view.name = layer.data.name;
    view.append_layer(std::move(layer.key), layer.data);
  }
  // Each view is sorted once at the end instead of after every append, which keeps the time from
  // growing with the square of the layer count.
  for (auto& [number, view] : views) view.order_layers();
  return views;
}

void take_open_objects(UserViewMap& rebuilt, UserViewMap& old) {
  // The old layers that hold an open object, by name, in view and drawing order.
  std::unordered_map<std::string_view, std::deque<UserViewLayer*>> lenders;
  // The pointers stay valid because no vector of old changes size below; the string_view keys
  // point at old layers' shm_name strings, which the swaps never touch.
  for (auto& [number, view] : old)
    for (UserViewLayer& layer : view.layers)
      if (layer.shm && layer.shm_name) lenders[*layer.shm_name].push_back(&layer);
  if (lenders.empty()) return;
  for (auto& [number, view] : rebuilt)
    for (UserViewLayer& layer : view.layers) {
      if (!layer.shm_name) continue;
      auto found = lenders.find(*layer.shm_name);
      // With two rebuilt layers of one name and one old object, the second finds the queue empty
      // and opens an object of its own when it is next refreshed.
      if (found == lenders.end() || found->second.empty()) continue;
      UserViewLayer& match = *found->second.front();
      found->second.pop_front();
      // The picture goes with its size and place, without which it could not be drawn.
      std::swap(layer.shm, match.shm);
      std::swap(layer.waveform_out, match.waveform_out);
      std::swap(layer.image, match.image);
      std::swap(layer.width, match.width);
      std::swap(layer.height, match.height);
      std::swap(layer.x, match.x);
      std::swap(layer.y, match.y);
    }
}

}  // namespace userview
