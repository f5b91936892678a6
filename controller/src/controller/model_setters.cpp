// The setters of the runner's set, preset and view names.
#include <locale.h>
#include <wctype.h>
#include <algorithm>
#include <clocale>
#include <cwctype>
#include <iostream>

#include "controller/state_controller.hpp"
#include "display/utf8.hpp"

namespace controller {

namespace {

// True when every byte is below 0x80, as in an empty text.
bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Only 'A' to 'Z' change, whatever the locale.
char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The code points of a text, each case-folded with the locale's simple Unicode mapping.
std::u32string folded(std::string_view text) {
  // Created once, on the first call; when "C.UTF-8" cannot be made it is null, and then only ASCII
  // letters fold while other code points stay as they are.
  static const locale_t unicode =
      newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  std::u32string out;
  for (std::size_t pos = 0; pos < text.size();) {
    // `next` decodes one code point and advances `pos` past it.
    const char32_t c = display::utf8::next(text, pos);
    if (unicode) {
      out.push_back(static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), unicode)));
    } else {
      out.push_back(c < 0x80 ? static_cast<char32_t>(ascii_lower(static_cast<char>(c))) : c);
    }
  }
  return out;
}

// The preset order without "initial": ASCII letters without case, other texts after
// Unicode case folding.
bool less_without_case(std::string_view a, std::string_view b) {
  // Byte-wise without case: "apple" sorts before "Banana"; texts equal without case are neither
  // less, so the stable sort keeps their input order.
  if (is_ascii(a) && is_ascii(b)) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return ascii_lower(x) < ascii_lower(y);
    });
  }
  // The folded texts compare by code point.
  return folded(a) < folded(b);
}

}  // namespace

// The index is the first place in `set_names` holding the name, counting "<empty>" at 0; it is
// reset when there is no name or it is not listed.
void StateController::set_set_current_name(std::optional<std::string> name) {
  menus_.current_set_name = std::move(name);
  menus_.current_set_index.reset();
  if (menus_.current_set_name) {
    const auto found =
        std::find(menus_.set_names.begin(), menus_.set_names.end(), *menus_.current_set_name);
    if (found != menus_.set_names.end())
      menus_.current_set_index = static_cast<std::size_t>(found - menus_.set_names.begin());
  }
  handle_event(ev::CurrentSetChanged{});
}

void StateController::set_set_names(std::vector<std::string> names) {
  // Sorted by bytes, then "<empty>" goes in front, so three names give a set count of 4.
  std::stable_sort(names.begin(), names.end());
  names.insert(names.begin(), "<empty>");
  menus_.set_names = std::move(names);
  update_common([&](CommonContext& context) { context.set_count = menus_.set_names.size(); });
  handle_event(ev::SetNamesChanged{});
}

void StateController::set_set_preset_names(std::vector<std::string> names) {
  // Taken before sorting, which does not change the count.
  update_common([&](CommonContext& context) { context.preset_count = names.size(); });
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    // "initial" sorts before every other name; two "initial"s compare as not less.
    if (a == "initial" || b == "initial") return a == "initial" && b != "initial";
    return less_without_case(a, b);
  });
  menus_.preset_names = std::move(names);
  handle_event(ev::PresetNamesChanged{});
}

// With no views but some parameters, a "Default" view gets every visible parameter in `params`
// order; each view's references are then resolved to global parameter indexes.
void StateController::update_views(CommonContext& context) {
  if (views_.param_views.empty() && !model_.params.empty()) {
    view::ParamView fallback{"Default", {}, 0};
    for (const param::Param& p : model_.params) {
      if (p.visible()) fallback.params.emplace_back(p.instance, p.name);
    }
    views_.param_views.push_back(std::move(fallback));
  }
  views_.view_names.clear();
  views_.view_params.clear();
  context.view_pages.clear();

  for (const view::ParamView& v : views_.param_views) {
    std::vector<std::size_t> resolved;
    for (const view::ParamRef& ref : v.params) {
      const auto found = model_.param_by_name.find(ref);
      if (found == model_.param_by_name.end()) {
        // An unknown reference is logged and skipped, leaving the rest of the view.
        std::cerr << "couldn't find instance at index (" << ref.first << ", \"" << ref.second
                  << "\")\n";
        continue;
      }
      const auto [listed, local] = found->second;
      // Guards against a name entry that points past the current lists.
      if (listed >= model_.instance_params.size()) {
        std::cerr << "couldn't get instance at local index " << listed << "\n";
        continue;
      }
      if (local >= model_.instance_params[listed].size()) {
        std::cerr << "couldn't get param at local index " << local << "\n";
        continue;
      }
      resolved.push_back(model_.instance_params[listed][local]);
    }
    // A view that resolves to nothing is dropped, so names, parameter lists and pages stay aligned
    // but can be fewer than `param_views`.
    if (resolved.empty()) continue;
    views_.view_names.push_back(v.name);
    // Same eight-knob page formula: 17 parameters give 3 pages.
    context.view_pages.push_back((resolved.size() + 7) / 8);
    views_.view_params.push_back(std::move(resolved));
  }
}

}  // namespace controller
