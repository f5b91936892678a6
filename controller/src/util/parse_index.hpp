// Unsigned decimal numbers in keys and references of the runner's tree.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace util {

// A decimal unsigned number that fits 64 bits, with an optional leading "+": "+1" gives 1;
// "", "+", "-", "-1", "1a" and 2^64 give none.
std::optional<uint64_t> parse_index(std::string_view text);

}  // namespace util
