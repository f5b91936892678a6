// Encoding of outgoing OSC messages.
#include "util/osc_packet.hpp"

#include <oscpack/osc/OscOutboundPacketStream.h>

#include <algorithm>
#include <cmath>
#include <span>

namespace util {

namespace {

bool is_finite(const OscOutArg& arg) {
  // Only float and double arguments can be non-finite; integers, strings and booleans always pass.
  if (const auto* f = std::get_if<float>(&arg)) return std::isfinite(*f);
  if (const auto* d = std::get_if<double>(&arg)) return std::isfinite(*d);
  return true;
}

std::vector<char> encode(std::string_view address, std::span<const OscOutArg> args) {
  if (!std::all_of(args.begin(), args.end(), is_finite)) return {};
  // Address and tags padded to 4 bytes, at most 8 bytes per number, strings padded.
  std::size_t size = address.size() + args.size() + 16 + 8 * args.size();
  for (const OscOutArg& arg : args) {
    if (auto* s = std::get_if<std::string>(&arg)) size += s->size() + 4;
  }
  std::vector<char> buffer(size);
  osc::OutboundPacketStream out(buffer.data(), buffer.size());
  // Copied into a std::string because a string_view need not end in a zero byte.
  out << osc::BeginMessage(std::string(address).c_str());
  for (const OscOutArg& arg : args) {
    std::visit(
        [&](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          // An int32_t goes through osc::int32 to get the i tag; float, double and bool use the
          // stream's own overloads.
          if constexpr (std::is_same_v<V, int32_t>)
            out << osc::int32(v);
          else if constexpr (std::is_same_v<V, std::string>)
            out << v.c_str();
          else
            out << v;
        },
        arg);
  }
  out << osc::EndMessage;
  // Trimmed from the estimate to the bytes actually written.
  buffer.resize(out.Size());
  return buffer;
}

}  // namespace

std::vector<char> osc_packet(std::string_view address, std::initializer_list<OscOutArg> args) {
  return encode(address, std::span(args.begin(), args.size()));
}

std::vector<char> osc_packet(std::string_view address, const std::vector<OscOutArg>& args) {
  return encode(address, args);
}

}  // namespace util
