# The volume swell's benchmarks: the shared per-second figure, and a second of note bursts with
# the allocations made while processing counted.
if(TARGET vorn_volume_swell AND TARGET vorn_host)
  vorn_add_patch_bench(bench_volume_swell vorn_volume_swell)
  vorn_add_bench(volume_swell_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/volume_swell_bench.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/alloc_count.cpp
                 LIBS vorn_host)
  if(TARGET volume_swell_bench)
    target_compile_definitions(volume_swell_bench PRIVATE
      SWELL_LIBRARY="$<TARGET_FILE:vorn_volume_swell>")
    add_dependencies(volume_swell_bench vorn_volume_swell)
  endif()
endif()
