// One patcher instance of the runner with its data references, as the controller keeps it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "param/param.hpp"
#include "userview/view_data.hpp"

namespace patcher {

struct Dataref {
  std::optional<std::string> value;  // what the runner reports, e.g. the loaded file; none = empty
  nlohmann::json meta;               // null when none
  std::optional<std::string> shm;    // shared-memory image of its user-view layer

  // Stores new metadata; true when the hidden state changed.
  bool set_meta(nlohmann::json new_meta);
  bool hidden() const;
  // The user view its layer belongs to: the metadata's numeric "view", whole and >= 0
  // (fractions truncated, negative values and NaN as 0); none without one.
  std::optional<uint64_t> view_index() const;
  // Its user-view layer on this device: the layer the metadata describes, drawn from `shm`;
  // none without one or when the metadata names another display.
  std::optional<userview::ViewData> view_data() const {
    return userview::ViewData::for_dataref(meta, shm);
  }
};

struct PatcherInst;
using InstanceMap = std::map<std::size_t, PatcherInst>;  // by runner index, ascending

struct PatcherInst {
  std::string name;
  std::optional<std::string> name_alias;
  std::vector<param::Param> params;  // ascending runner parameter index
  std::vector<std::string> presets;
  std::map<std::string, Dataref> data_refs;   // by name, ascending
  std::vector<std::string> visible_datarefs;  // names of the data references not hidden
  std::size_t index = 0;                      // runner index

  // Every instance of a "/vorn/inst" reply; none when the tree is malformed (no "CONTENTS"
  // object, an instance without a "name" string or without "params"). Keys that are not
  // numbers ("control") are skipped.
  static std::optional<InstanceMap> parse_all(const nlohmann::json& tree);
  // The alias, else "2: synth" for runner index 2 and name synth.
  std::string alias_or_index_name() const;
  void update_visible_datarefs();
};

}  // namespace patcher
