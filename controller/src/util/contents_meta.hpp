// The metadata a tree entry of the runner carries: JSON text under "meta" / "VALUE".
#pragma once

#include <optional>

#include <nlohmann/json.hpp>

namespace util {

// The JSON value written as text in entry["meta"]["VALUE"]; none when the entry is not an
// object, lacks "meta" or its "VALUE", the value is not a string, or the text is not JSON
// within the limits of metadata (util::META_JSON).
std::optional<nlohmann::json> parse_contents_meta(const nlohmann::json& entry);

}  // namespace util
