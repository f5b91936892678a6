# oscpack, the OSC codec of the controller and the testkit, as the target vorn_oscpack.
#
# Debian's oscpack picks its integer types by testing for x86-64 alone, so on every other 64-bit
# target (aarch64: the device) osc::int32 is an 8-byte long and the library aborts on its own
# size check at the first packet. Where the installed header gets the type wrong, the library
# is compiled here from Debian's source of the same version (scripts/install-deps unpacks it),
# with the types (and the overloads that depend on them) chosen by the data model (LP64)
# instead of the processor.
find_path(OSCPACK_INCLUDE_DIR oscpack/osc/OscTypes.h REQUIRED)

include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_INCLUDES ${OSCPACK_INCLUDE_DIR})
check_cxx_source_compiles([[
#include <oscpack/osc/OscTypes.h>
static_assert(sizeof(osc::int32) == 4 && sizeof(osc::uint32) == 4);
int main() {}
]] VORN_OSCPACK_INT32_FITS)
unset(CMAKE_REQUIRED_INCLUDES)

add_library(vorn_oscpack INTERFACE)
if(VORN_OSCPACK_INT32_FITS)
  find_library(OSCPACK_LIBRARY oscpack REQUIRED)
  target_include_directories(vorn_oscpack SYSTEM INTERFACE ${OSCPACK_INCLUDE_DIR})
  target_link_libraries(vorn_oscpack INTERFACE ${OSCPACK_LIBRARY})
  return()
endif()

set(VORN_OSCPACK_SOURCE "/opt/vorn/oscpack-src" CACHE PATH "Debian's source of oscpack")
if(NOT EXISTS "${VORN_OSCPACK_SOURCE}/osc/OscTypes.h")
  message(FATAL_ERROR "oscpack's header types osc::int32 wrongly for ${CMAKE_SYSTEM_PROCESSOR} and "
                      "its source is not in ${VORN_OSCPACK_SOURCE}: run scripts/install-deps")
endif()
set(root "${CMAKE_BINARY_DIR}/oscpack")
file(GLOB files RELATIVE "${VORN_OSCPACK_SOURCE}" "${VORN_OSCPACK_SOURCE}/osc/*.h"
                                                 "${VORN_OSCPACK_SOURCE}/osc/*.cpp")
set(changed FALSE)
foreach(file IN LISTS files)
  file(READ "${VORN_OSCPACK_SOURCE}/${file}" text)
  string(REPLACE "defined(__x86_64__)" "defined(__LP64__)" fixed "${text}")
  if(NOT fixed STREQUAL text)
    set(changed TRUE)
  endif()
  # Written only when it differs, so that a new configure rebuilds nothing.
  set(written "")
  if(EXISTS "${root}/oscpack/${file}")
    file(READ "${root}/oscpack/${file}" written)
  endif()
  if(NOT written STREQUAL fixed)
    file(WRITE "${root}/oscpack/${file}" "${fixed}")
  endif()
endforeach()
if(NOT changed)
  message(FATAL_ERROR "oscpack's source no longer tests for __x86_64__: review the fix")
endif()

file(GLOB sources "${root}/oscpack/osc/*.cpp")
add_library(vorn_oscpack_fixed STATIC ${sources})
target_include_directories(vorn_oscpack_fixed SYSTEM PUBLIC "${root}")
target_compile_options(vorn_oscpack_fixed PRIVATE -w)
target_link_libraries(vorn_oscpack INTERFACE vorn_oscpack_fixed)
