// A data reference's metadata: hidden flag and user-view index.
#include <algorithm>
#include <cmath>
#include <limits>

#include "patcher/patcher_inst.hpp"

namespace patcher {

bool Dataref::set_meta(nlohmann::json new_meta) {
  const bool was_hidden = hidden();
  meta = std::move(new_meta);
  // The hidden state is compared before and after, so the caller knows when visible_datarefs needs
  // rebuilding.
  return was_hidden != hidden();
}

bool Dataref::hidden() const {
  if (!meta.is_object()) return false;
  const auto flag = meta.find("hidden");
  // Only a JSON boolean true hides the reference.
  return flag != meta.end() && flag->is_boolean() && flag->get<bool>();
}

std::optional<uint64_t> Dataref::view_index() const {
  if (!meta.is_object()) return std::nullopt;
  const auto view = meta.find("view");
  if (view == meta.end() || !view->is_number()) return std::nullopt;
  if (view->is_number_unsigned()) return view->get<uint64_t>();
  if (view->is_number_integer())
    return static_cast<uint64_t>(std::max<int64_t>(view->get<int64_t>(), 0));
  const double v = view->get<double>();
  if (!(v > 0.0)) return 0;  // negative or NaN
  if (v >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
  // A float is truncated toward zero (2.7 becomes 2); negative and NaN values give 0, and values
  // of 2^64 or more saturate to the maximum.
  return static_cast<uint64_t>(v);
}

}  // namespace patcher
