// The processor clock as the libraries loaded by vorn-host see it. Their noise generators are
// seeded from clock() (the runtime's global generator when a library loads, a patcher's own
// generators when it starts), so two renders differ wherever noise is heard. With
// VORN_HOST_CLOCK=TICKS in the environment every call returns TICKS instead, and a render
// repeats bit for bit, on either platform; without it the C library's clock answers.
// vorn-host exports this definition, so it takes the place of the C library's in the libraries.
#include <dlfcn.h>

#include <cstdlib>
#include <ctime>

extern "C" std::clock_t clock() noexcept {
  static const char* const fixed = std::getenv("VORN_HOST_CLOCK");
  if (fixed && *fixed) return std::clock_t(std::strtoll(fixed, nullptr, 10));
  using Clock = std::clock_t (*)();
  static const Clock real = reinterpret_cast<Clock>(::dlsym(RTLD_NEXT, "clock"));
  return real ? real() : std::clock_t(-1);
}
