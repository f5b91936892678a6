// The few fixed patterns of the runner's OSC addresses and tree paths, matched in one pass
// over the text without backtracking, so an address of any length costs time in proportion
// and no stack. In the patterns below, {digits} is any run of 0-9 and {name} a non-empty run
// of bytes.
#pragma once

#include <optional>
#include <string_view>

namespace util {

// The parts of a parameter's metadata address.
struct ParamAddress {
  std::string_view index;  // the digits, possibly none
  std::string_view name;   // may contain "/"
};

// "/vorn/inst/{digits}/config/name_alias", the digits possibly none: the digits.
std::optional<std::string_view> match_inst_alias(std::string_view address);
// "/vorn/inst/{digits}/params/{name}/meta", the digits possibly none and the name without a
// line feed.
std::optional<ParamAddress> match_param_meta(std::string_view address);
// "/vorn/inst/{digits}/params/{name}/meta/delta", likewise.
std::optional<ParamAddress> match_param_delta(std::string_view address);

// "/vornctl/{anything}": the controller's own vocabulary, open to any sender; every other
// address is the runner's.
bool is_control_address(std::string_view address);

// "/vorn/inst/{digits}", at least one digit.
bool is_instance_path(std::string_view path);
// "/vorn/patchers/{name}", the name without a backslash.
bool is_patcher_path(std::string_view path);
// "/vorn/inst/control/sets/views/list/{digits}", at least one digit.
bool is_view_list_path(std::string_view path);

}  // namespace util
