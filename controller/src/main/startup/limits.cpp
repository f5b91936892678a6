// RLIMIT_MEMLOCK and RLIMIT_RTPRIO.
#include "main/startup/limits.hpp"

#include <sys/resource.h>

namespace app {
namespace {

constexpr rlim_t RT_PRIORITY = 95;

bool set_limit(int resource, rlim_t value) {
  // Sets the soft and hard limit to the same value.
  rlimit limit{value, value};
  return ::setrlimit(resource, &limit) == 0;
}

}  // namespace

Capabilities raise_limits() {
  // Each flag is the success of its own setrlimit call.
  return {set_limit(RLIMIT_MEMLOCK, RLIM_INFINITY), set_limit(RLIMIT_RTPRIO, RT_PRIORITY)};
}

}  // namespace app
