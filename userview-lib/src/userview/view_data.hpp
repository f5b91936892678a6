// One user-view layer as the metadata of a data reference describes it.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace userview {

struct Rgb {
  uint8_t r = 255, g = 255, b = 255;
};

struct ViewData {
  uint64_t view = 0;                     // "view": the user view's number
  std::optional<std::string> paramview;  // "paramview": parameter view the knobs follow
  std::optional<std::string> name;       // "viewname": the view's name in the list
  bool hidden = false;                   // "viewhidden"
  bool xor_ = false;                     // "viewxor": invert the frame where lit
  std::optional<int8_t> z;               // "z": drawing order, low 8 bits of an integer
  std::optional<std::string> display;    // "display": the device it is meant for
  Rgb color;                             // "color": [r, g, b] in 0..1; white without one
  std::optional<std::string> shm_name;   // the shared-memory object, from the data reference

  // None unless meta is an object with at least one key and an unsigned integer "view".
  static std::optional<ViewData> from_meta(const nlohmann::json& meta);
  // The layer a data reference gives this device: from_meta with the shared-memory name set;
  // none when it names a display other than "zorp".
  static std::optional<ViewData> for_dataref(const nlohmann::json& meta,
                                             const std::optional<std::string>& shm);

  void set_shm_name(std::optional<std::string> shm) { shm_name = std::move(shm); }
  // Whether the colour has a luma of at least half scale.
  bool light() const;
};

}  // namespace userview
