// A user view as the menus and the knob routing see it: its name and the parameter view its
// knobs are bound to. Its layers are drawn by the user-view library.
#pragma once

#include <optional>
#include <string>

namespace view {

struct UserView {
  std::optional<std::string> name;
  std::optional<std::string> paramview;  // bound parameter view, by name
};

}  // namespace view
