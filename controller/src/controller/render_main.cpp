// The running screens: the inner screen machine's state drawn as text, with its LED layout and,
// on the parameter pages and the user-view screen, the knob colours.
#include <algorithm>
#include <vector>

#include "controller/menu.hpp"
#include "controller/param_page.hpp"
#include "controller/running_rows.hpp"
#include "controller/state_controller.hpp"
#include "widget/gauge.hpp"
#include "widget/text.hpp"

namespace controller {

namespace {

using display::TextGrid;
using widget::Align;

// LED layout identifiers of the running screens: one per ScreenState alternative.
constexpr uint32_t RUNNING_LAYOUT_BASE = 0x200;

// Builds one MenuItem per text, in the same order, from the text alone. An empty span gives an
// empty menu.
std::vector<MenuItem> items_of(std::span<const std::string> texts) {
  std::vector<MenuItem> items;
  items.reserve(texts.size());
  for (const std::string& text : texts) items.push_back({text});
  return items;
}

// The position of the first entry equal to value.
std::optional<std::size_t> position_of(std::span<const std::string> list, std::string_view value) {
  // Compares whole strings exactly, and with duplicates the earliest wins. For example, list
  // {"a","b","a"} with value "a" gives 0.
  const auto found = std::find(list.begin(), list.end(), value);
  if (found == list.end()) return std::nullopt;
  return static_cast<std::size_t>(found - list.begin());
}

template <typename T>
const T* at(const std::vector<T>& list, std::size_t i) {
  // Returns null instead of indexing past the end. The screens treat that as a list that has gone
  // away since their state was entered.
  return i < list.size() ? &list[i] : nullptr;
}

// Draws one ScreenState; each returns what the frame shows. It reads the state and writes
// only the wanted knob colours.
struct RunningScreen {
  const StateController& s;
  midi::KnobColours& knobs;
  TextGrid& grid;
  // The frame counter handed on to the menu and parameter-page renderers.
  uint64_t frame_count;

  // The result for a drawn screen: its identity, up to two arguments (such as instance and page),
  // and no user view to announce.
  RenderResult shown(Screen screen, std::size_t arg0 = 0, std::size_t arg1 = 0) const {
    return {ShownScreen{screen, arg0, arg1}, std::nullopt};
  }
  // A list that is not there (any more): the empty screen, and nothing to announce.
  RenderResult missing(std::string_view title) const {
    render_empty(grid, grid.area(), title);
    // An empty RenderResult, so this frame reports no ShownScreen.
    return {};
  }
  RenderResult menu(std::string_view title, std::span<const MenuItem> items, std::size_t selection,
                    Screen screen, std::optional<std::size_t> current = std::nullopt) const {
    render_menu(grid, grid.area(), title, items, selection, current, frame_count);
    return shown(screen);
  }

  RenderResult operator()(const MainMenu& m) const {
    const auto items = main_menu_items(s.common());
    // The main menu has no title and no current-row marker.
    render_menu(grid, grid.area(), std::nullopt, items, m.selection, std::nullopt, frame_count);
    return shown(Screen::Main);
  }

  RenderResult operator()(const About&) const {
    auto [title, body] = titled_layout(grid.area());
    widget::title(grid, title, "About");
    widget::paragraph(grid, body,
                      {"package version:", s.session().package_version.value_or("unknown")},
                      Align::Center);
    return shown(Screen::About);
  }

  RenderResult operator()(const GraphPresets& g) const {
    return menu("Graph Presets", graph_preset_items(s.common().preset_count), g.selection,
                Screen::GraphPreset);
  }

  RenderResult operator()(const PresetList& p) const {
    struct Kind {
      const char* title;
      Screen screen;
    };
    // Indexed by the integer value of p.action, so the rows must stay in the order of its
    // enumerators. For example, action 2 picks "Overwrite Preset".
    static constexpr Kind KINDS[] = {{"Load Preset", Screen::GraphPresetLoad},
                                     {"Delete Preset", Screen::GraphPresetDelete},
                                     {"Overwrite Preset", Screen::GraphPresetOverwrite},
                                     {"Set Initial", Screen::GraphPresetInitial}};
    const Kind& kind = KINDS[static_cast<std::size_t>(p.action)];
    // The loaded preset, when there is one, is marked as the current row.
    return menu(kind.title, items_of(s.menus().preset_names), p.selection, kind.screen,
                s.menus().loaded_preset_index);
  }

