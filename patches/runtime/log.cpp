// The built-in logger and the library-wide logger pointer.
#include "runtime/log.hpp"

#include <cstdio>

#include "runtime/string.hpp"

namespace VORN {

namespace {
// Indexed by the numeric LogLevel value, so its order must match the enumeration up to Error.
const char* const levelStr[] = {"[INFO]", "[WARNING]", "[ERROR]"};
}

LoggerImpl internalLogger;
Logger* console = &internalLogger;

void LoggerImpl::log(LogLevel level, const char* message) {
  if (callback_) {
    callback_(level, message);
    return;
  }
  // Any level beyond Error (e.g. 7, or a negative value cast to unsigned) prints as "[ERROR]"
  // instead of reading past levelStr.
  const unsigned i = unsigned(level) <= unsigned(Error) ? unsigned(level) : unsigned(Error);
  String line(levelStr[i]);
  line.append("\t");
  line.append(message ? message : "");
  line.append("\n");
  std::puts(line.c_str());
}

}  // namespace VORN
