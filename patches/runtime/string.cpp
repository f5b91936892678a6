// Growable text.
#include "runtime/string.hpp"

#include <cstring>

namespace VORN {

String::String(const char* text) {
  const std::size_t n = std::strlen(text);
  capacity = 16;
  while (capacity <= n) capacity *= 2;
  data = new char[capacity];
  std::memcpy(data, text, n + 1);
  length = n;
}

void String::append(const char* text) {
  const std::size_t n = std::strlen(text);
  const std::size_t total = length + n;
  // Equal already counts as full, because total characters need total + 1 bytes.
  if (capacity <= total) {
    std::size_t grown = capacity < 16 ? 16 : capacity;
    while (grown <= total) grown *= 2;
    char* bigger = new char[grown];
    // Only length bytes move here; the NUL is written again at the new end below.
    std::memcpy(bigger, data, length);
    delete[] data;
    data = bigger;
    capacity = grown;
  }
  std::memcpy(data + length, text, n);
  data[total] = '\0';
  length = total;
}

}  // namespace VORN
