// A patch library loaded with dlopen: its two exports, checked, and its factory.
#pragma once

#include <memory>
#include <string>

#include "runtime/interfaces.hpp"
#include "runtime/log.hpp"

namespace vornhost {

class PatchLibrary {
 public:
  using SetLoggerFunction = void (*)(VORN::Logger*);
  using GetFactoryFunction = VORN::PatcherFactoryFunctionPtr (*)();

  // Loads the library at path (each library privately: RTLD_LOCAL). Null with a message in
  // error naming what is missing when the file is not a patch library.
  static std::unique_ptr<PatchLibrary> open(const std::string& path, std::string& error);

  PatchLibrary(const PatchLibrary&) = delete;
  PatchLibrary& operator=(const PatchLibrary&) = delete;
  ~PatchLibrary();

  // A new top patcher, constructed but not initialized (null if the factory gives none).
  VORN::PatcherInterface* create() const { return factory_ ? factory_() : nullptr; }
  VORN::PatcherFactoryFunctionPtr factory() const { return factory_; }
  void set_logger(VORN::Logger* logger) const { set_logger_(logger); }
  const std::string& path() const { return path_; }

 private:
  PatchLibrary(void* handle, std::string path, VORN::PatcherFactoryFunctionPtr factory,
               SetLoggerFunction set_logger)
      : handle_(handle), path_(std::move(path)), factory_(factory), set_logger_(set_logger) {}

  void* handle_;
  std::string path_;
  VORN::PatcherFactoryFunctionPtr factory_;
  SetLoggerFunction set_logger_;
};

}  // namespace vornhost
