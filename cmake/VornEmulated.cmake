# Cross builds for the device run their programs under CMAKE_CROSSCOMPILING_EMULATOR
# (qemu-aarch64). CTest and the build's own tools use it by themselves; a program that a test
# starts as a child process needs a wrapper, because the kernel runs no foreign binary on its
# own (no binfmt handler is assumed). The wrappers live in ${VORN_EMULATED_BIN}, which the
# tests of a cross build find first on their PATH.
set(VORN_EMULATED_BIN "${CMAKE_BINARY_DIR}/emulated")

# Where scripts/install-deps unpacks the aarch64 jackd (its package cannot be installed beside
# the native one).
set(VORN_AARCH64_JACKD_ROOT "/opt/vorn/jackd2-arm64" CACHE PATH
    "Unpacked jackd2:arm64 package that the tests of the aarch64 build start under emulation")

# vorn_emulated_wrapper(<name> <program> [ENV <VAR=VALUE>...]): ${VORN_EMULATED_BIN}/<name>
# runs <program> (a path or a generator expression) under the emulator with its arguments.
function(vorn_emulated_wrapper name program)
  cmake_parse_arguments(ARG "" "" "ENV" ${ARGN})
  set(exports "")
  foreach(assignment IN LISTS ARG_ENV)
    string(APPEND exports "export ${assignment}\n")
  endforeach()
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
  file(GENERATE OUTPUT "${VORN_EMULATED_BIN}/${name}"
       CONTENT "#!/bin/sh\n${exports}exec ${emulator} ${program} \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
endfunction()

# vorn_runnable_path(<target> <var>): the path by which a test starts <target>'s program: the
# program itself natively, its wrapper in a cross build.
function(vorn_runnable_path target var)
  if(CMAKE_CROSSCOMPILING)
    vorn_emulated_wrapper(${target} "$<TARGET_FILE:${target}>")
    set(${var} "${VORN_EMULATED_BIN}/${target}" PARENT_SCOPE)
  else()
    set(${var} "$<TARGET_FILE:${target}>" PARENT_SCOPE)
  endif()
endfunction()

if(CMAKE_CROSSCOMPILING)
  # Tests that start JACK servers run with a private /dev/shm (in their own user and mount
  # namespaces, no root needed): JACK keeps its server registry, sockets and port metadata
  # database there, and the database of an aarch64 server cannot be opened by an x86-64 one nor
  # the other way round, so the emulated servers must not meet the machine's native ones.
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
  set(VORN_ISOLATED_EMULATOR "${VORN_EMULATED_BIN}/isolated")
  file(GENERATE OUTPUT "${VORN_ISOLATED_EMULATOR}"
       CONTENT "#!/bin/sh\nexec unshare --user --map-root-user --mount sh -c \
'mount -t tmpfs tmpfs /dev/shm && exec \"$@\"' sh ${emulator} \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)

  set(jackd "${VORN_AARCH64_JACKD_ROOT}/usr/bin/jackd")
  if(EXISTS "${jackd}")
    # Its drivers (the dummy one) lie beside it, not where it was built to look.
    vorn_emulated_wrapper(jackd "${jackd}"
      ENV "JACK_DRIVER_DIR=${VORN_AARCH64_JACKD_ROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/jack")
  else()
    message(WARNING "No aarch64 jackd at ${jackd} (scripts/install-deps unpacks it): the "
                    "tests that start a JACK server will fail")
  endif()
endif()
