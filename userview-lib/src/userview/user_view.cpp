// Layer updates and composition of one user view.
#include "userview/user_view.hpp"

#include <algorithm>

namespace userview {

void UserView::update_layers(const std::string& key, const ViewData& data) {
  // A description without "viewname" leaves the old name in place.
  if (data.name) name = data.name;
  auto layer = std::find_if(layers.begin(), layers.end(),
                            [&](const UserViewLayer& l) { return l.key == key; });
  if (layer != layers.end()) {
    // An absent "z" puts the layer at 0, not back where it was.
    layer->z = data.z.value_or(0);
    if (layer->shm_name != data.shm_name) {
      layer->image = std::vector<uint8_t>();  // its memory goes back
      layer->shm_name = data.shm_name;
      layer->shm.reset();
      layer->waveform_out.reset();  // a picture of the old object is not taken in
      layer->dirty = true;
    }
    layer->hidden = data.hidden;
    layer->xor_ = data.xor_;
    layer->paramview = data.paramview;
    // Kind, numbers and light are taken again on every update, whether or not the shared-memory
    // name changed.
    layer->set_type_from_name();
    layer->light = data.light();
  } else {
    append_layer(key, data);
  }
  order_layers();
}

void UserView::append_layer(std::string key, const ViewData& data) {
  UserViewLayer added;
  added.key = std::move(key);
  added.shm_name = data.shm_name;
  added.paramview = data.paramview;
  added.set_type_from_name();
  added.hidden = data.hidden;
  added.xor_ = data.xor_;
  added.z = data.z.value_or(0);
  layers.push_back(std::move(added));
}

void UserView::order_layers() {
  auto by_z = [](const UserViewLayer& a, const UserViewLayer& b) { return a.z < b.z; };
  // The is_sorted check skips the sort when an update kept the order; the stable sort keeps layers
  // of equal z in the order they arrived.
  if (!std::is_sorted(layers.begin(), layers.end(), by_z))
    std::stable_sort(layers.begin(), layers.end(), by_z);
  // Reset first, so a view whose layers no longer carry a paramview loses it.
  paramview.reset();
  for (const UserViewLayer& l : layers)
    if (l.paramview) {
      paramview = l.paramview;
      break;
    }
}

void UserView::render(Canvas& canvas, WaveformReader* reader) {
  // Layers run in ascending z, so a higher z is drawn later, over lower ones; each is refreshed
  // just before it is drawn.
  for (UserViewLayer& layer : layers) {
    if (layer.hidden) continue;
    layer.refresh(reader);
    layer.draw(canvas);
  }
}

UserViewLayer* UserView::layer_by_z(uint64_t z) {
  for (UserViewLayer& layer : layers)
    if (uint8_t(layer.z) == uint8_t(z & 0xFF)) return &layer;
  return nullptr;
}

}  // namespace userview
