// One patcher instance of the runner with its data references, as the controller keeps it.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "param/param.hpp"

namespace patcher {

struct Dataref {
  std::optional<std::string> value;  // what the runner reports, e.g. the loaded file; none = empty
  nlohmann::json meta;               // null when none
  std::optional<std::string> shm;    // shared-memory image of its user-view layer
};

struct PatcherInst {
  std::string name;
  std::optional<std::string> name_alias;
  std::vector<param::Param> params;  // ascending runner parameter index
  std::vector<std::string> presets;
  std::map<std::string, Dataref> data_refs;   // by name, ascending
  std::vector<std::string> visible_datarefs;  // names of the data references not hidden
  std::size_t index = 0;                      // runner index
};

}  // namespace patcher
