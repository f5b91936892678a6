// Text lines for reports of a patch.
#include "host/report.hpp"

#include <cstdio>

namespace vornhost {

namespace {
std::string format_number(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}
std::string format_time(double ms) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%10.3f ms", ms);
  return buffer;
}
}  // namespace

// Each kind gets a fixed-width kind word after the time so the fields of different kinds line up;
// a message with no payload prints its list as "[]".
std::string describe(const Host& host, const OutMessage& m) {
  const std::string at = format_time(m.time) + "  ";
  switch (m.kind) {
    case OutMessage::Kind::Number:
      return at + "number  " + host.tag_text(m.tag) + "  " + host.tag_text(m.object) + "  " +
             format_number(m.value);
    case OutMessage::Kind::List: {
      std::string values;
      const std::size_t n = m.payload ? std::size_t(m.payload->length) : 0;
      for (std::size_t i = 0; i < n; ++i)
        values += (i ? " " : "") + format_number(m.payload->values[i]);
      return at + "list    " + host.tag_text(m.tag) + "  " + host.tag_text(m.object) + "  [" +
             values + "]";
    }
    case OutMessage::Kind::Bang:
      return at + "bang    " + host.tag_text(m.tag) + "  " + host.tag_text(m.object);
    case OutMessage::Kind::Parameter: {
      const char* id = host.patcher().getParameterId(std::size_t(m.index));
      return at + "param   " + (id ? id : "?") + " (" + std::to_string(m.index) +
             ") = " + (m.ignore_value ? std::string("(no value)") : format_number(m.value));
    }
    case OutMessage::Kind::DataRef: {
      // getDataRef is reached through a non-const reference, so the const of host.patcher() is
      // cast away here.
      auto& patcher = const_cast<VORN::PatcherInterface&>(host.patcher());
      const VORN::DataRef* ref = patcher.getDataRef(m.index);
      std::string what = "dataref " + std::to_string(m.index);
      // The name and size are added only when the reference and its name are both non-null;
      // otherwise the line shows the index alone.
      if (ref && ref->name)
        what += " " + std::string(ref->name) + " (" + std::to_string(ref->size) + " bytes)";
      return at + what;
    }
    case OutMessage::Kind::StateChanged:
      return at + "state changed";
    case OutMessage::Kind::Tempo:
      return at + "tempo   " + format_number(m.value);
    case OutMessage::Kind::Transport:
      return at + "transport " + std::to_string(m.index);
    case OutMessage::Kind::BeatTime:
      return at + "beattime " + format_number(m.value);
    case OutMessage::Kind::TimeSignature:
      return at + "timesig " + std::to_string(m.index) + "/" + std::to_string(m.denominator);
  }
  // Reached only when the kind holds a value outside the enumerators handled above.
  return at + "?";
}

std::string describe_log(VORN::LogLevel level, const char* text) {
  static const char* const LEVELS[] = {"[INFO]", "[WARNING]", "[ERROR]"};
  // Levels above 2 are clamped to "[ERROR]", e.g. level 5 gives index 2; a null text leaves
  // nothing after the tag.
  const unsigned i = unsigned(level) <= 2 ? unsigned(level) : 2;
  return std::string("log ") + LEVELS[i] + " " + (text ? text : "");
}

}  // namespace vornhost
