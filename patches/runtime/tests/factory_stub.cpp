// The factory every library defines; the runtime's unit tests carry no patcher.
#include "runtime/interfaces.hpp"

VORN::PatcherInterface* VORN::createvornmatic() {
  return nullptr;
}
