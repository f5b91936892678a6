// malloc, calloc and realloc replaced by counting wrappers around the C library's own.
#include "alloc_count.hpp"

#include <cstddef>

namespace {
bool counting = false;
long allocations = 0;
}  // namespace

namespace alloc_count {

void start() {
  allocations = 0;
  counting = true;
}

long stop() {
  counting = false;
  return allocations;
}

}  // namespace alloc_count

#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* malloc(std::size_t n) {
  if (counting) ++allocations;
  return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
  if (counting) ++allocations;
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
  if (counting) ++allocations;
  return __libc_realloc(p, n);
}
}
#endif
