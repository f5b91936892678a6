# The rotary speaker's benchmarks: the shared per-second figure, and a 10 s file with the
# allocations counted, timed beside two Debian rotary speakers by compare_rotary.sh.
if(TARGET vorn_rotary_speaker AND TARGET vorn_host)
  vorn_add_patch_bench(bench_rotary_speaker vorn_rotary_speaker)
  vorn_add_bench(rotary_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/rotary_bench.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/alloc_count.cpp LIBS vorn_host)
  if(TARGET rotary_bench)
    target_compile_definitions(rotary_bench PRIVATE
      ROTARY_LIBRARY="$<TARGET_FILE:vorn_rotary_speaker>")
    add_dependencies(rotary_bench vorn_rotary_speaker)
  endif()
endif()
