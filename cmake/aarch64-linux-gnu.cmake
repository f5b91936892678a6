# Cross build for the device (aarch64 Linux) with Debian's cross compiler and the arm64
# multiarch development packages (scripts/install-deps installs both). The compilers search
# /usr/include/aarch64-linux-gnu and /usr/lib/aarch64-linux-gnu by themselves; the
# architecture-independent headers in /usr/include are shared with the native build.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Tests and build-time tools run under user-mode emulation; the arm64 dynamic loader and
# libraries come from the multiarch packages, so no sysroot prefix is needed.
find_program(VORN_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${VORN_QEMU_AARCH64}")

# Find packages in the arm64 multiarch folders and nowhere native: the host's own programs
# (pkg-config, code generators) still come from the host.
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
