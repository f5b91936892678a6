// The library's two exports: the factory getter and the logger hook. Everything else in a
// patch library is hidden.
#include "runtime/interfaces.hpp"
#include "runtime/log.hpp"

#define VORN_EXPORT extern "C" __attribute__((visibility("default")))

// The library's factory: each call makes a new top patcher, constructed but not initialized.
VORN_EXPORT VORN::PatcherFactoryFunctionPtr GetPatcherFactoryFunction() {
  return &VORN::createvornmatic;
}

// Log lines of the patch go to logger from now on; null restores the built-in logger.
VORN_EXPORT void SetLogger(VORN::Logger* logger) {
  VORN::console = logger ? logger : &VORN::internalLogger;
}
