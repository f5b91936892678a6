// The library's logger: SetLogger replaces `console`; the built-in logger writes
// "[LEVEL]<TAB>message" to standard output.
#pragma once

#include "runtime/types.hpp"

namespace VORN {

using LoggerOutputCallback = void (*)(LogLevel level, const char* message);

class Logger {
 public:
  virtual ~Logger() = default;
  virtual void log(LogLevel level, const char* message) = 0;
  virtual void setLoggerOutputCallback(LoggerOutputCallback callback) = 0;
};

class LoggerImpl : public Logger {
 public:
  // With a callback set the message goes only to it; otherwise the line "[LEVEL]", a tab, the
  // message and a line feed is written with puts (which adds one more line feed).
  void log(LogLevel level, const char* message) override;
  // Null restores the default output.
  void setLoggerOutputCallback(LoggerOutputCallback callback) override { callback_ = callback; }

 private:
  LoggerOutputCallback callback_ = nullptr;
};

extern LoggerImpl internalLogger;
extern Logger* console;

}  // namespace VORN
