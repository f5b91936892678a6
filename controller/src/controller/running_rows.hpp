// The rows and labels of the running screens that are built from the controller's figures:
// the main menu, the graph-preset menu, the transport rows and the status gauges' labels.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "controller/context.hpp"
#include "controller/menu.hpp"
#include "controller/screen_state.hpp"

namespace controller {

struct TransportFigures;

// "Device Params" .. "About", crossed out where the context has nothing to show.
std::array<MenuItem, MAIN_MENU_ROWS> main_menu_items(const CommonContext& context);
// "Load" .. "Delete"; all but "Save" crossed out without presets.
std::array<MenuItem, GRAPH_PRESET_ROWS> graph_preset_items(std::size_t preset_count);
// "BPM: 120.0", "State: Paused", "Loc: 3:1.50", "TimeSig: 4/4", "Sync: Off".
std::array<MenuItem, TRANSPORT_ROWS> transport_items(const TransportFigures& transport);

// "Audio CPU:  150%": the load rounded (halves away from zero), right-aligned in 3 columns.
std::string cpu_label(double cpu_percent);
// "Charge:    ↑ 80%", or "Charge: LOW↓  5%": the low flag, the charger arrow, the charge.
std::string charge_label(uint8_t charge, uint8_t plugged, bool low_battery);
// "100.0 BPM"
std::string tempo_label(float bpm);

}  // namespace controller