  RenderResult operator()(const GraphList& g) const {
    // The current set is marked as the current row.
    return menu("Load Graph", items_of(s.menus().set_names), g.selection, Screen::GraphLoad,
                s.menus().current_set_index);
  }

  RenderResult operator()(const PatcherList& p) const {
    return menu("Load Patcher", items_of(s.menus().patcher_names), p.selection, Screen::DeviceLoad);
  }

  RenderResult operator()(const InstanceList& l) const {
    if (l.kind == InstanceListKind::Params) {
      return menu("Device Params", items_of(s.model().param_instance_names), l.selection,
                  Screen::DeviceParam);
    }
    return menu("Device Data", items_of(s.model().dataref_instance_names), l.selection,
                Screen::DeviceData);
  }

  // The visible data references of the instance listed at position i on the data menu.
  const std::vector<std::string>* visible_datarefs(std::size_t i) const {
    // Takes two steps: the data-menu position i gives an entry whose first member is a position in
    // instances. A failure at either step gives null. For example, dataref_instances[1].first == 4
    // reads instances[4].
    const auto* listed = at(s.model().dataref_instances, i);
    const auto* inst = listed ? at(s.model().instances, listed->first) : nullptr;
    return inst ? &inst->visible_datarefs : nullptr;
  }

  RenderResult operator()(const DatarefList& d) const {
    const auto* refs = visible_datarefs(d.instance);
    const auto* name = at(s.model().dataref_instance_names, d.instance);
    // Either list being shorter than d.instance means the instance went away after this state was
    // entered.
    if (!refs || !name) return missing("Device Data");
    render_menu(grid, grid.area(), *name + " Data", items_of(*refs), d.selection, std::nullopt,
                frame_count);
    return shown(Screen::DeviceDataDisplay, d.instance, d.selection);
  }

  RenderResult operator()(const DataFileList& d) const {
    const auto* refs = visible_datarefs(d.instance);
    if (!refs) return missing("Data Load");
    // visible_datarefs has just checked both lookups in range, so plain indexing is used here.
    const patcher::PatcherInst& inst =
        s.model().instances[s.model().dataref_instances[d.instance].first];
    std::size_t current = 0;  // "(empty)": no file, or one that is not in the folder
    // A dataref row beyond the list, a name absent from data_refs, or a reference holding no value
    // all leave row 0 as the current one.
    if (const std::string* ref_name = at(*refs, d.dataref)) {
      const auto ref = inst.data_refs.find(*ref_name);
      if (ref != inst.data_refs.end() && ref->second.value) {
        // Menu rows are shifted by one for "(empty)". For example, a file at position 2 of
        // data_files is menu row 3.
        if (const auto file = position_of(s.menus().data_files, *ref->second.value))
          current = *file + 1;
      }
    }
    render_menu(grid, grid.area(), "Load File", items_of(s.menus().data_file_menu), d.selection,
                current, frame_count);
    // Reports the runner's instance index, not the menu position, together with the data-ref row.
    return shown(Screen::DeviceDataLoad, inst.index, d.dataref);
  }

  RenderResult operator()(const DeviceParamDisplay& d) const {
    const auto* list = at(s.model().instance_params, d.instance);
    const auto* name = at(s.model().param_instance_names, d.instance);
    if (!list || !name) return missing("Device Params");
    // A missing page count is passed as 0 pages, so no scrollbar is drawn.
    const auto* pages = at(s.common().device_param_pages, d.instance);
    render_param_page(grid, *name + " Params", page_focus(s.model().params, *list, d.page, d.focus),
                      d.page, pages ? *pages : 0, frame_count);
    colour_knobs(knobs, s.model().params, *list, d.page);
    // An empty parameter list, or one whose first position no longer fits params, still draws the
    // page but reports no screen.
    if (list->empty() || list->front() >= s.model().params.size()) return {};
    return shown(Screen::DeviceParamDisplay, d.instance, d.page);
  }

  RenderResult operator()(const ParamViewList& l) const {
    if (s.views().view_names.empty()) return missing("Param Views");
    return menu("Param Views", items_of(s.views().view_names), l.selection, Screen::ParamView);
  }

