# Warnings and the optional sanitizer build, applied to every target of the project.
add_compile_options(-Wall -Wextra)
# Third-party headers come from system folders, where GCC reports no warnings, and the one
# third-party library compiled here (oscpack, cmake/VornOscpack.cmake) is built with -w.
if(VORN_WERROR)
  add_compile_options(-Werror)
endif()
# GCC 12 takes Asio's coroutine frames, allocated through its recycling allocator and freed by
# the frame's own sized operator delete, for a mismatched pair.
add_compile_options(-Wno-mismatched-new-delete)

if(VORN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The libraries' block loops built once, in the portable build the device's code matches,
  # instead of once per x86-64 processor level (patches/operators/x86_clones.hpp): the reverb's
  # and the rotary speaker's largest files compile in half the time or less.
  add_compile_definitions(VORN_SINGLE_BUILD)
endif()
