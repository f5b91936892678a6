// Reading the arguments of incoming OSC: only Int, Float, String, Double and Bool are read;
// an argument of another type does not convert.
#pragma once

#include <oscpack/osc/OscReceivedElements.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace controller {

using OscArgs = std::vector<osc::ReceivedMessageArgument>;

OscArgs args_of(const osc::ReceivedMessage& message);

// Int: the value, negatives giving 0. Float or Double: truncated toward zero, negatives and
// NaN giving 0, beyond the range its maximum. Other types: none.
std::optional<uint64_t> arg_to_index(const osc::ReceivedMessageArgument& arg);
// Int: not 0. Float or Double: not 0.0 (NaN gives true). Bool: its value. Other types: none.
std::optional<bool> arg_to_flag(const osc::ReceivedMessageArgument& arg);
// A Float or Double as a 64-bit float; none for other types.
std::optional<double> arg_to_real(const osc::ReceivedMessageArgument& arg);
// A String; none for other types.
std::optional<std::string> arg_to_string(const osc::ReceivedMessageArgument& arg);

// True when a Float or Double argument is NaN or infinite.
bool carries_non_finite(const OscArgs& args);

}  // namespace controller
