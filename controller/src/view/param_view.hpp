// A parameter view of the current set: named knob pages over parameters of any instance.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace view {

// (runner instance index, parameter name)
using ParamRef = std::pair<std::size_t, std::string>;

struct ParamView {
  std::string name;
  std::vector<ParamRef> params;
  std::size_t index = 0;  // the view's key in the runner's view list

  // The views of a view-list reply, in no fixed order. A reply of the wrong shape prints
  // "failed to parse views" and gives the empty list; views whose key is not a number or with a
  // parameter reference that does not read are skipped.
  static std::vector<ParamView> parse_all(const nlohmann::json& list);
  // "3:gain" gives (3, "gain"), "3:a:b" (3, "a"); "3" and "x:gain" give none.
  static std::optional<ParamRef> parse_param_s(std::string_view text);
  void set_params(std::vector<ParamRef> list) { params = std::move(list); }
};

}  // namespace view
