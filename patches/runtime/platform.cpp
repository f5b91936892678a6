// One-time reports of the runtime.
#include "runtime/platform.hpp"

#include <cstdio>

namespace VORN {

Platform::ErrorReportingInfo Platform::s_ErrorReportingInfo;

void Platform::reportListError(const char* text) {
  if (s_ErrorReportingInfo.list) return;
  s_ErrorReportingInfo.list = true;
  std::puts(text);
}

}  // namespace VORN
