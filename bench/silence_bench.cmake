# Silence after a sound against the sound, for every patch library.
set(silence_libraries vorn_reverb vorn_rotary_speaker vorn_synth_voice vorn_tuner vorn_volume_swell)
if(TARGET vorn_host)
  vorn_add_bench(silence_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/silence_bench.cpp LIBS vorn_host)
  if(TARGET silence_bench)
    target_compile_definitions(silence_bench PRIVATE
      REVERB_LIBRARY="$<TARGET_FILE:vorn_reverb>"
      ROTARY_LIBRARY="$<TARGET_FILE:vorn_rotary_speaker>"
      SYNTH_LIBRARY="$<TARGET_FILE:vorn_synth_voice>"
      TUNER_LIBRARY="$<TARGET_FILE:vorn_tuner>"
      SWELL_LIBRARY="$<TARGET_FILE:vorn_volume_swell>")
    add_dependencies(silence_bench ${silence_libraries})
  endif()
endif()
