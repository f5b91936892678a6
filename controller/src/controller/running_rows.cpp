// The rows and labels of the running screens built from the controller's figures.
#include "controller/running_rows.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "controller/state_records.hpp"

namespace controller {

namespace {

// A 32-bit float in its shortest form: 4 gives "4", 6.5 gives "6.5".
std::string shortest(float value) {
  char text[32];
  // to_chars without a format gives the shortest text that reads back as the same float. Any error
  // gives "?".
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc{} ? std::string(text, end) : std::string("?");
}

std::string format(const char* pattern, auto... values) {
  char text[64];
  // snprintf truncates anything longer than 63 characters and always terminates the text.
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

}  // namespace

std::array<MenuItem, MAIN_MENU_ROWS> main_menu_items(const CommonContext& c) {
  // A kind absent from instance_counts counts as zero.
  const auto count = [&](InstanceListKind kind) {
    const auto found = c.instance_counts.find(kind);
    return found == c.instance_counts.end() ? 0 : found->second;
  };
  const std::size_t views = c.view_pages.size();
  // The third field is true when the row has nothing behind it. User Views and Param Views show
  // '-' unless more than one exists.
  return {{
      {"Device Params", '>', count(InstanceListKind::Params) == 0},
      {"Device Data", '>', count(InstanceListKind::Data) == 0},
      {"User Views", c.user_view_count > 1 ? '>' : '-', c.user_view_count == 0},
      {"Param Views", views > 1 ? '>' : '-', views == 0},
      {"Graphs", '>', c.set_count == 0},
      {"Graph Presets", '>', false},
      {"Patchers", '>', c.patcher_count == 0},
      {"Transport", '>', false},
      {"Status", '>', false},
      {"About", '>', false},
  }};
}

std::array<MenuItem, GRAPH_PRESET_ROWS> graph_preset_items(std::size_t preset_count) {
  const bool none = preset_count == 0;
  // Only Save is never flagged and uses '-', since it needs no existing preset.
  return {{{"Load", '>', none},
           {"Save", '-', false},
           {"Overwrite", '>', none},
           {"Set Initial", '>', none},
           {"Delete", '>', none}}};
}

std::array<MenuItem, TRANSPORT_ROWS> transport_items(const TransportFigures& t) {
  // For example, bar 3, beat 2 and fraction 0.25 give "Loc: 3:2.25".
  const double beat = static_cast<double>(t.beat) + t.beat_fraction;
  return {{
      {format("BPM: %.1f", static_cast<double>(t.bpm)), '>'},
      {std::string("State: ") + (t.jack_rolling ? "Running" : "Paused"), '-'},
      {format("Loc: %zu:%.2f", t.bar, beat), '-'},
      {"TimeSig: " + shortest(t.time_signature.first) + "/" + shortest(t.time_signature.second),
       'x'},
      {std::string("Sync: ") + (t.sync ? "On" : "Off"), '-'},
  }};
}

std::string cpu_label(double cpu_percent) {
  // The value is rounded, then printed three wide. For example, 42.6 gives "Audio CPU:   43%".
  return format("Audio CPU:  %3.0f%%", std::round(cpu_percent));
}

std::string charge_label(uint8_t charge, uint8_t plugged, bool low_battery) {
  // Only a plugged value of 1 gives the up arrow; 0 and 2 give the down arrow. For example, charge
  // 80, plugged 1 and not low give "Charge:    ↑ 80%", and charge 5, unplugged and low give
  // "Charge: LOW↓  5%".
  return format("Charge: %3s%s%3u%%", low_battery ? "LOW" : "", plugged == 1 ? "↑" : "↓",
                static_cast<unsigned>(charge));
}

std::string tempo_label(float bpm) {
  return format("%.1f BPM", static_cast<double>(bpm));
}

}  // namespace controller
