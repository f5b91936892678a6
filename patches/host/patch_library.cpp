// Loading a patch library.
#include "host/patch_library.hpp"

#include <dlfcn.h>

namespace vornhost {

std::unique_ptr<PatchLibrary> PatchLibrary::open(const std::string& path, std::string& error) {
  // RTLD_NOW resolves every symbol at load, so a library with unresolved dependencies fails here
  // rather than during a render.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = "cannot load " + path + ": " + (why ? why : "unknown error");
    return nullptr;
  }
  auto get_factory =
      reinterpret_cast<GetFactoryFunction>(dlsym(handle, "GetPatcherFactoryFunction"));
  auto set_logger = reinterpret_cast<SetLoggerFunction>(dlsym(handle, "SetLogger"));
  // When both exports are missing, the message names GetPatcherFactoryFunction. Each failure path
  // closes the handle before returning null.
  if (!get_factory || !set_logger) {
    error = path + " is not a patch library: it does not export " +
            (get_factory ? "SetLogger" : "GetPatcherFactoryFunction");
    dlclose(handle);
    return nullptr;
  }
  VORN::PatcherFactoryFunctionPtr factory = get_factory();
  if (!factory) {
    error = path + " is not a patch library: GetPatcherFactoryFunction returned no factory";
    dlclose(handle);
    return nullptr;
  }
  return std::unique_ptr<PatchLibrary>(new PatchLibrary(handle, path, factory, set_logger));
}

PatchLibrary::~PatchLibrary() {
  // After dlclose, the stored factory_ and set_logger_ must not be called.
  dlclose(handle_);
}

}  // namespace vornhost
