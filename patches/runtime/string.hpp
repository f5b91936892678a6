// Growable NUL-terminated text used to build log lines.
#pragma once

#include <cstddef>

namespace VORN {

class String {
 public:
  String() : String("") {}
  // Initial capacity 16, doubled until it exceeds the text's length.
  explicit String(const char* text);
  String(const String&) = delete;
  String& operator=(const String&) = delete;
  ~String() { delete[] data; }

  // Appends text; when capacity <= the new length the capacity becomes at least 16 and doubles
  // while still <= the new length.
  void append(const char* text);

  const char* c_str() const { return data; }
  std::size_t len() const { return length; }
  std::size_t cap() const { return capacity; }

 private:
  char* data = nullptr;
  std::size_t length = 0;
  std::size_t capacity = 0;
};

}  // namespace VORN
