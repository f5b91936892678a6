// Layer descriptions read from data-reference metadata.
#include "userview/view_data.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "userview/luma.hpp"

namespace userview {

namespace {

// A key whose value is not a JSON string counts as absent.
std::optional<std::string> string_at(const nlohmann::json& meta, const char* key) {
  auto it = meta.find(key);
  if (it == meta.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Only a JSON true sets a flag; the string "true" or the number 1 gives false.
bool flag_at(const nlohmann::json& meta, const char* key) {
  auto it = meta.find(key);
  return it != meta.end() && it->is_boolean() && it->get<bool>();
}

// The low 8 bits of an integer that fits a signed 64-bit number; none for floats.
std::optional<int8_t> z_at(const nlohmann::json& meta) {
  auto it = meta.find("z");
  if (it == meta.end()) return std::nullopt;
  // Example: 300 keeps its low byte, 44; 2^63 and above gives none as not fitting a signed 64-bit
  // number.
  if (it->is_number_unsigned()) {
    const uint64_t v = it->get<uint64_t>();
    if (v > uint64_t(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return int8_t(uint8_t(v & 0xFF));
  }
  // Negative values wrap through uint64_t: -1 keeps 0xFF and reads back as -1, and -129 becomes
  // 127.
  if (it->is_number_integer()) return int8_t(uint8_t(uint64_t(it->get<int64_t>()) & 0xFF));
  return std::nullopt;
}

// Three numbers 0..1 as 8-bit components; white unless the first three elements are numbers.
Rgb color_at(const nlohmann::json& meta) {
  auto it = meta.find("color");
  // Elements past the third are ignored.
  if (it == meta.end() || !it->is_array() || it->size() < 3) return {};
  uint8_t c[3];
  for (std::size_t i = 0; i < 3; ++i) {
    const nlohmann::json& v = (*it)[i];
    if (!v.is_number()) return {};
    // 0.5 scales to 127.5 and is truncated to 127; values outside 0..1 clamp to 0 or 255. A NaN
    // passes std::clamp unchanged, hence the isnan check.
    const double scaled = std::clamp(v.get<double>() * 255.0, 0.0, 255.0);
    c[i] = uint8_t(std::isnan(scaled) ? 0.0 : scaled);
  }
  return {c[0], c[1], c[2]};
}

}  // namespace

std::optional<ViewData> ViewData::from_meta(const nlohmann::json& meta) {
  // An empty object is rejected before "view" is looked for.
  if (!meta.is_object() || meta.empty()) return std::nullopt;
  // Non-negative integers only (a document built in code holds them as signed).
  auto view = meta.find("view");
  // A float such as 2.0 does not count as an integer here and gives none.
  if (view == meta.end() || !view->is_number_integer()) return std::nullopt;
  // Negative signed values are rejected; a non-negative signed value converts to uint64_t
  // unchanged.
  if (!view->is_number_unsigned() && view->get<int64_t>() < 0) return std::nullopt;
  ViewData data;
  data.view = view->get<uint64_t>();
  data.paramview = string_at(meta, "paramview");
  data.name = string_at(meta, "viewname");
  data.hidden = flag_at(meta, "viewhidden");
  data.xor_ = flag_at(meta, "viewxor");
  data.z = z_at(meta);
  data.display = string_at(meta, "display");
  data.color = color_at(meta);
  return data;
}

std::optional<ViewData> ViewData::for_dataref(const nlohmann::json& meta,
                                              const std::optional<std::string>& shm) {
  auto data = from_meta(meta);
  // A description with no "display" is accepted; one naming any other device gives none before the
  // shared-memory name is set.
  if (!data || (data->display && *data->display != "zorp")) return std::nullopt;
  data->set_shm_name(shm);
  return data;
}

bool ViewData::light() const {
  // Pure white gives (256 * 255 + 128) / 256 = 255, lit; pure red gives (77 * 255 + 128) / 256 =
  // 77, not lit.
  return luma_lit(color.r, color.g, color.b);
}

}  // namespace userview
