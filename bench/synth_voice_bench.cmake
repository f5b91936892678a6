# The synth voice's benchmarks: the shared per-second figure; a held note and a scripted
# performance with the allocations in process counted; and the small LV2 host that plays the
# same note into an LV2 synth for bench/compare_synth_voice.sh (needs liblilv-dev).
if(TARGET vorn_synth_voice AND TARGET vorn_host)
  vorn_add_patch_bench(bench_synth_voice vorn_synth_voice)
  vorn_add_bench(synth_voice_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/synth_voice_bench.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/alloc_count.cpp
                 LIBS vorn_host)
  if(TARGET synth_voice_bench)
    target_compile_definitions(synth_voice_bench PRIVATE
      SYNTH_VOICE_LIBRARY="$<TARGET_FILE:vorn_synth_voice>")
    add_dependencies(synth_voice_bench vorn_synth_voice)
  endif()
endif()

if(VORN_BUILD_BENCH)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(LILV IMPORTED_TARGET lilv-0)
  endif()
  if(LILV_FOUND)
    add_executable(lv2_note_host ${CMAKE_CURRENT_LIST_DIR}/lv2_note_host.cpp)
    target_link_libraries(lv2_note_host PRIVATE PkgConfig::LILV)
    set_target_properties(lv2_note_host PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  endif()
endif()
