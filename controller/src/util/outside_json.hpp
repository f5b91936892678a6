// Reading JSON that comes from outside the program (the runner's replies, metadata texts and
// notifications): text over a size limit, or nested deeper than a depth limit, is refused
// before any value is built, with one line on standard error. Parsing and building never
// recurse, so no text can exhaust the stack.
//
//   auto meta = util::read_outside_json(text, util::META_JSON, "parameter meta");
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace util {

struct JsonLimits {
  std::size_t max_bytes = 0;
  std::size_t max_depth = 128;  // nested arrays and objects; the top-level value is depth 1
};

// A reply body of the runner's tree (a large instance tree is some tens of MB).
inline constexpr JsonLimits REPLY_JSON{64u << 20};
// A parameter's or data reference's metadata text.
inline constexpr JsonLimits META_JSON{64u << 10};
// A notification in a WebSocket text frame.
inline constexpr JsonLimits NOTIFICATION_JSON{1u << 20};

enum class RepeatedKeys : uint8_t {
  LastWins,  // a key repeated in one object replaces its earlier value
  Refused,   // a key repeated in one object makes the text unreadable
};

// The value written in text; none when it is not one JSON value (followed only by white
// space) or is beyond the limits, which alone writes "refused JSON {what}: ..." to stderr.
std::optional<nlohmann::json> read_outside_json(std::string_view text, const JsonLimits& limits,
                                                std::string_view what,
                                                RepeatedKeys keys = RepeatedKeys::LastWins);

}  // namespace util
