# vorn_add_patch_library(<target> NAME <file name part> SOURCES <files...>)
#
# Builds one patch library as the runner expects it: libvorngen.<NAME>.so with the patch
# runtime compiled in, only GetPatcherFactoryFunction and SetLogger exported, symbols bound
# inside the library so that several libraries with the same class names share one process,
# and the floating-point code generated exactly as written (no contraction, no fast-math).
set(VORN_PATCH_EXPORTS_MAP "${CMAKE_CURRENT_LIST_DIR}/patch_exports.map")

set(VORN_PATCH_COMPILE_OPTIONS -O2 -ffp-contract=off -fno-fast-math -fvisibility=hidden
                               -fvisibility-inlines-hidden)

function(vorn_add_patch_library target)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES" ${ARGN})
  if(NOT ARG_NAME)
    message(FATAL_ERROR "vorn_add_patch_library(${target}): NAME is required")
  endif()
  add_library(${target} SHARED ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE vorn_runtime_sources vorn_operators)
  target_compile_options(${target} PRIVATE ${VORN_PATCH_COMPILE_OPTIONS})
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic -Wl,--no-undefined
    "-Wl,--version-script=${VORN_PATCH_EXPORTS_MAP}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${VORN_PATCH_EXPORTS_MAP}")
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME "libvorngen.${ARG_NAME}"
    SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/patches")
endfunction()

# vorn_add_patch_objects(<target> SOURCES <files...>)
#
# A library's own sources compiled once, as vorn_add_patch_library compiles them, for both the
# patch library and the test programs that run its sections in-process (each links <target>).
function(vorn_add_patch_objects target)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_library(${target} OBJECT ${ARG_SOURCES})
  target_link_libraries(${target} PUBLIC vorn_runtime_headers vorn_operators)
  target_compile_options(${target} PRIVATE ${VORN_PATCH_COMPILE_OPTIONS})
endfunction()
