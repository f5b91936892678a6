# The runner link's benchmark (a knob step from the event to the runner), built into build/bench/.
if(TARGET vorn_testkit)
  vorn_add_bench(knob_to_runner_bench SOURCES ${PROJECT_SOURCE_DIR}/bench/knob_to_runner_bench.cpp
                 LIBS vornctl_core vorn_testkit)
endif()
