# vorn_add_patch_library(<target> NAME <file name part> SOURCES <files...>)
#
# Builds one patch library as the runner expects it: libvorngen.<NAME>.so with the patch
# runtime compiled in, only GetPatcherFactoryFunction and SetLogger exported, symbols bound
# inside the library so that several libraries with the same class names share one process,
# and the floating-point code generated exactly as written (no contraction, no fast-math).
set(VORN_PATCH_EXPORTS_MAP "${CMAKE_CURRENT_LIST_DIR}/patch_exports.map")

function(vorn_add_patch_library target)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES" ${ARGN})
  if(NOT ARG_NAME)
    message(FATAL_ERROR "vorn_add_patch_library(${target}): NAME is required")
  endif()
  add_library(${target} SHARED ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE vorn_runtime_sources vorn_operators)
  target_compile_options(${target} PRIVATE -O2 -ffp-contract=off -fno-fast-math -fvisibility=hidden
                                           -fvisibility-inlines-hidden)
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic -Wl,--no-undefined
    "-Wl,--version-script=${VORN_PATCH_EXPORTS_MAP}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${VORN_PATCH_EXPORTS_MAP}")
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME "libvorngen.${ARG_NAME}"
    SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/patches")
endfunction()
