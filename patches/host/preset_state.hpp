// The nested key/value state that presets are read from and written into, as the runner keeps
// it: numbers and texts by key, and sub-states by key (created when first asked for).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "runtime/interfaces.hpp"

namespace vornhost {

class PresetState : public VORN::PatcherStateInterface {
 public:
  PresetState() = default;
  PresetState(const PresetState& other) { *this = other; }
  PresetState& operator=(const PresetState& other);

  PatcherStateInterface& getSubState(const char* key) override;
  bool isEmpty() const override;
  void setFloat(const char* key, double value) override;
  void setString(const char* key, const char* value) override;
  double getFloat(const char* key) override;  // 0 when absent

  // Read-only access for the host and tests.
  std::optional<double> number(const std::string& key) const;
  std::optional<std::string> text(const std::string& key) const;
  const PresetState* child(const std::string& key) const;
  const std::map<std::string, std::unique_ptr<PresetState>>& children() const { return children_; }

  // JSON text: numbers and texts as values, sub-states as objects.
  std::string to_json() const;
  // Parses to_json's form; false (state unchanged) on malformed text.
  bool from_json(const std::string& json, std::string& error);

 private:
  friend struct PresetJson;
  std::map<std::string, double> numbers_;
  std::map<std::string, std::string> texts_;
  std::map<std::string, std::unique_ptr<PresetState>> children_;
};

}  // namespace vornhost
