// The metadata a tree entry of the runner carries.
#include "util/contents_meta.hpp"

#include "util/outside_json.hpp"

namespace util {

std::optional<nlohmann::json> parse_contents_meta(const nlohmann::json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const auto meta = entry.find("meta");
  if (meta == entry.end() || !meta->is_object()) return std::nullopt;
  const auto value = meta->find("VALUE");
  if (value == meta->end() || !value->is_string()) return std::nullopt;
  // The text must itself be JSON within META_JSON's byte and depth limits; otherwise the result is
  // none, and read_outside_json may print the reason to stderr.
  return read_outside_json(value->get_ref<const std::string&>(), META_JSON,
                           "in a tree entry's meta");
}

}  // namespace util
