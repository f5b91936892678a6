// Text lines for what a patch reported, as the stand-in runner prints them.
#pragma once

#include <string>

#include "host/engine.hpp"
#include "host/host.hpp"

namespace vornhost {

// One line for a message out of the patch, e.g. "  12.000 ms  number  valout  number_obj-1  0.5".
std::string describe(const Host& host, const OutMessage& message);

// One line for a log line of the patch: "log [INFO] text".
std::string describe_log(VORN::LogLevel level, const char* text);

}  // namespace vornhost
