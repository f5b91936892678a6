# The display loop's pass benchmark (draw, rasterise, compose), built into build/bench/.
if(TARGET vorn_testkit)
  vorn_add_bench(display_pass_bench SOURCES ${PROJECT_SOURCE_DIR}/bench/display_pass_bench.cpp
                 LIBS vornctl_core vorn_testkit)
endif()
