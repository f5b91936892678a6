// Encoding and decoding of the testkit's OSC messages with oscpack.
#include "testkit/osc_message.hpp"

#include <oscpack/osc/OscException.h>
#include <oscpack/osc/OscOutboundPacketStream.h>
#include <oscpack/osc/OscReceivedElements.h>

namespace testkit {

// The buffer is sized from the message: address plus 16, 8 per argument and each string's length
// plus 4; e.g. "/a" with an int32 and "hi" gives 2 + 16 + 16 + 2 + 4 = 40 bytes.
std::vector<char> encode(const OscMessage& message) {
  std::size_t size = message.address.size() + 16 + 8 * message.args.size();
  for (const OscArg& arg : message.args) {
    if (auto* s = std::get_if<std::string>(&arg)) size += s->size() + 4;
  }
  std::vector<char> buffer(size);
  osc::OutboundPacketStream out(buffer.data(), buffer.size());
  out << osc::BeginMessage(message.address.c_str());
  for (const OscArg& arg : message.args) {
    // Each alternative maps to the oscpack writer for its tag; the last branch covers float,
    // double and bool, which oscpack writes directly.
    std::visit(
        [&](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, int32_t>)
            out << osc::int32(v);
          else if constexpr (std::is_same_v<V, int64_t>)
            out << osc::int64(v);
          else if constexpr (std::is_same_v<V, std::string>)
            out << v.c_str();
          else if constexpr (std::is_same_v<V, Nil>)
            out << osc::OscNil;
          else
            out << v;
        },
        arg);
  }
  out << osc::EndMessage;
  // Only the bytes written are returned, not the whole estimated buffer.
  return {out.Data(), out.Data() + out.Size()};
}

std::optional<OscMessage> decode(std::span<const char> packet) {
  try {
    // Malformed input makes oscpack throw osc::Exception, which is caught below and turned into no
    // message.
    osc::ReceivedPacket received(packet.data(), osc::osc_bundle_element_size_t(packet.size()));
    if (!received.IsMessage()) return std::nullopt;
    osc::ReceivedMessage in(received);
    OscMessage message{in.AddressPattern(), {}};
    for (auto arg = in.ArgumentsBegin(); arg != in.ArgumentsEnd(); ++arg) {
      // The checks mirror OscArg's alternatives; any other tag, such as a blob, rejects the whole
      // packet rather than dropping that argument.
      if (arg->IsInt32())
        message.args.emplace_back(int32_t(arg->AsInt32()));
      else if (arg->IsInt64())
        message.args.emplace_back(int64_t(arg->AsInt64()));
      else if (arg->IsFloat())
        message.args.emplace_back(arg->AsFloat());
      else if (arg->IsDouble())
        message.args.emplace_back(arg->AsDouble());
      else if (arg->IsString())
        message.args.emplace_back(std::string(arg->AsString()));
      else if (arg->IsBool())
        message.args.emplace_back(arg->AsBool());
      else if (arg->IsNil())
        message.args.emplace_back(Nil{});
      else
        return std::nullopt;
    }
    return message;
  } catch (const osc::Exception&) {
    return std::nullopt;
  }
}

std::string type_tags(const OscMessage& message) {
  // Indexed by the variant's alternative index, so the order follows OscArg; the bool slot is
  // never read because bools take T or F above.
  static constexpr char TAGS[] = {'i', 'h', 'f', 'd', 's', 0, 'N'};
  std::string tags;
  for (const OscArg& arg : message.args) {
    if (auto* b = std::get_if<bool>(&arg))
      tags += *b ? 'T' : 'F';
    else
      tags += TAGS[arg.index()];
  }
  return tags;
}

std::optional<double> as_number(const OscArg& arg) {
  return std::visit(
      [](const auto& v) -> std::optional<double> {
        using V = std::decay_t<decltype(v)>;
        // bool is arithmetic in C++ and is excluded explicitly, so T/F arguments give none.
        if constexpr (std::is_arithmetic_v<V> && !std::is_same_v<V, bool>)
          return double(v);
        else
          return std::nullopt;
      },
      arg);
}

nlohmann::json to_json(const OscArg& arg) {
  return std::visit(
      [](const auto& v) -> nlohmann::json {
        // Every other alternative converts directly: numbers to JSON numbers, strings to strings,
        // bool to true or false.
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, Nil>)
          return nullptr;
        else
          return v;
      },
      arg);
}

}  // namespace testkit
