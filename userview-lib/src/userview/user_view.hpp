// A user view: the layers that name its number, in drawing order, composed over the display.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "userview/canvas.hpp"
#include "userview/user_view_layer.hpp"
#include "userview/view_data.hpp"

namespace userview {

struct UserView {
  std::vector<UserViewLayer> layers;     // ascending z; equal z in the order they came
  std::optional<std::string> name;       // the last "viewname" given
  std::optional<std::string> paramview;  // that of the first layer that has one

  // Adds the layer with this key, or updates it in place (a new shared-memory name drops the
  // open object and the picture and marks it to be read).
  void update_layers(const std::string& key, const ViewData& data);
  // Appends a layer whose key the view does not hold yet, leaving the name to the caller and
  // the order to order_layers: many layers are gathered this way in time that grows with
  // their number.
  void append_layer(std::string key, const ViewData& data);
  // Sorts the layers stably by z and takes the paramview of the first layer that has one.
  void order_layers();
  // Reads and draws every visible layer in order over what the canvas already shows; with a
  // reader, waveforms are read by it and drawn once they are in.
  void render(Canvas& canvas, WaveformReader* reader = nullptr);
  // The first layer whose z, as an unsigned byte, is the low 8 bits of z (255 finds -1).
  UserViewLayer* layer_by_z(uint64_t z);
};

}  // namespace userview
