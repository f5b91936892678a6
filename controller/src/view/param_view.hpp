// A parameter view of the current set: named knob pages over parameters of any instance.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace view {

struct ParamView {
  std::string name;
  std::vector<std::pair<std::size_t, std::string>> params;  // (runner instance, parameter name)
  std::size_t index = 0;  // the view's key in the runner's view list
};

}  // namespace view
