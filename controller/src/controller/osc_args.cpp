// Conversions of incoming OSC arguments.
#include "controller/osc_args.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace controller {

// Copies the arguments in message order.
OscArgs args_of(const osc::ReceivedMessage& message) {
  OscArgs args;
  for (auto arg = message.ArgumentsBegin(); arg != message.ArgumentsEnd(); ++arg)
    args.push_back(*arg);
  return args;
}

std::optional<double> arg_to_real(const osc::ReceivedMessageArgument& arg) {
  if (arg.IsFloat()) return double(arg.AsFloatUnchecked());
  if (arg.IsDouble()) return arg.AsDoubleUnchecked();
  return std::nullopt;
}

std::optional<uint64_t> arg_to_index(const osc::ReceivedMessageArgument& arg) {
  // A negative Int32 gives 0, so -5 gives 0.
  if (arg.IsInt32()) return uint64_t(std::max<int32_t>(arg.AsInt32Unchecked(), 0));
  const auto real = arg_to_real(arg);
  if (!real) return std::nullopt;
  // NaN and every negative, such as -0.5, give 0.
  if (std::isnan(*real) || *real <= 0) return 0;
  // 2^64: the first value beyond the range.
  if (*real >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
  // Truncates toward zero: 3.9 gives 3.
  return uint64_t(*real);
}

std::optional<bool> arg_to_flag(const osc::ReceivedMessageArgument& arg) {
  if (arg.IsInt32()) return arg.AsInt32Unchecked() != 0;
  if (arg.IsBool()) return arg.AsBoolUnchecked();
  // NaN compares unequal to zero, so it gives true.
  if (const auto real = arg_to_real(arg)) return *real != 0.0;  // NaN != 0
  return std::nullopt;
}

std::optional<std::string> arg_to_string(const osc::ReceivedMessageArgument& arg) {
  if (arg.IsString()) return std::string(arg.AsStringUnchecked());
  return std::nullopt;
}

// Int, String and Bool arguments never count; only a Float or Double that is NaN or infinite does.
bool carries_non_finite(const OscArgs& args) {
  return std::any_of(args.begin(), args.end(), [](const osc::ReceivedMessageArgument& arg) {
    const auto real = arg_to_real(arg);
    return real && !std::isfinite(*real);
  });
}

}  // namespace controller
