// Layer kinds from shared-memory names.
#include "userview/layer_type.hpp"

#include <charconv>
#include <vector>

namespace userview {

namespace {

// Reads the whole text as a decimal unsigned number, allowing one leading '+'; empty text, a bare
// "+", any other character or overflow gives 0.
uint64_t unsigned_or_zero(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

}  // namespace

// "x-f32-128-64" splits at every dash into x, f32, 128, 64 and gives 128, 64 and F32; fewer than
// four parts, or a second part other than f32 or f64, gives a default LayerType.
LayerType get_layer_type(std::string_view shm_name) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t dash = shm_name.find('-', start);
    // When no dash is left, npos minus start is huge and substr clamps it, so the last part runs
    // to the end.
    parts.push_back(shm_name.substr(start, dash - start));
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  if (parts.size() < 4 || (parts[1] != "f32" && parts[1] != "f64")) return {};
  return {unsigned_or_zero(parts[2]), unsigned_or_zero(parts[3]),
          parts[1] == "f32" ? LayerKind::F32 : LayerKind::F64};
}

}  // namespace userview
