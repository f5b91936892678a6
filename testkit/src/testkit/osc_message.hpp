// OSC messages as plain values for the testkit: what the stand-in runner receives, records
// and sends back. One message per packet; bundles are not used between the runner and us.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace testkit {

struct Nil {
  bool operator==(const Nil&) const = default;
};
// Tags i, h, f, d, s, T/F and N.
using OscArg = std::variant<int32_t, int64_t, float, double, std::string, bool, Nil>;

struct OscMessage {
  std::string address;
  std::vector<OscArg> args;
  bool operator==(const OscMessage&) const = default;
};

std::vector<char> encode(const OscMessage& message);
// None for a bundle, malformed bytes or an argument type outside OscArg.
std::optional<OscMessage> decode(std::span<const char> packet);

// The type tags without the leading ",", e.g. "d" or "is".
std::string type_tags(const OscMessage& message);
// A number argument (i, h, f, d) as a double; none for other types.
std::optional<double> as_number(const OscArg& arg);
// An argument as JSON (Nil as null).
nlohmann::json to_json(const OscArg& arg);

}  // namespace testkit
