// What both state machines know of the model: list lengths, page counts and battery state.
// Each machine holds its own copy; whoever changes it stores the same value into both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "controller/cmd.hpp"

namespace controller {

enum class InstanceListKind : uint8_t {
  Params,  // instances with visible parameters
  Data,    // instances with visible data references
};

struct CommonContext {
  std::vector<std::size_t> device_param_pages;  // per param instance: ceil(visible params / 8)
  std::vector<std::size_t> view_pages;          // per listed view; its length = view count
  std::vector<std::size_t> dataref_counts;      // per data instance: visible data references
  std::unordered_map<InstanceListKind, std::size_t> instance_counts;
  std::size_t set_count = 0;
  std::size_t patcher_count = 0;
  std::size_t preset_count = 0;
  std::size_t data_file_count = 0;  // rows of the data-file menu (files + 1)
  std::size_t user_view_count = 0;
  bool apps_running = true;  // false once a companion program has ended
  bool low_battery = false;
  uint8_t plugged = 2;   // 0 = unplugged, 1 = plugged in, 2 = not yet known
  uint8_t charge = 100;  // percent

  CommonContext clone() const { return *this; }
  bool operator==(const CommonContext&) const = default;
};

struct Context {
  CmdTx cmd_tx;
  CommonContext common;

  std::size_t instances_count(InstanceListKind kind) const {
    auto it = common.instance_counts.find(kind);
    return it == common.instance_counts.end() ? 0 : it->second;
  }
};

}  // namespace controller
