# The tuner's benchmark: through the stand-in runner, beside Debian's aubio pitch detector.
if(TARGET vorn_tuner AND TARGET vorn_host)
  vorn_add_patch_bench(bench_tuner vorn_tuner)
  vorn_add_bench(tuner_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/tuner_bench.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/alloc_count.cpp LIBS vorn_host)
  if(TARGET tuner_bench)
    target_compile_definitions(tuner_bench PRIVATE TUNER_LIBRARY="$<TARGET_FILE:vorn_tuner>")
    add_dependencies(tuner_bench vorn_tuner)
  endif()
endif()
