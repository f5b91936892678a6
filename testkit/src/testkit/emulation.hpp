// The tests of a cross build run under user-mode emulation (qemu-aarch64); CTest tells them so
// through VORN_EMULATOR, naming the emulator. A test that cannot run there skips, saying why.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

namespace testkit {

// The emulator the test runs under, or nullptr when it runs natively.
inline const char* emulator() {
  const char* name = std::getenv("VORN_EMULATOR");
  return name && *name ? name : nullptr;
}

}  // namespace testkit

// Skips the rest of the test under emulation with the reason (a text or a stream expression).
#define VORN_SKIP_UNDER_EMULATION(reason)                                  \
  if (const char* vorn_emulator = ::testkit::emulator(); !vorn_emulator) { \
  } else                                                                   \
    GTEST_SKIP() << "cannot run under " << vorn_emulator << ": " << reason
