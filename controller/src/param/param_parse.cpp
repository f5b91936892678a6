// Reading an instance's parameters from the runner's tree: groups are walked, every
// parameter entry must be well formed, or the instance gets none at all.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "param/param.hpp"
#include "param/param_step.hpp"
#include "util/contents_meta.hpp"

namespace param {

namespace {

using Json = nlohmann::json;

constexpr std::string_view PARAMS_MARK = "/params/";

// object[key] when object is an object holding key; else null.
const Json* member(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// object[key]["VALUE"], or null.
const Json* value_of(const Json& object, std::string_view key) {
  const Json* entry = member(object, key);
  return entry ? member(*entry, "VALUE") : nullptr;
}

// An integer that fits a signed 64-bit number (2.5 and 2^63 do not).
std::optional<int64_t> as_int64(const Json* value) {
  // Floats such as 2.0 fail both integer checks and give none, and an unsigned value above the
  // int64 maximum is refused instead of wrapping.
  if (!value) return std::nullopt;
  if (value->is_number_unsigned()) {
    const auto u = value->get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  if (value->is_number_integer()) return value->get<int64_t>();
  return std::nullopt;
}

// A non-negative integer (2.5 and -1 are not); values built in code may carry a signed type.
std::optional<uint64_t> as_index(const Json* value) {
  // The JSON library counts unsigned numbers as integers too, so the unsigned case must be taken
  // first to keep its full range.
  if (!value || !value->is_number_integer()) return std::nullopt;
  if (value->is_number_unsigned()) return value->get<uint64_t>();
  const auto signed_value = value->get<int64_t>();
  if (signed_value < 0) return std::nullopt;
  return static_cast<uint64_t>(signed_value);
}

// The part of a full path after its first "/params/" up to the next one or the end.
std::string name_of(std::string_view full_path) {
  // The caller must have checked that the marker is present, since find would give npos. Example:
  // "/vorn/inst/0/params/fx/mix" gives "fx/mix", and "/a/params/gain/params/x" gives "gain".
  std::string_view rest = full_path.substr(full_path.find(PARAMS_MARK) + PARAMS_MARK.size());
  return std::string(rest.substr(0, rest.find(PARAMS_MARK)));
}

// One parameter entry (the child has "CONTENTS" with "normalized"); none when malformed.
std::optional<Param> read_param(std::size_t instance, const Json& child, const Json& contents) {
  const Json* range = member(child, "RANGE");
  // Only the first range item is used; a missing, empty or non-object first item makes the entry
  // malformed.
  if (!range || !range->is_array() || range->empty() || !range->front().is_object()) {
    return std::nullopt;
  }
  const Json& r = range->front();

  Param p;
  const Json* full_path = member(child, "FULL_PATH");
  if (!full_path || !full_path->is_string()) return std::nullopt;
  p.full_path = full_path->get<std::string>();
  // This check must come before name_of, which relies on the marker being present.
  if (p.full_path.find(PARAMS_MARK) == std::string::npos) return std::nullopt;
  p.name = name_of(p.full_path);
  p.normalized_path = p.full_path + "/normalized";

  const Json* normalized = value_of(contents, "normalized");
  if (!normalized || !normalized->is_number()) return std::nullopt;
  p.normalized = normalized->get<double>();

  const auto index = as_index(value_of(contents, "index"));
  if (!index) return std::nullopt;
  p.index = *index;

  // "display_name" is optional, but when present it needs a string "VALUE"; an empty string leaves
  // display_name unset.
  if (const Json* display_name = member(contents, "display_name")) {
    const Json* text = member(*display_name, "VALUE");
    if (!text || !text->is_string()) return std::nullopt;
    if (!text->get_ref<const std::string&>().empty()) p.display_name = text->get<std::string>();
  }

  const Json* type = member(child, "TYPE");
  if (!type || !type->is_string()) return std::nullopt;
  const std::string& kind = type->get_ref<const std::string&>();
  // Only float ("f") and string ("s") parameters are accepted; any other type fails the whole
  // instance.
  if (kind != "f" && kind != "s") return std::nullopt;

  // An absent or non-integer display_order gives none without failing the entry.
  p.display_order = as_int64(value_of(contents, "display_order"));
  // Metadata that is absent or unreadable is stored as JSON null, which hidden() treats as not
  // hidden.
  p.meta = util::parse_contents_meta(contents).value_or(Json());

  if (kind == "f") {
    const Json* value = member(child, "VALUE");
    const Json* min = member(r, "MIN");
    const Json* max = member(r, "MAX");
    if (!value || !min || !max || !value->is_number() || !min->is_number() || !max->is_number()) {
      return std::nullopt;
    }
    Number number{value->get<double>(), min->get<double>(), max->get<double>(),
                  as_int64(value_of(contents, "steps"))};
    // A step count such as 5 with a detent multiplier of 1 gives 1 / (5 - 1) = 0.25. Otherwise the
    // step comes from metadata and is marked so that set_meta re-reads it.
    if (number.steps && static_cast<uint64_t>(*number.steps) >= 2) {
      p.delta = stepped_delta(static_cast<uint64_t>(*number.steps), STEPPED_DETENT_MUL);
      p.delta_from_meta = false;
    } else {
      p.delta = meta_delta(p.meta);
      p.delta_from_meta = true;
    }
    p.detail = std::move(number);
  } else {
    const Json* vals = member(r, "VALS");
    const Json* value = member(child, "VALUE");
    if (!vals || !vals->is_array() || !value || !value->is_string()) return std::nullopt;
    std::vector<std::string> values;
    for (const Json& v : *vals) {
      if (!v.is_string()) return std::nullopt;
      values.push_back(v.get<std::string>());
    }
    const std::string& text = value->get_ref<const std::string&>();
    // Values that are exactly ["0", "1"] make a bool, on only for "1". Its step is 1 / detent
    // multiplier, so a multiplier of 2 gives 0.5, two detents per flip.
    if (values.size() == 2 && values[0] == "0" && values[1] == "1") {
      p.detail = Bool{text == "1"};
      p.delta = 1.0 / STEPPED_DETENT_MUL;
    } else {
      // Text that is not among the values selects the first one.
      const auto found = std::find(values.begin(), values.end(), text);
      const auto selected =
          found == values.end() ? 0 : static_cast<std::size_t>(found - values.begin());
      // Example: three values with a multiplier of 1 give 1 / (3 - 1) = 0.5.
      p.delta = stepped_delta(values.size(), STEPPED_DETENT_MUL);
      p.detail = Enum{std::move(values), selected};
    }
    // Bools and enumerations never take their step from metadata, so set_meta leaves it alone.
    p.delta_from_meta = false;
  }

  p.instance = instance;
  // The knob LED starts from the normalized value the tree reported.
  p.knob_colour = knob_colour(p.normalized);
  return p;
}

}  // namespace

bool Param::get_all(std::size_t instance, const Json& item, std::vector<Param>& list) {
  // The item's "CONTENTS" and every child's "CONTENTS" must be objects; the children are visited
  // in the JSON object's ascending key order.
  const Json* children = member(item, "CONTENTS");
  if (!children || !children->is_object()) return false;
  for (const auto& [key, child] : children->items()) {
    const Json* contents = member(child, "CONTENTS");
    if (!contents || !contents->is_object()) return false;
    // A child whose contents are empty or lack "normalized" is treated as a group and walked
    // recursively. An empty group adds nothing.
    if (contents->empty() || !contents->contains("normalized")) {
      if (!get_all(instance, child, list)) return false;
      continue;
    }
    auto p = read_param(instance, child, *contents);
    // One malformed parameter fails the whole walk; the partly filled list is then dropped by
    // parse_all.
    if (!p) return false;
    list.push_back(std::move(*p));
  }
  return true;
}

std::optional<std::vector<Param>> Param::parse_all(std::size_t instance, const Json& entry) {
  const Json* full_path = member(entry, "FULL_PATH");
  if (!full_path || !full_path->is_string()) return std::nullopt;
  const std::string& path = full_path->get_ref<const std::string&>();
  // The entry must itself be the params node, for example "/vorn/inst/0/params".
  if (path.size() < 6 || !path.ends_with("params")) return std::nullopt;

  std::vector<Param> list;
  if (!get_all(instance, entry, list)) return std::nullopt;
  // A stable sort is used, so parameters with equal runner indices keep the order of the tree
  // walk.
  std::stable_sort(list.begin(), list.end(),
                   [](const Param& a, const Param& b) { return a.index < b.index; });
  return list;
}

}  // namespace param
