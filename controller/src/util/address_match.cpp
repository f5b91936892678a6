// Prefix, digit run and suffix tests on string views: every step moves forward only.
#include "util/address_match.hpp"

#include <algorithm>

namespace util {

namespace {

// The trailing slash is part of the prefix, so "/vorn/instx/..." never matches, and every pattern
// below starts its own parts right after it.
constexpr std::string_view INST_PREFIX = "/vorn/inst/";

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), is_digit);
}

// The leading digits of text (possibly none).
std::string_view leading_digits(std::string_view text) {
  const auto end = std::find_if_not(text.begin(), text.end(), is_digit);
  // The view stops at the first non-digit; for "12/params/x" it is "12", and for "/params/x" it is
  // empty, which match_param accepts as an index.
  return text.substr(0, static_cast<std::size_t>(end - text.begin()));
}

// "/vorn/inst/{digits}/params/{name}{suffix}".
std::optional<ParamAddress> match_param(std::string_view address, std::string_view suffix) {
  constexpr std::string_view PARAMS = "/params/";
  // The suffix is checked up front on the whole address; after that the scan only walks forward
  // from the prefix.
  if (!address.starts_with(INST_PREFIX) || !address.ends_with(suffix)) return std::nullopt;
  std::string_view rest = address.substr(INST_PREFIX.size());
  const std::string_view index = leading_digits(rest);
  rest.remove_prefix(index.size());
  // The digits must be followed at once by "/params/", so "/vorn/inst/3a/params/x/meta" is
  // refused.
  if (!rest.starts_with(PARAMS)) return std::nullopt;
  rest.remove_prefix(PARAMS.size());
  // The suffix must follow the name, not overlap "/params/".
  if (rest.size() <= suffix.size()) return std::nullopt;
  // For "/vorn/inst/2/params/gain/meta" with suffix "/meta", rest is "gain/meta" and the name is
  // "gain"; "/vorn/inst/2/params/a/meta/meta" gives the name "a/meta".
  const std::string_view name = rest.substr(0, rest.size() - suffix.size());
  if (name.find('\n') != std::string_view::npos) return std::nullopt;
  return ParamAddress{index, name};
}

}  // namespace

std::optional<std::string_view> match_inst_alias(std::string_view address) {
  constexpr std::string_view SUFFIX = "/config/name_alias";
  if (!address.starts_with(INST_PREFIX) || !address.ends_with(SUFFIX)) return std::nullopt;
  // Prefix and suffix must not share the slash between them: "/vorn/inst/config/name_alias" is 28
  // bytes, one short of the 29 the two need, and is refused here before the subtraction below.
  if (address.size() < INST_PREFIX.size() + SUFFIX.size()) return std::nullopt;
  const std::string_view index =
      address.substr(INST_PREFIX.size(), address.size() - INST_PREFIX.size() - SUFFIX.size());
  // An empty run passes all_of, so "/vorn/inst//config/name_alias" yields an empty index.
  if (!all_digits(index)) return std::nullopt;
  return index;
}

std::optional<ParamAddress> match_param_meta(std::string_view address) {
  return match_param(address, "/meta");
}

std::optional<ParamAddress> match_param_delta(std::string_view address) {
  return match_param(address, "/meta/delta");
}

bool is_control_address(std::string_view address) {
  return address.starts_with("/vornctl/");
}

bool is_instance_path(std::string_view path) {
  if (!path.starts_with(INST_PREFIX)) return false;
  const std::string_view index = path.substr(INST_PREFIX.size());
  // Here at least one digit is required; "/vorn/inst/control" fails on its first letter.
  return !index.empty() && all_digits(index);
}

bool is_patcher_path(std::string_view path) {
  constexpr std::string_view PREFIX = "/vorn/patchers/";
  if (!path.starts_with(PREFIX)) return false;
  const std::string_view name = path.substr(PREFIX.size());
  // Slashes inside the name are allowed; only a backslash refuses it.
  return !name.empty() && name.find('\\') == std::string_view::npos;
}

bool is_view_list_path(std::string_view path) {
  constexpr std::string_view PREFIX = "/vorn/inst/control/sets/views/list/";
  if (!path.starts_with(PREFIX)) return false;
  const std::string_view index = path.substr(PREFIX.size());
  return !index.empty() && all_digits(index);
}

}  // namespace util