  RenderResult operator()(const ParamViewDisplay& v) const {
    const auto* list = at(s.views().view_params, v.view);
    const auto* name = at(s.views().view_names, v.view);
    if (!list || !name) return missing("Param View");
    const auto* pages = at(s.common().view_pages, v.view);
    std::string title = "View: " + *name;
    // When the focused knob names a parameter, the title becomes that parameter's instance alias,
    // or "inst: N" without one. For example, runner index 3 with no alias gives "inst: 3".
    if (v.focus) {
      if (const auto position = knob_param(s.model().params, *list, v.page, *v.focus)) {
        const std::size_t runner_index = s.model().params[*position].instance;
        const auto alias = s.model().instance_names.find(runner_index);
        title = alias != s.model().instance_names.end() ? alias->second
                                                        : "inst: " + std::to_string(runner_index);
      }
    }
    render_param_page(grid, title, page_focus(s.model().params, *list, v.page, v.focus), v.page,
                      pages ? *pages : 0, frame_count);
    colour_knobs(knobs, s.model().params, *list, v.page);
    return shown(Screen::ParamViewDisplay, v.view, v.page);
  }

  RenderResult operator()(const UserViewList& l) const {
    return menu("User Views", items_of(s.menus().user_view_list), l.selection, Screen::UserView);
  }

  RenderResult operator()(const UserViewDisplay& u) const {
    // Walks user_views() in iteration order to reach the u.index-th entry. std::next does this in
    // linear time.
    if (u.index >= s.user_views().size()) return missing("User View");
    const auto& user_view = std::next(s.user_views().begin(), static_cast<long>(u.index))->second;
    // Its knobs follow the parameter view it is bound to, when that view is listed.
    if (user_view.paramview) {
      if (const auto listed = position_of(s.views().view_names, *user_view.paramview)) {
        // Only page 0 of the bound view colours the knobs.
        colour_knobs(knobs, s.model().params, s.views().view_params[*listed], 0);
      }
    }
    // The second member carries u.index, so this user view is announced; the other screens leave
    // that member empty.
    return {ShownScreen{Screen::UserViewDisplay, u.index, 0}, u.index};
  }

  RenderResult operator()(const Transport& t) const {
    return menu("Transport", transport_items(s.transport()), t.selection, Screen::Transport);
  }

  RenderResult operator()(const Tempo&) const {
    auto [title, body] = titled_layout(grid.area());
    widget::title(grid, title, "Tempo");
    widget::paragraph(grid, body, {"", tempo_label(s.transport().bpm)}, Align::Center);
    return shown(Screen::TransportTempo);
  }

  RenderResult operator()(const Status&) const {
    const display::Rect area = grid.area();
    widget::title(grid, area.row(0), "Status");
    // Scales the CPU percent to 0..1 and clamps it at both ends. For example, 130 % fills the
    // gauge and -5 % leaves it empty.
    widget::gauge(grid, area.row(1), std::clamp(s.transport().cpu_load / 100.0, 0.0, 1.0),
                  cpu_label(s.transport().cpu_load));
    const CommonContext& c = s.common();
    // The charge is capped only above: 100 % or more fills the gauge.
    widget::gauge(grid, area.row(2), std::min(c.charge / 100.0, 1.0),
                  charge_label(c.charge, c.plugged, c.low_battery));
    return shown(Screen::Status);
  }
};

}  // namespace

RenderResult StateController::render_main(TextGrid& grid, uint64_t frame_count) {
  const ScreenState& screen = machines_.screen_machine.state;
  const bool main_menu = std::holds_alternative<MainMenu>(screen);
  // Each alternative gets its own layout id, the base plus its index in the variant. Reordering
  // ScreenState therefore changes the ids. The main menu is dark; every other screen is back-lit.
  device_.leds.apply_screen(RUNNING_LAYOUT_BASE + static_cast<uint32_t>(screen.index()),
                            main_menu ? midi::LAYOUT_DARK : midi::LedLayout(midi::LAYOUT_BACK_LIT),
                            device_.device_tx);
  // The visitor holds references to the controller, the knob colours and the grid only for this
  // call.
  return std::visit(RunningScreen{*this, device_.knob_colours, grid, frame_count}, screen);
}

}  // namespace controller
