// Operations on one runner parameter: value text, runner updates, metadata, knob colour.
#include "param/param.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace param {

// Trace: 0 gives x = 0.96, g = 0.04, 10.2, so grey 10; 0.5 gives x = 0.48, g = 0.52, 132.6, so
// 133; 1 or more gives x <= 0, so g = 1 and grey 255. A value below 0 drives g negative, and the
// clamp holds it at 0.
midi::Rgb knob_colour(double normalized) {
  const double x = 0.96 - normalized * 0.96;
  const double g = x > 0.0 ? 1.0 - x : 1.0;
  const double scaled = std::min(std::clamp(g, 0.0, 1.0) * 255.0, 255.0);
  const auto level = static_cast<uint8_t>(std::nearbyint(scaled));  // halves to even
  return {level, level, level};
}

std::optional<double> meta_delta(const nlohmann::json& meta) {
  if (!meta.is_object()) return std::nullopt;
  const auto delta = meta.find("delta");
  if (delta == meta.end() || !delta->is_number()) return std::nullopt;
  // A non-numeric "delta" is ignored, and a numeric one is bounded, so 2.5 becomes 1.0 and -0.1
  // becomes 0.
  return std::clamp(delta->get<double>(), 0.0, 1.0);
}

std::optional<std::size_t> find_by_name(std::span<const Param> params, std::size_t instance,
                                        std::string_view name) {
  // Both the instance and the name must match, since the same name can occur in several instances;
  // the first hit in span order wins.
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (params[i].instance == instance && params[i].name == name) return i;
  }
  return std::nullopt;
}

std::string Param::render_value() const {
  if (const auto* number = std::get_if<Number>(&detail)) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", number->value);
    return text;
  }
  if (const auto* flag = std::get_if<Bool>(&detail)) return flag->value ? "on" : "off";
  const auto& choice = std::get<Enum>(detail);
  // A selection past the end of values renders as empty text instead of throwing.
  return choice.selected < choice.values.size() ? choice.values[choice.selected] : std::string{};
}

void Param::update_s(std::string_view text) {
  // A Number detail is left untouched here; only bools and enumerations take text values.
  if (auto* flag = std::get_if<Bool>(&detail)) {
    flag->value = text == "1";
  } else if (auto* choice = std::get_if<Enum>(&detail)) {
    const auto found = std::find(choice->values.begin(), choice->values.end(), text);
    // Text that matches no value selects the first one rather than keeping the previous selection.
    choice->selected = found == choice->values.end()
                           ? 0
                           : static_cast<std::size_t>(found - choice->values.begin());
  }
}

bool Param::set_meta(nlohmann::json new_meta) {
  // The hidden state is read before meta is replaced, so a change can be reported.
  const bool was_hidden = hidden();
  meta = std::move(new_meta);
  // Only a number whose step came from metadata re-reads it; a metadata without "delta" resets
  // delta to none, which means GLOBAL_DELTA.
  if (delta_from_meta && is_number()) delta = meta_delta(meta);
  return was_hidden != hidden();
}

bool Param::hidden() const {
  if (!meta.is_object()) return false;
  const auto flag = meta.find("hidden");
  // Only a JSON boolean true hides; a value of 1 or the string "true" does not.
  return flag != meta.end() && flag->is_boolean() && flag->get<bool>();
}

void Param::set_norm_pending(double value, std::chrono::steady_clock::time_point now) {
  // The knob colour follows the runner at once, while normalized itself is left for the knob code
  // to adopt.
  knob_colour = param::knob_colour(value);
  pending = std::pair{value, now};
}

}  // namespace param
