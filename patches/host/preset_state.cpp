// The host's preset state tree.
#include "host/preset_state.hpp"

#include <nlohmann/json.hpp>

namespace vornhost {

// Numbers, then texts, then children go into one JSON object. A key present in more than one map
// ends as the child, or else as the text.
struct PresetJson {
  static nlohmann::json write(const PresetState& state) {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [key, value] : state.numbers_) j[key] = value;
    for (const auto& [key, value] : state.texts_) j[key] = value;
    for (const auto& [key, child] : state.children_) j[key] = write(*child);
    return j;
  }
  static void read(PresetState& state, const nlohmann::json& j) {
    // Objects become sub-states, numbers become floats and strings become texts. Booleans, nulls
    // and arrays are skipped. Keys already in state are kept.
    for (const auto& [key, value] : j.items()) {
      if (value.is_object()) {
        read(static_cast<PresetState&>(state.getSubState(key.c_str())), value);
      } else if (value.is_number()) {
        state.setFloat(key.c_str(), value.get<double>());
      } else if (value.is_string()) {
        state.setString(key.c_str(), value.get<std::string>().c_str());
      }
    }
  }
};

PresetState& PresetState::operator=(const PresetState& other) {
  if (this == &other) return *this;
  numbers_ = other.numbers_;
  texts_ = other.texts_;
  // Children are deep-copied into new nodes, so the copy shares no sub-state with other.
  children_.clear();
  for (const auto& [key, child] : other.children_)
    children_[key] = std::make_unique<PresetState>(*child);
  return *this;
}

VORN::PatcherStateInterface& PresetState::getSubState(const char* key) {
  // A null key is stored under "". Asking for a sub-state creates an empty one, which stays and is
  // written to JSON as {}.
  auto& slot = children_[key ? key : ""];
  if (!slot) slot = std::make_unique<PresetState>();
  return *slot;
}

bool PresetState::isEmpty() const {
  if (!numbers_.empty() || !texts_.empty()) return false;
  // Empty children do not count, so a tree made only of empty sub-states is empty.
  for (const auto& [key, child] : children_)
    if (!child->isEmpty()) return false;
  return true;
}

void PresetState::setFloat(const char* key, double value) {
  numbers_[key ? key : ""] = value;
}

void PresetState::setString(const char* key, const char* value) {
  texts_[key ? key : ""] = value ? value : "";
}

double PresetState::getFloat(const char* key) {
  auto it = numbers_.find(key ? key : "");
  // An absent key reads as 0, the same as a stored 0; number() tells the two apart.
  return it == numbers_.end() ? 0 : it->second;
}

std::optional<double> PresetState::number(const std::string& key) const {
  auto it = numbers_.find(key);
  if (it == numbers_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> PresetState::text(const std::string& key) const {
  auto it = texts_.find(key);
  if (it == texts_.end()) return std::nullopt;
  return it->second;
}

const PresetState* PresetState::child(const std::string& key) const {
  auto it = children_.find(key);
  return it == children_.end() ? nullptr : it->second.get();
}

std::string PresetState::to_json() const {
  return PresetJson::write(*this).dump(2);
}

bool PresetState::from_json(const std::string& json, std::string& error) {
  // The third argument turns off exceptions, so malformed text yields a discarded value instead of
  // throwing.
  auto j = nlohmann::json::parse(json, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "preset is not a JSON object";
    return false;
  }
  // Parsing goes into a temporary so that rejected text leaves this state unchanged. On success,
  // the whole state is replaced rather than merged.
  PresetState parsed;
  PresetJson::read(parsed, j);
  *this = parsed;
  return true;
}

}  // namespace vornhost
