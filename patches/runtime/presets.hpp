// The preset walk of generated classes: "__presetid", one sub-state per parameter id holding
// "value", and "__sps" with one sub-state per section name.
#pragma once

#include <optional>

#include "runtime/interfaces.hpp"

namespace VORN {

inline void writePresetId(PatcherStateInterface& state) {
  state.setString("__presetid", "vorn");
}

inline void writeParameter(PatcherStateInterface& state, const char* id, ParameterValue value) {
  state.getSubState(id).setFloat("value", value);
}

// The stored value of a parameter, or nothing when its sub-state is empty.
inline std::optional<ParameterValue> readParameter(PatcherStateInterface& state, const char* id) {
  PatcherStateInterface& sub = state.getSubState(id);
  if (sub.isEmpty()) return std::nullopt;
  return sub.getFloat("value");
}

// The sub-state of the section with that name.
inline PatcherStateInterface& sectionState(PatcherStateInterface& state, const char* section) {
  return state.getSubState("__sps").getSubState(section);
}

}  // namespace VORN
