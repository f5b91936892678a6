# The reverb's benchmarks: the shared per-second figure, and 10 s of plucked chords with the
# allocations counted, timed beside Debian's reverbs by compare_reverb.sh.
if(TARGET vorn_reverb AND TARGET vorn_host)
  vorn_add_patch_bench(bench_reverb vorn_reverb)
  vorn_add_bench(reverb_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/reverb_bench.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/alloc_count.cpp LIBS vorn_host)
  if(TARGET reverb_bench)
    target_compile_definitions(reverb_bench PRIVATE REVERB_LIBRARY="$<TARGET_FILE:vorn_reverb>")
    add_dependencies(reverb_bench vorn_reverb)
  endif()
endif()
