// Reading the parameter views of the current set.
#include "view/param_view.hpp"

#include <iostream>

#include "oscquery/records.hpp"
#include "util/parse_index.hpp"

namespace view {

// The instance is the text before the first colon, read by parse_index, so "+3:gain" also works;
// the name ends at a second colon and may be empty, e.g. "3:" gives (3, "").
std::optional<ParamRef> ParamView::parse_param_s(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto instance = util::parse_index(text.substr(0, colon));
  if (!instance) return std::nullopt;
  const std::string_view rest = text.substr(colon + 1);
  // When rest has no colon, find gives npos and substr takes all of rest.
  return ParamRef{static_cast<std::size_t>(*instance), std::string(rest.substr(0, rest.find(':')))};
}

std::vector<ParamView> ParamView::parse_all(const nlohmann::json& list) {
  const auto reply = oscquery::read_param_view_list(list);
  if (!reply) {
    std::cerr << "failed to parse views\n";
    return {};
  }
  std::vector<ParamView> views;
  if (!reply->contents) return views;
  for (const auto& [key, entry] : *reply->contents) {
    // Entries without contents and keys that are not numbers are skipped without a message.
    if (!entry.contents) continue;
    const auto index = util::parse_index(key);
    if (!index) continue;
    ParamView view{entry.contents->name.value, {}, static_cast<std::size_t>(*index)};
    // One unreadable reference drops the whole view, not only that reference.
    bool readable = true;
    for (const std::string& text : entry.contents->params.value) {
      auto ref = parse_param_s(text);
      if (!ref) {
        readable = false;
        break;
      }
      view.params.push_back(std::move(*ref));
    }
    if (readable) views.push_back(std::move(view));
  }
  return views;
}

}  // namespace view
