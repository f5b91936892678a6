// Library-wide report flags: each one-time report ("list index out of range") prints once per
// library. Every library carries its own copy (hidden symbols), so reports are per library.
#pragma once

namespace VORN {

struct Platform {
  struct ErrorReportingInfo {
    bool list = false;  // list index out of range / cannot shift out of empty list
  };
  static ErrorReportingInfo s_ErrorReportingInfo;

  // Prints the text once per library (shared by all list reports); later calls print nothing.
  static void reportListError(const char* text);
};

}  // namespace VORN
