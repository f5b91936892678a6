// The short report of a render.
#include "host/summary.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/report.hpp"
#include "runtime/tags.hpp"

namespace vornhost {

namespace {

constexpr double SAME_VALUE = 1e-9;         // numbers this close count as a repeat
constexpr std::size_t LIST_SHOWN = 8;       // list elements printed before "..."
constexpr std::size_t PARAMETER_LINE = 96;  // wrap the parameter line at this width

std::string format(const char* pattern, double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, pattern, v);
  return buffer;
}

// A silent channel measures log10(0), which is -inf, and is printed as the word rather than
// through the number format.
std::string dbfs(double level) {
  return std::isinf(level) ? "-inf" : format("%.1f", level);
}

}  // namespace

// Non-finite samples are counted and skipped, so they never reach the peak or the sum of squares.
// With no finite samples, or only zeros, both levels come out -inf. Example: {0.5, -0.5} gives a
// peak of 20·log10(0.5) ≈ -6.0 and an rms of 10·log10(0.25) ≈ -6.0.
ChannelLevel measure_level(const std::vector<double>& samples) {
  ChannelLevel level;
  double peak = 0, sum = 0;
  for (double s : samples) {
    if (!std::isfinite(s)) {
      ++level.non_finite;
      continue;
    }
    peak = std::max(peak, std::abs(s));
    sum += s * s;
  }
  const std::size_t finite = samples.size() - level.non_finite;
  level.peak_dbfs = 20 * std::log10(peak);
  level.rms_dbfs = 10 * std::log10(finite ? sum / double(finite) : 0.0);
  return level;
}

// Outports are kept as sdbm hashes of their tags, the form that add compares against message tags.
// An empty `only` keeps every tagged outport.
Summary::Summary(Host& host, double settle_ms, const std::vector<std::string>& only)
    : host_(host), settle_ms_(settle_ms) {
  const VORN::PatcherInterface& p = host.patcher();
  for (std::size_t i = 0; i < p.getNumMessages(); ++i) {
    const VORN::MessageInfo& m = p.getMessageInfo(i);
    if (m.kind != VORN::Outport || !m.tag) continue;
    if (only.empty() || std::find(only.begin(), only.end(), m.tag) != only.end())
      outports_.push_back(VORN::sdbm(m.tag));
  }
}

void Summary::add(const OutMessage& m) {
  using Kind = OutMessage::Kind;
  if (m.kind != Kind::Number && m.kind != Kind::List && m.kind != Kind::Bang) return;
  // Only messages from object 0 on one of the kept outports reach the report.
  if (m.object != 0 || std::find(outports_.begin(), outports_.end(), m.tag) == outports_.end())
    return;
  const std::string at = format("%10.3f ms  ", m.time) + host_.tag_text(m.tag) + "  ";
  if (m.kind == Kind::Bang) {
    lines_.push_back({m.time, at + "bang"});
  } else if (m.kind == Kind::List) {
    const std::size_t n = m.payload ? std::size_t(m.payload->length) : 0;
    std::string values;
    for (std::size_t i = 0; i < std::min(n, LIST_SHOWN); ++i)
      values += (i ? " " : "") + format("%.10g", m.payload->values[i]);
    if (n > LIST_SHOWN) values += " ... (" + std::to_string(n) + " values)";
    lines_.push_back({m.time, at + "[" + values + "]"});
  } else {
    // The first number on a tag is only held. A value within SAME_VALUE of the held one counts as
    // a repeat. A changed value settles the held one, listing or counting it, and the new value is
    // held. With settle_ms 10: 0.5 at 0 ms, 0.5 at 3 ms, then 0.7 at 20 ms lists "0.5 (and 1 times
    // more)" at 0 ms and holds 0.7.
    auto [it, first] = held_.try_emplace(m.tag, Held{m.time, m.value, 0});
    Held& held = it->second;
    if (first) return;
    if (std::abs(m.value - held.value) <= SAME_VALUE) {
      ++held.repeats;
      return;
    }
    settle(m.tag, held, m.time);
    held = {m.time, m.value, 0};
  }
}

void Summary::add_log(VORN::LogLevel level, const char* text, double time_ms) {
  lines_.push_back({time_ms, format("%10.3f ms  ", time_ms) + describe_log(level, text)});
}

// The line carries the held value's start time, so after sorting it sits where that value began. A
// value replaced sooner than settle_ms_ is only counted.
void Summary::settle(VORN::MessageTag tag, const Held& held, double until_ms) {
  if (until_ms - held.time < settle_ms_) {
    ++unsettled_;
    return;
  }
  std::string text =
      format("%10.3f ms  ", held.time) + host_.tag_text(tag) + "  " + format("%.10g", held.value);
  if (held.repeats) text += "  (and " + std::to_string(held.repeats) + " times more)";
  lines_.push_back({held.time, text});
}

void Summary::write_parameters(std::ostream& out) const {
  VORN::PatcherInterface& p = host_.patcher();
  std::string line = "parameters ";
  for (std::size_t i = 0; i < p.getNumParameters(); ++i) {
    VORN::ParameterInfo info{};
    p.getParameterInfo(i, &info);
    const double value = p.getParameterValue(i);
    std::string item = std::string(" ") + p.getParameterId(i) + " ";
    // A rounded value within [0, steps) names an enum entry; any other value prints as a number
    // with its unit.
    const long step = std::lround(value);
    if (info.steps > 0 && info.enumValues && step >= 0 && step < info.steps)
      item += info.enumValues[step];
    else
      item += format("%.6g", value) + (info.unit && *info.unit ? " " + std::string(info.unit) : "");
    if (i + 1 < p.getNumParameters()) item += ",";
    // An item that would push the line past the width flushes it, and the next line starts
    // indented to the width of "parameters ".
    if (line.size() + item.size() > PARAMETER_LINE) {
      out << line << "\n";
      line = "           ";
    }
    line += item;
  }
  if (p.getNumParameters() == 0) line += " none";
  out << line << "\n";
}

void Summary::write(std::ostream& out, const Audio& output, double end_ms) {
  // Values still held are settled at no earlier than their time plus settle_ms_, so each is always
  // listed. held_ is cleared so a second write cannot settle them again.
  for (const auto& [tag, held] : held_) settle(tag, held, std::max(end_ms, held.time + settle_ms_));
  held_.clear();
  // A stable sort keeps lines of equal time in the order they were added.
  std::stable_sort(lines_.begin(), lines_.end(),
                   [](const Line& a, const Line& b) { return a.time < b.time; });

  write_parameters(out);
  std::string names;
  for (VORN::MessageTag tag : outports_) names += " " + host_.tag_text(tag);
  out << "outports  " << (names.empty() ? " none" : names) << "\n";
  for (const Line& line : lines_) out << line.text << "\n";
  if (unsettled_)
    out << "(" << unsettled_ << " numbers that held less than " << settle_ms_
        << " ms not listed)\n";
  // Channels are numbered from 1 in the report.
  for (std::size_t c = 0; c < output.channels.size(); ++c) {
    const ChannelLevel level = measure_level(output.channels[c]);
    out << "output " << c + 1 << "  peak " << dbfs(level.peak_dbfs) << " dBFS, rms "
        << dbfs(level.rms_dbfs) << " dBFS";
    if (level.non_finite) out << ", " << level.non_finite << " samples not finite";
    out << "\n";
  }
}

}  // namespace vornhost
