// All user views by number, and the operations that keep them in step with the data
// references that describe their layers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "userview/user_view.hpp"
#include "userview/view_data.hpp"

namespace userview {

using UserViewMap = std::map<uint64_t, UserView>;  // by view number; a view's index is its rank

// "0 waveform" for instance position 0 and data reference waveform.
std::string dataref_key(std::size_t instance, std::string_view name);

// The view at a position in number order (a user-view index is such a position); null past
// the end.
UserView* view_at(UserViewMap& views, std::size_t position);

// Each view's name, or "view " and its number, in ascending number order.
std::vector<std::string> user_view_names(const UserViewMap& views);

struct LayerChange {
  bool touched = false;       // a layer was deleted, added or updated
  bool keys_changed = false;  // the set of view numbers is not what it was
};

// Moves, updates or deletes the layer with this key: out of its previous view when the new
// description is absent or names another view (an emptied view goes), then into the view the
// description names (created when missing).
LayerChange update_layer(UserViewMap& views, const std::string& key,
                         std::optional<uint64_t> previous_view,
                         const std::optional<ViewData>& data);

// A layer as a data reference describes it: its key and its description.
struct DescribedLayer {
  std::string key;
  ViewData data;
};

// The views that a whole set of layers makes, each key given once, as update_layer called for
// each in turn would make them; in time that grows with the number of layers.
UserViewMap gather_layers(std::vector<DescribedLayer> described);

// After a rebuild: each rebuilt layer takes over the open shared-memory object and picture of an
// old layer with the same shared-memory name, so a reload does not lose the last image. Each
// old object goes to one layer, the first rebuilt one of its name.
void take_open_objects(UserViewMap& rebuilt, UserViewMap& old);

}  // namespace userview
